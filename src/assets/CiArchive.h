// Unpacks one named entry of a pass-phrase-protected RAR archive into memory,
// using the unar / lsar tools. The archive is listed first (lsar -j) to learn
// the entry's index, size and CRC-32; then unar writes that one entry to a
// pipe. unar reports neither a wrong pass phrase nor damaged data in its exit
// status, so the bytes are accepted only when their size and CRC-32 match the
// listing. The tools are started directly (no shell), their output is bounded
// and they are killed when they run too long. The pass phrase is never logged.
#pragma once

class CiLog;

// The archive pass phrase: OSTRAVELLE_ARCHIVE_PASSPHRASE when set, otherwise
// the presentation's own.
const char* ciArchivePassphrase();

// Nonzero when the entry was unpacked: *ppData then holds a malloc'ed buffer of
// exactly *pSize bytes, which the caller frees. On failure *ppData is null and
// *pSize 0. The reason of a failure goes to pLog (when given) with the tag "XRAR:".
int extractArchiveEntry(unsigned char** ppData, unsigned int* pSize, const char* entryName,
                        const char* archivePath, const char* passphrase, CiLog* pLog = nullptr);

// CRC-32 (the zip / RAR polynomial) of a block.
unsigned int ciCrc32(const unsigned char* data, unsigned long size);
