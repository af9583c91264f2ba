// SPDX-License-Identifier: MIT
// Ostravelle: reads the command line, finds the show's folder, then hands
// over to the shell.
#include "shell/AppShell.h"
#include "shell/Options.h"
#include "shell/ShowFolder.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    Options options;
    char error[512];
    switch (parseOptions(argc, argv, &options, error, sizeof(error))) {
    case OptionsResult::Help:
        std::fputs(optionsUsage().c_str(), stdout);
        return 0;
    case OptionsResult::Version:
        std::printf("ostravelle %s\n", OSTRAVELLE_VERSION);
        return 0;
    case OptionsResult::Error:
        // One line and a pointer: the whole usage would bury the error.
        std::fprintf(stderr, "ostravelle: %s\nTry 'ostravelle --help'\n", error);
        return 2;
    case OptionsResult::Run:
        break;
    }
    // Nothing opens for a show that cannot play.
    if (!chooseShowFolder("ostravelle", options.dataDir, nullptr, 0))
        return 1;
    if (options.plan || options.join)
        return runSplitTool(options);
    // Offline runs need no display server: SDL's offscreen driver renders
    // without one, unless the caller chose a driver.
    if ((options.capturePath || options.timedemo) && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return runApp(options);
}
