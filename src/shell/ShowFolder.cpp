// SPDX-License-Identifier: MIT
#include "shell/ShowFolder.h"

#include "assets/DataPath.h"
#include "services/CiSound.h"
#include "show/Demo.h"

#include <climits>
#include <cstdio>
#include <vector>

// Gathers the file names that mark a folder as the show's into one list, then has chooseDataDir
// pick the folder by it and write the choice to g_dataDir.
bool chooseShowFolder(const char* programName, const char* given, const char* const* extraFiles, int extraCount)
{
    // The extra files first: the error line names the first few looked for.
    std::vector<const char*> files(extraFiles, extraFiles + extraCount);
    files.push_back(SOUND_TRACK_FILE);
    // The list holds only pointers, so these buffers must live until chooseDataDir returns; a name
    // over 59 characters would lose part of its ".g3d" ending.
    char sceneFiles[SCENE_COUNT][64];
    for (int i = 0; i < SCENE_COUNT; ++i) {
        std::snprintf(sceneFiles[i], sizeof(sceneFiles[i]), "%s.g3d", g_sceneLoads[i].m_name);
        files.push_back(sceneFiles[i]);
    }
    char installed[PATH_MAX];
    // When this is false, installed is not read and a null takes its place.
    const bool haveInstalled = installedShowDir(installed, sizeof(installed));
    char error[1024];
    if (!chooseDataDir(given, "data/", haveInstalled ? installed : nullptr, files.data(),
                       static_cast<int>(files.size()), g_dataDir, sizeof(g_dataDir), error, sizeof(error))) {
        std::fprintf(stderr, "%s: %s\n", programName, error);
        return false;
    }
    return true;
}
