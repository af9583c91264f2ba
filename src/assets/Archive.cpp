// SPDX-License-Identifier: MIT
// Archive extraction through lsar / unar: starting the tools with bounded
// output and run time, reading lsar's JSON listing (nlohmann/json) without
// trusting a single value in it, and checking the unpacked bytes against it
// (zlib's CRC-32; OpenSSL's PBKDF2 and HMAC for RAR5's keyed checksums).
#include "assets/Archive.h"

#include "platform/PlatProcess.h"
#include "services/CiLog.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kTag[] = "XRAR:";
// Scene files are a few megabytes; anything near this is not one of ours.
const uint32_t kMaxEntrySize = 256u * 1024 * 1024;
// A scene archive lists a handful of entries of about 1.5 KB each; the JSON
// reader needs some 40 times a listing's size, so the bound stays small.
const size_t kMaxListingSize = 1024u * 1024;
const int kToolTimeoutMs = 60000;

// ---------------------------------------------------------------- tools

// Runs argv[0] (looked up in PATH) with stdin and stderr on /dev/null and
// collects its standard output. False when it cannot be started, writes more
// than maxBytes, runs longer than timeoutMs, or does not exit with status 0.
bool runTool(const std::vector<std::string>& args, size_t maxBytes, int timeoutMs, std::string& out,
             std::string& why)
{
    return plat::runChildForOutput(args, maxBytes, timeoutMs, &out, &why);
}

// ---------------------------------------------------------------- listing

using Json = nlohmann::json;

// lsar's listing nests seven levels deep at most (a RAR3 entry's solid-object
// parts); see CiNestingGate.
const int kMaxListingDepth = 64;
// RAR5 stores the key strength as the base-2 logarithm of the PBKDF2 round
// count and allows no more than 24.
const uint32_t kMaxStrength = 24;

const char kUnreadable[] = "unreadable listing";
const char kNoEntry[] = "no such entry";
const char kNoSizeOrChecksum[] = "entry without usable size or checksum";
const char kNoChecksumKey[] = "entry without usable checksum key";

// Lets the library check the syntax while counting the nesting, and stops the
// parse once the document goes deeper than any listing: a tree of millions of
// nested arrays costs far more memory than the text it came from.
class CiNestingGate {
public:
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool key(Json::string_t&) { return true; }
    bool start_object(std::size_t) { return ++m_depth <= kMaxListingDepth; }
    bool start_array(std::size_t) { return ++m_depth <= kMaxListingDepth; }
    bool end_object() { return --m_depth >= 0; }
    bool end_array() { return --m_depth >= 0; }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

private:
    int m_depth = 0;
};

