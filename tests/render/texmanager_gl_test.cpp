// SPDX-License-Identifier: MIT
// Texture manager: picture decoding, slots, filters, the screenshot folder and
// byte-exact screenshots, on the hidden GL context.
#include "render/CiImage.h"
#include "render/CiTexManagerGL.h"
#include "scene/CiScene.h"
#include "support/TestSupport.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

namespace fs = std::filesystem;

namespace {

// A JPEG at full quality without chroma subsampling of `components` (3: RGB,
// 1: grey) bytes per pixel, top row first.
std::vector<unsigned char> encodeJpeg(const std::vector<unsigned char>& pixels, int w, int h, int components)
{
    // The error manager is attached before jpeg_create_compress because libjpeg reports problems
    // through it from that call on. Both structs have to live until the compressor is destroyed.
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // Given a null buffer and size 0, libjpeg allocates the memory itself and enlarges it as
    // needed. The caller then has to release it with free().
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also overwrite
    // quality and sampling, so those are set afterwards.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    // A factor of 1 in both directions stores a colour sample for each pixel. The usual RGB
    // default shares one among 2 x 2 pixels and would blur the colour edges that the tests look
    // at.
    for (int i = 0; i < components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // libjpeg advances next_scanline with each row written, which is what ends the loop. With
        // 16 RGB pixels to a row, row 2 starts at byte 96. The cast is there because the interface
        // takes a non-const row, though compression only reads it.
        JSAMPROW row = const_cast<unsigned char*>(&pixels[c.next_scanline * w * components]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The pointer and the size are final only after jpeg_finish_compress has flushed the last
    // bytes. They are copied before the buffer is freed.
    std::vector<unsigned char> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// 16 x 16: the top-left 8 x 8 block red, the top-right green, the bottom
// half blue. Blocks of 8 keep the colours within a few steps of the originals.
std::vector<unsigned char> quadrantJpeg()
{
    const int w = 16, h = 16;
    std::vector<unsigned char> rgb(w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // There are three bytes per pixel, row after row: x = 15, y = 0 starts at byte 45.
            unsigned char* p = &rgb[(y * w + x) * 3];
            p[0] = (y < 8 && x < 8) ? 255 : 0;
            p[1] = (y < 8 && x >= 8) ? 255 : 0;
            p[2] = (y >= 8) ? 255 : 0;
        }
    // The blocks of one colour line up with JPEG's own 8 x 8 blocks, so no block contains an edge
    // that would smear when compressed.
    return encodeJpeg(rgb, w, h, 3);
}

// The channels are compared in the order in which they lie in memory, so the caller passes blue
// first for a decoded image and red first for texels read back from GL. The tolerance of 4 absorbs
// the loss of JPEG compression.
void expectColour(const unsigned char* p, int r, int g, int b)
{
    EXPECT_NEAR(p[0], r, 4);
    EXPECT_NEAR(p[1], g, 4);
    EXPECT_NEAR(p[2], b, 4);
}

} // namespace

TEST(TexManagerImage, DecodesTopRowFirstInBlueGreenRedOrder)
{
    const std::vector<unsigned char> jpeg = quadrantJpeg();
    // The caller owns the returned image and gives it back with freeImage(). Its pixels take four
    // bytes each, so the top-right one of this 16-pixel row starts at byte 60.
    CiImage* image = decodeImage(jpeg.data(), jpeg.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 16);
    expectColour(&image->pixels[0], 0, 0, 255);                 // top-left red as B G R
    expectColour(&image->pixels[(0 * 16 + 15) * 4], 0, 255, 0); // top-right green
    expectColour(&image->pixels[(15 * 16 + 0) * 4], 255, 0, 0); // bottom-left blue
    freeImage(image);
}

// The stock libjpeg error handler ends the process on a fatal error. Reaching the checks at all
// therefore shows that decodeImage() handles such errors itself and reports them as null.
TEST(TexManagerImage, BrokenPicturesFailWithoutEndingTheProcess)
{
    const std::vector<unsigned char> jpeg = quadrantJpeg();
    // The cases break at different stages: within the picture data, soon after the start, at the
    // very first bytes, and in a frame header that is otherwise intact.
    std::vector<unsigned char> truncated(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    std::vector<unsigned char> headerOnly(jpeg.begin(), jpeg.begin() + 20);
    std::vector<unsigned char> garbage(300, 0x5A);
    // The frame header claims 5 components, which the decoder refuses.
    std::vector<unsigned char> corrupt = jpeg;
    // FF C0 marks the baseline frame header. After the two marker bytes come a length of 2 bytes,
    // a precision of 1, a height of 2 and a width of 2, so the component count sits at offset 9.
    // The loop bound keeps that offset inside the data.
    for (size_t i = 0; i + 9 < corrupt.size(); ++i)
        if (corrupt[i] == 0xFF && corrupt[i + 1] == 0xC0) {
            corrupt[i + 9] = 5;
            break;
        }
    const std::vector<unsigned char>* cases[] = {&truncated, &headerOnly, &garbage, &corrupt};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(decodeImage(cases[i]->data(), cases[i]->size()), nullptr) << "case " << i;
    // No data at all and a file that does not exist give the same null result as a broken picture.
    EXPECT_EQ(decodeImage(nullptr, 0), nullptr);
    EXPECT_EQ(readImageFile("/nonexistent/picture.jpg"), nullptr);
}

// Each test gets a new manager with a log attached, but init() is left to the tests, since many of
// them prepare files or the screen size around it.
class TexManagerGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext());
        // The screenshot folder exists from the start, so in most tests the first shot has nothing
        // to create and logs no line about it.
        fs::create_directories("data/shots");
        manager.reset(new CiTexManagerGL());
        manager->m_pLog = &capture.log;
    }
    // The manager logs when it is destroyed, so it goes while the capture it writes to still
    // exists.
    void TearDown() override { manager.reset(); }

    TempDir dir;
    LogCapture capture;
    std::unique_ptr<CiTexManagerGL> manager;
};

TEST_F(TexManagerGl, InitKeepsEarlierScreenshots)
{
    // The numbers 001 to 003 are left free, so the expected next number 005 shows that init()
    // continues after the highest and does not fill gaps.
    writeBytes("data/shots/shot_000.tga", {1});
    writeBytes("data/shots/shot_004.tga", {2});
    manager->init();
    EXPECT_EQ(readBytes("data/shots/shot_000.tga"), std::vector<unsigned char>{1});
    EXPECT_EQ(readBytes("data/shots/shot_004.tga"), std::vector<unsigned char>{2});
    const std::vector<std::string> expected = {
        "TXGL: creating 'CiTexManagerGL'",
        "TXGL: creating 65535 texture spaces",
        "TXGL: screenshots directory 'data/shots'",
        "TXGL: next screenshot 'data/shots/shot_005.tga'",
    };
    EXPECT_EQ(capture.lines(), expected);
    capture.clear();
    // Destroying the manager here makes its two closing lines readable. The reset in TearDown then
    // finds an empty pointer and does nothing.
    manager.reset();
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"TXGL: deleting 65535 texture spaces", "TXGL: deleting 'CiTexManagerGL'"}));
}

