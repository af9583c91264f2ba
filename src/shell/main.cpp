// Ostravelle: reads the command line, finds the show's folder, then hands
// over to the shell.
#include "shell/AppShell.h"
#include "show/Demo.h"
#include "shell/Options.h"
#include "assets/CiDataPath.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Picks g_dataDir: --data, else data/ here, else the set installed beside the
// program. False (after one line on stderr) when none holds a show, so that
// nothing opens for a show that cannot play.
bool chooseDataDir(const Options& options)
{
    const char* showFiles[1 + SCENE_COUNT];
    showFiles[0] = "vigildnb.mp3";
    char sceneFiles[SCENE_COUNT][64];
    for (int i = 0; i < SCENE_COUNT; ++i) {
        std::snprintf(sceneFiles[i], sizeof(sceneFiles[i]), "%s.g3d", g_sceneLoads[i].m_name);
        showFiles[1 + i] = sceneFiles[i];
    }

    char installed[PATH_MAX];
    char program[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof(program) - 1);
    bool haveInstalled = length > 0;
    if (haveInstalled) {
        program[length] = '\0';
        haveInstalled = ciInstalledDataDir(program, installed, sizeof(installed));
    }

    char error[1024];
    if (!ciChooseDataDir(options.dataDir, "data/", haveInstalled ? installed : nullptr, showFiles,
                         1 + SCENE_COUNT, g_dataDir, sizeof(g_dataDir), error, sizeof(error))) {
        std::fprintf(stderr, "ostravelle: %s\n", error);
        return false;
    }
    return true;
}

} // namespace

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
    if (!chooseDataDir(options))
        return 1;
    // Offline runs need no display server: SDL's offscreen driver renders
    // without one, unless the caller chose a driver.
    if ((options.capturePath || options.timedemo) && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return runApp(options);
}
