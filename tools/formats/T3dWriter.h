// SPDX-License-Identifier: MIT
// Builds T3D scene files (the program's own format) chunk by chunk, for tests
// and tools: the 16-byte signature, then id-tagged chunks with 32-bit
// little-endian integers and floats and zero-terminated strings. The writer
// checks nothing about chunk order; the raw* calls append bare values for
// hand-made (and broken) files.
#pragma once

#include "formats/LeBuffer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class T3dWriter {
public:
    enum : uint32_t {
        OBJECT_COUNT = 0x1000, LIGHT_COUNT = 0x1001, MATERIAL_COUNT = 0x1002, CAMERA_COUNT = 0x1003,
        OBJECT = 0x2000, OBJECT_NAME = 0x2001, VERTICES = 0x2002, FACES = 0x2003, TEXCOORDS = 0x2004,
        MATERIAL_ID = 0x2005, POSITION = 0x2006, ROTATION = 0x2007, SCALING = 0x2008,
        MATERIAL = 0x3000, MATERIAL_NAME = 0x3001, MATERIAL_COLOUR = 0x3002, MATERIAL_TRANSPARENT = 0x3003,
        MATERIAL_TEXTURE = 0x3004, MATERIAL_ENVIRONMENT = 0x3005, MATERIAL_SPECULAR = 0x3006,
        LIGHT = 0x4000, KEY_POSITION = 0x5000, KEY_ROTATION = 0x5001, CAMERA = 0x6000, CAMERA_KEYS = 0x6001,
        END = 0xFFFF
    };
    using Key = std::array<float, 4>;

    // "Tessaron3D v0.1" and its zero byte.
    void signature();

    void objectCount(int n) { chunkInt(OBJECT_COUNT, n); }
    void lightCount(int n) { chunkInt(LIGHT_COUNT, n); }
    void materialCount(int n) { chunkInt(MATERIAL_COUNT, n); }
    void cameraCount(int n) { chunkInt(CAMERA_COUNT, n); }

    void newObject() { id(OBJECT); }
    void objectName(const char* name);
    // 3 floats per vertex.
    void vertices(const std::vector<float>& xyz);
    // 3 vertex indices per face.
    void faces(const std::vector<int>& corners);
    // Three u, v pairs per face (6 floats per face), in face order.
    void texCoordsByFace(const std::vector<float>& uv);
    void materialId(int id) { chunkInt(MATERIAL_ID, id); }
    void position(float x, float y, float z) { chunkVec(POSITION, x, y, z); }
    void rotation(float x, float y, float z) { chunkVec(ROTATION, x, y, z); }
    void scaling(float x, float y, float z) { chunkVec(SCALING, x, y, z); }
    void positionKeys(const std::vector<Key>& keys) { chunkKeys(KEY_POSITION, keys); }
    void rotationKeys(const std::vector<Key>& keys) { chunkKeys(KEY_ROTATION, keys); }

    void newMaterial() { id(MATERIAL); }
    void materialName(const char* name);
    void colour(float r, float g, float b) { chunkVec(MATERIAL_COLOUR, r, g, b); }
    // Transparency: 0 is solid.
    void transparency(float t);
    void texture(const char* fileName);
    void environment() { id(MATERIAL_ENVIRONMENT); }
    void specular(float s);

    void light(const char* name, float x, float y, float z, float r, float g, float b);
    void camera(const char* name, const char* target, float x, float y, float z);
    void cameraKeys(const std::vector<Key>& keys) { chunkKeys(CAMERA_KEYS, keys); }

    void end() { id(END); }

    void id(uint32_t chunkId) { rawInt(static_cast<int32_t>(chunkId)); }
    void rawInt(int32_t v) { m_out.rawInt(v); }
    void rawFloat(float v) { m_out.rawFloat(v); }
    void rawString(const char* s) { m_out.rawString(s); }
    void rawBytes(const void* data, size_t size) { m_out.rawBytes(data, size); }

    const std::vector<unsigned char>& bytes() const { return m_out.bytes(); }
    bool save(const std::string& path) const { return m_out.save(path); }

private:
    void chunkInt(uint32_t chunkId, int n);
    void chunkVec(uint32_t chunkId, float x, float y, float z);
    void chunkKeys(uint32_t chunkId, const std::vector<Key>& keys);

    LeBuffer m_out;
};
