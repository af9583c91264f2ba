// SPDX-License-Identifier: MIT
// The straightforward preparation methods: every vertex against every face
// for the normals, every pair of faces for the connectivity. They are the
// reference that the fast methods of CiObject must match bit for bit; the
// tests compare against them and the preparation benchmark times them.
#pragma once

#include "scene/CiObject.h"

#include <algorithm>
#include <cmath>

// Fills in a CiObject's face normals, vertex normals and edge neighbours in place by exhaustive
// loops. quadraticNormals also sets the neighbour entries to 0, so it has to run before
// quadraticConnectivity on a fresh mesh: the pair scan passes over an edge of the lower-numbered
// face that already has an entry. Neighbours are stored as face index plus one, which leaves 0
// free to mean an open edge.
inline void quadraticNormals(CiObject& o)
{
    for (int f = 0; f < o.m_faceCount; ++f) {
        CiFace& face = o.m_pFaces[f];
        face.m_neighbour[0] = face.m_neighbour[1] = face.m_neighbour[2] = 0;
        face.m_normal = {0.0f, 0.0f, 0.0f};
        bool valid = true;
        for (int j = 0; j < 3; ++j)
            valid = valid && face.m_vertex[j] >= 0 && face.m_vertex[j] < o.m_vertexCount;
        if (!valid)
            continue;
        const CiVector p0 = o.m_pVertices[face.m_vertex[0]].m_position;
        const CiVector p1 = o.m_pVertices[face.m_vertex[1]].m_position;
        const CiVector p2 = o.m_pVertices[face.m_vertex[2]].m_position;
        const CiVector u{p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
        const CiVector w{p0.x - p2.x, p0.y - p2.y, p0.z - p2.z};
        const CiVector n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // Corners on a line or a repeated corner give a zero cross product; the normal then stays
        // zero instead of becoming NaN.
        if (len != 0.0f)
            face.m_normal = {n.x / len, n.y / len, n.z / len};
    }
    for (int i = 0; i < o.m_vertexCount; ++i) {
        CiVector sum{0.0f, 0.0f, 0.0f};
        int count = 0;
        for (int f = 0; f < o.m_faceCount; ++f) {
            const CiFace& face = o.m_pFaces[f];
            // A face that names vertex i twice still counts once, and a face with a zero normal
            // still raises the count.
            if (face.m_vertex[0] == i || face.m_vertex[1] == i || face.m_vertex[2] == i) {
                sum.x += face.m_normal.x;
                sum.y += face.m_normal.y;
                sum.z += face.m_normal.z;
                ++count;
            }
        }
        CiVector n{0.0f, 0.0f, 0.0f};
        if (count > 0) {
            const float c = static_cast<float>(count);
            n = {sum.x / c, sum.y / c, sum.z / c};
            const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            if (len != 0.0f)
                n = {n.x / len, n.y / len, n.z / len};
        }
        o.m_pVertices[i].m_normal = n;
    }
}

inline void quadraticConnectivity(CiObject& o)
{
    for (int i = 0; i < o.m_faceCount - 1; ++i)
        for (int j = i + 1; j < o.m_faceCount; ++j)
            for (int ki = 0; ki < 3; ++ki) {
                // With three faces on one edge, pair (0, 1) links first; faces 0 and 1 are then
                // skipped here, so face 2 keeps 0.
                if (o.m_pFaces[i].m_neighbour[ki] != 0)
                    continue;
                for (int kj = 0; kj < 3; ++kj) {
                    const int p1 = o.m_pFaces[i].m_vertex[ki], p2 = o.m_pFaces[i].m_vertex[(ki + 1) % 3];
                    const int q1 = o.m_pFaces[j].m_vertex[kj], q2 = o.m_pFaces[j].m_vertex[(kj + 1) % 3];
                    // Comparing smaller and larger ends matches an edge whichever way each face
                    // runs along it.
                    if (std::min(p1, p2) == std::min(q1, q2) && std::max(p1, p2) == std::max(q1, q2)) {
                        o.m_pFaces[i].m_neighbour[ki] = j + 1;
                        o.m_pFaces[j].m_neighbour[kj] = i + 1;
                    }
                }
            }
}

