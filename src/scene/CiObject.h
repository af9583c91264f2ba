// A triangle mesh of a scene, with its preparation steps (normals, radius,
// planes, edge connectivity, scaling).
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
    void setVertexCount(int n);
    void setVertex(int i, float x, float y, float z);
    void setFaceCount(int n);
    void setFace(int i, int v0, int v1, int v2);
    void setFaceTexCoords(int i, int t0, int t1, int t2);
    void setTexCoordCount(int n);
    void setTexCoord(int i, float u, float v);
    void numberTexCoordsByFace();
    void setPositionKeyCount(int n);
    void setRotationKeyCount(int n);
    void setPositionKey(int i, float a, float b, float c, float d);
    void setRotationKey(int i, float a, float b, float c, float d);

    void computeNormals();
    void computeRadius();
    void computePlanes();
    void computeConnectivity();
    void scale(float divisor);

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
