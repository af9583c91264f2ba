// SPDX-License-Identifier: MIT
// The byte buffer behind the scene-file writers: appends 32-bit little-endian
// integers and floats, zero-terminated strings and raw bytes, and saves the
// result to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LeBuffer {
public:
    void rawInt(int32_t v);
    void rawFloat(float v);
    // The characters and the zero byte.
    void rawString(const char* s);
    void rawBytes(const void* data, size_t size);
    // The number of whole records of perRecord floats, then their floats; a
    // trailing part record is left out.
    void floatRecords(const std::vector<float>& values, size_t perRecord);

    const std::vector<unsigned char>& bytes() const { return m_bytes; }
    bool save(const std::string& path) const;

private:
    std::vector<unsigned char> m_bytes;
};
