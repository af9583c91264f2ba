// SPDX-License-Identifier: MIT
// Decode speed of the soundtrack stream for each kind of file it plays, as
// times real time at the 44.1 kHz output rate, and the length that comes out
// against the length the file holds: the soundtrack as it is, a 48 kHz copy
// (one converted part), a file whose rate changes at every frame (44.1 and
// 48 kHz encodings of it without bit reservoir, interleaved frame by frame),
// and WAV, FLAC, Ogg Vorbis and Opus copies. Each figure is the median of
// five whole decodes, opening included, on the wall clock and in the
// process's CPU time (the fairer figure on a machine others share).
//
// Usage: stream_decode_bench [FILE]   (default: the generated soundtrack)
// Needs ffmpeg, lame, flac, oggenc and opusenc for the copies (scripts/install-deps.sh).
#include "platform/PlatMp3.h"
#include "platform/PlatProcess.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
typedef std::chrono::steady_clock Clock;
const int kRate = 44100;
// Seconds of the track the copies hold.
const int kSeconds = 60;

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool runTool(const std::vector<std::string>& args)
{
    plat::ChildProcess child;
    std::string why;
    plat::ChildOutcome outcome;
    return plat::startChild(args, plat::ChildStream::Null, plat::ChildStream::Null, plat::ChildStream::Null, &child,
                            &why) &&
           plat::finishChild(&child, -1, &outcome) && outcome.exited && outcome.exitStatus == 0;
}

std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frames of an MPEG-1 layer III file (no free format).
std::vector<std::vector<unsigned char>> splitFrames(const std::vector<unsigned char>& file)
{
    static const int kKbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kRates[3] = {44100, 48000, 32000};
    std::vector<std::vector<unsigned char>> frames;
    size_t at = 0;
    while (at + 4 <= file.size() && file[at] == 0xFF && (file[at + 2] >> 4) != 15 && ((file[at + 2] >> 2) & 3) != 3) {
        const size_t size = 144000 * kKbps[file[at + 2] >> 4] / kRates[(file[at + 2] >> 2) & 3] + ((file[at + 2] >> 1) & 1);
        if (size < 4 || at + size > file.size())
            break;
        frames.emplace_back(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + size));
        at += size;
    }
    return frames;
}

struct Result {
    bool ok = false;
    double medianMs = 0.0;
    double medianCpuMs = 0.0;
    int64_t frames = 0;
    plat::Mp3Info info;
};

