// SPDX-License-Identifier: MIT
#include "assets/ChunkFile.h"

#include "services/CiLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

ChunkFile::ChunkFile()
    : m_file(nullptr), m_size(0), m_pos(0), m_pLog(nullptr), m_pTag(""), m_pPath(""), m_idDigits(1)
{
}

ChunkFile::~ChunkFile() { close(); }

// Call this before the checked reads, because their log lines use what is set here. Only the tag's
// pointer is stored, so the text must live as long as the reading.
void ChunkFile::report(CiLog* log, const char* tag, int idDigits)
{
    m_pLog = log;
    m_pTag = tag;
    m_idDigits = idDigits;
}

bool ChunkFile::open(const char* path)
{
    // Closing first lets one object read several files in turn without leaking the earlier handle.
    close();
    m_pPath = path;
    m_file = std::fopen(path, "rb");
    if (!m_file)
        return false;
    m_size = 0;
    m_pos = 0;
    // The size is measured once by seeking to the end. If the seek or ftell fails it stays 0, so
    // later reads find nothing left instead of running without a bound.
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
        const long size = std::ftell(m_file);
        if (size > 0)
            m_size = size;
    }
    std::fseek(m_file, 0, SEEK_SET);
    return true;
}

void ChunkFile::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_size = m_pos = 0;
}

bool ChunkFile::readBytes(void* out, long count)
{
    if (!m_file || count < 0)
        return false;
    // Checked before fread, so a count beyond the end is refused without a partial read. Moving
    // m_pos to the end makes remaining() 0, so later reads of one or more bytes fail too.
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

bool ChunkFile::readInt(int32_t& value)
{
    unsigned char b[4];
    if (!readBytes(b, 4))
        return false;
    // Built from single bytes, so the result does not depend on the host's byte order: 01 02 00 00
    // gives 0x201, which is 513.
    const uint32_t u = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    value = static_cast<int32_t>(u);
    return true;
}

bool ChunkFile::readFloat(float& value)
{
    int32_t bits;
    if (!readInt(bits))
        return false;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool ChunkFile::skip(long count)
{
    if (!m_file || count < 0)
        return false;
    // fseek can move beyond the end of a file without an error, so the length has to be checked
    // here.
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

bool ChunkFile::readString(char out[256], bool& cut)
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
        // A long name is still read up to its zero byte, so that the next read starts right after
        // it: of 300 characters 255 are kept, 45 are dropped and 301 bytes are consumed.
        if (length < 255)
            out[length++] = static_cast<char>(c);
        else
            cut = true;
    }
    out[length] = '\0';
    return true;
}

bool ChunkFile::countFits(int32_t n, long itemBytes) const
{
    if (n < 0)
        return false;
    // Multiplied in 64 bits: 2,000,000,000 items of 12 bytes make 24,000,000,000, which would not
    // fit in 32 bits.
    return static_cast<long long>(n) * itemBytes <= static_cast<long long>(remaining());
}

bool ChunkFile::truncated(uint32_t id)
{
    // The precision sets the fewest digits of the id: with 4, id 0x2a is logged as 002a. The fixed
    // false result lets callers return this call directly.
    ciLogLine(m_pLog, "%s '%s' ends inside chunk %.*x; reading stops", m_pTag, m_pPath, m_idDigits, id);
    return false;
}

bool ChunkFile::readInts(uint32_t id, int32_t* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (!readInt(out[i]))
            return truncated(id);
    return true;
}

bool ChunkFile::readFloats(uint32_t id, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (!readFloat(out[i]))
            return truncated(id);
    return true;
}

bool ChunkFile::skipBytes(uint32_t id, long count)
{
    return skip(count) ? true : truncated(id);
}

bool ChunkFile::readCount(uint32_t id, int32_t& n, long itemBytes)
{
    if (!readInt(n))
        return truncated(id);
    // On refusal n still holds the count from the file, so callers must test the result before
    // they size anything by n.
    if (!countFits(n, itemBytes)) {
        ciLogLine(m_pLog, "%s chunk %.*x: count %i does not fit the %ld bytes left of '%s'; reading stops", m_pTag,
                  m_idDigits, id, n, remaining(), m_pPath);
        return false;
    }
    return true;
}

bool ChunkFile::readName(uint32_t id, char out[256])
{
    bool cut = false;
    if (!readString(out, cut))
        return truncated(id);
    if (cut)
        ciLogLine(m_pLog, "%s chunk %.*x: name longer than 255 characters, cut to '%s'", m_pTag, m_idDigits, id, out);
    return true;
}

namespace {

// Creates a new file beside path for the bytes to go to first, so that path
// itself only ever holds a complete file. The name starts with a dot and ends
// in ".part" and a number, so it can never be taken for a scene file or an
// archive. Made with O_EXCL and the mode fopen would give (0666 less the
// umask). Null when no such file can be made.
FILE* openTemporary(const char* path, char* temp, size_t tempSize)
{
    // Splits path after its last slash; without a slash the folder part is empty. For "maps/a.bin"
    // in process 7 the first name tried is "maps/.a.bin.part7-1". Staying in the same folder keeps
    // the later rename within one directory.
    const char* slash = std::strrchr(path, '/');
    const int folderLength = slash ? static_cast<int>(slash - path + 1) : 0;
    const char* base = path + folderLength;
    static unsigned int s_counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int length = std::snprintf(temp, tempSize, "%.*s.%s.part%ld-%u", folderLength, path, base,
                                         static_cast<long>(::getpid()), ++s_counter);
        if (length < 0 || static_cast<size_t>(length) >= tempSize)
            return nullptr;
        const int fd = ::open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            // A name already taken is worth another try with the next counter value; other errors
            // end the search at once.
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        FILE* file = ::fdopen(fd, "wb");
        if (!file) {
            ::close(fd);
            ::unlink(temp);
        }
        return file;
    }
    return nullptr;
}

} // namespace

bool ciWriteSceneFile(CiLog* log, const char* tag, const char* path, const void* data, unsigned int count)
{
    if (log)
        log->write("%s try to write '%s'", tag, path);
    char temp[4096];
    FILE* file = data ? openTemporary(path, temp, sizeof(temp)) : nullptr;
    if (!file) {
        if (log)
            log->write("%s failed to write '%s'", tag, path);
        return false;
    }
    if (log)
        log->write("%s writing %u to '%s'", tag, count, path);
    const bool written = std::fwrite(data, 1, count, file) == count;
    // fclose writes out what is still buffered, so its result counts as much as fwrite's. It runs
    // after a short fwrite as well, which releases the handle on both paths.
    const bool closed = std::fclose(file) == 0;
    // A short write (a full disk) is a failure, not a success, and leaves
    // nothing behind: path keeps what it held before.
    if (!written || !closed || std::rename(temp, path) != 0) {
        ::unlink(temp);
        if (log)
            log->write("%s failed to write '%s'", tag, path);
        return false;
    }
    if (log)
        log->write("%s success to write '%s'", tag, path);
    return true;
}
