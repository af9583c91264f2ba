// SPDX-License-Identifier: MIT
#include "formats/G3dWriter.h"

#include <cstring>

// Turns scene values into id-tagged chunks at the end of one shared byte buffer, m_out. Each
// method writes the chunk id first and its payload after it, so call order is file order. No chunk
// length is written: a value too many or too few in a payload shifts everything behind it.
void G3dWriter::header(const char* version)
{
    char text[24] = {};
    size_t n = std::strlen(version);
    // Only the text is copied, without its zero byte; the cleared array supplies the padding. The
    // default version has 19 characters, so 5 zeros follow; a text of 24 or more leaves no zero at
    // all.
    std::memcpy(text, version, n < sizeof(text) ? n : sizeof(text));
    rawBytes(text, sizeof(text));
}

void G3dWriter::worldAnimation(int framesPerSecond, int frameCount, int startFrame)
{
    id(WORLD_ANIMATION);
    rawInt(framesPerSecond);
    rawInt(frameCount);
    rawInt(startFrame);
}

void G3dWriter::vertices(const std::vector<float>& xyz)
{
    id(VERTICES);
    m_out.floatRecords(xyz, 3);
}

void G3dWriter::faces(const std::vector<int>& corners)
{
    id(FACES);
    // Whole faces only, and the loop bound drops the same leftover: 7 corners give a count of 2
    // and two faces.
    rawInt(static_cast<int32_t>(corners.size() / 3));
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        rawInt(0);  // per-face value the reader skips
        rawInt(corners[i]);
        rawInt(corners[i + 1]);
        rawInt(corners[i + 2]);
    }
}

void G3dWriter::texCoords(const std::vector<float>& uv)
{
    id(TEXCOORDS);
    m_out.floatRecords(uv, 2);
}

void G3dWriter::textureFaces(const std::vector<int>& corners)
{
    id(TEXTURE_FACES);
    // Unlike in faces, no count goes in front and leftover indices are written too.
    for (int c : corners)
        rawInt(c);
}

// Ten floats follow the id, 44 bytes in all, with x, y, z in the middle.
void G3dWriter::transform(uint32_t chunkId, float x, float y, float z)
{
    id(chunkId);
    // Four leading and three trailing values the reader skips.
    for (int i = 0; i < 4; ++i)
        rawFloat(0.0f);
    rawFloat(x);
    rawFloat(y);
    rawFloat(z);
    for (int i = 0; i < 3; ++i)
        rawFloat(0.0f);
}

void G3dWriter::objectTransform(float x, float y, float z) { transform(OBJECT_TRANSFORM, x, y, z); }

void G3dWriter::objectName(const char* name)
{
    id(OBJECT_NAME);
    rawString(name);
}

void G3dWriter::cameraEye(float x, float y, float z) { transform(CAMERA_EYE, x, y, z); }
void G3dWriter::cameraTarget(float x, float y, float z) { transform(CAMERA_TARGET, x, y, z); }

void G3dWriter::cameraFov(float degrees)
{
    id(CAMERA_FOV);
    rawFloat(degrees);
}

void G3dWriter::samples(const std::vector<G3dSample>& keys)
{
    // Reverses a copy and does not sort: frames 0, 10, 20 are stored as 20, 10, 0.
    std::vector<G3dSample> reversed(keys.rbegin(), keys.rend());
    samplesInFileOrder(reversed);
}

void G3dWriter::samplesInFileOrder(const std::vector<G3dSample>& samples)
{
    id(SAMPLES);
    rawInt(static_cast<int32_t>(samples.size()));
    for (const G3dSample& s : samples) {
        rawInt(s.frame);
        rawFloat(s.x);
        rawFloat(s.y);
        rawFloat(s.z);
    }
}

void G3dWriter::materialName(const char* name)
{
    id(MATERIAL_NAME);
    rawString(name);
}

void G3dWriter::ambient(float r, float g, float b)
{
    id(AMBIENT);
    rawFloat(r);
    rawFloat(g);
    rawFloat(b);
}

void G3dWriter::diffuse(float r, float g, float b)
{
    id(DIFFUSE);
    rawFloat(r);
    rawFloat(g);
    rawFloat(b);
}

void G3dWriter::opacity(float o)
{
    id(OPACITY);
    rawFloat(o);
}

void G3dWriter::mapName(const char* name)
{
    id(MAP_NAME);
    rawString(name);
}

void G3dWriter::mapFileName(const char* fileName)
{
    id(MAP_FILE_NAME);
    rawString(fileName);
}

void G3dWriter::mapTiling(float u, float v)
{
    id(MAP_TILING);
    rawFloat(v);
    rawFloat(u);
}

// Stored in argument order, unlike mapTiling.
void G3dWriter::mapOffset(float a, float b)
{
    id(MAP_OFFSET);
    rawFloat(a);
    rawFloat(b);
}

void G3dWriter::chunkInt(uint32_t chunkId, int n)
{
    id(chunkId);
    rawInt(n);
}