Result decode(const std::string& path)
{
    Result result;
    std::vector<double> times;
    std::vector<double> cpuTimes;
    static int16_t buffer[4096 * 2];
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        plat::Mp3Stream* stream = plat::openMp3Stream(path.c_str(), kRate, &result.info);
        if (!stream)
            return result;
        int64_t frames = 0;
        int64_t got;
        while ((got = plat::readMp3Stream(stream, buffer, 4096)) > 0)
            frames += got;
        plat::closeMp3Stream(stream);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpuTimes.push_back(static_cast<double>(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC);
        result.frames = frames;
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    result.medianMs = times[2];
    result.medianCpuMs = cpuTimes[2];
    result.ok = true;
    return result;
}

void report(const char* name, const std::string& path, double heldSeconds)
{
    if (!exists(path)) {
        std::printf("%-34s SKIPPED (could not be made)\n", name);
        return;
    }
    Result r = decode(path);
    if (!r.ok) {
        std::printf("%-34s did not open: %s\n", name, r.info.found);
        return;
    }
    const double seconds = static_cast<double>(r.frames) / kRate;
    std::printf("%-32s %-10s %5d rate parts %8.3f s out, %8.3f s held %7.1f ms %6.0fx real time, CPU %7.1f ms "
                "%6.0fx\n",
                name, r.info.format, r.info.rateCount, seconds, heldSeconds, r.medianMs, seconds * 1000.0 / r.medianMs,
                r.medianCpuMs, seconds * 1000.0 / std::max(r.medianCpuMs, 0.001));
}
}

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && !exists(argv[1]))) {
        std::fprintf(stderr, "usage: stream_decode_bench [FILE]\n");
        return 2;
    }
    std::string track = argc == 2 ? argv[1] : "";
    if (track.empty()) {
        std::string source = __FILE__;
        for (int up = 0; up < 2 && source.rfind('/') != std::string::npos; ++up)
            source.erase(source.rfind('/'));
        for (const char* candidate : {"data/vigildnb.mp3", "build/data/vigildnb.mp3"})
            if (exists(candidate))
                track = candidate;
        if (track.empty() && exists(source + "/build/data/vigildnb.mp3"))
            track = source + "/build/data/vigildnb.mp3";
    }
    if (track.empty()) {
        std::printf("SKIPPED: no soundtrack (build the 'data' target or name a file)\n");
        return 0;
    }
    char dirTemplate[] = "/tmp/ostravelle-decode-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    const std::string seconds = std::to_string(kSeconds);
    const std::string wav = dir + "/cut.wav";
    const std::string wav48 = dir + "/cut48.wav";
    runTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", track, "-t", seconds, "-ar", "44100", "-ac", "2",
             wav});
    runTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav, "-ar", "48000", wav48});
    runTool({"lame", "--quiet", "-b", "160", wav, dir + "/cut.mp3"});
    runTool({"lame", "--quiet", "-b", "160", wav48, dir + "/cut48.mp3"});
    runTool({"lame", "--quiet", "-t", "--nores", "-b", "128", wav, dir + "/a.mp3"});
    runTool({"lame", "--quiet", "-t", "--nores", "-b", "128", wav48, dir + "/b.mp3"});
    runTool({"flac", "-s", "-f", wav, "-o", dir + "/cut.flac"});
    runTool({"oggenc", "-Q", wav, "-o", dir + "/cut.ogg"});
    runTool({"opusenc", "--quiet", wav, dir + "/cut.opus"});

    // The rate changes at every frame: 44.1 and 48 kHz frames in turn.
    std::vector<std::vector<unsigned char>> a = splitFrames(readFile(dir + "/a.mp3"));
    std::vector<std::vector<unsigned char>> b = splitFrames(readFile(dir + "/b.mp3"));
    const size_t pairs = std::min(a.size(), b.size());
    double perFrameHeld = 0.0;
    if (pairs > 0) {
        std::ofstream out(dir + "/perframe.mp3", std::ios::binary);
        for (size_t i = 0; i < pairs; ++i) {
            out.write(reinterpret_cast<const char*>(a[i].data()), static_cast<std::streamsize>(a[i].size()));
            out.write(reinterpret_cast<const char*>(b[i].data()), static_cast<std::streamsize>(b[i].size()));
        }
        perFrameHeld = static_cast<double>(pairs) * (1152.0 / 44100 + 1152.0 / 48000);
    }

    std::printf("track: %s (copies: its first %d s)\n", track.c_str(), kSeconds);
    Result whole = decode(track);
    report("the soundtrack", track, whole.ok ? whole.info.lengthMs / 1000.0 : 0.0);
    report("MP3, 44.1 kHz", dir + "/cut.mp3", kSeconds);
    report("MP3, 48 kHz (converted)", dir + "/cut48.mp3", kSeconds);
    report("MP3, rate changes every frame", dir + "/perframe.mp3", perFrameHeld);
    report("WAV", wav, kSeconds);
    report("FLAC", dir + "/cut.flac", kSeconds);
    report("Ogg Vorbis", dir + "/cut.ogg", kSeconds);
    report("Ogg Opus (48 kHz, converted)", dir + "/cut.opus", kSeconds);

    for (const char* name : {"cut.wav", "cut48.wav", "cut.mp3", "cut48.mp3", "a.mp3", "b.mp3", "cut.flac", "cut.ogg",
                             "cut.opus", "perframe.mp3"})
        std::remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
    return 0;
}
