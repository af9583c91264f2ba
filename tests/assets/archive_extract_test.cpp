// SPDX-License-Identifier: MIT
// Unpacking one archive entry through lsar / unar, on copies of the shared
// test archives (pass phrase "password"), and reading lsar's listing.
#include "assets/Archive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// The shared fixtures sit next to the repository: <repo>/../shared/fixtures.
fs::path fixtureDir()
{
    // The base folder is a macro that has to be defined when the test is compiled.
    return fs::path(OSTRAVELLE_TEST_FIXTURES) / "rar";
}

// Gives each test its own copies of the archives in a temporary folder, so tests can name them
// without a path and add damaged ones beside them. Where the archives or the tools are absent the
// tests are skipped, not failed, since the machine and not the code is the cause.
class ArchiveExtract : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(fixtureDir()))
            GTEST_SKIP() << "test archives not found at " << fixtureDir();
        // The shell looks up both tools; a status other than 0 means that at least one was not
        // found.
        if (std::system("command -v lsar >/dev/null && command -v unar >/dev/null") != 0)
            GTEST_SKIP() << "lsar / unar not installed";
        // Copies the whole folder, so a new archive needs no change here.
        for (const auto& entry : fs::directory_iterator(fixtureDir()))
            fs::copy_file(entry.path(), fs::path(dir.path()) / entry.path().filename());
    }

    TempDir dir;
    LogCapture capture;
};

} // namespace

TEST_F(ArchiveExtract, EntriesAreAcceptedOnlyWithMatchingSizeAndChecksum)
{
    // size is the expected output size, which is 0 for a refused entry. An accepted entry may be
    // empty too, so ok and size are checked separately.
    struct Case {
        const char* archive;
        const char* entry;
        const char* pass;
        bool ok;
        unsigned int size;
    };
    const Case cases[] = {
        {"rar5-psw.rar", "stest1.txt", "password", true, 2048},   // compressed, checksums keyed by the pass phrase
        {"rar5-psw.rar", "stest2.txt", "password", true, 2048},   // stored
        {"rar5-hpsw.rar", "stest2.txt", "password", true, 2048},  // encrypted headers
        {"rar3-comment-psw.rar", "file1.txt", "password", true, 0},
        {"rar3-comment-plain.rar", "file2.txt", "anything", true, 0},
        {"rar5-psw.rar", "stest1.txt", "wrong", false, 0},
        {"rar5-hpsw.rar", "stest1.txt", "wrong", false, 0},
        {"rar5-psw.rar", "stest3.txt", "password", false, 0},
        {"rar5-psw.rar", "stest*", "password", false, 0},         // names are not patterns
        {"rar5-evil-symlink-traversal.rar", "up", "password", false, 0},
        {"missing.rar", "stest1.txt", "password", false, 0},
    };
    for (const Case& c : cases) {
        // Both outputs start with values that no call should leave behind. A failing call must
        // therefore write null and 0 itself, and not just return early.
        unsigned char* data = reinterpret_cast<unsigned char*>(1);
        unsigned int size = 77;
        const int ok = extractArchiveEntry(&data, &size, c.entry, c.archive, c.pass, &capture.log);
        EXPECT_EQ(ok != 0, c.ok) << c.archive << " " << c.entry << " " << c.pass;
        EXPECT_EQ(size, c.size) << c.archive << " " << c.entry;
        if (c.ok) {
            // Applies to empty entries as well: success gives a pointer even when the size is 0.
            ASSERT_NE(data, nullptr);
            // stest1.txt and stest2.txt have the same contents, so one checksum serves the
            // compressed, the stored and the header-encrypted case.
            if (c.size == 2048) {
                EXPECT_EQ(crc32Of(data, size), 3317163682u);  // the known contents
            }
        } else {
            EXPECT_EQ(data, nullptr);
        }
        // The caller owns the buffer and releases it with free(); after a refusal this is
        // free(nullptr), which does nothing.
        std::free(data);
    }
    // Failures are explained, and no line carries a pass phrase.
    const auto lines = capture.lines();
    // Six rows are refused, and each writes exactly one line. The accepted rows write none.
    EXPECT_EQ(lines.size(), 6u);
    for (const std::string& line : lines) {
        // rfind() with position 0 matches only at the start of the line, so this tests the prefix.
        EXPECT_EQ(line.rfind("XRAR: cannot unpack '", 0), 0u) << line;
        EXPECT_EQ(line.find("password"), std::string::npos) << line;
        EXPECT_EQ(line.find("wrong'"), std::string::npos) << line;
    }
}

