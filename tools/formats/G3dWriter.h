// SPDX-License-Identifier: MIT
// Builds G3D scene files chunk by chunk, for the data generator and the tests.
// Each call appends one chunk (id and payload) in the reader's byte layout:
// 32-bit little-endian integers and floats, zero-terminated strings. The
// writer checks nothing about chunk order, so tests can also build broken
// files; the raw* calls append bare values for that purpose.
#pragma once

#include "formats/LeBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

struct G3dSample {
    int frame;
    float x, y, z;
};

class G3dWriter {
public:
    enum : uint32_t {
        OBJECT_COUNT = 0x1000, CAMERA_COUNT = 0x1001, MATERIAL_COUNT = 0x1002, SHAPE_COUNT = 0x1003,
        WORLD_ANIMATION = 0x1004, LIGHT_COUNT = 0x1005,
        OBJECT = 0x3100, VERTICES = 0x3101, FACES = 0x3102, TEXCOORDS = 0x3103, TEXTURE_FACES = 0x3104,
        OBJECT_TRANSFORM = 0x3105, OBJECT_MATERIAL = 0x3106, OBJECT_NAME = 0x3107, CAST_SHADOW = 0x3108,
        CAMERA = 0x3200, CAMERA_EYE = 0x3201, CAMERA_TARGET = 0x3202, CAMERA_FOV = 0x3203,
        MATERIAL = 0x3300, MATERIAL_NAME = 0x3301, AMBIENT = 0x3302, DIFFUSE = 0x3303, OPACITY = 0x3304,
        WIRED = 0x3307, DIFFUSE_MAP = 0x330A, REFLECTION_MAP = 0x330B, SPECULARITY = 0x330D,
        FACETED = 0x330E, SHINY = 0x330F, GLOSSY = 0x3310, MAP_NAME = 0x3400, MAP_FILE_NAME = 0x3401,
        MAP_TILING = 0x3402, MAP_OFFSET = 0x3403, SAMPLES = 0x3800, END = 0x8000
    };

    // The 24-byte header: the version text, cut or zero-padded to 24 bytes.
    void header(const char* version = "G3D scene file v1.0");

    void objectCount(int n) { chunkInt(OBJECT_COUNT, n); }
    void cameraCount(int n) { chunkInt(CAMERA_COUNT, n); }
    void materialCount(int n) { chunkInt(MATERIAL_COUNT, n); }
    void shapeCount(int n) { chunkInt(SHAPE_COUNT, n); }
    void lightCount(int n) { chunkInt(LIGHT_COUNT, n); }
    void worldAnimation(int framesPerSecond, int frameCount, int startFrame);

    // Object chunks; they concern the object of the most recent newObject.
    void newObject() { id(OBJECT); }
    // xyz holds 3 floats per vertex.
    void vertices(const std::vector<float>& xyz);
    // corners holds 3 vertex indices per face.
    void faces(const std::vector<int>& corners);
    // uv holds 2 floats per texture-coordinate pair.
    void texCoords(const std::vector<float>& uv);
    // 3 texture-coordinate indices per face; the reader takes as many faces as
    // the object has, so the list must match the face count.
    void textureFaces(const std::vector<int>& corners);
    void objectTransform(float x, float y, float z);
    void objectMaterial(int id) { chunkInt(OBJECT_MATERIAL, id); }
    void objectName(const char* name);
    void castShadow() { id(CAST_SHADOW); }

    // Camera chunks; eye and target are followed by the samples of their track.
    void newCamera() { id(CAMERA); }
    void cameraEye(float x, float y, float z);
    void cameraTarget(float x, float y, float z);
    void cameraFov(float degrees);
    // Keys in ascending frame order; written last key first, as the format stores them.
    void samples(const std::vector<G3dSample>& keys);
    // Samples written exactly in the given order.
    void samplesInFileOrder(const std::vector<G3dSample>& samples);

    // Material chunks; they concern the material of the most recent newMaterial.
    void newMaterial() { id(MATERIAL); }
    void materialName(const char* name);
    void ambient(float r, float g, float b);
    void diffuse(float r, float g, float b);
    void opacity(float o);
    void wired() { id(WIRED); }
    void faceted() { id(FACETED); }
    void diffuseMap() { id(DIFFUSE_MAP); }
    void reflectionMap() { id(REFLECTION_MAP); }
    void mapName(const char* name);
    // Only after diffuseMap or reflectionMap.
    void mapFileName(const char* fileName);
    // u and v repeat factors; stored v first, as the format does.
    void mapTiling(float u, float v);
    void mapOffset(float a, float b);

    void end() { id(END); }

    // Bare values for hand-made (and broken) files.
    void id(uint32_t chunkId) { rawInt(static_cast<int32_t>(chunkId)); }
    void rawInt(int32_t v) { m_out.rawInt(v); }
    void rawFloat(float v) { m_out.rawFloat(v); }
    void rawString(const char* s) { m_out.rawString(s); }
    void rawBytes(const void* data, size_t size) { m_out.rawBytes(data, size); }

    const std::vector<unsigned char>& bytes() const { return m_out.bytes(); }
    bool save(const std::string& path) const { return m_out.save(path); }

private:
    void chunkInt(uint32_t chunkId, int n);
    void transform(uint32_t chunkId, float x, float y, float z);

    LeBuffer m_out;
};
