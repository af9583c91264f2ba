// ostravelle-scene: the scene inspector's entry point (see SceneInspector.h).
#include "shell/InspectorOptions.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    InspectorOptions options;
    char error[512];
    switch (parseInspectorOptions(argc, argv, &options, error, sizeof(error))) {
    case OptionsResult::Help:
        std::fputs(kInspectorUsage, stdout);
        return 0;
    case OptionsResult::Version:
        std::printf("ostravelle-scene %s\n", OSTRAVELLE_VERSION);
        return 0;
    case OptionsResult::Error:
        std::fprintf(stderr, "ostravelle-scene: %s\n%s", error, kInspectorUsage);
        return 2;
    case OptionsResult::Run:
        break;
    }
    // No display server needed: SDL's offscreen driver gives a real GL context,
    // unless the caller chose a driver.
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return runSceneInspector(options, stdout);
}
