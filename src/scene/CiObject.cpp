// SPDX-License-Identifier: MIT
#include "scene/CiObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Stores a triangle mesh and derives from it what drawing and edge tests need. A count setter goes
// through allocate to replace an array, then the indexed setters fill it, checking their index
// against the stored count. The compute methods read the filled arrays: computeNormals resets the
// neighbour entries that computeConnectivity later fills, so that order is fixed. computeRadius
// and computePlanes depend on vertex positions and have to run again if scale is called after
// them.
template <typename T>
bool allocate(T*& array, int& count, int n)
{
    // The old contents go first, even when n equals the old count or is refused, so pointers into
    // the array die here.
    delete[] array;
    array = nullptr;
    count = 0;
    if (n < 0)
        return false;
    if (n == 0)
        return true;
    array = new (std::nothrow) T[static_cast<size_t>(n)]();
    if (!array)
        return false;
    // The count is raised only once the array exists. After a failure it stays 0, and the indexed
    // setters then refuse every index instead of touching a null array.
    count = n;
    return true;
}

} // namespace

CiObject::CiObject()
    : m_pNext(nullptr), m_position{0.0f, 0.0f, 0.0f}, m_rotation{0.0f, 0.0f, 0.0f}, m_scaling{1.0f, 1.0f, 1.0f},
      m_radius(0.0f), m_castShadow(false), m_vertexCount(0), m_pVertices(nullptr), m_texCoordCount(0),
      m_pTexCoords(nullptr), m_faceCount(0), m_pFaces(nullptr), m_materialId(0), m_displayList(0),
      m_hasPositionKeys(false), m_positionKeyCount(0), m_pPositionKeys(nullptr), m_hasRotationKeys(false),
      m_rotationKeyCount(0), m_pRotationKeys(nullptr), m_pLog(nullptr)
{
    ciCopyName(m_name, "Nameless Object");
}

// Frees only the object's own arrays. The next object in the list and the GL display list are left
// to the owner, which has to read m_pNext before deleting.
CiObject::~CiObject()
{
    delete[] m_pVertices;
    m_pVertices = nullptr;
    delete[] m_pFaces;
    m_pFaces = nullptr;
    delete[] m_pTexCoords;
    m_pTexCoords = nullptr;
    delete[] m_pPositionKeys;
    m_pPositionKeys = nullptr;
    delete[] m_pRotationKeys;
    m_pRotationKeys = nullptr;
}

void CiObject::setName(const char* name) { ciCopyName(m_name, name); }
void CiObject::setPosition(float x, float y, float z) { m_position = {x, y, z}; }
void CiObject::setRotation(float x, float y, float z) { m_rotation = {x, y, z}; }
void CiObject::setScaling(float x, float y, float z) { m_scaling = {x, y, z}; }

bool CiObject::setVertexCount(int n) { return allocate(m_pVertices, m_vertexCount, n); }

bool CiObject::setVertex(int i, float x, float y, float z)
{
    if (i < 0 || i >= m_vertexCount)
        return false;
    m_pVertices[i].m_position = {x, y, z};
    return true;
}

bool CiObject::setFaceCount(int n) { return allocate(m_pFaces, m_faceCount, n); }

// Only the face index is checked. The vertex numbers are stored as given, so faces may be filled
// before the vertex array is sized; faceCornersValid tests them at the time of use.
bool CiObject::setFace(int i, int v0, int v1, int v2)
{
    if (i < 0 || i >= m_faceCount)
        return false;
    m_pFaces[i].m_vertex[0] = v0;
    m_pFaces[i].m_vertex[1] = v1;
    m_pFaces[i].m_vertex[2] = v2;
    return true;
}

bool CiObject::setFaceTexCoords(int i, int t0, int t1, int t2)
{
    if (i < 0 || i >= m_faceCount)
        return false;
    m_pFaces[i].m_texCoord[0] = t0;
    m_pFaces[i].m_texCoord[1] = t1;
    m_pFaces[i].m_texCoord[2] = t2;
    return true;
}

bool CiObject::setTexCoordCount(int n) { return allocate(m_pTexCoords, m_texCoordCount, n); }

bool CiObject::setTexCoord(int i, float u, float v)
{
    if (i < 0 || i >= m_texCoordCount)
        return false;
    m_pTexCoords[i] = {u, v};
    return true;
}

// Gives each face three texture coordinates of its own, in face order: face 2 gets 6, 7 and 8.
// This fits a coordinate array that holds three entries per face.
void CiObject::numberTexCoordsByFace()
{
    for (int i = 0; i < m_faceCount; ++i)
        for (int j = 0; j < 3; ++j)
            m_pFaces[i].m_texCoord[j] = 3 * i + j;
}

// The flag is set even for a count that is zero or refused, so it doesn't prove that keys exist;
// check m_positionKeyCount before reading any.
bool CiObject::setPositionKeyCount(int n)
{
    m_hasPositionKeys = true;
    return allocate(m_pPositionKeys, m_positionKeyCount, n);
}

