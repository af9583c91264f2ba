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

// One open scene file, read as a run of chunks: a 32-bit id, then a payload
// whose length only the id's reader knows. The checked reads that take a
// chunk id log why reading has to stop (the file ends inside the payload, or
// a count cannot fit in what is left) and return false; the reader then stops
// and keeps what it read before.
class ChunkFile {
public:
    ChunkFile();
    ~ChunkFile();

    // Who the log lines of the checked reads come from: the reader's tag, and
    // the fewest hex digits an id is written with.
    void report(CiLog* log, const char* tag, int idDigits);
    // path is named in the log lines and must outlive the reading.
    bool open(const char* path);
    void close();

    // False when fewer bytes are left than asked for (the position then stays
    // at the end of the file). Not logged: for headers read before any chunk.
    bool readBytes(void* out, long count);
    // True when n >= 0 and n items of itemBytes bytes fit in what is left.
    bool countFits(int32_t n, long itemBytes) const;

    // Hands each chunk id to (reader->*readChunk) until the file ends, also
    // where a few stray bytes stand instead of an id. False when the reader
    // stopped the reading.
    template <class Reader>
    bool readChunks(Reader* reader, bool (Reader::*readChunk)(uint32_t))
    {
        int32_t id;
        while (readInt(id))
            if (!(reader->*readChunk)(static_cast<uint32_t>(id)))
                return false;
        return true;
    }

    // Checked reads inside chunk id.
    bool readInts(uint32_t id, int32_t* out, int count);
    bool readFloats(uint32_t id, float* out, int count);
    bool skipBytes(uint32_t id, long count);
    // A count of items of itemBytes bytes each, which must fit in the rest of
    // the file.
    bool readCount(uint32_t id, int32_t& n, long itemBytes);
    // A zero-terminated name, cut (and logged) beyond 255 characters.
    bool readName(uint32_t id, char out[256]);
    // Logs that the file ends inside chunk id; always false.
    bool truncated(uint32_t id);

private:
    long remaining() const { return m_size - m_pos; }
    bool readInt(int32_t& value);
    bool readFloat(float& value);
    bool skip(long count);
    // Reads up to and including the first zero byte; keeps at most 255
    // characters (cut is set when there were more). False when the file ends
    // before the zero byte.
    bool readString(char out[256], bool& cut);

    FILE* m_file;
    long m_size;
    long m_pos;
    CiLog* m_pLog;
    const char* m_pTag;
    const char* m_pPath;
    int m_idDigits;
};