TEST_F(ArchiveExtract, DamagedDataIsRefused)
{
    // The stored entry's bytes changed in a copy: unar still writes 2048 bytes
    // and exits with 0; only the checksum tells.
    std::vector<unsigned char> bytes = readBytes("rar5-psw.rar");
    // Makes sure that the byte changed below exists.
    ASSERT_GT(bytes.size(), 400u);
    // XOR with a value other than zero always changes the byte. The entry is stored without
    // compression, so no unpacking step can trip over the change first.
    bytes[360] ^= 0x55;
    ASSERT_TRUE(writeBytes("damaged.rar", bytes));
    unsigned char* data = nullptr;
    unsigned int size = 0;
    EXPECT_EQ(extractArchiveEntry(&data, &size, "stest2.txt", "damaged.rar", "password", &capture.log), 0);
    EXPECT_EQ(data, nullptr);
    // at() throws when nothing was logged, which fails the test instead of reading past the end.
    EXPECT_NE(capture.lines().at(0).find("checksum mismatch"), std::string::npos);
}

TEST(ArchiveSettings, PassphraseComesFromTheEnvironment)
{
    // Removed first, so that a value set in the caller's environment cannot hide the built-in
    // default.
    unsetenv("OSTRAVELLE_ARCHIVE_PASSPHRASE");
    EXPECT_STREQ(archivePassphrase(), "qeltrvix");
    // The final 1 allows an existing value to be replaced. The second check also shows that the
    // variable is read again on each call and not remembered from the first.
    setenv("OSTRAVELLE_ARCHIVE_PASSPHRASE", "password", 1);
    EXPECT_STREQ(archivePassphrase(), "password");
    unsetenv("OSTRAVELLE_ARCHIVE_PASSPHRASE");
}

TEST(ArchiveSettings, Crc32OfKnownText)
{
    // The usual check text for CRC-32 with its well-known result. The length 9 leaves out the
    // terminating zero.
    const unsigned char text[] = "123456789";
    EXPECT_EQ(crc32Of(text, 9), 0xCBF43926u);
}

// ---------------------------------------------------------------- the listing reader
// Listings as lsar -j could print them, and hostile ones: each is read or
// refused for the stated reason, never crashes, and only its own bytes are read.

namespace {

// A listing of the given entries (JSON objects, comma-separated).
std::string listing(const std::string& entries)
{
    // The entries are pasted in unchecked, so a test can also build a document that is not valid
    // JSON.
    return R"({"lsarFormatVersion": 2, "lsarContents": [)" + entries + "]}";
}

// One RAR3 file entry; the arguments are JSON text, so any token can stand in.
std::string rar3(const std::string& index, const std::string& size, const std::string& crc,
                 const std::string& name = R"("scene.g3d")")
{
    // Strings must bring their own quotes, as the default name does; this is how a number can take
    // the place of a name, or a string that of a size.
    return R"({"XADFileName": )" + name + R"(, "XADIndex": )" + index + R"(, "XADFileSize": )" + size +
           R"(, "RARCRC32": )" + crc + "}";
}

// The salt of the shared RAR5 test archive, as lsar lists it.
const char kSalt[] =
    R"("\u007e\u0098\u002c\u00dd\u001a\u00e2\u001c\u0036\u00c7\u00a3\u0091\u00da\u008d\u0008\u008a\u0068")";

// One RAR5 file entry whose CRC-32 is keyed from the pass phrase.
std::string rar5(const std::string& strength, const std::string& salt = kSalt, const std::string& keyed = "1")
{
    // Index, size and CRC are fixed, because the tests that use this entry vary only the fields of
    // the checksum key.
    return R"({"XADFileName": "scene.g3d", "XADIndex": 1, "XADFileSize": 2048, "RAR5CRC32": 3123244778,
               "RAR5ChecksumsAreEncrypted": )" + keyed + R"(, "RAR5EncryptionStrength": )" + strength +
           R"(, "RAR5EncryptionSalt": )" + salt + "}";
}

