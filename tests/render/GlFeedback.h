// SPDX-License-Identifier: MIT
// Records what a piece of GL drawing sends down the pipeline, through GL's
// feedback mode: every point, line and polygon with its window coordinates,
// colour and texture coordinate. Lets tests check geometry exactly without
// reading pixels.
#pragma once

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <vector>

struct FbVertex {
    float x, y, z;
    float r, g, b, a;
    float s, t, p, q;
};

struct FbPrimitive {
    GLenum kind;  // GL_POLYGON_TOKEN, GL_LINE_TOKEN or GL_POINT_TOKEN
    std::vector<FbVertex> vertices;
};

// Mesa hands quads back as triangles; these are the distinct vertices of all
// captured polygons, in order of first appearance.
inline std::vector<FbVertex> distinctVertices(const std::vector<FbPrimitive>& prims)
{
    std::vector<FbVertex> result;
    for (const FbPrimitive& prim : prims) {
        for (const FbVertex& v : prim.vertices) {
            bool seen = false;
            for (const FbVertex& r : result) {
                if (std::fabs(r.x - v.x) < 1e-4f && std::fabs(r.y - v.y) < 1e-4f && std::fabs(r.z - v.z) < 1e-4f &&
                    std::fabs(r.s - v.s) < 1e-6f && std::fabs(r.t - v.t) < 1e-6f)
                    seen = true;
            }
            if (!seen)
                result.push_back(v);
        }
    }
    return result;
}

inline std::vector<FbPrimitive> captureFeedback(const std::function<void()>& draw)
{
    static std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint count = glRenderMode(GL_RENDER);
    std::vector<FbPrimitive> result;
    auto readVertex = [&](GLint& i) {
        FbVertex v;
        float* f = &v.x;
        for (int k = 0; k < 11; ++k)
            f[k] = buffer[i++];
        return v;
    };
    for (GLint i = 0; i < count;) {
        const GLenum token = static_cast<GLenum>(buffer[i++]);
        FbPrimitive prim;
        if (token == GL_POLYGON_TOKEN) {
            prim.kind = GL_POLYGON_TOKEN;
            const int n = static_cast<int>(buffer[i++]);
            for (int k = 0; k < n; ++k)
                prim.vertices.push_back(readVertex(i));
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            prim.kind = GL_LINE_TOKEN;
            prim.vertices.push_back(readVertex(i));
            prim.vertices.push_back(readVertex(i));
        } else if (token == GL_POINT_TOKEN) {
            prim.kind = GL_POINT_TOKEN;
            prim.vertices.push_back(readVertex(i));
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
            continue;
        } else {
            readVertex(i);  // bitmap and pixel tokens: one position, nothing we look at
            continue;
        }
        result.push_back(prim);
    }
    return result;
}
