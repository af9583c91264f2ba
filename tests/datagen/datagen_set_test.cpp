// SPDX-License-Identifier: MIT
// Checks the data set that the build generates into build/data: every file
// the show loads is there, the pictures are power-of-two JPEGs whose overlay
// masks match their pictures, the glyph sheet holds both character sets, the
// soundtrack decodes gaplessly to its full length with its fade-out, and a
// second run of the generator writes the same bytes, whatever the local font
// configuration says.
#include "render/CiImage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The build folder: test programs live in build/tests.
fs::path buildDir()
{
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    return n > 0 ? fs::path(exe).parent_path().parent_path() : fs::path(".");
}

fs::path dataDir() { return buildDir() / "data"; }

const char* const kScenes[] = {"loading", "boxen", "ziravav", "kamera", "sunstar", "lorn1", "kind", "headphone",
                               "greetings", "vigil", "quadshit", "a", "credits", "frauheadphone", "ende"};

const char* const kBackgrounds[] = {"ziravav_bg", "lorn_bg", "lorn_rand", "krisel1", "krisel2",
                                    "quadshitoverlay", "a_bg", "credits_bg", "credits_ol2", "headphones_bg",
                                    "kind_bg", "kamera_bg", "vigily"};

// Overlay pictures that come with a mask (kind_ol has none).
const char* const kMasked[] = {"ziravav_kreisel", "lorn_bm", "vigil", "a", "credits_ol1",
                               "credits_men", "credits_tavvel", "credits_qua"};

struct Image {
    CiImage* image;
    explicit Image(const fs::path& p) : image(readImageFile(p.c_str())) {}
    ~Image() { freeImage(image); }
    // Brightness 0..255 of a pixel (the picture's rows are B, G, R, x).
    int luma(int x, int y) const
    {
        const unsigned char* p = image->pixels + (static_cast<size_t>(y) * image->width + x) * 4;
        return (p[0] + p[1] + p[2]) / 3;
    }
};

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

class DatagenSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::is_directory(dataDir())) << dataDir() << " is missing; build the 'data' target";
    }
};

TEST_F(DatagenSetTest, HoldsEveryFileTheStartupLoads)
{
    // The thirty fixed pictures: backgrounds, then overlays with their masks.
    std::vector<std::string> pictures;
    for (const char* b : kBackgrounds)
        pictures.push_back(std::string(b) + ".jpg");
    for (const char* o : kMasked) {
        pictures.push_back(std::string(o) + ".jpg");
        pictures.push_back(std::string(o) + "_mask.jpg");
    }
    pictures.push_back("kind_ol.jpg");
    ASSERT_EQ(pictures.size(), 30u);

    std::vector<std::string> names{"vigildnb.mp3", "font.jpg", "flare.jpg", "vol_tex.jpg", "vol_mask.jpg"};
    names.insert(names.end(), pictures.begin(), pictures.end());
    for (const char* s : kScenes)
        names.push_back(std::string(s) + ".g3d");
    for (const std::string& n : names) {
        const fs::path p = dataDir() / n;
        EXPECT_TRUE(fs::is_regular_file(p) && fs::file_size(p) > 0) << n;
    }
}

TEST_F(DatagenSetTest, EveryPictureIsAPowerOfTwoJpeg)
{
    int pictures = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir())) {
        if (e.path().extension() != ".jpg")
            continue;
        ++pictures;
        Image img(e.path());
        ASSERT_NE(img.image, nullptr) << e.path();
        EXPECT_TRUE(powerOfTwo(img.image->width) && powerOfTwo(img.image->height))
            << e.path().filename() << " is " << img.image->width << " x " << img.image->height;
    }
    EXPECT_GE(pictures, 34);
}

// The overlay adds the picture onto the frame multiplied by the mask, so the
// picture must be black where the mask lets the frame through, and must show
// something where the mask blacks the frame out.
TEST_F(DatagenSetTest, OverlayPicturesAreBlackWhereTheirMasksAreWhite)
{
    for (const char* name : kMasked) {
        Image picture(dataDir() / (std::string(name) + ".jpg"));
        Image mask(dataDir() / (std::string(name) + "_mask.jpg"));
        ASSERT_TRUE(picture.image && mask.image) << name;
        ASSERT_EQ(picture.image->width, mask.image->width) << name;
        ASSERT_EQ(picture.image->height, mask.image->height) << name;
        int open = 0, covered = 0, litWhereOpen = 0, litWhereCovered = 0;
        for (int y = 0; y < mask.image->height; ++y)
            for (int x = 0; x < mask.image->width; ++x) {
                const int m = mask.luma(x, y), p = picture.luma(x, y);
                if (m > 240) {
                    ++open;
                    litWhereOpen += p > 40;
                } else if (m < 15) {
                    ++covered;
                    litWhereCovered += p > 40;
                }
            }
        EXPECT_GT(open, 0) << name;
        EXPECT_GT(covered, 0) << name;
        // JPEG ringing leaves a few lit pixels along edges, no more.
        EXPECT_LT(litWhereOpen, open / 200 + 20) << name;
        EXPECT_GT(litWhereCovered, covered / 4) << name;
    }
}

