// SPDX-License-Identifier: MIT
// Fuzz target: the reader of the JSON listing that `lsar -j` prints
// (readArchiveListing). The input is the listing, optionally preceded by an
// entry name and a NUL byte (otherwise the entry looked for is "scene.g3d").
// The reader gets a heap copy of exactly the listing's bytes, so AddressSanitizer
// sees any read past its end. An accepted entry must hold what extraction
// relies on: a size within its bound, a strength of at most 24 when its
// checksum is keyed; a refused one must say why and leave the entry zeroed.
#include "assets/Archive.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
const uint32_t kMaxEntrySize = 256u * 1024 * 1024;

void fail(const char* why)
{
    std::fprintf(stderr, "readArchiveListing: %s\n", why);
    std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string name = "scene.g3d";
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    if (nul && nul - data < 256) {
        name.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(nul - data));
        size -= static_cast<size_t>(nul - data) + 1;
        data = nul + 1;
    }
    char* text = static_cast<char*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(text, data, size);

    ArchiveEntryInfo entry;
    std::memset(&entry, 0xA5, sizeof(entry));
    const char* why = nullptr;
    const int found = readArchiveListing(text, size, name.c_str(), &entry, &why);
    if (found) {
        if (entry.m_size > kMaxEntrySize)
            fail("accepted an entry larger than extraction takes");
        if (entry.m_crcKeyed && (entry.m_strength < 0 || entry.m_strength > 24))
            fail("accepted a checksum key strength outside 0..24");
    } else {
        if (!why)
            fail("refused without a reason");
        ArchiveEntryInfo zero;
        std::memset(&zero, 0, sizeof(zero));
        if (std::memcmp(&entry, &zero, sizeof(entry)) != 0)
            fail("refused but left the entry filled");
    }
    std::free(text);
    return 0;
}