// New screenshots go after the highest number already there; gaps stay gaps,
// other names do not count, and nothing that was there changes.
TEST_F(TexManagerGl, ScreenshotsAreNumberedAfterTheHighest)
{
    struct Case {
        std::vector<std::string> existing;
        const char* written;  // null: all numbers taken
    };
    // In the third case only shot_041.tga counts: it has exactly three digits, lower-case letters
    // and nothing after .tga. Accepting 5, 1000, 900 or 800 would change the expected 042. In the
    // last case 999 is in use, so no number is left even though the lower ones are free.
    const Case cases[] = {
        {{}, "shot_000.tga"},
        {{"shot_000.tga", "shot_002.tga"}, "shot_003.tga"},
        {{"shot_041.tga", "keep.txt", "shot_5.tga", "shot_1000.tga", "SHOT_900.tga", "shot_800.tga.bak",
          "shot_7x7.tga"},
         "shot_042.tga"},
        {{"shot_998.tga"}, "shot_999.tga"},
        {{"shot_999.tga"}, nullptr},
    };
    for (const Case& c : cases) {
        fs::remove_all("data/shots");
        fs::create_directories("data/shots");
        // The files get the bytes 10, 11, 12 and so on, so the check at the end notices a file
        // that was overwritten or swapped with another.
        unsigned char mark = 10;
        for (const std::string& name : c.existing)
            ASSERT_TRUE(writeBytes("data/shots/" + name, {mark++}));
        // The next number is kept in the manager, so each case needs a new one that has seen only
        // its own folder. This one has no log attached.
        manager.reset(new CiTexManagerGL());
        manager->m_screenWidth = 4;
        manager->m_screenHeight = 4;
        manager->init();
        testing::internal::CaptureStderr();
        // Having no number left is not reported as a failure: the call still returns true, and
        // only the message on stderr tells the two outcomes apart.
        EXPECT_TRUE(manager->takeScreenshot());
        const std::string err = testing::internal::GetCapturedStderr();

        size_t files = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator("data/shots")) {
            (void)entry;
            ++files;
        }
        // Counting the entries catches a shot written under an unexpected name, which a check for
        // the expected file alone would miss.
        EXPECT_EQ(files, c.existing.size() + (c.written ? 1 : 0)) << (c.written ? c.written : "full");
        if (c.written) {
            // An 18-byte header and three bytes for each of the 16 pixels make 66 bytes.
            EXPECT_EQ(fs::file_size(std::string("data/shots/") + c.written), 18u + 4u * 4u * 3u) << c.written;
            EXPECT_EQ(err, "") << c.written;
        } else {
            EXPECT_NE(err.find("all 1000 numbers are taken"), std::string::npos) << err;
        }
        // The counter starts over, so the same sequence of bytes is expected in the same order of
        // names.
        mark = 10;
        for (const std::string& name : c.existing)
            EXPECT_EQ(readBytes("data/shots/" + name), std::vector<unsigned char>{mark++}) << name;
    }
}

// A number that another run took after init is passed over, never written over.
TEST_F(TexManagerGl, ScreenshotNeverOverwrites)
{
    manager->m_screenWidth = 4;
    manager->m_screenHeight = 4;
    manager->init();
    // init() saw an empty folder and settled on number 0. These files appear only afterwards, so
    // takeScreenshot() has to find out for itself that 000 and 001 are in use.
    ASSERT_TRUE(writeBytes("data/shots/shot_000.tga", {7}));
    ASSERT_TRUE(writeBytes("data/shots/shot_001.tga", {8}));
    ASSERT_TRUE(manager->takeScreenshot());
    EXPECT_EQ(readBytes("data/shots/shot_000.tga"), std::vector<unsigned char>{7});
    EXPECT_EQ(readBytes("data/shots/shot_001.tga"), std::vector<unsigned char>{8});
    EXPECT_EQ(fs::file_size("data/shots/shot_002.tga"), 18u + 4u * 4u * 3u);
    // The counter holds the next number to try, which is one past the 002 just written.
    EXPECT_EQ(manager->m_shotCount, 3);
}