bool CiObject::setRotationKeyCount(int n)
{
    m_hasRotationKeys = true;
    return allocate(m_pRotationKeys, m_rotationKeyCount, n);
}

bool CiObject::setPositionKey(int i, float a, float b, float c, float d)
{
    if (i < 0 || i >= m_positionKeyCount)
        return false;
    m_pPositionKeys[i] = CiPathKey{{a, b, c, d}};
    return true;
}

bool CiObject::setRotationKey(int i, float a, float b, float c, float d)
{
    if (i < 0 || i >= m_rotationKeyCount)
        return false;
    m_pRotationKeys[i] = CiPathKey{{a, b, c, d}};
    return true;
}

// f itself is not checked and must lie in 0..m_faceCount - 1.
bool CiObject::faceCornersValid(int f) const
{
    const CiFace& face = m_pFaces[f];
    for (int j = 0; j < 3; ++j)
        if (face.m_vertex[j] < 0 || face.m_vertex[j] >= m_vertexCount)
            return false;
    return true;
}

// The direction follows the corner order: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping
// two corners flips it.
CiVector ciFaceNormal(const CiVector& p0, const CiVector& p1, const CiVector& p2)
{
    const CiVector u{p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
    const CiVector w{p0.x - p2.x, p0.y - p2.y, p0.z - p2.z};
    CiVector n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length != 0.0f)
        return {n.x / length, n.y / length, n.z / length};
    return {0.0f, 0.0f, 0.0f};
}

// Works in two passes, face normals first because the vertex pass sums them. Running it again
// wipes the neighbour links, so computeConnectivity must then be repeated.
void CiObject::computeNormals()
{
    for (int f = 0; f < m_faceCount; ++f) {
        CiFace& face = m_pFaces[f];
        face.m_neighbour[0] = face.m_neighbour[1] = face.m_neighbour[2] = 0;
        if (faceCornersValid(f))
            face.m_normal = ciFaceNormal(m_pVertices[face.m_vertex[0]].m_position,
                                         m_pVertices[face.m_vertex[1]].m_position,
                                         m_pVertices[face.m_vertex[2]].m_position);
        else
            face.m_normal = {0.0f, 0.0f, 0.0f};
    }

    // Each vertex sums the normals of its faces in ascending face order, each
    // face once, exactly as a per-vertex scan over all faces would; walking the
    // faces once keeps that order and costs linear time.
    std::vector<CiVector> sums(static_cast<size_t>(m_vertexCount), CiVector{0.0f, 0.0f, 0.0f});
    std::vector<int> counts(static_cast<size_t>(m_vertexCount), 0);
    for (int f = 0; f < m_faceCount; ++f) {
        const CiFace& face = m_pFaces[f];
        for (int j = 0; j < 3; ++j) {
            const int v = face.m_vertex[j];
            if (v < 0 || v >= m_vertexCount)
                continue;
            // For a face with corners 5, 5, 7 the second 5 is skipped, so vertex 5 and vertex 7
            // each receive the face normal once.
            if ((j > 0 && face.m_vertex[0] == v) || (j > 1 && face.m_vertex[1] == v))
                continue;  // a repeated corner counts its face once
            sums[v].x += face.m_normal.x;
            sums[v].y += face.m_normal.y;
            sums[v].z += face.m_normal.z;
            ++counts[v];
        }
    }
    for (int i = 0; i < m_vertexCount; ++i) {
        CiVector n{0.0f, 0.0f, 0.0f};
        // A vertex that no face uses keeps a zero normal, and the division by its count is
        // avoided.
        if (counts[i] > 0) {
            const float count = static_cast<float>(counts[i]);
            n = {sums[i].x / count, sums[i].y / count, sums[i].z / count};
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // Normals that cancel out, as from two faces back to back, leave length 0; the vertex
            // normal then stays zero.
            if (length != 0.0f)
                n = {n.x / length, n.y / length, n.z / length};
        }
        m_pVertices[i].m_normal = n;
    }
}

// The radius is measured from the object's local origin, not from the middle of the mesh: a
// farthest vertex at (3, 4, 0) gives 5. Without vertices it is 0.
void CiObject::computeRadius()
{
    float radius = 0.0f;
    for (int i = 0; i < m_vertexCount; ++i) {
        const CiVector& p = m_pVertices[i].m_position;
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (length > radius)
            radius = length;
    }
    m_radius = radius;
}

