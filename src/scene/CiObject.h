// SPDX-License-Identifier: MIT
// A triangle mesh of a scene, with its preparation steps (normals, radius,
// planes, edge connectivity, scaling).
//
// Indices in faces come from scene files and are not trusted: a face that
// names a vertex outside the vertex array gets a zero normal and plane and is
// left out of the display list; setters ignore indices outside their arrays
// and return false for them.
#pragma once

#include "scene/CiSceneTypes.h"

class CiLog;

class CiObject {
public:
    CiObject();
    ~CiObject();

    void setName(const char* name);
    void setPosition(float x, float y, float z);
    void setRotation(float x, float y, float z);
    void setScaling(float x, float y, float z);
    // Count setters: false (and an empty array) for a negative count or when
    // the memory cannot be had.
    bool setVertexCount(int n);
    bool setVertex(int i, float x, float y, float z);
    bool setFaceCount(int n);
    bool setFace(int i, int v0, int v1, int v2);
    bool setFaceTexCoords(int i, int t0, int t1, int t2);
    bool setTexCoordCount(int n);
    bool setTexCoord(int i, float u, float v);
    void numberTexCoordsByFace();
    bool setPositionKeyCount(int n);
    bool setRotationKeyCount(int n);
    bool setPositionKey(int i, float a, float b, float c, float d);
    bool setRotationKey(int i, float a, float b, float c, float d);

    // Face normals, then vertex normals (per-face accumulation, in ascending
    // face order per vertex); also clears the edge neighbours.
    void computeNormals();
    void computeRadius();
    void computePlanes();
    // Edge neighbours by edge hashing; same result as comparing every pair of
    // faces in index order. Must follow computeNormals.
    void computeConnectivity();
    void scale(float divisor);

    // True when all three corners of face f name vertices of the array.
    bool faceCornersValid(int f) const;

    CiObject* m_pNext;
    char m_name[256];
    CiVector m_position;
    CiVector m_rotation;
    CiVector m_scaling;
    float m_radius;
    bool m_castShadow;
    int m_vertexCount;
    CiVertex* m_pVertices;
    int m_texCoordCount;
    CiTexCoord* m_pTexCoords;
    int m_faceCount;
    CiFace* m_pFaces;
    int m_materialId;
    unsigned int m_displayList;
    bool m_hasPositionKeys;
    int m_positionKeyCount;
    CiPathKey* m_pPositionKeys;
    bool m_hasRotationKeys;
    int m_rotationKeyCount;
    CiPathKey* m_pRotationKeys;
    CiLog* m_pLog;
};

// The plane a, b, c, d through three points ((a, b, c) = (P2 - P1) x (P3 - P1)).
CiPlane planeFromPoints(const CiVector& p1, const CiVector& p2, const CiVector& p3);
// v turned by the upper-left 3 x 3 of a column-major 4 x 4 matrix.
CiVector rotateByMatrix(const float* m, const CiVector& v);
// The unit normal (p0 - p1) x (p0 - p2) of a triangle, (0, 0, 0) when degenerate.
CiVector ciFaceNormal(const CiVector& p0, const CiVector& p1, const CiVector& p2);
