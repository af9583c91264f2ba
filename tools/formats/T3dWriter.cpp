// SPDX-License-Identifier: MIT
#include "formats/T3dWriter.h"

// Appends the signature and id-tagged chunks to the buffer m_out, in call order. Chunks carry no
// length, so lists start with a count and a reader has to know each payload's layout. The chunk
// helpers at the end serve the inline methods of the class.
void T3dWriter::signature() { rawBytes("Tessaron3D v0.1", 16); }

void T3dWriter::objectName(const char* name)
{
    id(OBJECT_NAME);
    rawString(name);
}

void T3dWriter::vertices(const std::vector<float>& xyz)
{
    id(VERTICES);
    m_out.floatRecords(xyz, 3);
}

void T3dWriter::faces(const std::vector<int>& corners)
{
    id(FACES);
    // Counts whole faces, 12 bytes each; one or two leftover corners are dropped by the loop as
    // well.
    rawInt(static_cast<int32_t>(corners.size() / 3));
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        rawInt(corners[i]);
        rawInt(corners[i + 1]);
        rawInt(corners[i + 2]);
    }
}

void T3dWriter::texCoordsByFace(const std::vector<float>& uv)
{
    id(TEXCOORDS);
    // One record is a whole face, so 12 floats give a count of 2.
    m_out.floatRecords(uv, 6);
}

void T3dWriter::materialName(const char* name)
{
    id(MATERIAL_NAME);
    rawString(name);
}

void T3dWriter::transparency(float t)
{
    id(MATERIAL_TRANSPARENT);
    rawFloat(t);
}

void T3dWriter::texture(const char* fileName)
{
    id(MATERIAL_TEXTURE);
    rawString(fileName);
}

void T3dWriter::specular(float s)
{
    id(MATERIAL_SPECULAR);
    rawFloat(s);
}

void T3dWriter::light(const char* name, float x, float y, float z, float r, float g, float b)
{
    id(LIGHT);
    rawString(name);
    for (float v : {x, y, z, r, g, b})
        rawFloat(v);
}

void T3dWriter::camera(const char* name, const char* target, float x, float y, float z)
{
    id(CAMERA);
    rawString(name);
    rawString(target);
    rawFloat(x);
    rawFloat(y);
    rawFloat(z);
}

void T3dWriter::chunkInt(uint32_t chunkId, int n)
{
    id(chunkId);
    rawInt(n);
}

void T3dWriter::chunkVec(uint32_t chunkId, float x, float y, float z)
{
    id(chunkId);
    rawFloat(x);
    rawFloat(y);
    rawFloat(z);
}

// The count is in keys, not floats: two keys make 4 + 4 + 32 = 40 bytes. Keys keep the order
// given.
void T3dWriter::chunkKeys(uint32_t chunkId, const std::vector<Key>& keys)
{
    id(chunkId);
    rawInt(static_cast<int32_t>(keys.size()));
    for (const Key& k : keys)
        for (float v : k)
            rawFloat(v);
}
