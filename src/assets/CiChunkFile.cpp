/*
 * Reads a binary file from front to back through one stdio handle while keeping its own record of
 * size and position. The size is measured once in open, and readInt, readFloat and readString all
 * end up in readBytes, which compares the request with remaining() before it touches the handle. A
 * short read moves m_pos to m_size, so later requests for a byte or more fail at once. A separate
 * function writes a whole buffer to a path and logs the steps.
 */
#include "assets/CiChunkFile.h"

#include "services/CiLog.h"

#include <cstring>

CiChunkFile::CiChunkFile() : m_file(nullptr), m_size(0), m_pos(0) {}

CiChunkFile::~CiChunkFile() { close(); }

bool CiChunkFile::open(const char* path)
{
    close();
    m_file = std::fopen(path, "rb");
    if (!m_file)
        return false;
    m_size = 0;
    m_pos = 0;
    // When seeking or ftell fails, m_size stays 0: open still succeeds, but the file then reads as
    // empty.
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
        const long size = std::ftell(m_file);
        if (size > 0)
            m_size = size;
    }
    std::fseek(m_file, 0, SEEK_SET);
    return true;
}

void CiChunkFile::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_size = m_pos = 0;
}

bool CiChunkFile::readBytes(void* out, long count)
{
    if (!m_file || count < 0)
        return false;
    if (count > remaining()) {
        m_pos = m_size;
        return false;
    }
    const size_t got = std::fread(out, 1, static_cast<size_t>(count), m_file);
    m_pos += static_cast<long>(got);
    if (got != static_cast<size_t>(count)) {
        m_pos = m_size;
        return false;
    }
    return true;
}

bool CiChunkFile::readInt(int32_t& value)
{
    unsigned char b[4];
    if (!readBytes(b, 4))
        return false;
    // Putting the bytes together by shifts gives the same value on any host byte order: 10 27 00
    // 00 (hex) becomes 0x2710, which is 10000.
    const uint32_t u = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    value = static_cast<int32_t>(u);
    return true;
}

bool CiChunkFile::readFloat(float& value)
{
    int32_t bits;
    if (!readInt(bits))
        return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool CiChunkFile::skip(long count)
{
    if (!m_file || count < 0)
        return false;
    if (count > remaining()) {
        m_pos = m_size;
        std::fseek(m_file, 0, SEEK_END);
        return false;
    }
    if (std::fseek(m_file, count, SEEK_CUR) != 0)
        return false;
    m_pos += count;
    return true;
}

bool CiChunkFile::readString(char out[256], bool& cut)
{
    cut = false;
    int length = 0;
    for (;;) {
        unsigned char c;
        if (!readBytes(&c, 1)) {
            out[length] = '\0';
            return false;
        }
        if (c == 0)
            break;
        // Characters past 255 are still consumed, so the next read starts after the zero byte: a
        // 300-character name uses up 301 bytes and keeps 255.
        if (length < 255)
            out[length++] = static_cast<char>(c);
        else
            cut = true;
    }
    out[length] = '\0';
    return true;
}

bool CiChunkFile::countFits(int32_t n, long itemBytes) const
{
    if (n < 0)
        return false;
    // The product is taken in 64 bits, because 500,000,000 items of 12 bytes would overflow 32.
    return static_cast<long long>(n) * itemBytes <= static_cast<long long>(remaining());
}

bool ciWriteSceneFile(CiLog* log, const char* tag, const char* path, const void* data, unsigned int count)
{
    if (log)
        log->write("%s try to write '%s'", tag, path);
    FILE* file = std::fopen(path, "wb");
    if (!file || !data) {
        if (file)
            std::fclose(file);
        if (log)
            log->write("%s failed to write '%s'", tag, path);
        return false;
    }
    if (log)
        log->write("%s writing %u to '%s'", tag, count, path);
    const bool written = std::fwrite(data, 1, count, file) == count;
    // fclose flushes what stdio still buffers, so a write error may show up only here.
    const bool closed = std::fclose(file) == 0;
    // A short write (a full disk) is a failure, not a success.
    if (!written || !closed) {
        if (log)
            log->write("%s failed to write '%s'", tag, path);
        return false;
    }
    if (log)
        log->write("%s success to write '%s'", tag, path);
    return true;
}
