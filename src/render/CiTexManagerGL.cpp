// SPDX-License-Identifier: MIT
#include "render/CiTexManagerGL.h"

#include "assets/DataPath.h"
#include "render/CiImage.h"
#include "services/CiLog.h"

#include <GL/glu.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writableFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// Makes path a folder with its missing parents; true when it is one this
// process can write into.
// *pCreated tells whether this call made the folder itself (it may have
// been there already, from an earlier run or another program).
bool makeWritableFolder(const std::string& path, bool* pCreated)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    *pCreated = ::mkdir(path.c_str(), 0755) == 0;
    return writableFolder(path);
}

// True when dataDir is the show installed beside this very program: files
// of a package, which the program must not add to even where it could (as
// root).
bool isInstalledShow(const char* dataDir)
{
    char installed[PATH_MAX];
    struct stat a, b;
    return installedShowDir(installed, sizeof(installed)) && ::stat(dataDir, &a) == 0 &&
           ::stat(installed, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The user's own data folder: $XDG_DATA_HOME when it is an absolute path
// (relative ones are to be ignored), else ~/.local/share; empty without HOME.
std::string userDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0])
        return std::string(home) + "/.local/share";
    return std::string();
}

// The number NNN of a name shot_NNN.tga, or -1.
int shotNumber(const char* name)
{
    if (std::strlen(name) != 12 || std::strncmp(name, "shot_", 5) != 0 || std::strcmp(name + 8, ".tga") != 0)
        return -1;
    int number = 0;
    for (int i = 5; i < 8; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// The name the log gives a sampling that makes a texture.
const char* samplingName(int filter)
{
    return filter == TEX_NEAREST ? "TEX_NEAREST" : filter == TEX_LINEAR ? "TEX_LINEAR" : "TEX_MIPMAP";
}

} // namespace

bool ciScreenshotFolder(const char* dataDir, char* out, size_t outSize)
{
    const std::string inShow = std::string(dataDir) + "shots";
    struct stat st;
    const bool inShowUsable = ::stat(inShow.c_str(), &st) == 0 ? writableFolder(inShow) : writableFolder(dataDir);
    if (inShowUsable && !isInstalledShow(dataDir))
        return formatPath(out, outSize, "%s", inShow.c_str());
    const std::string user = userDataFolder();
    if (!user.empty() && formatPath(out, outSize, "%s/ostravelle/shots", user.c_str()))
        return true;
    formatPath(out, outSize, "%s", inShow.c_str());
    return false;
}

int ciNextShotNumber(const char* folder)
{
    DIR* dir = ::opendir(folder);
    if (!dir)
        return 0;
    int next = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const int number = shotNumber(entry->d_name);
        if (number >= next)
            next = number + 1;
    }
    ::closedir(dir);
    return next;
}

CiTexManagerGL::CiTexManagerGL()
    : m_screenX(0), m_screenY(0), m_screenWidth(640), m_screenHeight(480), m_shotCount(0), m_pLog(nullptr), m_pImage(nullptr),
      m_shotsFullReported(false), m_shotDirMade(false), m_shotRequested(false)
{
    std::memset(m_textures, 0, sizeof(m_textures));
    formatPath(m_shotDir, sizeof(m_shotDir), "%sshots", g_dataDir);
    std::snprintf(m_tag, sizeof(m_tag), "%s", "TXGL:");
    std::snprintf(m_dataDir, sizeof(m_dataDir), "%s", g_dataDir);
}

CiTexManagerGL::~CiTexManagerGL()
{
    ciLogLine(m_pLog, "%s deleting %ld texture spaces", m_tag, static_cast<long>(SLOT_COUNT));
    glDeleteTextures(SLOT_COUNT, m_textures);
    ciLogLine(m_pLog, "%s deleting 'CiTexManagerGL'", m_tag);
}

