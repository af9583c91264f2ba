// SPDX-License-Identifier: MIT
// How far the live show's picture is from the sound heard at the same moment,
// measured from outside the program, on one monotonic clock:
// - the picture: the show's window, run with OSTRAVELLE_TIME_MARKER=1, is
//   grabbed every millisecond or so; each frame carries the music time it was
//   drawn for as a code of cells in its top left corner; the moment a new
//   value first shows is when that frame reached the screen;
// - the sound: a sound server's monitor source is recorded with the server's
//   own latency, which dates every recorded sample; the recording is located
//   in the decoded soundtrack, a block every quarter second.
// For each new frame: offset = its music time - the track position heard at
// that moment (positive: the picture ahead of the sound).
//
//   av_sync_probe WINDOW_ID MONITOR_SOURCE TRACK.mp3 SECONDS [DUMP_FILE]
//   av_sync_probe --last-sound MONITOR_SOURCE SECONDS
//
// Prints one line: "frames=N median_ms=M max_ms=X min_ms=Y unmatched=U
// shown=S" (N frames placed against the heard sound, of the S that showed;
// signed offsets; max/min are the extremes; U frames fell on a block that
// matched a repeat of the music more than a second away); DUMP_FILE gets
// "seconds offset_ms picture_ms heard_ms" per frame, seconds counted from the
// probe's start. Exit status 1 when nothing
// could be matched. With --last-sound it only records, and prints
// "last_sound_ms=T": the wall-clock time (ms since the epoch) at which the
// last sound of the recording was played, or "last_sound_ms=none".
#include "platform/PlatMp3.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <time.h>
#include <vector>

namespace {
const int kRate = 44100;
const int kReadFrames = 256;
const int kBlock = 2048;          // frames compared to locate the recording
const int kBlockStep = kRate / 4;
const int kBits = 24;             // as the show draws it
const int kCell = 8;

int64_t nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Recording {
    std::vector<float> mono;
    std::vector<double> readNs;     // per read: when it returned
    std::vector<double> arrivalNs;  // per read: when sample 0 would have arrived, from that read
    std::vector<double> latencyNs;  // per read: the server's latency of the recording
    std::vector<double> zeroNs;     // per read: when sample 0 was played (see dateReads)
    std::atomic<bool> stop{false};
    bool ok = false;
};

void record(const char* source, Recording* rec)
{
    pa_sample_spec sampleFormat;
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = kRate;
    sampleFormat.channels = 2;
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = kReadFrames * 4;
    int error = 0;
    pa_simple* in =
        pa_simple_new(nullptr, "av_sync_probe", PA_STREAM_RECORD, source, "monitor", &sampleFormat, nullptr, &attr, &error);
    if (!in) {
        std::fprintf(stderr, "av_sync_probe: cannot record %s: %s\n", source, pa_strerror(error));
        return;
    }
    int16_t buffer[kReadFrames * 2];
    while (!rec->stop.load()) {
        if (pa_simple_read(in, buffer, sizeof(buffer), &error) < 0)
            break;
        const int64_t at = nowNs();
        const pa_usec_t latency = pa_simple_get_latency(in, &error);
        for (int i = 0; i < kReadFrames; ++i)
            rec->mono.push_back((buffer[2 * i] + buffer[2 * i + 1]) * 0.5f);
        const double next = static_cast<double>(rec->mono.size());
        rec->readNs.push_back(static_cast<double>(at));
        rec->arrivalNs.push_back(at - next * 1e9 / kRate);
        rec->latencyNs.push_back(latency * 1000.0);
    }
    pa_simple_free(in);
    rec->ok = true;
}

// Dates the reads: a sample was played the recording's latency before it
// arrived. The latency the server reports for a fresh recording stream is
// off for its first few hundred milliseconds, so the typical one of the
// whole recording stands for all reads; the arrivals keep each read's own
// time, so that a stall's gap in the recording still shows.
void dateReads(Recording* rec)
{
    if (rec->latencyNs.empty())
        return;
    std::vector<double> latencies = rec->latencyNs;
    std::nth_element(latencies.begin(), latencies.begin() + latencies.size() / 2, latencies.end());
    const double latency = latencies[latencies.size() / 2];
    rec->zeroNs.clear();
    for (double arrival : rec->arrivalNs)
        rec->zeroNs.push_back(arrival - latency);
}

struct Frame {
    int64_t ns;
    int ms;
};

// Grabs the marker until `endNs`: one entry per new value.
std::vector<Frame> watch(Display* display, Window window, int64_t endNs)
{
    std::vector<Frame> frames;
    int last = -1;
    while (nowNs() < endNs) {
        const int64_t before = nowNs();
        XImage* image = XGetImage(display, window, 0, 0, kBits * kCell, 2 * kCell, AllPlanes, ZPixmap);
        const int64_t after = nowNs();
        if (image) {
            int rows[2] = {0, 0};
            for (int row = 0; row < 2; ++row)
                for (int bit = 0; bit < kBits; ++bit) {
                    const unsigned long pixel = XGetPixel(image, bit * kCell + kCell / 2, row * kCell + kCell / 2);
                    rows[row] = (rows[row] << 1) | (((pixel >> 8) & 0xff) > 127 ? 1 : 0);
                }
            XDestroyImage(image);
            if (rows[0] == rows[1] && rows[0] != last) {
                last = rows[0];
                frames.push_back({(before + after) / 2, rows[0]});
            }
        }
        timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return frames;
}

std::vector<float> decodeTrack(const char* path)
{
    std::vector<float> mono;
    plat::Mp3Info info;
    plat::Mp3Stream* stream = plat::openMp3Stream(path, kRate, &info);
    if (!stream)
        return mono;
    int16_t buffer[4096 * 2];
    for (;;) {
        int64_t got = plat::readMp3Stream(stream, buffer, 4096);
        for (int64_t i = 0; i < got; ++i)
            mono.push_back((buffer[2 * i] + buffer[2 * i + 1]) * 0.5f);
        if (got < 4096)
            break;
    }
    plat::closeMp3Stream(stream);
    return mono;
}

// Where in the track the recorded block at `at` lies, searched within
// [from, to]; -1 when no place matches well, or, with `unique`, when a place
// more than 10 ms from the best matches nearly as well (the soundtrack
// repeats its bars: such a block cannot tell which repeat was heard).
int64_t locate(const std::vector<float>& track, const std::vector<float>& rec, int64_t at, int64_t from, int64_t to,
               bool unique)
{
    double recEnergy = 0;
    for (int i = 0; i < kBlock; ++i)
        recEnergy += static_cast<double>(rec[at + i]) * rec[at + i];
    if (recEnergy < kBlock * 100.0 * 100.0)
        return -1;  // silence: nothing to match
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, static_cast<int64_t>(track.size()) - kBlock);
    double best = 0.0;
    int64_t bestAt = -1;
    std::vector<double> scores;
    for (int64_t lag = from; lag <= to; ++lag) {
        double dot = 0, energy = 0;
        const float* a = &rec[at];
        const float* b = &track[lag];
        for (int i = 0; i < kBlock; ++i) {
            dot += a[i] * b[i];
            energy += b[i] * b[i];
        }
        const double score = energy > 0 ? dot / std::sqrt(recEnergy * energy) : 0.0;
        scores.push_back(score);
        if (score > best) {
            best = score;
            bestAt = lag;
        }
    }
    if (best <= 0.8)
        return -1;
    if (unique)
        for (int64_t lag = from; lag <= to; ++lag)
            if (std::llabs(lag - bestAt) > kRate / 100 && scores[static_cast<size_t>(lag - from)] > best * 0.95)
                return -1;
    return bestAt;
}
}

