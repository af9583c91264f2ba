// SPDX-License-Identifier: MIT
// The scene inspector, `ostravelle-scene NAME [--t3d] [--extract] [--log]
// [--data DIR]`:
// loads one scene exactly as the show's start-up does (the loader master with
// its readers, the texture manager for the material pictures, a hidden GL
// context for the display lists) and prints what it holds, so that people
// who make scene files can check them without playing the show. With --log,
// LogFile.txt holds the show's own lines of that load between START and END.
// A room of its own: it uses the show's scene table and everything below it
// (assets, render, scene, services, platform); its command line is read by
// the shell (shell/InspectorOptions.h).
#pragma once

#include "assets/CiLoaderMaster.h"

#include <cstddef>
#include <cstdio>

class CiScene;

struct InspectorOptions {
    const char* name = nullptr;  // bare scene name, such as "boxen"
    int format = SCENE_FORMAT_G3D;  // or SCENE_FORMAT_T3D
    bool extract = false;        // unpack <data>/<name>.rar instead of reading
    bool log = false;
    const char* dataDir = nullptr;  // --data, or null: found as the show finds its folder
};

// The summary: one line for the scene, then one per object (vertex and face
// counts, radius), per material (texture file) and per camera (key counts).
void printSceneSummary(const CiScene* scene, FILE* out);

// Loads the scene from the show's folder (g_dataDir, chosen by the caller)
// and prints the summary to `out`. 0 when the scene loaded, 1 when it did not (or when no GL
// context could be made).
int runSceneInspector(const InspectorOptions& options, FILE* out);
