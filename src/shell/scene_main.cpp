// SPDX-License-Identifier: MIT
// ostravelle-scene: the scene inspector's entry point (see SceneInspector.h).
#include "assets/CiLoaderMaster.h"
#include "shell/InspectorOptions.h"
#include "shell/ShowFolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    InspectorOptions options;
    char error[512];
    switch (parseInspectorOptions(argc, argv, &options, error, sizeof(error))) {
    case OptionsResult::Help:
        std::fputs(inspectorUsage().c_str(), stdout);
        return 0;
    case OptionsResult::Version:
        std::printf("ostravelle-scene %s\n", OSTRAVELLE_VERSION);
        return 0;
    case OptionsResult::Error:
        std::fprintf(stderr, "ostravelle-scene: %s\nTry 'ostravelle-scene --help'\n", error);
        return 2;
    case OptionsResult::Run:
        break;
    }
    // The scene is found where the show is: a data/ that holds only this
    // scene (or its archive) serves as well as one that holds a show.
    const std::string name = options.name;
    const std::string scene = name + (options.format == SCENE_FORMAT_T3D ? ".t3d" : ".g3d");
    const std::string archive = name + ".rar";
    const char* sceneFiles[] = {scene.c_str(), archive.c_str()};
    if (!chooseShowFolder("ostravelle-scene", options.dataDir, sceneFiles, 2))
        return 1;
    // No display server needed: SDL's offscreen driver gives a real GL context,
    // unless the caller chose a driver.
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return runSceneInspector(options, stdout);
}