// The wall-clock time of the last sample louder than a whisper.
int lastSound(const char* source, double seconds)
{
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    const double wallMinusMonotonic =
        (static_cast<double>(wall.tv_sec) * 1e9 + wall.tv_nsec) - static_cast<double>(nowNs());
    Recording rec;
    std::thread recorder(record, source, &rec);
    timespec pause = {static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<long>(seconds)) * 1e9)};
    nanosleep(&pause, nullptr);
    rec.stop.store(true);
    recorder.join();
    dateReads(&rec);
    if (!rec.ok || rec.zeroNs.empty())
        return 1;
    int64_t last = -1;
    for (size_t i = 0; i < rec.mono.size(); ++i)
        if (std::fabs(rec.mono[i]) > 300.0f)
            last = static_cast<int64_t>(i);
    if (last < 0) {
        std::printf("last_sound_ms=none\n");
        return 0;
    }
    // Dated by the reads of the fifth of a second around it, as the frames are.
    const size_t read = static_cast<size_t>(last / kReadFrames);
    std::vector<double> zeros;
    for (size_t i = 0; i < rec.readNs.size(); ++i)
        if (std::fabs(rec.readNs[i] - rec.readNs[std::min(read, rec.readNs.size() - 1)]) < 1e8)
            zeros.push_back(rec.zeroNs[i]);
    std::nth_element(zeros.begin(), zeros.begin() + zeros.size() / 2, zeros.end());
    const double ns = zeros[zeros.size() / 2] + last * 1e9 / kRate + wallMinusMonotonic;
    std::printf("last_sound_ms=%lld\n", static_cast<long long>(ns / 1e6));
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--last-sound") == 0)
        return lastSound(argv[2], std::atof(argv[3]));
    if (argc < 5 || argc > 6) {
        std::fprintf(stderr, "usage: av_sync_probe WINDOW_ID MONITOR_SOURCE TRACK.mp3 SECONDS [DUMP_FILE]\n");
        return 2;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const double seconds = std::atof(argv[4]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "av_sync_probe: no display\n");
        return 2;
    }
    Recording rec;
    rec.mono.reserve(static_cast<size_t>((seconds + 5) * kRate));
    const int64_t startNs = nowNs();
    std::thread recorder(record, argv[2], &rec);
    std::vector<Frame> frames = watch(display, window, startNs + static_cast<int64_t>(seconds * 1e9));
    rec.stop.store(true);
    recorder.join();
    XCloseDisplay(display);
    dateReads(&rec);
    if (!rec.ok || rec.zeroNs.empty()) {
        std::fprintf(stderr, "av_sync_probe: no recording\n");
        return 1;
    }
    // Decoded only now, so that the measurement starts when the probe does.
    std::vector<float> track = decodeTrack(argv[3]);
    if (track.empty()) {
        std::fprintf(stderr, "av_sync_probe: cannot decode %s\n", argv[3]);
        return 2;
    }
    // The recording index captured at a moment: the reads' own timing
    // jitters, so the median of what the reads of the fifth of a second around it
    // imply; local, since a stalled server leaves gaps in the recording.
    auto recordedAt = [&rec](double ns) {
        std::vector<double> zeros;
        for (size_t i = 0; i < rec.readNs.size(); ++i)
            if (std::fabs(rec.readNs[i] - ns) < 1e8)
                zeros.push_back(rec.zeroNs[i]);
        if (zeros.empty())
            return -1.0;
        std::nth_element(zeros.begin(), zeros.begin() + zeros.size() / 2, zeros.end());
        return (ns - zeros[zeros.size() / 2]) * kRate / 1e9;
    };

    // The track position of every block of the recording; a block follows on
    // from the one before unless the sound jumped, stalled or paused.
    struct Place {
        int64_t recAt;
        int64_t trackAt;
    };
    std::vector<Place> places;
    int64_t expected = -1;
    for (int64_t at = 0; at + kBlock <= static_cast<int64_t>(rec.mono.size()); at += kBlockStep) {
        int64_t found = -1;
        if (expected >= 0)
            found = locate(track, rec.mono, at, expected - kRate / 50, expected + kRate / 50, false);
        if (found < 0) {
            // Anywhere near what the picture showed then (frames shown while
            // nothing was recorded, in a stall, cannot tell).
            int guessMs = -1;
            for (const Frame& f : frames) {
                const double recAt = recordedAt(static_cast<double>(f.ns));
                if (recAt >= 0 && recAt <= at)
                    guessMs = f.ms;
            }
            if (guessMs >= 0) {
                const int64_t guess = static_cast<int64_t>(guessMs) * kRate / 1000;
                found = locate(track, rec.mono, at, guess - kRate, guess + kRate, true);
            }
        }
        if (found >= 0)
            places.push_back({at, found});
        expected = found >= 0 ? found + kBlockStep : -1;
    }

    FILE* dump = argc == 6 ? std::fopen(argv[5], "w") : nullptr;
    std::vector<double> offsets;
    int unmatched = 0;
    for (size_t i = 1; i < frames.size(); ++i) {  // the first value was there before the probe looked
        const double recAt = recordedAt(static_cast<double>(frames[i].ns));
        if (recAt < 0)
            continue;  // shown while nothing was recorded (a stall)
        // The nearest located block within half a step, played on at the
        // track's own rate from there.
        const Place* near = nullptr;
        for (const Place& p : places)
            if (std::fabs(p.recAt + kBlock / 2 - recAt) <= kBlockStep / 2)
                near = &p;
        if (!near)
            continue;
        const double heardMs = (near->trackAt + (recAt - near->recAt)) * 1000.0 / kRate;
        const double offset = frames[i].ms - heardMs;
        // The soundtrack repeats its bars: a block can match a repeat of
        // itself seconds away. Those are not offsets, they are counted apart.
        if (std::fabs(offset) > 1000.0) {
            ++unmatched;
            continue;
        }
        offsets.push_back(offset);
        if (dump)
            std::fprintf(dump, "%.4f %.2f %d %.1f\n", (frames[i].ns - startNs) / 1e9, offset, frames[i].ms, heardMs);
    }
    if (dump)
        std::fclose(dump);
    if (offsets.empty()) {
        std::fprintf(stderr, "av_sync_probe: no frame matched the heard sound (%zu frames, %zu places)\n",
                     frames.size(), places.size());
        return 1;
    }
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    std::printf("frames=%zu median_ms=%.1f max_ms=%.1f min_ms=%.1f unmatched=%d shown=%zu\n", offsets.size(),
                sorted[sorted.size() / 2], sorted.back(), sorted.front(), unmatched, frames.size() - 1);
    return 0;
}
