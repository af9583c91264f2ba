// SPDX-License-Identifier: MIT
#include "render/CiTextureFontGL.h"
#include "render/CiTexManagerGL.h"
#include "support/TestSupport.h"
#include "GlFeedback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A font whose glyph sheet is missing (the tests run in an empty folder), so
// the lists are built and slot 4096 holds no texture until a test puts one.
class TextureFont : public testing::Test {
protected:
    // The context must be current before the font builds its display lists. If it can't be had,
    // the test body is skipped but TearDown still runs, with font null and sheet 0.
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext());
        glViewport(0, 0, 640, 480);
        resetGlMatrices();
        dir = std::make_unique<TempDir>();
        texManager = std::make_unique<CiTexManagerGL>();
        font = std::make_unique<CiTextureFontGL>();
        font->m_pLog = &capture.log;
        font->m_pTexManager = texManager.get();
        font->m_width = 640;
        font->m_height = 480;
        // The pointers and the window size are set first. The font's "creating" line can reach the
        // capture only once m_pLog points to it.
        font->init();
    }

    // The font goes first, while the log it writes its "deleting" line to is still alive and the
    // context can still drop its lists.
    void TearDown() override
    {
        font.reset();
        if (sheet != 0)
            glDeleteTextures(1, &sheet);
    }

    // A sheet that is black except for one white cell, sampled without filtering.
    void putSheetWithWhiteCell(int cell)
    {
        std::vector<unsigned char> pixels(256 * 256 * 3, 0);
        const int column = cell % 16, rowFromTop = cell / 16;
        for (int y = 0; y < 16; ++y) {
            // For cell 33 (column 1, row 2 from the top) y = 0 gives row 223 and y = 15 gives row
            // 208. 208 / 256 = 0.8125 is the t that the cell table below expects for "A".
            const int row = 255 - (rowFromTop * 16 + y);  // the first row sent is the bottom one
            for (int x = 0; x < 16; ++x)
                std::memset(&pixels[(row * 256 + column * 16 + x) * 3], 255, 3);
        }
        glGenTextures(1, &sheet);
        glBindTexture(GL_TEXTURE_2D, sheet);
        // The default minifying filter wants mipmaps. With only level 0 loaded the texture would
        // be incomplete and GL would draw as if texturing were off.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // A row is 256 x 3 = 768 bytes, a multiple of 4, so GL's default row alignment adds no
        // padding.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        texManager->m_textures[CiTextureFontGL::GLYPH_SHEET_SLOT] = sheet;
    }

    // Members are destroyed in reverse order, so the log capture outlives the font and the texture
    // manager.
    LogCapture capture;
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<CiTexManagerGL> texManager;
    std::unique_ptr<CiTextureFontGL> font;
    GLuint sheet = 0;
};

int redAt(int x, int y)
{
    return readPixel(x, y).r;
}

// Keeps the lines that begin with the font's tag, so lines with other tags can't upset an exact
// comparison. rfind with position 0 tries the start of the line alone.
std::vector<std::string> ownLines(const LogCapture& capture)
{
    std::vector<std::string> own;
    for (const std::string& line : capture.lines())
        if (line.rfind("TFGL:", 0) == 0)
            own.push_back(line);
    return own;
}

} // namespace

TEST_F(TextureFont, InitBuildsTheListsEvenWithoutTheSheetAndTheDestructorDeletesThem)
{
    // Copied because the font is destroyed before the lists are looked up a second time.
    const GLuint base = font->m_listBase;
    ASSERT_NE(base, 0u);
    for (GLuint i : {0u, 33u, 255u})
        EXPECT_TRUE(glIsList(base + i)) << i;
    EXPECT_EQ(texManager->m_textures[CiTextureFontGL::GLYPH_SHEET_SLOT], 0u);
    // Runs the destructor inside the test. The reset in TearDown then finds an empty pointer and
    // does nothing.
    font.reset();
    for (GLuint i : {0u, 33u, 255u})
        EXPECT_FALSE(glIsList(base + i)) << i;
    EXPECT_EQ(ownLines(capture),
              (std::vector<std::string>{"TFGL: creating 'CiTextureFontGL'", "TFGL: deleting 'CiTextureFontGL'"}));
}