// S is seen before the frame is drawn: the screenshot is the picture drawn
// after the request, taken once, when the frame is known to be there.
TEST_F(TexManagerGl, ARequestedScreenshotIsTakenOnceFromTheDrawnFrame)
{
    manager->m_screenWidth = 4;
    manager->m_screenHeight = 4;
    manager->init();
    // The frame is black at the time of the request and red later. The colour in the file
    // therefore shows which of the two frames was read.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // This only records the wish; no file may appear before the frame is drawn.
    manager->requestScreenshot();
    EXPECT_FALSE(fs::exists("data/shots/shot_000.tga"));
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    manager->takeRequestedScreenshot();
    // The first call used up the request, so the second has nothing to do. The check for
    // shot_001.tga at the end depends on this.
    manager->takeRequestedScreenshot();
    const std::vector<unsigned char> shot = readBytes("data/shots/shot_000.tga");
    ASSERT_EQ(shot.size(), 18u + 4u * 4u * 3u);
    // TGA pixels are stored blue first, so red reads 0, 0, 255. The assert stops at the first
    // wrong pixel instead of reporting all 16.
    for (size_t i = 18; i < shot.size(); i += 3)
        ASSERT_EQ((std::vector<unsigned char>{shot[i], shot[i + 1], shot[i + 2]}),
                  (std::vector<unsigned char>{0, 0, 255})) << "pixel " << (i - 18) / 3;
    EXPECT_FALSE(fs::exists("data/shots/shot_001.tga"));
}

// A run that takes no screenshot leaves nothing behind: the folder, with its
// missing parents, is made at the first one.
TEST_F(TexManagerGl, TheFolderIsMadeAtTheFirstScreenshot)
{
    fs::remove_all("data/shots");
    manager->m_screenWidth = 4;
    manager->m_screenHeight = 4;
    manager->init();
    EXPECT_FALSE(fs::exists("data/shots"));
    // The folder is replaced after init(), so the manager has to use the current value of
    // m_shotDir when it takes the shot. None of the three levels of this path exists yet.
    std::snprintf(manager->m_shotDir, sizeof(manager->m_shotDir), "%s", "user/ostravelle/shots");
    capture.clear();
    ASSERT_TRUE(manager->takeScreenshot());
    ASSERT_TRUE(manager->takeScreenshot());
    EXPECT_EQ(fs::file_size("user/ostravelle/shots/shot_001.tga"), 18u + 4u * 4u * 3u);
    // The creation line comes once, before the first shot. The second shot finds the folder in
    // place.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "TXGL: created screenshots directory 'user/ostravelle/shots'",
                                   "TXGL: taken shot 'user/ostravelle/shots/shot_000.tga'",
                                   "TXGL: taken shot 'user/ostravelle/shots/shot_001.tga'"}));
    EXPECT_FALSE(fs::exists("data/shots"));
}