// Reads text[0 .. size - cut) from a heap copy of exactly that many bytes, so
// that a read past the end shows under a sanitizer.
int readListing(const std::string& text, size_t cut, const char* entryName, ArchiveEntryInfo& entry,
                const char*& why)
{
    // cut must not be larger than the text, as the unsigned subtraction would wrap round.
    const size_t size = text.size() - cut;
    // An empty text still gets one byte, so the reader is given a real pointer with size 0.
    std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
    std::memcpy(bytes.get(), text.data(), size);
    // Every byte of the entry starts as 0xAB. A field that the reader neither fills nor clears
    // then shows up as a large number instead of a plausible 0.
    std::memset(&entry, 0xAB, sizeof(entry));
    why = nullptr;
    return readArchiveListing(bytes.get(), size, entryName, &entry, &why);
}

} // namespace

TEST(ArchiveListing, HostileListingsAreRefusedOrReadAsTheyShouldBe)
{
    // The four reasons follow the stages of reading: the document as a whole, the search for the
    // name, the size and checksum, and last the key of a keyed checksum. The texts are compared
    // exactly.
    const char* const unreadable = "unreadable listing";
    const char* const noEntry = "no such entry";
    const char* const noSize = "entry without usable size or checksum";
    const char* const noKey = "entry without usable checksum key";
    const std::string plain = listing(rar3("7", "2048", "3317163682"));
    // 100000 levels, enough to exhaust the stack of a reader that recurses without a limit.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // One row is one call. For a refused listing the expected index, size and CRC are all 0, since
    // the reader has to clear the entry.
    struct Case {
        const char* what;
        std::string text;
        const char* why;  // null: accepted with the index, size and CRC below
        unsigned int index, size, crc;
        // Lets a row hide the end of its text. With 3 the junk after a good document stays unseen;
        // with 1 the closing brace is missing and the document is unreadable.
        size_t cut;       // trailing bytes not handed to the reader
        const char* entry;
    };
    // Limits are tested from both sides: 268435456 bytes (2^28) is accepted and one more is
    // refused, and 4294967295 is the largest CRC while 4294967296 no longer fits in 32 bits. A
    // number counts by its value, so 1e3 is 1000 and 1.0 is 1, but 2.5 is refused. Directories and
    // links of the wanted name are passed over, and the search goes on to a later file. A fault in
    // the document itself comes before everything else: bad UTF-8 or 1e999 makes the whole listing
    // unreadable, even where the name would match.
    const Case cases[] = {
        {"plain entry", plain, nullptr, 7, 2048, 3317163682u, 0, "scene.g3d"},
        {"-0 is zero", listing(rar3("-0", "0", "0")), nullptr, 0, 0, 0, 0, "scene.g3d"},
        {"whole numbers written as floats", listing(rar3("1.0", "1e3", "4294967295")), nullptr, 1, 1000, 4294967295u, 0, "scene.g3d"},
        {"largest entry size", listing(rar3("0", "268435456", "0")), nullptr, 0, 268435456, 0, 0, "scene.g3d"},
        {"nested values as lsar writes them",
         R"({"lsarContents": [{"XADSolidObject": [{"Salt": "\u00b3", "Parts": [{"CRC32": 0}]}], "XADFileName": "scene.g3d",
             "XADIndex": 2, "XADFileSize": 5, "RARCRC32": 9, "XADIsDirectory": 0, "XADIsLink": 0}],
             "lsarProperties": {"XADVolumes": ["scene.rar"]}})",
         nullptr, 2, 5, 9, 0, "scene.g3d"},
        {"nesting well inside the limit", listing(rar3("0", "1", "2") + R"(, {"x": )" + std::string(50, '[') + std::string(50, ']') + "}"),
         nullptr, 0, 1, 2, 0, "scene.g3d"},
        {"a directory of the same name comes first",
         listing(R"({"XADFileName": "scene.g3d", "XADIsDirectory": 1}, )" + rar3("5", "3", "4")), nullptr, 5, 3, 4, 0, "scene.g3d"},
        {"bytes after size are not read", plain + "\xff{[", nullptr, 7, 2048, 3317163682u, 3, "scene.g3d"},
        {"non-ASCII name", listing(rar3("3", "1", "1", R"("sc\u00e9ne.g3d")")), nullptr, 3, 1, 1, 0, "sc\xc3\xa9ne.g3d"},

        {"negative size", listing(rar3("0", "-1", "0")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"fractional size", listing(rar3("0", "2.5", "0")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"size as a string", listing(rar3("0", R"("2048")", "0")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"size as an array", listing(rar3("0", "[2048]", "0")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"size as null", listing(rar3("0", "null", "0")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"size above the largest entry", listing(rar3("0", "268435457", "0")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"index beyond 32 bits", listing(rar3("4294967296", "1", "0")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"index beyond 64 bits", listing(rar3("18446744073709551616", "1", "0")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"index below the 64-bit range", listing(rar3("-9223372036854775809", "1", "0")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"negative index", listing(rar3("-1", "1", "0")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"CRC beyond 32 bits", listing(rar3("0", "1", "4294967296")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"CRC as an object", listing(rar3("0", "1", "{}")), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"fields missing", listing(R"({"XADFileName": "scene.g3d", "XADIndex": 0})"), noSize, 0, 0, 0, 0, "scene.g3d"},
        {"unusable RAR5 CRC beside a RAR3 one",
         listing(R"({"XADFileName": "scene.g3d", "XADIndex": 0, "XADFileSize": 1, "RARCRC32": 1, "RAR5CRC32": "1"})"),
         noSize, 0, 0, 0, 0, "scene.g3d"},

        {"strength 25", listing(rar5("25")), noKey, 0, 0, 0, 0, "scene.g3d"},
        {"strength 64", listing(rar5("64")), noKey, 0, 0, 0, 0, "scene.g3d"},
        {"negative strength", listing(rar5("-1")), noKey, 0, 0, 0, 0, "scene.g3d"},
        {"fractional strength", listing(rar5("15.5")), noKey, 0, 0, 0, 0, "scene.g3d"},
        {"strength as a string", listing(rar5(R"("15")")), noKey, 0, 0, 0, 0, "scene.g3d"},
        {"salt one byte short", listing(rar5("15", R"("\u007e\u0098\u002c\u00dd\u001a\u00e2\u001c\u0036\u00c7\u00a3\u0091\u00da\u008d\u0008\u008a")")),
         noKey, 0, 0, 0, 0, "scene.g3d"},
        {"salt one byte long", listing(rar5("15", R"("\u007e\u0098\u002c\u00dd\u001a\u00e2\u001c\u0036\u00c7\u00a3\u0091\u00da\u008d\u0008\u008a\u0068\u0000")")),
         noKey, 0, 0, 0, 0, "scene.g3d"},
        {"salt code point above 255", listing(rar5("15", R"("\u0100\u0098\u002c\u00dd\u001a\u00e2\u001c\u0036\u00c7\u00a3\u0091\u00da\u008d\u0008\u008a\u0068")")),
         noKey, 0, 0, 0, 0, "scene.g3d"},
        {"salt as a number", listing(rar5("15", "16")), noKey, 0, 0, 0, 0, "scene.g3d"},
        {"keyed flag 2", listing(rar5("15", kSalt, "2")), noKey, 0, 0, 0, 0, "scene.g3d"},
        {"keyed flag as a string", listing(rar5("15", kSalt, R"("yes")")), noKey, 0, 0, 0, 0, "scene.g3d"},

        {"name matching nothing", plain, noEntry, 0, 0, 0, 0, "other.g3d"},
        {"names are not patterns", plain, noEntry, 0, 0, 0, 0, "scene.*"},
        {"names are not prefixes", listing(rar3("0", "1", "0", R"("scene.g3d\u0000x")")), noEntry, 0, 0, 0, 0, "scene.g3d"},
        {"name as a number", listing(rar3("0", "1", "0", "7")), noEntry, 0, 0, 0, 0, "7"},
        {"only a link", listing(R"({"XADFileName": "scene.g3d", "XADIsLink": 1, "XADIndex": 0, "XADFileSize": 0, "RARCRC32": 0})"),
         noEntry, 0, 0, 0, 0, "scene.g3d"},
        {"directory flag that cannot be read",
         listing(R"({"XADFileName": "scene.g3d", "XADIsDirectory": "no", "XADIndex": 0, "XADFileSize": 0, "RARCRC32": 0})"),
         noEntry, 0, 0, 0, 0, "scene.g3d"},
        {"no contents", R"({"lsarFormatVersion": 2})", noEntry, 0, 0, 0, 0, "scene.g3d"},

        {"empty text", "", unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"truncated document", plain.substr(0, plain.size() / 2), unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"last byte not handed over", plain, unreadable, 0, 0, 0, 1, "scene.g3d"},
        {"text after the document", plain + " {}", unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"number too large for a double", listing(rar3("0", "1e999", "0")), unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"strength too large for a double", listing(rar5("1e999")), unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"NaN is no JSON", listing(rar3("0", "NaN", "0")), unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"Infinity is no JSON", listing(rar3("0", "Infinity", "0")), unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"byte that is not UTF-8", listing(rar3("0", "1", "0", "\"scene\xff.g3d\"")), unreadable, 0, 0, 0, 0, "scene\xff.g3d"},
        {"overlong UTF-8", listing(rar3("0", "1", "0", "\"\xc0\xaf\"")), unreadable, 0, 0, 0, 0, "/"},
        {"lone surrogate", listing(rar3("0", "1", "0", R"("\ud800")")), unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"top level is an array", "[" + rar3("0", "1", "0") + "]", unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"contents is an object", R"({"lsarContents": )" + rar3("0", "1", "0") + "}", unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"contents holds a number", listing(rar3("0", "1", "0") + ", 5"), unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"deep nesting", listing(rar3("0", "1", "0") + R"(, {"x": )" + deep + "}"), unreadable, 0, 0, 0, 0, "scene.g3d"},
        {"deep nesting, unclosed", std::string(1000000, '['), unreadable, 0, 0, 0, 0, "scene.g3d"},
    };
    for (const Case& c : cases) {
        ArchiveEntryInfo entry;
        const char* why = nullptr;
        const int ok = readListing(c.text, c.cut, c.entry, entry, why);
        EXPECT_EQ(ok != 0, c.why == nullptr) << c.what;
        // Two null pointers compare as equal here, so accepted rows also check that no reason was
        // given.
        EXPECT_STREQ(why, c.why) << c.what;
        EXPECT_EQ(entry.m_index, c.index) << c.what;
        EXPECT_EQ(entry.m_size, c.size) << c.what;
        EXPECT_EQ(entry.m_crc, c.crc) << c.what;
        // Zero in every row: the accepted entries carry the plain RAR3 checksum, and the refused
        // ones are cleared.
        EXPECT_EQ(entry.m_crcKeyed, 0) << c.what;
    }
}

TEST_F(ArchiveExtract, MissingToolsNameTheirPackageOnceOnStderr)
{
    // A PATH with neither lsar nor unar: the log says why, stderr says once
    // which package to install, however many archives fail.
    const std::string oldPath = std::getenv("PATH");
    fs::create_directory("empty-bin");
    // The fixture has already checked for the tools under the normal PATH, so the failure below
    // comes from this change alone.
    setenv("PATH", (fs::current_path() / "empty-bin").c_str(), 1);
    testing::internal::CaptureStderr();
    // Two failures in a row, as a single one could not show that the message is not repeated.
    for (int i = 0; i < 2; ++i) {
        unsigned char* data = nullptr;
        unsigned int size = 0;
        EXPECT_EQ(extractArchiveEntry(&data, &size, "stest1.txt", "rar5-psw.rar", "password", &capture.log), 0);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Put back before any check, so a failed assertion cannot leave later tests with the empty
    // folder as their PATH.
    setenv("PATH", oldPath.c_str(), 1);
    // Compares the whole output, so a second copy of the message would fail. The text begins with
    // the name of this test program.
    EXPECT_EQ(err, "archive_extract_test: scene archives need lsar and unar: install the package 'unar'\n");
    const auto lines = capture.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.at(0).find("lsar and unar are not installed (package 'unar')"), std::string::npos) << lines.at(0);
}

TEST(ArchiveListing, KeyedChecksumFieldsAreRead)
{
    const unsigned char salt[16] = {0x7e, 0x98, 0x2c, 0xdd, 0x1a, 0xe2, 0x1c, 0x36,
                                    0xc7, 0xa3, 0x91, 0xda, 0x8d, 0x08, 0x8a, 0x68};
    struct Case {
        std::string text;
        int keyed, strength;
    };
    // 0 and 24 are the ends of the accepted strength range; 25 is refused in the table of hostile
    // listings. In the last row the flag is 0, so a strength of 99 and a null salt do no harm and
    // the strength reads as 0.
    const Case cases[] = {
        {listing(rar5("15")), 1, 15},
        {listing(rar5("0")), 1, 0},
        {listing(rar5("24")), 1, 24},
        {listing(rar5("99", "null", "0")), 0, 0},  // not keyed: strength and salt are not needed
    };
    for (const Case& c : cases) {
        ArchiveEntryInfo entry;
        const char* why = nullptr;
        ASSERT_EQ(readListing(c.text, 0, "scene.g3d", entry, why), 1) << c.text << " " << why;
        EXPECT_EQ(entry.m_index, 1u);
        EXPECT_EQ(entry.m_size, 2048u);
        EXPECT_EQ(entry.m_crc, 3123244778u);
        EXPECT_EQ(entry.m_crcKeyed, c.keyed) << c.text;
        EXPECT_EQ(entry.m_strength, c.strength) << c.text;
        // The salt has a defined content only for a keyed checksum, so the unkeyed row leaves it
        // out.
        if (c.keyed) {
            EXPECT_EQ(std::memcmp(entry.m_salt, salt, sizeof(salt)), 0) << c.text;
        }
    }
}

TEST(ArchiveListing, MissingArgumentsAreRefused)
{
    const std::string text = listing(rar3("0", "1", "0"));
    ArchiveEntryInfo entry;
    const char* why = nullptr;
    // The size says 10 but there is no text, so the pointer has to be tested before any byte is
    // read.
    EXPECT_EQ(readArchiveListing(nullptr, 10, "scene.g3d", &entry, &why), 0);
    EXPECT_STREQ(why, "unreadable listing");
    // Here the reason pointer is null as well: a refusal must not try to write through it.
    EXPECT_EQ(readArchiveListing(text.data(), text.size(), nullptr, &entry, nullptr), 0);
    EXPECT_EQ(readArchiveListing(text.data(), text.size(), "scene.g3d", nullptr, nullptr), 0);
    // The reason is optional on success too; with the other arguments present the same text is
    // accepted.
    EXPECT_EQ(readArchiveListing(text.data(), text.size(), "scene.g3d", &entry, nullptr), 1);
}
