// SPDX-License-Identifier: MIT
// Preparation times of large meshes: the linear-time normals and edge
// connectivity of CiObject against the straightforward quadratic methods,
// with a check that both give the same bits. Quadratic runs stop at a size
// where they still finish in seconds.
#include "../tests/scene/QuadraticPrep.h"
#include "scene/CiObject.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A closed torus of rings x segments quads, two triangles each.
void torus(CiObject& o, int rings, int segments)
{
    o.setVertexCount(rings * segments);
    // Vertex (r, s) gets index r * segments + s. Neither angle reaches a full turn, so no seam
    // vertex is stored twice; the faces close the surface by wrapping their indices instead.
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float a = 6.2831853f * static_cast<float>(r) / static_cast<float>(rings);
            const float b = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
            // The tube has radius 1 around a circle of radius 2, so the distance from the axis
            // stays between 1 and 3 and the surface never meets itself.
            o.setVertex(r * segments + s, (2.0f + std::cos(b)) * std::cos(a), (2.0f + std::cos(b)) * std::sin(a),
                        std::sin(b));
        }
    o.setFaceCount(2 * rings * segments);
    int f = 0;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * segments + s;
            // The modulo joins the last segment and ring to the first: with 32 x 32, the quad at r
            // = 31, s = 31 has a = 1023, b = 992, c = 31, d = 0.
            const int b = r * segments + (s + 1) % segments;
            const int c = ((r + 1) % rings) * segments + s;
            const int d = ((r + 1) % rings) * segments + (s + 1) % segments;
            // Both triangles share the diagonal a-d and run along it in opposite directions, which
            // keeps the winding consistent.
            o.setFace(f++, a, b, d);
            o.setFace(f++, a, d, c);
        }
}

double ms(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// Compares raw bytes, so even 0.0 against -0.0 counts as a difference. The lengths come from `a`
// alone: both meshes must be built with the same rings and segments.
bool sameBits(const CiObject& a, const CiObject& b)
{
    if (std::memcmp(a.m_pVertices, b.m_pVertices, sizeof(CiVertex) * static_cast<size_t>(a.m_vertexCount)) != 0)
        return false;
    return std::memcmp(a.m_pFaces, b.m_pFaces, sizeof(CiFace) * static_cast<size_t>(a.m_faceCount)) == 0;
}

} // namespace

int main()
{
    struct Size {
        int rings, segments;
    };
    const Size sizes[] = {{32, 32}, {64, 64}, {128, 64}, {256, 256}, {512, 512}, {1024, 512}};
    // Faces number 2 * rings * segments: 128 x 64 gives 16384 and still runs the quadratic
    // methods, 256 x 256 gives 131072 and does not.
    const int quadraticLimit = 20000;  // faces

    std::printf("%10s %10s %12s %12s %14s %14s %10s\n", "faces", "vertices", "normals_ms", "connect_ms",
                "quad_norm_ms", "quad_conn_ms", "identical");
    for (const Size& size : sizes) {
        CiObject fast;
        torus(fast, size.rings, size.segments);
        // The clock starts after the mesh is built, so only the preparation is timed.
        auto t = std::chrono::steady_clock::now();
        fast.computeNormals();
        const double normalsMs = ms(t);
        t = std::chrono::steady_clock::now();
        fast.computeConnectivity();
        const double connectMs = ms(t);

        if (fast.m_faceCount <= quadraticLimit) {
            // A second mesh, built alike, leaves the results in `fast` untouched for the
            // comparison.
            CiObject slow;
            torus(slow, size.rings, size.segments);
            t = std::chrono::steady_clock::now();
            quadraticNormals(slow);
            const double quadNormalsMs = ms(t);
            t = std::chrono::steady_clock::now();
            quadraticConnectivity(slow);
            const double quadConnectMs = ms(t);
            std::printf("%10d %10d %12.2f %12.2f %14.1f %14.1f %10s\n", fast.m_faceCount, fast.m_vertexCount,
                        normalsMs, connectMs, quadNormalsMs, quadConnectMs, sameBits(fast, slow) ? "yes" : "NO");
        } else {
            std::printf("%10d %10d %12.2f %12.2f %14s %14s %10s\n", fast.m_faceCount, fast.m_vertexCount, normalsMs,
                        connectMs, "-", "-", "-");
        }
    }
    // A "NO" in the last column does not change the exit status.
    return 0;
}