namespace {

// Runs ciScreenshotFolder in a child process that cannot write into dataDir:
// a folder of mode 0555 stops everyone but root, so as root the child first
// becomes 'nobody'. Returns the folder it chose ("FAILED" when it had none).
std::string shotFolderAsAnotherUser(const std::string& dataDir, const char* xdg, const char* home)
{
    // The child changes its user and its environment, which must not leak into the other tests. It
    // runs in a forked process and sends its answer back through this pipe.
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The group has to change first: once the process has given up root with setuid, it may no
        // longer change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        // The variable is set or removed explicitly, so whatever the test process inherited has no
        // influence.
        if (xdg)
            setenv("XDG_DATA_HOME", xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", home, 1);
        char out[256];
        const bool made = ciScreenshotFolder(dataDir.c_str(), out, sizeof(out));
        const std::string answer = made ? out : "FAILED";
        // _exit skips the exit handlers and the output buffers that the child inherited from the
        // test process. A partly written answer ends in status 4, so it cannot pass for a complete
        // path.
        _exit(::write(fds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 4);
    }
    ::close(fds[1]);
    std::string answer;
    char buffer[256];
    // The read returns 0 only when no write end is open any more. The parent has closed its own
    // copy, so the loop ends when the child exits; otherwise it would wait forever.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof(buffer))) > 0;)
        answer.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    // Waiting collects the child and its status. A child that crashed or gave up yields a text
    // that equals none of the expected paths, so the comparison in the test fails and shows the
    // status.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed with " + std::to_string(status);
    return answer;
}

} // namespace

// When the show's folder cannot be written (an installed show), screenshots
// go to the user's own data folder, made as needed.
TEST_F(TexManagerGl, UnwritableDataFolderSendsScreenshotsToTheUsersFolder)
{
    const std::string root = dir.path();
    // The child may run as another user and has to be able to pass through this folder to reach
    // the ones inside it.
    fs::permissions(root, fs::perms(0755));
    fs::create_directories("show");
    fs::create_directories("xdg");
    fs::create_directories("home");
    // Mode 0555 lets everyone enter and list the folder but gives no write permission. The two
    // user folders get 0777, so the child can write there whoever it is.
    fs::permissions("show", fs::perms(0555));
    fs::permissions("xdg", fs::perms(0777));
    fs::permissions("home", fs::perms(0777));
    struct Case {
        const char* what;
        const char* xdg;  // null: unset
        std::string expected;
    };
    const std::string xdg = root + "/xdg";
    // In the third case the relative "xdg" names a folder that exists and is writable. Falling
    // back to HOME there shows that the value is refused for being relative, not for being
    // unusable.
    const Case cases[] = {
        {"XDG_DATA_HOME set", xdg.c_str(), root + "/xdg/ostravelle/shots"},
        {"XDG_DATA_HOME unset", nullptr, root + "/home/.local/share/ostravelle/shots"},
        {"XDG_DATA_HOME relative, so ignored", "xdg", root + "/home/.local/share/ostravelle/shots"},
    };
    for (const Case& c : cases) {
        // The data folder is passed with its trailing slash. The three checks after this call
        // confirm that asking for the folder creates nothing, so one case cannot affect the next.
        EXPECT_EQ(shotFolderAsAnotherUser(root + "/show/", c.xdg, (root + "/home").c_str()), c.expected) << c.what;
        EXPECT_FALSE(fs::exists(root + "/xdg/ostravelle")) << c.what;  // chosen, not made
        EXPECT_FALSE(fs::exists(root + "/home/.local")) << c.what;
        EXPECT_FALSE(fs::exists("show/shots")) << c.what;
    }
    // Where the show's folder can be written, that is where they go; a file
    // in the folder's place sends them to the user's.
    char out[256];
    // This call runs in the test process itself, which created the folder and can write to it.
    EXPECT_TRUE(ciScreenshotFolder((root + "/home/").c_str(), out, sizeof(out)));
    EXPECT_EQ(std::string(out), root + "/home/shots");
    EXPECT_FALSE(fs::exists(root + "/home/shots"));
    // A plain file now has the name that the folder needs. The parent is still writable, so the
    // fallback is due to the file alone.
    ASSERT_TRUE(writeBytes("home/shots", {1}));
    EXPECT_EQ(shotFolderAsAnotherUser(root + "/home/", nullptr, (root + "/home").c_str()),
              root + "/home/.local/share/ostravelle/shots");
}

TEST_F(TexManagerGl, LoadedTextureStartsWithTheBottomRow)
{
    ASSERT_TRUE(writeBytes("data/quad.jpg", quadrantJpeg()));
    // The log pads slot numbers to four digits, so slot 513 appears as [0513].
    ASSERT_TRUE(manager->loadTexture("quad.jpg", 513, TEX_LINEAR, 0));
    const std::vector<std::string> expected = {
        "TXGL: try to load 'data/quad.jpg'",
        "TXGL: 'data/quad.jpg' width = 16, height = 16",
        "TXGL: created texture -> [0513] TEX_LINEAR",
    };
    EXPECT_EQ(capture.lines(), expected);
    const GLuint name = manager->m_textures[513];
    // GL counts a name as a texture only after it has been bound once, so this also shows that
    // more than a name was reserved.
    ASSERT_TRUE(glIsTexture(name));
    glBindTexture(GL_TEXTURE_2D, name);
    std::vector<unsigned char> texels(16 * 16 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The decoder delivers the top row first, while GL takes row 0 as the bottom one. The loader
    // therefore has to turn the rows over and swap blue and red: the first texel is blue, and the
    // red corner is found at byte 960, the start of row 15.
    expectColour(&texels[0], 0, 0, 255);                    // row 0 is the picture's bottom: blue
    expectColour(&texels[(15 * 16 + 0) * 4], 255, 0, 0);    // last row, left: red, in R G B order
    expectColour(&texels[(15 * 16 + 15) * 4], 0, 255, 0);
    EXPECT_EQ(texels[3], 255);                              // no alpha channel kept
}

namespace {
// The texture drawn over a vw x vh viewport in the colour white, read back.
std::vector<unsigned char> drawTexture(GLuint texture, int vw, int vh)
{
    // With both matrices set to identity, the square from -1 to 1 covers exactly this viewport, so
    // the picture is scaled to vw x vh pixels.
    glViewport(0, 0, vw, vh);
    glDisable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // In the default texture mode the texel is multiplied by the current colour. White leaves it
    // unchanged.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    // Texture coordinate 0, 0 goes to the lower-left corner, and glReadPixels starts there too, so
    // the result has the texture's own row order.
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    // Four bytes per pixel keep each row a multiple of 4, so the default pack alignment adds no
    // padding and the buffer size is exact.
    std::vector<unsigned char> drawn(static_cast<size_t>(vw) * vh * 4);
    glReadPixels(0, 0, vw, vh, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
    return drawn;
}
} // namespace

TEST_F(TexManagerGl, GreyPicturesGoUpAsLuminanceAndDrawAsTheirRgbTexture)
{
    // An odd width, so rows of one byte per texel are not 4-byte aligned.
    const int w = 13, h = 6;
    std::vector<unsigned char> grey(w * h);
    // The largest value is 77 x 3 = 231, so the ramp stays within a byte and neighbouring pixels
    // always differ.
    for (int i = 0; i < w * h; ++i)
        grey[i] = static_cast<unsigned char>(i * 3);
    const std::vector<unsigned char> jpeg = encodeJpeg(grey, w, h, 1);
    ASSERT_TRUE(writeBytes("data/grey.jpg", jpeg));
    ASSERT_TRUE(writeBytes("data/quad.jpg", quadrantJpeg()));
    // The same picture as an RGB texture, bottom row first, for reference.
    CiImage* image = decodeImage(jpeg.data(), jpeg.size());
    ASSERT_NE(image, nullptr);
    std::vector<unsigned char> rgba(w * h * 4);
    // Row 0 of the copy is row 5 of the picture. The bytes lie in B G R order and are uploaded as
    // RGBA below, which makes no difference for grey, where the three are equal.
    for (int y = 0; y < h; ++y)
        std::memcpy(&rgba[y * w * 4], &image->pixels[(h - 1 - y) * w * 4], w * 4);
    freeImage(image);

    struct Case {
        const char* name;
        int filter;
        bool luminance;
    };
    // The colour picture is the counter-example: it must not be stored as luminance. It needs no
    // reference drawing and leaves the loop after the format check.
    const Case cases[] = {{"grey.jpg", TEX_LINEAR, true}, {"grey.jpg", TEX_MIPMAP, true}, {"quad.jpg", TEX_LINEAR, false}};
    int slot = 700;
    for (const Case& c : cases) {
        ASSERT_TRUE(manager->loadTexture(c.name, slot, c.filter, 0));
        const GLuint loaded = manager->m_textures[slot++];
        glBindTexture(GL_TEXTURE_2D, loaded);
        GLint format = 0;
        // The internal format is asked of the driver and so shows what GL really stores, whatever
        // the loader requested.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(format == GL_LUMINANCE8, c.luminance) << c.name << " " << std::hex << format;
        if (!c.luminance)
            continue;
        GLuint reference = 0;
        glGenTextures(1, &reference);
        glBindTexture(GL_TEXTURE_2D, reference);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The reference has to be filtered as the loaded texture is, or the drawings would differ
        // for reasons unrelated to the format. gluBuild2DMipmaps also scales 13 x 6 to a
        // power-of-two size where that is needed.
        if (c.filter == TEX_MIPMAP) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            gluBuild2DMipmaps(GL_TEXTURE_2D, 3, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        } else {
            // The default minification filter expects mipmaps. A texture with only level 0 would
            // be incomplete and would not be sampled at all.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, 3, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        }
        // At its own size and shrunk (the mipmap levels), pixel for pixel.
        const int sizes[][2] = {{w, h}, {5, 3}};
        for (const auto& size : sizes)
            EXPECT_EQ(drawTexture(loaded, size[0], size[1]), drawTexture(reference, size[0], size[1]))
                << c.name << " at " << size[0] << "x" << size[1];
        glDeleteTextures(1, &reference);
    }
}

TEST_F(TexManagerGl, FiltersAndClamping)
{
    ASSERT_TRUE(writeBytes("data/quad.jpg", quadrantJpeg()));
    struct Case {
        int filter, clamp;
        GLint minFilter, magFilter, wrap;
        const char* name;
    };
    // Clamping needs both the mipmap filter and the exact value 1. The values 0 and 2 repeat, and
    // with the two simpler filters even 1 repeats.
    const Case cases[] = {
        {TEX_NEAREST, 1, GL_NEAREST, GL_NEAREST, GL_REPEAT, "TEX_NEAREST"},
        {TEX_LINEAR, 1, GL_LINEAR, GL_LINEAR, GL_REPEAT, "TEX_LINEAR"},
        {TEX_MIPMAP, 0, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, "TEX_MIPMAP"},
        {TEX_MIPMAP, 2, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, "TEX_MIPMAP"},
        {TEX_MIPMAP, 1, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, "TEX_MIPMAP"},
    };
    int slot = 12289;
    for (const Case& c : cases) {
        capture.clear();
        ASSERT_TRUE(manager->loadTexture("quad.jpg", slot, c.filter, c.clamp));
        glBindTexture(GL_TEXTURE_2D, manager->m_textures[slot]);
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(value, c.minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
        EXPECT_EQ(value, c.magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, c.wrap);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
        EXPECT_EQ(value, c.wrap);
        EXPECT_EQ(capture.lines().back(), "TXGL: created texture -> [" + std::to_string(slot) + "] " + c.name);
        ++slot;
    }
    // The mipmap chain reaches 1 x 1.
    glBindTexture(GL_TEXTURE_2D, manager->m_textures[slot - 1]);
    GLint w = 0;
    // The loop ended one past the last slot used, so slot - 1 is the last mipmapped texture. Its
    // base is 16 texels wide, and 16 halved four times is 1.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 4, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 1);
}

TEST_F(TexManagerGl, UnknownFilterLeavesAnEmptyName)
{
    ASSERT_TRUE(writeBytes("data/quad.jpg", quadrantJpeg()));
    // Filter 5 is none of the three known ones, yet the load counts as successful. A name is
    // reserved in the slot but never becomes a texture, and the log ends after the size line
    // without a "created texture" line.
    EXPECT_TRUE(manager->loadTexture("quad.jpg", 7, 5, 0));
    EXPECT_NE(manager->m_textures[7], 0u);
    EXPECT_FALSE(glIsTexture(manager->m_textures[7]));
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST_F(TexManagerGl, SlotsLoadingOnePictureWithOneSamplingShareItsTexture)
{
    ASSERT_TRUE(writeBytes("data/quad.jpg", quadrantJpeg()));
    ASSERT_TRUE(writeBytes("data/other.jpg", quadrantJpeg()));  // the same bytes in another file
    struct Load {
        const char* name;
        int slot, filter, clamp;
        // The index refers to this table: load 6, a mipmap with clamp 2, shares with load 4
        // because both repeat, while load 5 has clamp 1 and stands alone.
        int sameAs;  // the earlier load whose texture this one gets, -1: a texture of its own
        const char* sampling;
    };
    // The key for sharing is the file together with the sampling that results from filter and
    // clamp. The last entry has the same bytes under another name and still gets a texture of its
    // own.
    const Load loads[] = {
        {"quad.jpg", 4096, TEX_LINEAR, 0, -1, "TEX_LINEAR"},
        {"quad.jpg", 4096, TEX_LINEAR, 0, 0, "TEX_LINEAR"},    // the same slot again
        {"quad.jpg", 4097, TEX_LINEAR, 1, 0, "TEX_LINEAR"},    // clamping applies to mipmaps only
        {"quad.jpg", 4098, TEX_NEAREST, 0, -1, "TEX_NEAREST"},
        {"quad.jpg", 4099, TEX_MIPMAP, 0, -1, "TEX_MIPMAP"},
        {"quad.jpg", 4100, TEX_MIPMAP, 1, -1, "TEX_MIPMAP"},
        {"quad.jpg", 4101, TEX_MIPMAP, 2, 4, "TEX_MIPMAP"},
        {"other.jpg", 4102, TEX_LINEAR, 0, -1, "TEX_LINEAR"},
    };
    const int count = static_cast<int>(sizeof(loads) / sizeof(loads[0]));
    GLuint names[count];
    int group[count];  // loads of one group share one texture
    for (int i = 0; i < count; ++i) {
        const Load& l = loads[i];
        capture.clear();
        ASSERT_TRUE(manager->loadTexture(l.name, l.slot, l.filter, l.clamp)) << i;
        names[i] = manager->m_textures[l.slot];
        EXPECT_TRUE(glIsTexture(names[i])) << i;
        // The loader leaves the slot's texture bound even when it only reuses an existing one, so
        // calling code sees the same GL state either way.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), names[i]) << i;
        // A shared texture is logged as a first load is.
        ASSERT_EQ(capture.lines().size(), 3u) << i;
        EXPECT_EQ(capture.lines().back(), "TXGL: created texture -> [" + std::to_string(l.slot) + "] " + l.sampling);
        // A load that shares takes over the group of the earlier one, which is already settled
        // because sameAs points backwards. Load 2 gets group 0 and load 6 gets group 4.
        group[i] = l.sameAs >= 0 ? group[l.sameAs] : i;
        // Comparing with all earlier loads checks both directions: the same group must have the
        // same name, and different groups must never share one.
        for (int j = 0; j < i; ++j) {
            if (group[j] == group[i])
                EXPECT_EQ(names[i], names[j]) << i << " and " << j;
            else
                EXPECT_NE(names[i], names[j]) << i << " and " << j;
        }
    }
}

TEST_F(TexManagerGl, FailedLoadsLeaveTheSlot)
{
    std::vector<unsigned char> jpeg = quadrantJpeg();
    jpeg.resize(jpeg.size() / 2);
    ASSERT_TRUE(writeBytes("data/cut.jpg", jpeg));
    // This stands for a texture from an earlier load. It is no real GL name and is only compared,
    // to show that a failed load leaves the slot's content alone.
    manager->m_textures[40] = 12345;
    struct Case {
        const char* name;
        int slot;
        const char* path;
    };
    const Case cases[] = {{"missing.jpg", 40, "data/missing.jpg"}, {"cut.jpg", 40, "data/cut.jpg"}};
    for (const Case& c : cases) {
        capture.clear();
        EXPECT_FALSE(manager->loadTexture(c.name, c.slot, TEX_LINEAR, 0));
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{std::string("TXGL: try to load '") + c.path + "'",
                                                             std::string("TXGL: failed to load '") + c.path + "'"}));
        EXPECT_EQ(manager->m_textures[40], 12345u);
    }
    // The two failed files are missing.jpg and cut.jpg; one could not be read, the other not
    // decoded.
    EXPECT_EQ(manager->failedFileCount(), 2);
    ASSERT_TRUE(writeBytes("data/quad.jpg", quadrantJpeg()));
    // There are 65535 slots, numbered from 0, so 65535 is one past the end. The picture itself is
    // fine, but being refused a slot puts quad.jpg on the list of failed files, once for both
    // attempts.
    EXPECT_FALSE(manager->loadTexture("quad.jpg", 65535, TEX_LINEAR, 0));
    EXPECT_FALSE(manager->loadTexture("quad.jpg", -1, TEX_LINEAR, 0));
    // Files are counted once however often they are asked for.
    EXPECT_FALSE(manager->loadTexture("missing.jpg", 41, TEX_LINEAR, 0));
    EXPECT_EQ(manager->failedFileCount(), 3);
    EXPECT_TRUE(manager->loadTexture("quad.jpg", 41, TEX_LINEAR, 0));
    // A later success does not take a file off the list: quad.jpg has loaded by now and the count
    // is still 3.
    EXPECT_EQ(manager->failedFileCount(), 3);
}

// Names from scene files stay inside data/ and match files in any letter case.
TEST_F(TexManagerGl, SceneFileNamesAreConfinedToTheDataFolder)
{
    fs::create_directories("data/Maps");
    ASSERT_TRUE(writeBytes("data/Maps/Wall.JPG", quadrantJpeg()));
    ASSERT_TRUE(writeBytes("data/x.jpg", quadrantJpeg()));
    struct Case {
        const char* name;
        const char* path;
    };
    // Backslashes count as separators. A drive, a leading slash and steps upwards do not lead out
    // of data/, while maps\wall.jpg keeps its folder and takes on the spelling found on disk. In
    // the last name the .. cancels maps, which leaves x.jpg.
    const Case cases[] = {
        {"C:\\pics\\x.jpg", "data/x.jpg"},
        {"maps\\wall.jpg", "data/Maps/Wall.JPG"},
        {"..\\..\\x.jpg", "data/x.jpg"},
        {"/tmp/x.jpg", "data/x.jpg"},
        {"X.JPG", "data/x.jpg"},
        {"maps/./../x.jpg", "data/x.jpg"},
    };
    for (const Case& c : cases) {
        capture.clear();
        // The same slot serves for all cases, because only the result and the path in the log
        // matter here.
        EXPECT_TRUE(manager->loadTexture(c.name, 100, TEX_LINEAR, 0)) << c.name;
        EXPECT_EQ(capture.lines().at(0), std::string("TXGL: try to load '") + c.path + "'");
    }
    // Nothing usable is left of these names.
    for (const char* name : {"..", "", "C:\\"}) {
        capture.clear();
        EXPECT_FALSE(manager->loadTexture(name, 100, TEX_LINEAR, 0)) << name;
        // Only the start of the line is compared, since the test does not fix which path is shown
        // for a name that has nothing left.
        EXPECT_EQ(capture.lines().back().rfind("TXGL: failed to load", 0), 0u);
    }
}

namespace {

std::vector<unsigned char> header(int w, int h)
{
    // Type 2 is uncompressed true colour with 24 bits per pixel. Width and height are stored low
    // byte first: 640 becomes 128, 2 and 480 becomes 224, 1. The final 0 puts the first row at the
    // bottom, which matches the order in which GL delivers rows. The casts are needed because a
    // braced list does not allow narrowing.
    return {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<unsigned char>(w & 255), static_cast<unsigned char>(w >> 8),
            static_cast<unsigned char>(h & 255), static_cast<unsigned char>(h >> 8), 24, 0};
}

} // namespace

TEST_F(TexManagerGl, ScreenshotIsAByteExactTga)
{
    manager->init();
    // glClear respects the scissor box, so the test is switched off for the blue background and
    // then used to paint single pixels without any drawing state.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);  // bottom-left pixel red
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(1, 0, 1, 1);  // its right neighbour green
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    capture.clear();
    ASSERT_TRUE(manager->takeScreenshot());
    const std::vector<unsigned char> shot = readBytes("data/shots/shot_000.tga");
    // 640 x 480 pixels of three bytes make 921600, plus the 18-byte header.
    ASSERT_EQ(shot.size(), 921618u);
    EXPECT_EQ(std::vector<unsigned char>(shot.begin(), shot.begin() + 18), header(640, 480));
    // The first three pixels are red, green and blue, stored blue first. They come from the
    // lower-left corner, so this checks row order, column order and channel order together.
    EXPECT_EQ(std::vector<unsigned char>(shot.begin() + 18, shot.begin() + 27),
              (std::vector<unsigned char>{0, 0, 255, 0, 255, 0, 255, 0, 0}));
    EXPECT_EQ(std::vector<unsigned char>(shot.end() - 3, shot.end()), (std::vector<unsigned char>{255, 0, 0}));
    // The folder was there already: nothing is said about making it.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"TXGL: taken shot 'data/shots/shot_000.tga'"}));
    EXPECT_EQ(manager->m_shotCount, 1);

    // Any width: rows are packed tightly, and the caller's alignment survives.
    manager->m_screenWidth = 333;
    manager->m_screenHeight = 7;
    // A row of 333 pixels takes 999 bytes. With the usual pack alignment of 4, GL would pad it to
    // 1000.
    ASSERT_TRUE(manager->takeScreenshot());
    const std::vector<unsigned char> odd = readBytes("data/shots/shot_001.tga");
    ASSERT_EQ(odd.size(), 18u + 333u * 7u * 3u);
    // The second row must start at byte 18 + 999 = 1017. One byte of padding would shift it and
    // break the blue triple.
    EXPECT_EQ(std::vector<unsigned char>(odd.begin() + 18 + 333 * 3, odd.begin() + 18 + 333 * 3 + 3),
              (std::vector<unsigned char>{255, 0, 0}));  // second row starts blue again
    GLint alignment = 0;
    // 4 is GL's default. The screenshot needs tight rows while it reads but must put the old value
    // back, because other pixel transfers rely on it.
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);

    manager->m_screenWidth = 800;
    manager->m_screenHeight = 600;
    ASSERT_TRUE(manager->takeScreenshot());
    const std::vector<unsigned char> big = readBytes("data/shots/shot_002.tga");
    // Both sizes need their high byte here: 800 is 0x0320 and 600 is 0x0258, each with the low
    // byte first.
    EXPECT_EQ(std::vector<unsigned char>(big.begin(), big.begin() + 18),
              (std::vector<unsigned char>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x03, 0x58, 0x02, 0x18, 0x00}));
}

// The last number is taken; after it, S only says so: in the log each time,
// on stderr once.
TEST_F(TexManagerGl, ScreenshotNumberingStopsAtOneThousand)
{
    manager->init();
    manager->m_screenWidth = 4;
    manager->m_screenHeight = 4;
    // Setting the counter directly reaches the limit without writing a thousand files.
    manager->m_shotCount = 999;
    capture.clear();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(manager->takeScreenshot());
    EXPECT_TRUE(fs::exists("data/shots/shot_999.tga"));
    // Two calls after the limit are needed to tell the two rules apart: the log gets a line for
    // each, stderr only one in total.
    EXPECT_TRUE(manager->takeScreenshot());
    EXPECT_TRUE(manager->takeScreenshot());
    const std::string err = testing::internal::GetCapturedStderr();
    // The counter stops at 1000 and does not grow with further attempts.
    EXPECT_EQ(manager->m_shotCount, 1000);
    // The two escaped bytes are the UTF-8 form of the accent in the message, spelled out so that
    // the comparison does not depend on the encoding of the source file.
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"TXGL: taken shot 'data/shots/shot_999.tga'",
                                        "TXGL: couldn\xC2\xB4t take shot, maximum shotcount reached !!!",
                                        "TXGL: couldn\xC2\xB4t take shot, maximum shotcount reached !!!"}));
    EXPECT_EQ(err, "ostravelle: no screenshot taken: all 1000 numbers are taken in data/shots; "
                   "move the shots elsewhere to take more\n");
    EXPECT_FALSE(fs::exists("data/shots/shot_1000.tga"));
}

