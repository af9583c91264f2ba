// SPDX-License-Identifier: MIT
// MP3 test files cut from the build's generated soundtrack with the tools
// that other people use (ffmpeg, lame, sox, the mpg123 program), and the
// stream's own decoding of a file, whole, for comparing with them.
#pragma once

#include "platform/PlatMp3.h"

#include <limits.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace mp3fixtures {

// The soundtrack the build generates (build/data, beside build/tests).
inline std::string generatedTrack()
{
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("./x");
    for (int up = 0; up < 2; ++up)
        path = path.substr(0, path.rfind('/'));
    return path + "/data/vigildnb.mp3";
}

inline bool run(const std::string& command)
{
    return std::system(("( " + command + " ) >/dev/null 2>&1").c_str()) == 0;
}

inline bool haveTool(const char* name)
{
    return run(std::string("command -v ") + name);
}

// Seconds [from, from + seconds) of the generated track as a WAV at `rate`
// with `channels`.
inline bool cutWav(const std::string& wav, double from, double seconds, int rate, int channels)
{
    char command[1024];
    std::snprintf(command, sizeof(command),
                  "ffmpeg -nostdin -loglevel error -y -ss %g -i '%s' -t %g -ar %d -ac %d '%s'", from,
                  generatedTrack().c_str(), seconds, rate, channels, wav.c_str());
    return run(command);
}

inline std::vector<int16_t> readRaw(const std::string& path)
{
    std::vector<int16_t> samples;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return samples;
    int16_t buffer[8192];
    size_t got;
    while ((got = std::fread(buffer, sizeof(int16_t), 8192, f)) > 0)
        samples.insert(samples.end(), buffer, buffer + got);
    std::fclose(f);
    return samples;
}

// The mpg123 program's decoding: 16-bit stereo at the file's own rates, one
// after the other (into a pipe: written to a file, its output starts over
// where the rate changes).
inline std::vector<int16_t> referenceDecode(const std::string& mp3, const char* options = "")
{
    run("mpg123 -q --stereo -e s16 " + std::string(options) + " -s '" + mp3 + "' | cat > '" + mp3 + ".ref'");
    return readRaw(mp3 + ".ref");
}

// The whole file through the stream, as the show reads it.
inline std::vector<int16_t> streamDecode(const std::string& mp3, int rate, plat::Mp3Info* info = nullptr,
                                         bool* endedEarly = nullptr)
{
    std::vector<int16_t> samples;
    plat::Mp3Stream* stream = plat::openMp3Stream(mp3.c_str(), rate, info);
    if (!stream)
        return samples;
    int16_t buffer[3000 * 2];
    int64_t got;
    while ((got = plat::readMp3Stream(stream, buffer, 3000)) > 0)
        samples.insert(samples.end(), buffer, buffer + got * 2);
    if (endedEarly)
        *endedEarly = plat::mp3StreamEndedEarly(stream);
    plat::closeMp3Stream(stream);
    return samples;
}

// Signal to difference, in dB, of `a` against `reference` over their common length.
inline double snrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& a, size_t from = 0)
{
    double signal = 0.0;
    double noise = 0.0;
    const size_t n = reference.size() < a.size() ? reference.size() : a.size();
    for (size_t i = from; i < n; ++i) {
        const double d = static_cast<double>(a[i]) - reference[i];
        signal += static_cast<double>(reference[i]) * reference[i];
        noise += d * d;
    }
    return noise == 0.0 ? 1000.0 : 10.0 * std::log10(signal / noise);
}

} // namespace mp3fixtures
