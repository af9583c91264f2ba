// Start-up cost of the music clock: decoding the whole soundtrack into memory
// (the work CiSound::init does before the show can start), the memory it
// takes, and the cost of one position read on each clock.
//
// Usage: music_clock_bench [FILE.mp3]
// Without a file it uses data/vigildnb.mp3, then build-*/data/vigildnb.mp3 of
// the source tree, and otherwise makes a four-minute stereo MP3 with ffmpeg.
#include "platform/PlatMp3.h"
#include "platform/PlatPlaybackClock.h"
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
        std::string command = std::string("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                          "\"sine=frequency=220:duration=240,aformat=channel_layouts=stereo\" "
                                          "-ar 44100 -c:a libmp3lame -b:a 160k ") + made;
        if (std::system(command.c_str()) != 0)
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
    std::string path = findSoundtrack(argc, argv);
    if (path.empty()) {
        std::printf("SKIPPED: no soundtrack and ffmpeg could not make one\n");
        return 0;
    }
    struct stat info;
    stat(path.c_str(), &info);
    std::printf("file: %s (%.2f MB)\n", path.c_str(), static_cast<double>(info.st_size) / 1e6);

    const int runs = 5;
    std::vector<double> times;
    int64_t frames = 0;
    int rate = 0;
    for (int i = 0; i < runs; ++i) {
        plat::Pcm pcm;
        Clock::time_point start = Clock::now();
        bool ok = plat::decodeMp3(path.c_str(), &pcm);
        times.push_back(msSince(start));
        if (!ok) {
            std::printf("decode failed\n");
            return 1;
        }
        frames = pcm.frames;
        rate = pcm.rate;
        plat::freePcm(&pcm);
    }
    std::sort(times.begin(), times.end());
    double seconds = static_cast<double>(frames) / rate;
    std::printf("track: %.3f s, %lld frames at %d Hz, %.1f MB of PCM in memory\n", seconds,
                static_cast<long long>(frames), rate, static_cast<double>(frames) * 4 / 1e6);
    std::printf("decode (%d runs): min %.1f ms, median %.1f ms, max %.1f ms (%.0fx real time)\n", runs, times.front(),
                times[runs / 2], times.back(), seconds * 1000.0 / times[runs / 2]);

    // Position reads: the per-frame cost of the clocks.
    const int reads = 1000000;
    plat::PlaybackClock monotonic;
    monotonic.startMonotonic(plat::monotonicNs());
    Clock::time_point start = Clock::now();
    int sink = 0;
    for (int i = 0; i < reads; ++i)
        sink += monotonic.positionMs(plat::monotonicNs());
    double monotonicNs = msSince(start) * 1e6 / reads;

    g_soundOffline = true;
    CiSound offline;
    g_soundOffline = false;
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