// The shot that makes the folder says so, once; the fixture's folder, which
// was there already, is never said to be made (the tests above).
TEST_F(TexManagerGl, ScreenshotFolderIsSaidToBeCreatedWhenMade)
{
    manager->init();
    manager->m_screenWidth = 4;
    manager->m_screenHeight = 4;
    // The folder is removed after init(), so it is takeScreenshot() that finds it missing and
    // makes it again.
    fs::remove_all("data/shots");
    capture.clear();
    ASSERT_TRUE(manager->takeScreenshot());
    ASSERT_TRUE(manager->takeScreenshot());
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"TXGL: created screenshots directory 'data/shots'",
                                                         "TXGL: taken shot 'data/shots/shot_000.tga'",
                                                         "TXGL: taken shot 'data/shots/shot_001.tga'"}));
}

TEST_F(TexManagerGl, UnwritableScreenshotKeepsTheNumber)
{
    // A plain file in the middle of the path blocks the folder for every user. Permission bits
    // would not stop a test run as root.
    ASSERT_TRUE(writeBytes("data/file", {1}));
    std::snprintf(manager->m_shotDir, sizeof(manager->m_shotDir), "%s", "data/file/shots");
    manager->m_screenWidth = 4;
    manager->m_screenHeight = 4;
    // A folder that cannot be made is a failure and returns false, unlike running out of numbers,
    // which returns true.
    EXPECT_FALSE(manager->takeScreenshot());
    // The number is used up only by a shot that was written, so the next attempt would try 0
    // again.
    EXPECT_EQ(manager->m_shotCount, 0);
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{"TXGL: couldn\xC2\xB4t create screenshots directory 'data/file/shots'"});
}

