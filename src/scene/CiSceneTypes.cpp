// SPDX-License-Identifier: MIT
#include "scene/CiSceneTypes.h"

#include <cstring>

// Sets the default names and values of scene records; ciCopyName treats null as empty and always
// terminates, so a 300-character name keeps its first 255, the terminator lands at dest[255], and
// dest must hold 256 bytes.
void ciCopyName(char* dest, const char* text)
{
    if (!text)
        text = "";
    size_t n = std::strlen(text);
    if (n > 255)
        n = 255;
    std::memcpy(dest, text, n);
    dest[n] = '\0';
}

CiMaterial::CiMaterial()
    : m_colour{1.0f, 1.0f, 1.0f},  // files without a colour chunk draw white, not an undefined colour
      m_transparent(false), m_alpha(0.0f), m_hasSpecular(false), m_specular(0.0f), m_textured(false),
      m_uTiling(1.0f), m_vTiling(1.0f), m_environment(false)
{
    ciCopyName(m_name, "Nameless Material");
    ciCopyName(m_textureName, "Nameless Texture");
}

CiLight::CiLight() : m_position{0.0f, 0.0f, 0.0f}, m_colour{0.0f, 0.0f, 0.0f}
{
    ciCopyName(m_name, "Nameless Light");
}
