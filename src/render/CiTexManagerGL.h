// Owns every GL texture name of the program in one table of 65535 slots;
// everything is addressed by slot, never by GL name. Loads JPEG pictures into
// slots and writes numbered TGA screenshots into data/shots.
#pragma once

#include <GL/gl.h>

class CiLog;
struct CiImage;

enum { TEX_NEAREST = 0, TEX_LINEAR = 1, TEX_MIPMAP = 2 };

class CiTexManagerGL {
public:
    static const int SLOT_COUNT = 65535;

    CiTexManagerGL();
    ~CiTexManagerGL();

    void init();
    bool loadTexture(const char* fileName, int slot, int filter, int clamp);
    bool takeScreenshot();

    GLuint m_textures[SLOT_COUNT];
    int m_screenWidth;
    int m_screenHeight;
    int m_shotCount;
    char m_shotDir[256];
    CiLog* m_pLog;
    CiImage* m_pImage;
    char m_tag[8];
    char m_dataDir[256];
};
