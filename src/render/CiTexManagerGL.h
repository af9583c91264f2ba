// SPDX-License-Identifier: MIT
// Owns every GL texture name of the program in one table of 65535 slots;
// everything is addressed by slot, never by GL name. Loads JPEG pictures into
// slots and writes numbered TGA screenshots into the show's shots/ folder (or
// the user's own data folder when the show's cannot be written or is the
// installed one), made at the first screenshot. Screenshots
// of earlier runs are kept: numbering goes on after the highest one there,
// and no file is ever overwritten.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>

class CiLog;
struct CiImage;

enum { TEX_NEAREST = 0, TEX_LINEAR = 1, TEX_MIPMAP = 2 };

// Screenshots are numbered shot_000.tga to shot_999.tga.
const int SHOT_LIMIT = 1000;

// The screenshot folder for the show in dataDir (trailing '/'), chosen
// without making anything: <dataDir>shots when it could be made and written
// there and dataDir is not the show installed beside the program, else
// $XDG_DATA_HOME/ostravelle/shots (~/.local/share/ostravelle/shots without
// it). False when neither can be had (no user folder is known); out then
// names the first.
bool ciScreenshotFolder(const char* dataDir, char* out, size_t outSize);

// The number after the highest shot_NNN.tga in folder: 0 when there is none,
// SHOT_LIMIT when shot_999.tga is there. Other names are not counted.
int ciNextShotNumber(const char* folder);

class CiTexManagerGL {
public:
    static const int SLOT_COUNT = 65535;

    CiTexManagerGL();
    ~CiTexManagerGL();

    void init();
    bool loadTexture(const char* fileName, int slot, int filter, int clamp);
    bool takeScreenshot();
    // S is seen before the frame is drawn, when the back buffer holds no
    // picture yet (windows with bars clear it all first; a swap need not keep
    // it): the request waits until the picture is known to be there.
    void requestScreenshot() { m_shotRequested = true; }
    // Takes the requested screenshot, if any, from the back buffer.
    void takeRequestedScreenshot();
    // How many different picture files failed to load so far.
    int failedFileCount() const { return static_cast<int>(m_failedFiles.size()); }

    GLuint m_textures[SLOT_COUNT];
    int m_screenX;       // where the picture lies in the window (bars around it)
    int m_screenY;
    int m_screenWidth;
    int m_screenHeight;
    int m_shotCount;
    char m_shotDir[256];
    CiLog* m_pLog;
    CiImage* m_pImage;
    char m_tag[8];
    char m_dataDir[256];
    bool m_shotsFullReported;  // the "all numbers taken" line went to stderr
    bool m_shotDirMade;        // m_shotDir was made (at the first screenshot)
    bool m_shotRequested;      // S was pressed; the frame is not drawn yet
    std::set<std::string> m_failedFiles;
    // The texture made from each picture file with each sampling, shared by
    // every slot that loads it again: scenes load the same picture into
    // several slots (one of them six times), and the software GL keeps a
    // full copy of each texture. No texture loaded from a file is changed
    // after its upload.
    std::map<std::string, GLuint> m_uploaded;
};