TEST_F(TextureFont, CharactersPickTheirSheetCells)
{
    // The cell is the character code minus 32, plus 128 for set 1: "A" is 65, so 33 or 161. With
    // 16 cells a row, s is column / 16 and t is 1 - (row + 1) / 16, as rows count from the top but
    // t from the bottom. Cell 161 is column 1, row 10: s = 0.0625, t = 1 - 11/16 = 0.3125.
    const struct {
        const char* text;
        int set;
        float s, t;  // lower left texture corner of the glyph's cell
    } cases[] = {
        {"A", 0, 0.0625f, 0.8125f},  // cell 33: column 1, row 2
        {"A", 1, 0.0625f, 0.3125f},  // cell 161: column 1, row 10
        {"A", 5, 0.0625f, 0.3125f},  // any set above 1 is set 1
        {" ", 0, 0.0f, 0.9375f},     // cell 0
        {"~", 0, 0.875f, 0.625f},    // cell 94: column 14, row 5
    };
    for (const auto& c : cases) {
        const std::vector<FbVertex> v = distinctVertices(captureFeedback([&] { font->print(100, 50, c.text, c.set); }));
        ASSERT_EQ(v.size(), 4u) << c.text << " set " << c.set;
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const FbVertex& vertex : v) {
            minX = std::min(minX, vertex.x);
            maxX = std::max(maxX, vertex.x);
            minY = std::min(minY, vertex.y);
            maxY = std::max(maxY, vertex.y);
            // Lower left of the square goes with the lower left of the cell.
            const bool left = vertex.x < 108, bottom = vertex.y < 58;
            // The square runs from 100 to 116, so 108 separates its left corners from its right
            // ones. A cell is 1/16 = 0.0625 of the sheet wide and high.
            EXPECT_NEAR(vertex.s, c.s + (left ? 0.0f : 0.0625f), 1e-6) << c.text << " set " << c.set;
            EXPECT_NEAR(vertex.t, c.t + (bottom ? 0.0f : 0.0625f), 1e-6) << c.text << " set " << c.set;
        }
        EXPECT_NEAR(minX, 100, 1e-3);
        EXPECT_NEAR(maxX, 116, 1e-3);
        EXPECT_NEAR(minY, 50, 1e-3);
        EXPECT_NEAR(maxY, 66, 1e-3);
    }
    // Set -1 moves printable characters below the font's lists: nothing is drawn.
    EXPECT_TRUE(captureFeedback([&] { font->print(100, 50, "A", -1); }).empty());
}

TEST_F(TextureFont, GlyphsAdvanceTenPixelsAndTheLoadingLineFillsTheTopRow)
{
    const char* text = "Loading & Initializing...";
    const int n = static_cast<int>(std::strlen(text));
    const std::vector<FbVertex> v = distinctVertices(captureFeedback([&] { font->print(0, 480 - 16, text, 0); }));
    // Spaces draw a square too, so all 25 characters count. Left edges are multiples of 10 and
    // right edges end in 6, so no two glyphs share a corner that distinctVertices would merge.
    EXPECT_EQ(static_cast<int>(v.size()), 4 * n);
    float minY = 1e9f, maxY = -1e9f, maxX = -1e9f;
    for (const FbVertex& vertex : v) {
        minY = std::min(minY, vertex.y);
        maxY = std::max(maxY, vertex.y);
        maxX = std::max(maxX, vertex.x);
    }
    EXPECT_NEAR(minY, 464, 1e-3);
    EXPECT_NEAR(maxY, 480, 1e-3);
    // The last of the 25 glyphs starts at 240 and is 16 wide, so the line ends at 256.
    EXPECT_NEAR(maxX, 10.0f * (n - 1) + 16.0f, 1e-3);
}

TEST_F(TextureFont, PrintAddsTheCellOverThePicture)
{
    putSheetWithWhiteCell(33);
    // A grey background tells adding from overwriting: 0.25 x 255 rounds to 64, black added to it
    // leaves 64, and white added is clamped to 255.
    glClearColor(0.25f, 0.25f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    font->print(100, 100, "A", 0);  // cell 33: white glyph square
    font->print(200, 100, "B", 0);  // cell 34: black, adds nothing
    font->print(300, 100, "A", 1);  // cell 161: black as well
    EXPECT_EQ(redAt(108, 108), 255);
    // The square covers pixels 100 to 115 both ways; this and the next check take its two opposite
    // corners.
    EXPECT_EQ(redAt(100, 100), 255);
    EXPECT_EQ(redAt(115, 115), 255);
    EXPECT_EQ(redAt(116, 108), 64);  // right of the square
    EXPECT_EQ(redAt(208, 108), 64);
    EXPECT_EQ(redAt(308, 108), 64);
}

TEST_F(TextureFont, EmptyTextStillLeavesTheTextState)
{
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(5, 6, 7);
    float modelView[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Matrix mode, depth test, lighting, blending and colour all start out different from what is
    // expected afterwards, so a print that returned early on empty text would fail.
    glMatrixMode(GL_PROJECTION);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    texManager->m_textures[CiTextureFontGL::GLYPH_SHEET_SLOT] = 0;

    // Feedback mode holds back drawing but not state changes, so the state print leaves can still
    // be read afterwards.
    EXPECT_TRUE(captureFeedback([&] { font->print(0, 0, "", 0); }).empty());

    GLint mode = 0, src = 0, dst = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    // Source alpha with a destination factor of one is the additive blend; with the colour's alpha
    // at 1 the glyph is added at full strength.
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[3], 1.0f);
    float modelViewAfter[16], projectionAfter[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelViewAfter);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    // A byte comparison: the matrices must come back exactly, not just within rounding.
    EXPECT_EQ(0, std::memcmp(modelView, modelViewAfter, sizeof(modelView)));
    EXPECT_EQ(0, std::memcmp(projection, projectionAfter, sizeof(projection)));
}
