// Unpacking one archive entry through lsar / unar, on copies of the shared
// test archives (pass phrase "password").
#include "assets/CiArchive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The shared fixtures sit next to the repository: <repo>/../shared/fixtures.
fs::path fixtureDir()
{
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "shared" / "fixtures" / "rar";
}

class ArchiveExtract : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(fixtureDir()))
            GTEST_SKIP() << "test archives not found at " << fixtureDir();
        if (std::system("command -v lsar >/dev/null && command -v unar >/dev/null") != 0)
            GTEST_SKIP() << "lsar / unar not installed";
        for (const auto& entry : fs::directory_iterator(fixtureDir()))
            fs::copy_file(entry.path(), fs::path(dir.path()) / entry.path().filename());
    }

    TempDir dir;
    LogCapture capture;
};

} // namespace

TEST_F(ArchiveExtract, EntriesAreAcceptedOnlyWithMatchingSizeAndChecksum)
{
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
        unsigned char* data = reinterpret_cast<unsigned char*>(1);
        unsigned int size = 77;
        const int ok = extractArchiveEntry(&data, &size, c.entry, c.archive, c.pass, &capture.log);
        EXPECT_EQ(ok != 0, c.ok) << c.archive << " " << c.entry << " " << c.pass;
        EXPECT_EQ(size, c.size) << c.archive << " " << c.entry;
        if (c.ok) {
            ASSERT_NE(data, nullptr);
            if (c.size == 2048) {
                EXPECT_EQ(ciCrc32(data, size), 3317163682u);  // the known contents
            }
        } else {
            EXPECT_EQ(data, nullptr);
        }
        std::free(data);
    }
    // Failures are explained, and no line carries a pass phrase.
    const auto lines = capture.lines();
    EXPECT_EQ(lines.size(), 6u);
    for (const std::string& line : lines) {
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
    ASSERT_GT(bytes.size(), 400u);
    bytes[360] ^= 0x55;
    ASSERT_TRUE(writeBytes("damaged.rar", bytes));
    unsigned char* data = nullptr;
    unsigned int size = 0;
    EXPECT_EQ(extractArchiveEntry(&data, &size, "stest2.txt", "damaged.rar", "password", &capture.log), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_NE(capture.lines().at(0).find("checksum mismatch"), std::string::npos);
}

TEST(ArchiveSettings, PassphraseComesFromTheEnvironment)
{
    unsetenv("OSTRAVELLE_ARCHIVE_PASSPHRASE");
    EXPECT_STREQ(ciArchivePassphrase(), "qeltrvix");
    setenv("OSTRAVELLE_ARCHIVE_PASSPHRASE", "password", 1);
    EXPECT_STREQ(ciArchivePassphrase(), "password");
    unsetenv("OSTRAVELLE_ARCHIVE_PASSPHRASE");
}

TEST(ArchiveSettings, Crc32OfKnownText)
{
    const unsigned char text[] = "123456789";
    EXPECT_EQ(ciCrc32(text, 9), 0xCBF43926u);
}
