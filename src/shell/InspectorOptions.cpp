// SPDX-License-Identifier: MIT
#include "shell/InspectorOptions.h"

#include "assets/CiLoaderMaster.h"

#include <cstdio>
#include <cstring>

const char kInspectorUsage[] =
    "usage: ostravelle-scene NAME [--t3d] [--extract] [--log] [--data DIR]\n"
    "  NAME        the scene's bare name, such as boxen: NAME.g3d (or NAME.t3d) in\n"
    "              the show's folder\n"
    "  --t3d       read the own chunked format (NAME.t3d, unpacked from NAME.rar)\n"
    "  --extract   unpack NAME.g3d (or NAME.t3d) from NAME.rar into the show's\n"
    "              folder instead of reading it\n"
    "  --log       write the load's log lines to LogFile.txt\n"
    "  --data DIR  the show's folder (default: data/ in the current folder when it\n"
    "              holds the scene or the show, else the installed show)\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

OptionsResult parseInspectorOptions(int argc, char** argv, InspectorOptions* options, char* error,
                                    size_t errorSize)
{
    *options = InspectorOptions{nullptr, SCENE_FORMAT_G3D, false, false, nullptr};
    error[0] = '\0';
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0)
            return OptionsResult::Help;
        if (std::strcmp(arg, "--version") == 0)
            return OptionsResult::Version;
        if (std::strcmp(arg, "--t3d") == 0) {
            options->format = SCENE_FORMAT_T3D;
        } else if (std::strcmp(arg, "--extract") == 0) {
            options->extract = true;
        } else if (std::strcmp(arg, "--log") == 0) {
            options->log = true;
        } else if (std::strcmp(arg, "--data") == 0) {
            if (i + 1 >= argc || !*argv[i + 1]) {
                std::snprintf(error, errorSize, "option --data needs a folder");
                return OptionsResult::Error;
            }
            options->dataDir = argv[++i];
        } else if (arg[0] == '-') {
            std::snprintf(error, errorSize, "unknown option '%s'", arg);
            return OptionsResult::Error;
        } else if (options->name) {
            std::snprintf(error, errorSize, "one scene name only ('%s' and '%s')", options->name, arg);
            return OptionsResult::Error;
        } else {
            options->name = arg;
        }
    }
    if (!options->name) {
        std::snprintf(error, errorSize, "no scene name");
        return OptionsResult::Error;
    }
    // A bare name: the loader builds <data>/<name>.g3d from it, so a folder
    // part would reach outside the show's folder.
    if (!*options->name || std::strchr(options->name, '/') || std::strcmp(options->name, "..") == 0) {
        std::snprintf(error, errorSize, "'%s' is not a bare scene name (such as boxen)", options->name);
        return OptionsResult::Error;
    }
    return OptionsResult::Run;
}
