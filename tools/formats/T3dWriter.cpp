#include "formats/T3dWriter.h"

#include <cstdio>
#include <cstring>

void T3dWriter::signature() { rawBytes("Tessaron3D v0.1", 16); }

void T3dWriter::objectName(const char* name)
{
    id(OBJECT_NAME);
    rawString(name);
}

void T3dWriter::vertices(const std::vector<float>& xyz)
{
    id(VERTICES);
    rawInt(static_cast<int32_t>(xyz.size() / 3));
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        rawFloat(xyz[i]);
        rawFloat(xyz[i + 1]);
        rawFloat(xyz[i + 2]);
    }
}

void T3dWriter::faces(const std::vector<int>& corners)
{
    id(FACES);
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
    rawInt(static_cast<int32_t>(uv.size() / 6));
    for (size_t i = 0; i < uv.size() / 6 * 6; ++i)
        rawFloat(uv[i]);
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

void T3dWriter::chunkKeys(uint32_t chunkId, const std::vector<Key>& keys)
{
    id(chunkId);
    rawInt(static_cast<int32_t>(keys.size()));
    for (const Key& k : keys)
        for (float v : k)
            rawFloat(v);
}

void T3dWriter::rawInt(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

void T3dWriter::rawFloat(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, sizeof(u));
    rawInt(static_cast<int32_t>(u));
}

void T3dWriter::rawString(const char* s) { rawBytes(s, std::strlen(s) + 1); }

void T3dWriter::rawBytes(const void* data, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

bool T3dWriter::save(const std::string& path) const
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
    return std::fclose(f) == 0 && ok;
}
