// SPDX-License-Identifier: MIT
// Costs of the music stream: opening the soundtrack (the header walk that
// CiSound::init does before the show can start), decoding it as it plays
// (speed against real time), a seek far into it at the device's rate and,
// when ffmpeg can make one, in a 48 kHz copy (which decodes up to the point),
// and one position read on each clock.
//
// Usage: music_clock_bench [FILE.mp3]
// Without a file it uses data/vigildnb.mp3, then build-*/data/vigildnb.mp3 of
// the source tree, and otherwise makes a four-minute stereo MP3 with ffmpeg.
#include "platform/PlatAudio.h"
#include "platform/PlatMp3.h"
#include "platform/PlatPlaybackClock.h"
#include "platform/PlatProcess.h"
#include "services/CiSound.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <glob.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
typedef std::chrono::steady_clock Clock;

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Runs ffmpeg quietly with these arguments after its own; true when it made its output.
bool ffmpeg(std::vector<std::string> args)
{
    args.insert(args.begin(), {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"});
    plat::ChildProcess child;
    std::string why;
    plat::ChildOutcome outcome;
    return plat::startChild(args, plat::ChildStream::Null, plat::ChildStream::Null, plat::ChildStream::Inherit, &child,
                            &why) &&
           plat::finishChild(&child, -1, &outcome);
}

std::string findSoundtrack(int argc, char** argv)
{
    if (argc > 1)
        return argv[1];
    if (exists("data/vigildnb.mp3"))
        return "data/vigildnb.mp3";
    glob_t found;
    // The source tree is two levels above this file.
    std::string source = __FILE__;
    for (int up = 0; up < 2 && source.rfind('/') != std::string::npos; ++up)
        source.erase(source.rfind('/'));
    std::string pattern = source + "/build*/data/vigildnb.mp3";
    std::string result;
    if (glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        result = found.gl_pathv[0];
    globfree(&found);
    if (!result.empty())
        return result;
    const char* made = "/tmp/ostravelle-bench-240s.mp3";
    if (!exists(made)) {
        std::printf("no soundtrack found: making a 240 s stereo MP3 with ffmpeg\n");
        if (!ffmpeg({"-f", "lavfi", "-i", "sine=frequency=220:duration=240,aformat=channel_layouts=stereo", "-ar",
                     "44100", "-c:a", "libmp3lame", "-b:a", "160k", made}))
            return "";
    }
    return made;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
}

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::printf("usage: music_clock_bench [FILE.mp3]\n");
        return 0;
    }
    if (argc > 2 || (argc == 2 && !exists(argv[1]))) {
        std::fprintf(stderr, "usage: music_clock_bench [FILE.mp3]\n");
        if (argc == 2)
            std::fprintf(stderr, "music_clock_bench: '%s' is not a file\n", argv[1]);
        return 2;
    }
    std::string path = findSoundtrack(argc, argv);
    if (path.empty()) {
        std::printf("SKIPPED: no soundtrack and ffmpeg could not make one\n");
        return 0;
    }
    struct stat info = {};
    stat(path.c_str(), &info);
    std::printf("file: %s (%.2f MB)\n", path.c_str(), static_cast<double>(info.st_size) / 1e6);

    const int runs = 5;
    const int rate = 44100;
    std::vector<double> opens, decodes, seeks;
    int64_t frames = 0;
    static int16_t buffer[4096 * 2];
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        plat::Mp3Stream* stream = plat::openMp3Stream(path.c_str(), rate, nullptr);
        opens.push_back(msSince(start));
        if (!stream) {
            std::printf("open failed\n");
            return 1;
        }
        start = Clock::now();
        frames = 0;
        int64_t got;
        while ((got = plat::readMp3Stream(stream, buffer, 4096)) > 0)
            frames += got;
        decodes.push_back(msSince(start));
        start = Clock::now();
        plat::seekMp3Stream(stream, frames * 9 / 10);
        plat::readMp3Stream(stream, buffer, 4096);
        seeks.push_back(msSince(start));
        plat::closeMp3Stream(stream);
    }
    std::sort(opens.begin(), opens.end());
    std::sort(decodes.begin(), decodes.end());
    std::sort(seeks.begin(), seeks.end());
    double seconds = static_cast<double>(frames) / rate;
    std::printf("track: %.3f s at %d Hz (%.1f MB as PCM; the stream holds a ring of %d frames, %.0f KB)\n", seconds,
                rate, static_cast<double>(frames) * 4 / 1e6, plat::kAudioRingFrames, plat::kAudioRingFrames * 4 / 1024.0);
    std::printf("open (%d runs): median %.1f ms, max %.1f ms\n", runs, opens[runs / 2], opens.back());
    std::printf("decode: median %.1f ms (%.0fx real time)\n", decodes[runs / 2], seconds * 1000.0 / decodes[runs / 2]);
    std::printf("seek to 90%% and read 4096 frames: median %.2f ms\n", seeks[runs / 2]);

    // A copy at 48 kHz: converted part by part, a seek decodes up to its point.
    const char* copy = "/tmp/ostravelle-bench-48k.mp3";
    if (ffmpeg({"-i", path, "-ar", "48000", "-c:a", "libmp3lame", "-b:a", "160k", copy})) {
        plat::Mp3Stream* stream = plat::openMp3Stream(copy, rate, nullptr);
        if (stream) {
            Clock::time_point start = Clock::now();
            plat::seekMp3Stream(stream, frames * 9 / 10);
            plat::readMp3Stream(stream, buffer, 4096);
            std::printf("48 kHz copy: seek to 90%% and read 4096 frames: %.1f ms\n", msSince(start));
            plat::closeMp3Stream(stream);
        }
        std::remove(copy);
    }

    // Position reads: the per-frame cost of the clocks.
    const int reads = 1000000;
    plat::PlaybackClock monotonic;
    monotonic.startMonotonic(plat::monotonicNs());
    Clock::time_point start = Clock::now();
    int sink = 0;
    for (int i = 0; i < reads; ++i)
        sink += monotonic.positionMs(plat::monotonicNs());
    double monotonicNs = msSince(start) * 1e6 / reads;

    CiSound offline;
    offline.m_offline = true;
    start = Clock::now();
    for (int i = 0; i < reads; ++i) {
        offline.m_virtualTimeMs = i;
        sink += offline.getTimeMs();
    }
    double virtualNs = msSince(start) * 1e6 / reads;
    std::printf("position read: monotonic clock %.1f ns, virtual clock %.1f ns (checksum %d)\n", monotonicNs,
                virtualNs, sink & 1);
    return 0;
}
