// SPDX-License-Identifier: MIT
#include "effects/CiTvSnowGL.h"

#include "render/CiHelpGL.h"
#include "render/CiTexManagerGL.h"
#include "services/CiLog.h"
#include "services/CiRandom.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <new>

CiTvSnowGL::CiTvSnowGL()
    : m_colour{1.0f, 1.0f, 1.0f},
      m_alpha(0.25f),
      m_pTexManager(nullptr),
      m_pHelp(nullptr),
      m_pLog(nullptr),
      m_pSnowBuffer(nullptr),
      m_noiseState(0)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "TVGL:");
    // From here on the shared sequence differs from run to run; what was drawn
    // before (the particle pool) stays the same every time.
    ciSeedRandom(ciCalendarSeed());
}

CiTvSnowGL::~CiTvSnowGL()
{
    // The texture stays: the texture manager deletes all its slots.
    ciLogLine(m_pLog, "%s deleting 'CiTvSnowGL'", m_tag);
    // The buffer belongs to this object; if create never ran the pointer is null, which delete[]
    // accepts.
    delete[] m_pSnowBuffer;
    m_pSnowBuffer = nullptr;
}

// Call once, with a GL context current and m_pTexManager already set. Without the manager only the
// buffer is made, and step and draw then do nothing.
void CiTvSnowGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiTvSnowGL'", m_tag);
    // The non-throwing form returns null on failure, which turns the effect off through the checks
    // in step and draw instead of ending the program.
    m_pSnowBuffer = new (std::nothrow) unsigned char[SNOW_BUFFER_BYTES];
    if (!m_pSnowBuffer) {
        ciLogLine(m_pLog, "%s couldn\xC2\xB4t create 'm_pSnowBuffer'", m_tag);
        return;
    }
    std::memset(m_pSnowBuffer, 0, SNOW_BUFFER_BYTES);
    if (!m_pTexManager)
        return;

    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &m_pTexManager->m_textures[SNOW_SLOT]);
    glBindTexture(GL_TEXTURE_2D, m_pTexManager->m_textures[SNOW_SLOT]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter expects mipmaps; with only level 0 loaded the texture would be
    // incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Fixes the texture's size and format; draw later only replaces the contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, SNOW_SIZE, SNOW_SIZE, 0, GL_RGB, GL_UNSIGNED_BYTE, m_pSnowBuffer);
    ciLogLine(m_pLog, "%s 'CiTvSnowGL' applied to texture [%i]", m_tag, SNOW_SLOT);
}

// The state comes by value, so the caller's copy does not move and the same state always gives the
// same picture.
void CiTvSnowGL::fillNoise(uint32_t state)
{
    if (!m_pSnowBuffer)
        return;
    unsigned char* pixel = m_pSnowBuffer;
    for (int i = 0; i < SNOW_SIZE * SNOW_SIZE; ++i, pixel += 3) {
        // 0..499 folded into a byte: the low greys come up twice as often.
        const int grey = ciRandomFrom(&state) * 500 / 32768;
        // A draw of 20000 gives 305, which folds to 49. The top value 499 folds to 243, so greys
        // 244 to 255 come up only once.
        const unsigned char value = static_cast<unsigned char>(grey & 0xFF);
        pixel[0] = value;
        pixel[1] = value;
        pixel[2] = value;
    }
}

void CiTvSnowGL::render()
{
    step();
    draw();
}

void CiTvSnowGL::step()
{
    // The same checks as in draw, so the generator moves only for noise that will be drawn.
    if (!m_pSnowBuffer || !m_pTexManager || !m_pHelp)
        return;
    m_noiseState = g_randomState;
    // One value per pixel, matching fillNoise; a different count would make later users of the
    // generator overlap this noise or leave a gap.
    ciSkipRandom(SNOW_SIZE * SNOW_SIZE);
}

void CiTvSnowGL::draw()
{
    if (!m_pSnowBuffer || !m_pTexManager || !m_pHelp)
        return;
    fillNoise(m_noiseState);

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_pTexManager->m_textures[SNOW_SLOT]);
    // A row is 768 bytes, a multiple of 4, so it fits GL's default row alignment without padding.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SNOW_SIZE, SNOW_SIZE, GL_RGB, GL_UNSIGNED_BYTE, m_pSnowBuffer);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(m_colour.r, m_colour.g, m_colour.b, m_alpha);
    m_pHelp->drawScreenQuad();
}