// The member `name` of an object, or null when there is none. Only accessors
// that cannot throw are used on listing values.
const Json* member(const Json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// A whole number in 0..max. lsar writes plain integers; a whole number written
// as a float is taken too, anything else (a fraction, an infinity, a negative
// value, a value beyond max, a string) is refused before it is converted. The
// library already refuses numbers a double cannot hold, but the conversion
// must not depend on that. max has 32 bits, so it is exact as a double.
bool wholeNumber(const Json* value, uint32_t max, uint32_t& out)
{
    if (!value)
        return false;
    if (const auto* u = value->get_ptr<const Json::number_unsigned_t*>()) {
        if (*u > max)
            return false;
        out = static_cast<uint32_t>(*u);
        return true;
    }
    if (const auto* i = value->get_ptr<const Json::number_integer_t*>()) {
        if (*i < 0 || static_cast<uint64_t>(*i) > max)
            return false;
        out = static_cast<uint32_t>(*i);
        return true;
    }
    if (const auto* d = value->get_ptr<const Json::number_float_t*>()) {
        if (!std::isfinite(*d) || *d < 0.0 || *d > static_cast<double>(max) || *d != std::floor(*d))
            return false;
        out = static_cast<uint32_t>(*d);
        return true;
    }
    return false;
}

// A 0/1 flag; an absent flag reads as 0.
bool flag(const Json& entry, const char* name, uint32_t& value)
{
    value = 0;
    const Json* v = member(entry, name);
    return !v || wholeNumber(v, 1, value);
}

// lsar lists binary values such as salts as strings of code points below 256,
// which the library hands over as UTF-8: exactly count of them become bytes.
bool byteString(const Json* value, unsigned char* out, size_t count)
{
    const Json::string_t* text = value ? value->get_ptr<const Json::string_t*>() : nullptr;
    if (!text)
        return false;
    size_t n = 0;
    for (size_t i = 0; i < text->size(); ++i) {
        unsigned int c = static_cast<unsigned char>((*text)[i]);
        if (c >= 0x80) {
            // U+0080..U+00FF are C2 or C3 and one continuation byte.
            if ((c != 0xC2 && c != 0xC3) || i + 1 >= text->size())
                return false;
            const unsigned int next = static_cast<unsigned char>((*text)[++i]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = ((c & 0x03) << 6) | (next & 0x3F);
        }
        if (n == count)
            return false;
        out[n++] = static_cast<unsigned char>(c);
    }
    return n == count;
}

// Null when the entry was found and is usable, else the reason.
const char* readEntry(const char* text, unsigned long size, const char* entryName, ArchiveEntryInfo& entry)
{
    CiNestingGate gate;
    if (!Json::sax_parse(text, text + size, &gate))
        return kUnreadable;
    const Json doc = Json::parse(text, text + size, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return kUnreadable;
    const Json* contents = member(doc, "lsarContents");
    if (!contents)
        return kNoEntry;
    if (!contents->is_array())
        return kUnreadable;

    const Json* found = nullptr;
    for (const Json& e : *contents) {
        if (!e.is_object())
            return kUnreadable;
        if (found)
            continue;
        const Json* name = member(e, "XADFileName");
        const Json::string_t* listedName = name ? name->get_ptr<const Json::string_t*>() : nullptr;
        if (!listedName || *listedName != entryName)
            continue;
        // Only a plain file will do; a flag that cannot be read does not make one.
        uint32_t isDirectory = 0, isLink = 0;
        if (!flag(e, "XADIsDirectory", isDirectory) || isDirectory || !flag(e, "XADIsLink", isLink) || isLink)
            continue;
        found = &e;
    }
    if (!found)
        return kNoEntry;

    const Json* rar5Crc = member(*found, "RAR5CRC32");
    if (!wholeNumber(member(*found, "XADIndex"), UINT32_MAX, entry.m_index) ||
        !wholeNumber(member(*found, "XADFileSize"), kMaxEntrySize, entry.m_size) ||
        !wholeNumber(rar5Crc ? rar5Crc : member(*found, "RARCRC32"), UINT32_MAX, entry.m_crc))
        return kNoSizeOrChecksum;

    if (rar5Crc) {
        uint32_t keyed = 0, strength = 0;
        if (!flag(*found, "RAR5ChecksumsAreEncrypted", keyed))
            return kNoChecksumKey;
        if (keyed) {
            if (!wholeNumber(member(*found, "RAR5EncryptionStrength"), kMaxStrength, strength) ||
                !byteString(member(*found, "RAR5EncryptionSalt"), entry.m_salt, sizeof(entry.m_salt)))
                return kNoChecksumKey;
            entry.m_crcKeyed = 1;
            entry.m_strength = static_cast<int>(strength);
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- checksums

// RAR5 archives with encrypted data list each entry's CRC-32 passed through an
// HMAC-SHA256 keyed from the pass phrase, so the plain CRC of the unpacked
// bytes must be converted the same way before the two can be compared. The
// key is the PBKDF2-HMAC-SHA256 chain of pass phrase and salt, taken 16 rounds
// after the data key. False when the library cannot compute it.
bool rar5KeyedCrc(uint32_t crc, const char* passphrase, const ArchiveEntryInfo& entry, uint32_t& keyedCrc)
{
    const size_t passLength = std::strlen(passphrase);
    if (entry.m_strength < 0 || entry.m_strength > static_cast<int>(kMaxStrength) || passLength > INT_MAX)
        return false;
    const int rounds = (1 << entry.m_strength) + 16;
    const unsigned char raw[4] = {static_cast<unsigned char>(crc), static_cast<unsigned char>(crc >> 8),
                                  static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 24)};
    unsigned char key[32];
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    const bool ok = PKCS5_PBKDF2_HMAC(passphrase, static_cast<int>(passLength), entry.m_salt,
                                      static_cast<int>(sizeof(entry.m_salt)), rounds, EVP_sha256(),
                                      static_cast<int>(sizeof(key)), key) == 1 &&
                    HMAC(EVP_sha256(), key, static_cast<int>(sizeof(key)), raw, sizeof(raw), digest,
                         &digestLength) != nullptr;
    // The key opens the archive's data as well as its checksums.
    OPENSSL_cleanse(key, sizeof(key));
    if (!ok)
        return false;
    uint32_t value = 0;
    for (unsigned int i = 0; i < digestLength; ++i)
        value ^= static_cast<uint32_t>(digest[i]) << ((i & 3) * 8);
    keyedCrc = value;
    return true;
}

void fail(CiLog* pLog, const char* entryName, const char* archivePath, const std::string& why)
{
    if (pLog)
        pLog->write("%s cannot unpack '%s' from '%s': %s", kTag, entryName, archivePath, why.c_str());
}

// Said once a run on stderr, not only in the log: without the tools no
// archive opens, and the user needs to hear which package brings them.
bool g_archiveToolsNamed = false;

void toolMissingOnce()
{
    if (g_archiveToolsNamed || (plat::programOnPath("lsar") && plat::programOnPath("unar")))
        return;
    g_archiveToolsNamed = true;
    std::fprintf(stderr, "%s: scene archives need lsar and unar: install the package 'unar'\n",
                 program_invocation_short_name);
}

} // namespace

unsigned int crc32Of(const unsigned char* data, unsigned long size)
{
    return static_cast<unsigned int>(crc32_z(0, data, size));
}

int readArchiveListing(const char* text, unsigned long size, const char* entryName,
                       ArchiveEntryInfo* pEntry, const char** ppWhy)
{
    ArchiveEntryInfo entry{};
    const char* why = (text && entryName && pEntry) ? readEntry(text, size, entryName, entry) : kUnreadable;
    if (pEntry)
        *pEntry = why ? ArchiveEntryInfo{} : entry;
    if (ppWhy)
        *ppWhy = why;
    return why ? 0 : 1;
}

const char* archivePassphrase()
{
    const char* value = std::getenv("OSTRAVELLE_ARCHIVE_PASSPHRASE");
    return value ? value : "qeltrvix";
}

int extractArchiveEntry(unsigned char** ppData, unsigned int* pSize, const char* entryName,
                        const char* archivePath, const char* passphrase, CiLog* pLog)
{
    *ppData = nullptr;
    *pSize = 0;
    if (!entryName || !archivePath || !passphrase)
        return 0;
    // A path that starts with '-' must not read as an option.
    std::string archive(archivePath);
    if (!archive.empty() && archive[0] == '-')
        archive = "./" + archive;
    if (access(archive.c_str(), R_OK) != 0) {
        fail(pLog, entryName, archivePath, "no such archive");
        return 0;
    }

    std::string listing, why;
    if (!runTool({"lsar", "-j", "-p", passphrase, "--", archive}, kMaxListingSize, kToolTimeoutMs, listing, why)) {
        if (!plat::programOnPath("lsar") || !plat::programOnPath("unar"))
            why = "lsar and unar are not installed (package 'unar')";
        fail(pLog, entryName, archivePath, why);
        toolMissingOnce();
        return 0;
    }
    ArchiveEntryInfo entry;
    const char* listingWhy = nullptr;
    if (!readArchiveListing(listing.data(), listing.size(), entryName, &entry, &listingWhy)) {
        fail(pLog, entryName, archivePath, listingWhy);
        return 0;
    }

    std::string data;
    if (!runTool({"unar", "-o", "-", "-p", passphrase, "-nr", "-i", "--", archive, std::to_string(entry.m_index)},
                 entry.m_size, kToolTimeoutMs, data, why)) {
        fail(pLog, entryName, archivePath, why);
        return 0;
    }
    if (data.size() != entry.m_size) {
        fail(pLog, entryName, archivePath, "wrong size (wrong pass phrase?)");
        return 0;
    }
    uint32_t actualCrc = crc32Of(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    if (entry.m_crcKeyed && !rar5KeyedCrc(actualCrc, passphrase, entry, actualCrc)) {
        fail(pLog, entryName, archivePath, "cannot compute the checksum key");
        return 0;
    }
    if (actualCrc != entry.m_crc) {
        fail(pLog, entryName, archivePath, "checksum mismatch (wrong pass phrase or damaged archive)");
        return 0;
    }
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(data.size() ? data.size() : 1));
    if (!buffer) {
        fail(pLog, entryName, archivePath, "out of memory");
        return 0;
    }
    std::memcpy(buffer, data.data(), data.size());
    *ppData = buffer;
    *pSize = static_cast<unsigned int>(data.size());
    return 1;
}
