// SPDX-License-Identifier: MIT
// The data generator: writes the complete default data set of the show (the
// soundtrack, the pictures and glyph sheet, the fifteen scenes) into a
// folder, the same bytes on every run. The build runs it into build/data.
//
//   ostravelle_datagen FOLDER [--no-audio]    write the data set
// (The program's icon is drawn by tools/iconpng.)
#include "Pictures.h"
#include "Scenes.h"
#include "Soundtrack.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool makeFolder(const std::string& path)
{
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
        if (i < path.size())
            part += path[i];
    }
    return true;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int usage()
{
    std::fprintf(stderr, "usage: ostravelle_datagen FOLDER [--no-audio]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || argv[1][0] == '-')
        return usage();
    bool audio = true;
    if (argc == 3) {
        if (std::strcmp(argv[2], "--no-audio") != 0)
            return usage();
        audio = false;
    }
    const std::string dir = argv[1];
    if (!makeFolder(dir)) {
        std::fprintf(stderr, "datagen: cannot create %s: %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    if (!writePictures(dir))
        return 1;
    std::printf("datagen: pictures written (%.1f s)\n", secondsSince(start));
    if (!writeScenes(dir))
        return 1;
    std::printf("datagen: scenes written (%.1f s)\n", secondsSince(start));
    if (audio) {
        const std::string path = dir + "/vigildnb.mp3";
        if (!encodeMp3(synthesiseSoundtrack(), path)) {
            std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("datagen: soundtrack written (%.1f s)\n", secondsSince(start));
    }
    return 0;
}
