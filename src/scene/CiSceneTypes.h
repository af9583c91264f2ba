// SPDX-License-Identifier: MIT
// Plain records of the scene model: vectors, vertices, faces, materials,
// lights, path keys. A scene owns arrays of them; none of them owns anything.
#pragma once

struct CiVector {
    float x, y, z;
};

struct CiColour {
    float r, g, b;
};

struct CiPlane {
    float a, b, c, d;
};

struct CiVertex {
    CiVector m_position;
    CiVector m_normal;
};

struct CiTexCoord {
    float u, v;
};

// One triangle. m_neighbour[j] belongs to the edge from corner j to corner
// (j + 1) mod 3 and holds the 1-based number of the face across it, 0 for none.
struct CiFace {
    CiVector m_normal;
    int m_vertex[3];
    int m_texCoord[3];
    CiPlane m_plane;
    int m_neighbour[3];
};

// One key of an object's or a camera's key path, four floats in file order.
struct CiPathKey {
    float m_values[4];
};

class CiMaterial {
public:
    CiMaterial();

    char m_name[256];
    CiColour m_colour;
    bool m_transparent;
    float m_alpha;
    bool m_hasSpecular;
    float m_specular;
    bool m_textured;
    char m_textureName[256];
    float m_uTiling;
    float m_vTiling;
    bool m_environment;
};

class CiLight {
public:
    CiLight();

    char m_name[256];
    CiVector m_position;
    CiColour m_colour;
};

struct CiStaticLight {
    CiVector m_position;
    float m_radius;
    CiColour m_colour;
};

struct CiDynamicLight {
    CiVector m_position;
    float m_radius;
    CiColour m_colour;
};

struct CiFogSphere {
    CiVector m_position;
    float m_radius;
    CiColour m_colour;
};

// Copies text into a 256-character name buffer, cutting it at 255 characters.
void ciCopyName(char* dest, const char* text);
