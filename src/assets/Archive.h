// SPDX-License-Identifier: MIT
// Unpacks one named entry of a pass-phrase-protected RAR archive into memory,
// using the unar / lsar tools. The archive is listed first (lsar -j) to learn
// the entry's index, size and CRC-32; then unar writes that one entry to a
// pipe. unar reports neither a wrong pass phrase nor damaged data in its exit
// status, so the bytes are accepted only when their size and CRC-32 match the
// listing. The tools are started directly (no shell), their output is bounded
// and they are killed when they run too long. The pass phrase is never logged.
#pragma once

class CiLog;

// What the extraction takes from the listing for one entry.
struct ArchiveEntryInfo {
    unsigned int m_index;       // unar's index of the entry
    unsigned int m_size;        // byte count of the unpacked entry
    unsigned int m_crc;         // CRC-32 of the unpacked bytes, keyed when m_crcKeyed is set
    int m_crcKeyed;             // nonzero: RAR5 lists the CRC-32 passed through an HMAC whose key
                                // comes from the pass phrase, m_salt and m_strength
    int m_strength;             // 0..24: the key takes 2^m_strength + 16 PBKDF2 rounds
    unsigned char m_salt[16];
};

// The archive pass phrase: OSTRAVELLE_ARCHIVE_PASSPHRASE when set, otherwise
// the presentation's own.
const char* archivePassphrase();

// Nonzero when the entry was unpacked: *ppData then holds a malloc'ed buffer of
// exactly *pSize bytes, which the caller frees. On failure *ppData is null and
// *pSize 0. The reason of a failure goes to pLog (when given) with the tag "XRAR:".
int extractArchiveEntry(unsigned char** ppData, unsigned int* pSize, const char* entryName,
                        const char* archivePath, const char* passphrase, CiLog* pLog = nullptr);

// Reads the JSON listing that `lsar -j` prints and finds in it the plain file
// (not a directory or link) whose name is exactly entryName (a byte-for-byte
// match, not a pattern); the first such entry wins.
//
// Returns nonzero when the text is one well-formed JSON document of at most 64
// levels of nesting, and the entry has a whole-number index, a size no larger
// than the biggest entry extraction accepts, a CRC-32 in 32 bits and, when its
// CRC-32 is keyed, a salt of 16 bytes and a strength of 0..24; *pEntry then
// holds them. Every number is checked before it is converted: fractions,
// infinities, negative values and values beyond the field's range are refused.
//
// Returns 0 otherwise: *pEntry is zeroed and *ppWhy (when not null) points to a
// static text saying why, one of "unreadable listing", "no such entry", "entry
// without usable size or checksum" or "entry without usable checksum key".
// Null text (with any size), entryName or pEntry also give 0.
//
// Reads text[0] .. text[size - 1] only (no terminating NUL is needed, and any
// byte values may appear), never throws, never logs and starts no process.
// Memory use stays within a fixed multiple of size (about 40 times for a
// listing made of nothing but empty arrays or objects).
int readArchiveListing(const char* text, unsigned long size, const char* entryName,
                       ArchiveEntryInfo* pEntry, const char** ppWhy);

// CRC-32 (the zip / RAR polynomial) of a block.
unsigned int crc32Of(const unsigned char* data, unsigned long size);
