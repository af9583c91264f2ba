// SPDX-License-Identifier: MIT
// Triangle meshes for the generated scenes: the shapes the scenes are built
// from (boxes, solids of revolution, spheres, tori, extruded outlines, block
// letters, height fields) and the transforms that place parts. Faces are
// counter-clockwise seen from outside; texture coordinates have their own
// index per corner, as the scene format stores them.
#pragma once

#include <string>
#include <vector>

struct Vec3 {
    float x, y, z;
};

struct Mesh {
    std::vector<float> xyz;   // 3 per vertex
    std::vector<int> faces;   // 3 vertex indices per triangle
    std::vector<float> uv;    // 2 per texture-coordinate pair
    std::vector<int> uvFaces; // 3 texture-coordinate indices per triangle

    int vertexCount() const { return static_cast<int>(xyz.size() / 3); }
    int faceCount() const { return static_cast<int>(faces.size() / 3); }
    int addVertex(float x, float y, float z);
    int addUv(float u, float v);
    // A triangle with its texture corners.
    void triangle(int a, int b, int c, int ta, int tb, int tc);
    // Appends another mesh (indices shifted).
    void append(const Mesh& other);

    Mesh& translate(float x, float y, float z);
    Mesh& scale(float x, float y, float z);
    Mesh& rotateX(float degrees);
    Mesh& rotateY(float degrees);
    Mesh& rotateZ(float degrees);
    // Centre of the bounding box.
    Vec3 centre() const;
    float maxCoordinate() const;
};

// A box centred on the origin; 8 shared corners (smooth cel shading), the
// whole texture on every side.
Mesh makeBox(float sx, float sy, float sz);
// A solid of revolution about the y axis from a profile of (radius, y)
// pairs from bottom to top; closed with a point at each end whose radius is 0.
// u runs around, v along the profile.
Mesh makeLathe(const std::vector<float>& profile, int segments);
Mesh makeCylinder(float radius, float height, int segments);
Mesh makeSphere(float radius, int slices, int stacks);
// A torus about the y axis; `sweep` degrees of it (360 = closed).
Mesh makeTorus(float major, float minor, int segments, int sides, float sweep = 360.0f);
// A star-shaped outline (every point visible from the origin) in the xy
// plane, extruded along z by depth and centred on z = 0. xy holds x0,y0,...
// counter-clockwise.
Mesh makeExtrudedFan(const std::vector<float>& xy, float depth);
Mesh makeStar(int points, float outer, float inner, float depth);
// Block letters: the text rasterised with a TrueType font at `pixels` rows
// high, each run of set pixels a box of `cell` units, `depth` deep; centred
// on the origin, baseline at y = 0 before centring.
Mesh makeBlockText(const std::string& fontFile, int pixels, const std::string& text, float cell, float depth);
// Replaces the texture coordinates by a projection onto two axes (0 = x,
// 1 = y, 2 = z), spanning the mesh's extent tile times.
void mapPlanar(Mesh& m, int axisU, int axisV, float tileU = 1.0f, float tileV = 1.0f);
// A height field of n x n quads over [-size/2, size/2]^2, heights from f(u, v)
// with u, v in [0, 1]; uv spans the field once.
Mesh makeHeightField(int n, float size, float (*height)(float u, float v));