// The planes are not normalised: (a, b, c) has twice the triangle's area as its length, so a plane
// value gives a side by its sign but not a true distance.
void CiObject::computePlanes()
{
    for (int f = 0; f < m_faceCount; ++f) {
        CiFace& face = m_pFaces[f];
        if (faceCornersValid(f))
            face.m_plane = planeFromPoints(m_pVertices[face.m_vertex[0]].m_position,
                                           m_pVertices[face.m_vertex[1]].m_position,
                                           m_pVertices[face.m_vertex[2]].m_position);
        else
            face.m_plane = {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

// Comparing every pair of faces (i < j, edges of i whose entry is still 0,
// every edge of j) only ever links half-edges that join the same two vertex
// indices, so each such group can be settled on its own. Inside a group with
// faces f1 < f2 < ... < fm the pair scan reduces to: face f(t) links to the
// next face f(t+1) exactly when one of its group entries is still 0 at its
// turn; then those entries get f(t+1) + 1 and every group entry of f(t+1)
// gets f(t) + 1. Running that walk on the groups found by sorting edge keys
// gives the same entries as the pair scan, including on edges shared by three
// or more faces and on faces with repeated corners.
void CiObject::computeConnectivity()
{
    struct HalfEdge {
        uint64_t key;
        int face;
        int edge;
    };
    std::vector<HalfEdge> edges;
    edges.reserve(static_cast<size_t>(m_faceCount) * 3);
    for (int f = 0; f < m_faceCount; ++f) {
        const CiFace& face = m_pFaces[f];
        for (int k = 0; k < 3; ++k) {
            const int a = face.m_vertex[k];
            const int b = face.m_vertex[(k + 1) % 3];
            // Ordering the two ends makes the key independent of direction: an edge running 7 to 3
            // in one face matches 3 to 7 in another. The casts map different indices to different
            // values, so even negative ones cannot merge two edges.
            const uint32_t lo = static_cast<uint32_t>(std::min(a, b));
            const uint32_t hi = static_cast<uint32_t>(std::max(a, b));
            edges.push_back({(static_cast<uint64_t>(lo) << 32) | hi, f, k});
        }
    }
    // The walk below needs equal keys side by side and, within them, each face's half-edges in one
    // run with faces ascending.
    std::sort(edges.begin(), edges.end(), [](const HalfEdge& l, const HalfEdge& r) {
        if (l.key != r.key)
            return l.key < r.key;
        if (l.face != r.face)
            return l.face < r.face;
        return l.edge < r.edge;
    });

    size_t start = 0;
    while (start < edges.size()) {
        size_t end = start + 1;
        while (end < edges.size() && edges[end].key == edges[start].key)
            ++end;
        // Walk the faces of the group in ascending order; [a, b) is the run of
        // half-edges of the current face, [b, c) that of the next face.
        size_t a = start;
        while (a < end) {
            size_t b = a + 1;
            while (b < end && edges[b].face == edges[a].face)
                ++b;
            // No further face shares this edge. An edge with a single face ends here at once and
            // keeps entry 0.
            if (b == end)
                break;
            size_t c = b + 1;
            while (c < end && edges[c].face == edges[b].face)
                ++c;
            const int current = edges[a].face;
            const int next = edges[b].face;
            bool linked = false;
            for (size_t e = a; e < b; ++e) {
                int& entry = m_pFaces[current].m_neighbour[edges[e].edge];
                if (entry == 0) {
                    // Entries hold the face index plus 1, since 0 means no neighbour. If faces 2,
                    // 5 and 9 share an edge, face 2 gets 6 and face 5 gets 3; at its own turn face
                    // 5 is already linked, so face 9 keeps 0.
                    entry = next + 1;
                    linked = true;
                }
            }
            if (linked)
                for (size_t e = b; e < c; ++e)
                    m_pFaces[next].m_neighbour[edges[e].edge] = current + 1;
            a = b;
        }
        start = end;
    }
}

// Changes vertex positions only; m_position, m_radius and the planes keep their old values. The
// divisor must not be 0.
void CiObject::scale(float divisor)
{
    for (int i = 0; i < m_vertexCount; ++i) {
        CiVector& p = m_pVertices[i].m_position;
        p.x /= divisor;
        p.y /= divisor;
        p.z /= divisor;
    }
}

CiPlane planeFromPoints(const CiVector& p1, const CiVector& p2, const CiVector& p3)
{
    CiPlane plane;
    plane.a = p1.y * (p2.z - p3.z) + p2.y * (p3.z - p1.z) + p3.y * (p1.z - p2.z);
    plane.b = p1.z * (p2.x - p3.x) + p2.z * (p3.x - p1.x) + p3.z * (p1.x - p2.x);
    plane.c = p1.x * (p2.y - p3.y) + p2.x * (p3.y - p1.y) + p3.x * (p1.y - p2.y);
    // This makes a*x + b*y + c*z + d zero at the three points. For (0,0,1), (1,0,1), (0,1,1) the
    // result is (0, 0, 1, -1), the plane z = 1.
    plane.d = -(p1.x * (p2.y * p3.z - p3.y * p2.z) + p2.x * (p3.y * p1.z - p1.y * p3.z) +
                p3.x * (p1.y * p2.z - p2.y * p1.z));
    return plane;
}

CiVector rotateByMatrix(const float* m, const CiVector& v)
{
    // Elements 12 to 14, the translation, are left out, so this suits directions; a point would
    // still need its offset added.
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}
