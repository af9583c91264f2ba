// SPDX-License-Identifier: MIT
// Turns a bare scene name (such as "boxen") into a loaded CiScene: picks the
// file name from the format (0: G3D, .g3d; 1: T3D, .t3d), optionally unpacks
// the file from the scene's pass-phrase-protected archive into the data
// folder instead of reading it, and otherwise hands the file to the reader of
// its format. Short-lived: one master per scene load.
#pragma once

class CiLog;
class CiScene;
class CpLoader_g3d;
class CiLoader_t3d;

enum { SCENE_FORMAT_G3D = 0, SCENE_FORMAT_T3D = 1 };

class CiLoaderMaster {
public:
    CiLoaderMaster();
    ~CiLoaderMaster();

    void create();
    // Always true; failures are logged and leave the scene empty. m_loaded
    // tells whether the reader read the file (or, when extracting, whether the
    // entry was unpacked and written).
    bool loadScene(CiScene* scene, const char* name, int format, bool extract);
    bool writeFile(const char* path, const void* data, unsigned int count);

    CpLoader_g3d* m_pG3dLoader;
    CiLoader_t3d* m_pT3dLoader;
    CiLog* m_pLog;
    char m_tag[8];
    char m_dataDir[256];
    bool m_loaded;
};