// A scene asks for the texture of each textured material, in material order,
// at slot scene index x 256 + material index, linear and unclamped.
TEST_F(TexManagerGl, SceneLoadsItsMaterialTextures)
{
    ASSERT_TRUE(writeBytes("data/a.jpg", quadrantJpeg()));
    CiScene scene;
    scene.m_pTexManager = manager.get();
    // Scene 2 starts at slot 2 x 256 = 512, so its three materials belong to slots 512, 513 and
    // 514.
    scene.setIndex(2);
    scene.setMaterialCount(3);
    // setMaterialTexture() applies to the material selected by m_currentMaterial, so the selection
    // has to come first. Material 1 is skipped and stays without a texture.
    scene.m_currentMaterial = 0;
    scene.setMaterialTexture("a.jpg");
    scene.m_currentMaterial = 2;
    scene.setMaterialTexture("missing.jpg");
    capture.clear();
    scene.loadTextures();
    // No line mentions material 1, so no load is attempted for it. The missing file of material 2
    // comes after the successful load, which shows the material order.
    const std::vector<std::string> expected = {
        "TXGL: try to load 'data/a.jpg'",
        "TXGL: 'data/a.jpg' width = 16, height = 16",
        "TXGL: created texture -> [0512] TEX_LINEAR",
        "TXGL: try to load 'data/missing.jpg'",
        "TXGL: failed to load 'data/missing.jpg'",
    };
    EXPECT_EQ(capture.lines(), expected);
    EXPECT_NE(manager->m_textures[512], 0u);
    // Both slots are empty, but for different reasons: 513 was never asked for, and the load for
    // 514 failed.
    EXPECT_EQ(manager->m_textures[513], 0u);
    EXPECT_EQ(manager->m_textures[514], 0u);
}
