// Ostravelle: reads the command line, then hands over to the shell.
#include "app/AppShell.h"
#include "app/Options.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    Options options;
    char error[512];
    switch (parseOptions(argc, argv, &options, error, sizeof(error))) {
    case OptionsResult::Help:
        std::fputs(kUsage, stdout);
        return 0;
    case OptionsResult::Version:
        std::printf("ostravelle %s\n", OSTRAVELLE_VERSION);
        return 0;
    case OptionsResult::Error:
        std::fprintf(stderr, "ostravelle: %s\n%s", error, kUsage);
        return 2;
    case OptionsResult::Run:
        break;
    }
    // Offline runs need no display server: SDL's offscreen driver renders
    // without one, unless the caller chose a driver.
    if ((options.capturePath || options.timedemo) && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return runApp(options);
}