void CiTexManagerGL::init()
{
    if (m_pLog) {
        m_pLog->write("%s creating 'CiTexManagerGL'", m_tag);
        m_pLog->write("%s creating %ld texture spaces", m_tag, static_cast<long>(SLOT_COUNT));
    }
    // The folder is chosen here, from the data folder the creator left us,
    // and made at the first screenshot: a run without one leaves nothing.
    ciScreenshotFolder(m_dataDir, m_shotDir, sizeof(m_shotDir));
    ciLogLine(m_pLog, "%s screenshots directory '%s'", m_tag, m_shotDir);
    // Earlier runs' screenshots stay: numbering goes on after the highest.
    m_shotCount = ciNextShotNumber(m_shotDir);
    if (m_shotCount < SHOT_LIMIT)
        ciLogLine(m_pLog, "%s next screenshot '%s/shot_%.3ld.tga'", m_tag, m_shotDir, static_cast<long>(m_shotCount));
    else
        ciLogLine(m_pLog, "%s all %i screenshot numbers are taken in '%s'", m_tag, SHOT_LIMIT, m_shotDir);
}

bool CiTexManagerGL::loadTexture(const char* fileName, int slot, int filter, int clamp)
{
    char path[256];
    const bool usable = dataPath(m_dataDir, fileName, path, sizeof(path));
    m_pImage = nullptr;
    ciLogLine(m_pLog, "%s try to load '%s'", m_tag, path);
    if (slot < 0 || slot >= SLOT_COUNT) {
        ciLogLine(m_pLog, "%s failed to load '%s': slot %i is outside the table", m_tag, path, slot);
        m_failedFiles.insert(path);
        return false;
    }
    if (usable) {
        // Pictures larger than GL can hold are refused by the decoder before it
        // allocates anything; the decoder itself never calls GL. No answer (0)
        // leaves the decoder's own cap.
        GLint maxTextureSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
        m_pImage = readImageFile(path, maxTextureSize);
    }
    if (!m_pImage) {
        ciLogLine(m_pLog, "%s failed to load '%s'", m_tag, path);
        m_failedFiles.insert(path);
        return false;
    }
    const int width = m_pImage->width;
    const int height = m_pImage->height;
    ciLogLine(m_pLog, "%s '%s' width = %i, height = %i", m_tag, path, width, height);

    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    unsigned char* pixels = m_pImage->pixels;
    for (size_t i = 0; i < pixelCount; ++i) {
        unsigned char b = pixels[4 * i];
        pixels[4 * i] = pixels[4 * i + 2];
        pixels[4 * i + 2] = b;
    }

    // Only the known samplings make a texture (and are shared); the key
    // holds what the texture object keeps besides the pixels.
    char key[300];
    std::snprintf(key, sizeof(key), "%d %d %s", filter, filter == TEX_MIPMAP && clamp == 1, path);
    const bool known = filter == TEX_NEAREST || filter == TEX_LINEAR || filter == TEX_MIPMAP;
    const auto uploaded = known ? m_uploaded.find(key) : m_uploaded.end();
    if (uploaded != m_uploaded.end()) {
        m_textures[slot] = uploaded->second;
        glBindTexture(GL_TEXTURE_2D, m_textures[slot]);
        ciLogLine(m_pLog, "%s created texture -> [%.4i] %s", m_tag, slot, samplingName(filter));
        freeImage(m_pImage);
        m_pImage = nullptr;
        return true;
    }

    unsigned char* finalBuffer = static_cast<unsigned char*>(std::calloc(pixelCount, 4));
    if (!finalBuffer) {
        ciLogLine(m_pLog, "%s couldn\xC2\xB4t create finalBuffer", m_tag);
        m_failedFiles.insert(path);
        freeImage(m_pImage);
        m_pImage = nullptr;
        return false;
    }
    // Bottom row first: that is the row GL expects first, so t = 1 is the top edge.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int j = 0; j < height; ++j)
        std::memcpy(finalBuffer + static_cast<size_t>(j) * rowBytes,
                    pixels + static_cast<size_t>(height - 1 - j) * rowBytes, rowBytes);

    // A grey picture goes up as luminance: it samples to the same colours
    // (L, L, L, 1) as the RGB texture would, in a quarter of the memory
    // the software GL keeps for it.
    bool grey = true;
    for (size_t i = 0; i < pixelCount && grey; ++i)
        grey = finalBuffer[4 * i] == finalBuffer[4 * i + 1] && finalBuffer[4 * i] == finalBuffer[4 * i + 2];
    if (grey)
        for (size_t i = 0; i < pixelCount; ++i)
            finalBuffer[i] = finalBuffer[4 * i];
    const GLint internalFormat = grey ? GL_LUMINANCE8 : 3;
    const GLenum format = grey ? GL_LUMINANCE : GL_RGBA;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    glGenTextures(1, &m_textures[slot]);
    switch (filter) {
    case TEX_NEAREST:
    case TEX_LINEAR: {
        // One level, sampled the same way up close and far away.
        const GLint sampling = filter == TEX_NEAREST ? GL_NEAREST : GL_LINEAR;
        glBindTexture(GL_TEXTURE_2D, m_textures[slot]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling);
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, finalBuffer);
        break;
    }
    case TEX_MIPMAP:
        glBindTexture(GL_TEXTURE_2D, m_textures[slot]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        if (clamp == 1) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        }
        gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, format, GL_UNSIGNED_BYTE, finalBuffer);
        break;
    default:
        break;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    if (known) {
        ciLogLine(m_pLog, "%s created texture -> [%.4i] %s", m_tag, slot, samplingName(filter));
        m_uploaded[key] = m_textures[slot];
    }

    freeImage(m_pImage);
    m_pImage = nullptr;
    std::free(finalBuffer);
    return true;
}

