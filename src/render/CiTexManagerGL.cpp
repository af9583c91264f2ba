#include "render/CiTexManagerGL.h"

#include "assets/CiDataPath.h"
#include "render/CiImage.h"
#include "services/CiLog.h"

#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

CiTexManagerGL::CiTexManagerGL()
    : m_screenWidth(640), m_screenHeight(480), m_shotCount(0), m_pLog(nullptr), m_pImage(nullptr)
{
    std::memset(m_textures, 0, sizeof(m_textures));
    std::snprintf(m_shotDir, sizeof(m_shotDir), "%s", "data/shots");
    std::snprintf(m_tag, sizeof(m_tag), "%s", "TXGL:");
    std::snprintf(m_dataDir, sizeof(m_dataDir), "%s", "data/");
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
    ::mkdir(m_shotDir, 0755);
    ciLogLine(m_pLog, "%s created screenshots directory '%s'", m_tag, m_shotDir);
    char path[300];
    for (long i = 0; i < 1000; ++i) {
        std::snprintf(path, sizeof(path), "%s/shot_%.3ld.tga", m_shotDir, i);
        std::remove(path);
    }
    ciLogLine(m_pLog, "%s deleted screenshots", m_tag);
}

bool CiTexManagerGL::loadTexture(const char* fileName, int slot, int filter, int clamp)
{
    char path[256];
    const bool usable = ciDataPath(m_dataDir, fileName, path, sizeof(path));
    m_pImage = nullptr;
    ciLogLine(m_pLog, "%s try to load '%s'", m_tag, path);
    if (slot < 0 || slot >= SLOT_COUNT) {
        ciLogLine(m_pLog, "%s failed to load '%s': slot %i is outside the table", m_tag, path, slot);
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

    unsigned char* finalBuffer = static_cast<unsigned char*>(std::calloc(pixelCount, 4));
    if (!finalBuffer) {
        ciLogLine(m_pLog, "%s couldn\xC2\xB4t create finalBuffer", m_tag);
        freeImage(m_pImage);
        m_pImage = nullptr;
        return false;
    }
    // Bottom row first: that is the row GL expects first, so t = 1 is the top edge.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int j = 0; j < height; ++j)
        std::memcpy(finalBuffer + static_cast<size_t>(j) * rowBytes,
                    pixels + static_cast<size_t>(height - 1 - j) * rowBytes, rowBytes);

    glGenTextures(1, &m_textures[slot]);
    switch (filter) {
    case TEX_NEAREST:
    case TEX_LINEAR: {
        // One level, sampled the same way up close and far away.
        const GLint sampling = filter == TEX_NEAREST ? GL_NEAREST : GL_LINEAR;
        glBindTexture(GL_TEXTURE_2D, m_textures[slot]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, finalBuffer);
        ciLogLine(m_pLog, "%s created texture -> [%.4i] %s", m_tag, slot,
                          filter == TEX_NEAREST ? "TEX_NEAREST" : "TEX_LINEAR");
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
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGBA, GL_UNSIGNED_BYTE, finalBuffer);
        ciLogLine(m_pLog, "%s created texture -> [%.4i] TEX_MIPMAP", m_tag, slot);
        break;
    default:
        break;
    }

    freeImage(m_pImage);
    m_pImage = nullptr;
    std::free(finalBuffer);
    return true;
}

bool CiTexManagerGL::takeScreenshot()
{
    if (m_shotCount >= 1000) {
        ciLogLine(m_pLog, "%s couldn\xC2\xB4t take shot, maximum shotcount reached !!!", m_tag);
        return true;
    }
    char path[300];
    std::snprintf(path, sizeof(path), "%s/shot_%.3ld.tga", m_shotDir, static_cast<long>(m_shotCount));
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const int width = m_screenWidth > 0 ? m_screenWidth : 0;
    const int height = m_screenHeight > 0 ? m_screenHeight : 0;
    const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    unsigned char* buffer = static_cast<unsigned char*>(std::calloc(18 + pixelBytes, 1));
    if (!buffer) {
        std::fclose(file);
        return false;
    }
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
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, buffer + 18);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);

    for (size_t i = 0; i < pixelBytes; i += 3) {
        unsigned char r = buffer[18 + i];
        buffer[18 + i] = buffer[18 + i + 2];
        buffer[18 + i + 2] = r;
    }
    const bool written = std::fwrite(buffer, 1, 18 + pixelBytes, file) == 18 + pixelBytes;
    std::fclose(file);
    std::free(buffer);
    if (!written)
        return false;
    ciLogLine(m_pLog, "%s taken shot '%s/shot_%.3ld.tga'", m_tag, m_shotDir, static_cast<long>(m_shotCount));
    ++m_shotCount;
    return true;
}
