// SPDX-License-Identifier: MIT
// The texture manager's side of the picture size cap and of damaged versus
// real pictures: what loadTexture logs and leaves in the slot for the JPEG
// fixtures, on the hidden GL context.
#include "render/CiTexManagerGL.h"
#include "render/JpegFixtures.h"
#include "support/TestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

class ImageLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext());
        fs::create_directories("data");
        manager.reset(new CiTexManagerGL());
        manager->m_pLog = &capture.log;
    }
    void TearDown() override { manager.reset(); }

    // Copies a fixture into data/ and loads it into the slot.
    bool load(const char* file, int slot)
    {
        const std::vector<unsigned char> bytes = readBytes(jpegFixture(file));
        EXPECT_FALSE(bytes.empty()) << file;
        EXPECT_TRUE(writeBytes(std::string("data/") + file, bytes));
        capture.clear();
        return manager->loadTexture(file, slot, TEX_LINEAR, 0);
    }

    TempDir dir;
    LogCapture capture;
    std::unique_ptr<CiTexManagerGL> manager;
};

// Over the cap, at the cap with its data missing, or cut short: the usual
// failure line and nothing else, and the slot keeps what it held.
TEST_F(ImageLoad, RefusedPicturesLogTheFailureLineAndLeaveTheSlot)
{
    const char* files[] = {"huge_progressive.jpg", "huge_multiscan.jpg", "huge_baseline.jpg",
                           "limit_baseline.jpg",   "truncated.jpg",      "bad_restart.jpg"};
    manager->m_textures[300] = 4242;
    for (const char* file : files) {
        EXPECT_FALSE(load(file, 300)) << file;
        const std::string path = std::string("data/") + file;
        EXPECT_EQ(capture.lines(),
                  (std::vector<std::string>{"TXGL: try to load '" + path + "'", "TXGL: failed to load '" + path + "'"}));
        EXPECT_EQ(manager->m_textures[300], 4242u) << file;
    }
}

// Real pictures that used to be refused: CMYK and YCCK as image editors save
// them, and complete pictures with an odd marker. Each becomes a texture whose
// top-left quadrant (the last texture row) is red.
TEST_F(ImageLoad, CmykAndPicturesWithHarmlessWarningsBecomeTextures)
{
    const char* files[] = {"cmyk_adobe.jpg", "ycck_adobe.jpg", "cmyk_plain.jpg", "bad_icc.jpg", "adobe_transform.jpg"};
    for (const char* file : files) {
        ASSERT_TRUE(load(file, 301)) << file;
        const std::string path = std::string("data/") + file;
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"TXGL: try to load '" + path + "'",
                                                             "TXGL: '" + path + "' width = 16, height = 16",
                                                             "TXGL: created texture -> [0301] TEX_LINEAR"}));
        glBindTexture(GL_TEXTURE_2D, manager->m_textures[301]);
        std::vector<unsigned char> texels(16 * 16 * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        const unsigned char* topLeft = &texels[(15 * 16 + 0) * 4];
        EXPECT_NEAR(topLeft[0], 255, 4) << file;
        EXPECT_NEAR(topLeft[1], 0, 4) << file;
        EXPECT_NEAR(topLeft[2], 0, 4) << file;
    }
}
