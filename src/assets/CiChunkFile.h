// SPDX-License-Identifier: MIT
// Checked reading of the scene files' little-endian values. Every read knows
// how much of the file is left, so a count can be checked against the bytes
// that could hold it before anything is allocated, and a file that ends
// inside a payload is noticed instead of read as zeros.
#pragma once

#include <cstdint>
#include <cstdio>

class CiLog;

// Writes count bytes to path, logging with tag as the loader master's and
// both readers' writeFile do. The bytes go to a new file beside path first,
// which is renamed to path only when all of them were written: after a failed
// or short write nothing this call made is left, and path holds what it held
// before.
bool ciWriteSceneFile(CiLog* log, const char* tag, const char* path, const void* data, unsigned int count);

class CiChunkFile {
public:
    CiChunkFile();
    ~CiChunkFile();

    bool open(const char* path);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    long remaining() const { return m_size - m_pos; }

    // False when fewer bytes are left than asked for (the position then stays
    // at the end of the file).
    bool readBytes(void* out, long count);
    bool readInt(int32_t& value);
    bool readFloat(float& value);
    bool skip(long count);
    // Reads up to and including the first zero byte; keeps at most 255
    // characters (cut is set when there were more). False when the file ends
    // before the zero byte.
    bool readString(char out[256], bool& cut);
    // True when n >= 0 and n items of itemBytes bytes fit in what is left.
    bool countFits(int32_t n, long itemBytes) const;

private:
    FILE* m_file;
    long m_size;
    long m_pos;
};