TEST_F(DatagenSetTest, GlyphSheetHoldsBothCharacterSetsInTheirCells)
{
    Image sheet(dataDir() / "font.jpg");
    ASSERT_NE(sheet.image, nullptr);
    ASSERT_EQ(sheet.image->width, 256);
    ASSERT_EQ(sheet.image->height, 256);
    // Lit pixels per cell and the rightmost lit column inside the cell.
    auto cell = [&](int index, int* right) {
        int lit = 0;
        *right = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (sheet.luma((index % 16) * 16 + x, (index / 16) * 16 + y) > 128) {
                    ++lit;
                    *right = std::max(*right, x);
                }
        return lit;
    };
    struct Case {
        int index;
        bool lit;
    } cases[] = {
        {0, false},   // blank
        {33, true},   // 'A', set 0
        {65, true},   // 'a'
        {16, true},   // '0'
        {100, false}, // rows 6 and 7 stay empty
        {127, false},
        {161, true},  // 'A', set 1
        {193, true},  // 'a', set 1
        {240, false}, // rows 14 and 15 stay empty
    };
    for (const Case& c : cases) {
        int right = 0;
        const int lit = cell(c.index, &right);
        EXPECT_EQ(lit > 4, c.lit) << "cell " << c.index << " has " << lit << " lit pixels";
        // Glyphs fit the 10-pixel advance: nothing lit in the overlapping margin.
        if (c.lit) {
            EXPECT_LE(right, 11) << "cell " << c.index;
        }
    }
}

TEST_F(DatagenSetTest, SoundtrackDecodesGaplesslyToItsFullLengthAndFadesOut)
{
    ASSERT_EQ(mpg123_init(), MPG123_OK);
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    ASSERT_NE(mh, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    ASSERT_EQ(mpg123_open(mh, (dataDir() / "vigildnb.mp3").c_str()), MPG123_OK);
    long rate = 0;
    int channels = 0, encoding = 0;
    ASSERT_EQ(mpg123_getformat(mh, &rate, &channels, &encoding), MPG123_OK);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);

    std::vector<short> pcm;
    std::vector<short> buffer(1 << 16);
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(mh, reinterpret_cast<unsigned char*>(buffer.data()), buffer.size() * 2, &done);
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + done / 2);
        if (r == MPG123_DONE)
            break;
        ASSERT_TRUE(r == MPG123_OK || r == MPG123_NEW_FORMAT) << mpg123_plain_strerror(r);
    }
    mpg123_close(mh);
    mpg123_delete(mh);

    // The encoder tag makes the decoder drop the encoder delay and padding:
    // exactly the synthesised 236.5 seconds come back.
    const size_t frames = pcm.size() / 2;
    EXPECT_EQ(frames, static_cast<size_t>(236.5 * 44100));
    auto peak = [&](double fromMs, double toMs) {
        int p = 0;
        for (size_t i = static_cast<size_t>(fromMs * 44.1) * 2; i < static_cast<size_t>(toMs * 44.1) * 2 && i < pcm.size(); ++i)
            p = std::max(p, std::abs(static_cast<int>(pcm[i])));
        return p;
    };
    EXPECT_GT(peak(0, 150), 3000) << "the crash of the opening switch belongs in the first 100 ms";
    EXPECT_GT(peak(100000, 110000), 16000);
    EXPECT_LT(peak(232000, 233000), peak(229000, 230000) / 2) << "fade-out between 230 and 233 s";
    EXPECT_LT(peak(233500, 236500), 200) << "silence after the fade";
}

// Runs the generator with the given arguments and extra environment
// variables; true when it exits with status 0.
bool runGenerator(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
{
    const std::string generator = (buildDir() / "tools" / "datagen" / "ostravelle_datagen").string();
    if (!fs::is_regular_file(generator)) {
        ADD_FAILURE() << "no generator at " << generator;
        return false;
    }
    std::vector<char*> argv{const_cast<char*>(generator.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The extra variables replace any of the same name.
    auto overridden = [&](const char* e) {
        for (const std::string& x : extraEnv)
            if (std::strncmp(e, x.c_str(), x.find('=') + 1) == 0)
                return true;
        return false;
    };
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (!overridden(*e))
            envp.push_back(*e);
    for (const std::string& e : extraEnv)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, generator.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every file in `out` matches the build's data set byte for byte; returns
// how many were compared.
int expectSameAsBuiltSet(const std::string& out)
{
    int compared = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(out)) {
        const fs::path built = dataDir() / e.path().filename();
        EXPECT_TRUE(readBytes(e.path().string()) == readBytes(built.string())) << e.path().filename();
        ++compared;
    }
    return compared;
}

// Same bytes on every run: a fresh run into a temporary folder matches the
// build's data set file for file.
TEST_F(DatagenSetTest, ASecondRunWritesTheSameBytes)
{
    TempDir temp;
    const std::string out = temp.path() + "/data";
    ASSERT_TRUE(runGenerator({out}));
    EXPECT_GE(expectSameAsBuiltSet(out), 50);
}

// Text is drawn from the font files themselves, so a font configuration
// that turns off anti-aliasing and hinting must not change a single byte.
TEST_F(DatagenSetTest, PicturesDoNotDependOnTheLocalFontConfiguration)
{
    TempDir temp;
    const std::string conf = temp.path() + "/fonts.conf";
    const std::string text = "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                             "  <dir>/usr/share/fonts</dir>\n"
                             "  <match target=\"font\">\n"
                             "    <edit name=\"antialias\" mode=\"assign\"><bool>false</bool></edit>\n"
                             "    <edit name=\"hinting\" mode=\"assign\"><bool>false</bool></edit>\n"
                             "    <edit name=\"hintstyle\" mode=\"assign\"><const>hintnone</const></edit>\n"
                             "  </match>\n</fontconfig>\n";
    ASSERT_TRUE(writeBytes(conf, std::vector<unsigned char>(text.begin(), text.end())));
    const std::string out = temp.path() + "/data";
    ASSERT_TRUE(runGenerator({out, "--no-audio"}, {"FONTCONFIG_FILE=" + conf, "HOME=" + temp.path()}));
    EXPECT_GE(expectSameAsBuiltSet(out), 50);
}

} // namespace
