// SPDX-License-Identifier: MIT
#include "formats/LeBuffer.h"

#include <cstdio>
#include <cstring>

// Encodes values at the end of m_bytes, which save writes out whole. Integers, float bits and
// record counts all pass through rawInt, so the byte order is decided in one place.
void LeBuffer::rawInt(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    // Shifting gives the low byte first on any host: 0x3101 becomes 01 31 00 00.
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

void LeBuffer::rawFloat(float v)
{
    uint32_t u;
    // Copies the bit pattern; a cast would convert the value.
    std::memcpy(&u, &v, sizeof(u));
    rawInt(static_cast<int32_t>(u));
}

void LeBuffer::rawString(const char* s) { rawBytes(s, std::strlen(s) + 1); }

void LeBuffer::rawBytes(const void* data, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void LeBuffer::floatRecords(const std::vector<float>& values, size_t perRecord)
{
    const size_t records = values.size() / perRecord;
    rawInt(static_cast<int32_t>(records));
    for (size_t i = 0; i < records * perRecord; ++i)
        rawFloat(values[i]);
}

bool LeBuffer::save(const std::string& path) const
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
    // Closes even after a short write, and a failed final flush also counts.
    return std::fclose(f) == 0 && ok;
}