void CiTexManagerGL::takeRequestedScreenshot()
{
    if (!m_shotRequested)
        return;
    m_shotRequested = false;
    takeScreenshot();
}

bool CiTexManagerGL::takeScreenshot()
{
    if (m_shotCount >= SHOT_LIMIT) {
        ciLogLine(m_pLog, "%s couldn\xC2\xB4t take shot, maximum shotcount reached !!!", m_tag);
        // Said once: S held down or pressed again should not flood the terminal.
        if (!m_shotsFullReported)
            std::fprintf(stderr, "ostravelle: no screenshot taken: all %i numbers are taken in %s; "
                                 "move the shots elsewhere to take more\n", SHOT_LIMIT, m_shotDir);
        m_shotsFullReported = true;
        return true;
    }
    const int width = m_screenWidth > 0 ? m_screenWidth : 0;
    const int height = m_screenHeight > 0 ? m_screenHeight : 0;
    const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    unsigned char* buffer = static_cast<unsigned char*>(std::calloc(18 + pixelBytes, 1));
    if (!buffer)
        return false;
    buffer[2] = 2;
    buffer[12] = static_cast<unsigned char>(width & 0xFF);
    buffer[13] = static_cast<unsigned char>((width >> 8) & 0xFF);
    buffer[14] = static_cast<unsigned char>(height & 0xFF);
    buffer[15] = static_cast<unsigned char>((height >> 8) & 0xFF);
    buffer[16] = 24;

    // Tightly packed rows for any width; the caller's pack alignment is kept.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(m_screenX, m_screenY, width, height, GL_RGB, GL_UNSIGNED_BYTE, buffer + 18);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);

    for (size_t i = 0; i < pixelBytes; i += 3) {
        unsigned char r = buffer[18 + i];
        buffer[18 + i] = buffer[18 + i + 2];
        buffer[18 + i + 2] = r;
    }

    if (!m_shotDirMade) {
        bool created = false;
        if (!makeWritableFolder(m_shotDir, &created)) {
            ciLogLine(m_pLog, "%s couldn\xC2\xB4t create screenshots directory '%s'", m_tag, m_shotDir);
            std::free(buffer);
            return false;
        }
        m_shotDirMade = true;
        if (created)
            ciLogLine(m_pLog, "%s created screenshots directory '%s'", m_tag, m_shotDir);
    }
    // Never over an existing file: a number that another run took since init
    // is passed over.
    char path[300];
    int fd = -1;
    for (; m_shotCount < SHOT_LIMIT; ++m_shotCount) {
        std::snprintf(path, sizeof(path), "%s/shot_%.3ld.tga", m_shotDir, static_cast<long>(m_shotCount));
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    if (fd < 0) {
        std::free(buffer);
        // Taken up to the last number meanwhile: answered as a full folder.
        return m_shotCount >= SHOT_LIMIT ? takeScreenshot() : false;
    }
    size_t done = 0;
    while (done < 18 + pixelBytes) {
        const ssize_t n = ::write(fd, buffer + done, 18 + pixelBytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    const bool written = closed && done == 18 + pixelBytes;
    std::free(buffer);
    if (!written) {
        // A cut-off picture is of no use; the file is ours, made just now.
        ::unlink(path);
        return false;
    }
    ciLogLine(m_pLog, "%s taken shot '%s/shot_%.3ld.tga'", m_tag, m_shotDir, static_cast<long>(m_shotCount));
    ++m_shotCount;
    return true;
}
