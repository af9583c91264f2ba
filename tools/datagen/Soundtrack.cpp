// SPDX-License-Identifier: MIT
#include "Soundtrack.h"

#include "TimelineData.h"
#include "services/CiRandom.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Synthesises the whole track into one floating-point stereo buffer and encodes the result as MP3.
// synthesiseSoundtrack seeds the random generator, then each add pass sums its part into that
// shared buffer, which is finally limited, faded and turned into 16-bit samples for encodeMp3.
// Drums, chords and bass accents follow one bar grid, while stabs and crashes follow the cut and
// switch windows. Percussion and riser draw on one random sequence, so reordering the passes
// changes the samples.
const double kPi = 3.14159265358979323846;
// One bar is about the spacing of the show's regular cuts (101330, 102739,
// ... ms); the grid is placed so that a downbeat falls inside the cut window
// at 101330 ms.
const double kBarMs = 1389.2;
const double kBeatMs = kBarMs / 4.0;
// Puts bar 73 at 101380 ms, and so bar 0 at -31.6 ms. addDrums counts its steps up from this
// origin, so a positive value would leave the time before it without steps.
const double kGridOriginMs = 101380.0 - 73.0 * kBarMs;

struct Stereo {
    // Both channels have the same length, which size() relies on by reading only the left one.
    std::vector<float> left, right;
    explicit Stereo(size_t n) : left(n, 0.0f), right(n, 0.0f) {}
    size_t size() const { return left.size(); }
};

// Negative times are clamped first, because converting a negative double to size_t is undefined.
// The result is truncated: 380 ms gives 16758 samples.
size_t msToSample(double ms) { return static_cast<size_t>(std::max(0.0, ms) * kSampleRate / 1000.0); }

// Equal temperament from A4, note 69, at 440 Hz; note 57 is twelve semitones lower and gives 220
// Hz.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

float noise() { return ciSignedRandom(); }

// A mono one-shot mixed into both channels with a pan (-1 left .. 1 right).
void mixIn(Stereo& out, const std::vector<float>& sound, double ms, float gain, float pan = 0.0f)
{
    const size_t at = msToSample(ms);
    // Equal-power panning: the squares of the two gains add up to gain squared, so a centred sound
    // gets about 0.707 of the gain on each side. A pan outside -1 to 1 would take the root of a
    // negative number.
    const float gl = gain * std::sqrt(0.5f * (1.0f - pan)), gr = gain * std::sqrt(0.5f * (1.0f + pan));
    // A sound that runs past the end of the buffer is cut off there, and one that starts beyond it
    // adds nothing.
    for (size_t i = 0; i < sound.size() && at + i < out.size(); ++i) {
        out.left[at + i] += sound[i] * gl;
        out.right[at + i] += sound[i] * gr;
    }
}

std::vector<float> makeKick()
{
    std::vector<float> s(msToSample(380));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double f = 44.0 + 120.0 * std::exp(-t / 0.028);
        // The pitch falls from 164 Hz towards 44 Hz, so the phase is summed sample by sample.
        // Multiplying the current frequency by the elapsed time would bend the sweep wrongly.
        phase += 2 * kPi * f / kSampleRate;
        const double body = std::sin(phase) * std::exp(-t / 0.26);
        const double click = noise() * std::exp(-t / 0.0018) * 0.35;
        s[i] = static_cast<float>(std::tanh(1.6 * (body + click)));
    }
    return s;
}

std::vector<float> makeSnare()
{
    std::vector<float> s(msToSample(260));
    float lp = 0, prev = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const float n = noise();
        lp += 0.35f * (n - lp);
        const float bright = n - 0.5f * prev;  // tilt the noise towards the highs
        prev = n;
        const double tone = (std::sin(2 * kPi * 182 * t) + 0.5 * std::sin(2 * kPi * 331 * t)) *
                            std::exp(-t / 0.045);
        s[i] = static_cast<float>(0.55 * tone + (0.5 * lp + 0.55 * bright) * std::exp(-t / 0.085));
    }
    return s;
}

// decay is a time constant in seconds, but lengthMs is in milliseconds. The closed hat's 0.012 and
// 70 let it fall to about 0.3 percent before it is cut.
std::vector<float> makeHat(double decay, double lengthMs)
{
    std::vector<float> s(msToSample(lengthMs));
    float prev = 0, prev2 = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const float n = noise();
        const float high = n - 1.2f * prev + 0.36f * prev2;  // a crude high-pass
        prev2 = prev;
        prev = n;
        const double metal = std::sin(2 * kPi * 7200 * t) * std::sin(2 * kPi * 5410 * t);
        // The half-millisecond ramp starts the sound from zero, which softens the onset click.
        s[i] = static_cast<float>((0.6 * high + 0.25 * metal) * std::exp(-t / decay) *
                                  std::min(1.0, t / 0.0005));
    }
    return s;
}

std::vector<float> makeCrash()
{
    std::vector<float> s(msToSample(2400));
    const double partials[] = {432.0, 571.3, 813.7, 1187.2, 1693.9, 2455.1, 3907.5};
    float prev = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const float n = noise();
        const float high = n - prev;
        prev = n;
        double ring = 0;
        // The sign of each sine makes a square wave. The divisor 7 is the number of partials and
        // keeps ring within -1 to 1, so it must change along with the list.
        for (double p : partials)
            ring += (std::sin(2 * kPi * p * t) > 0 ? 1.0 : -1.0) / 7.0;
        const double env = std::exp(-t / 0.55) * std::min(1.0, t / 0.002);
        s[i] = static_cast<float>((0.75 * high + 0.35 * ring * std::exp(-t / 0.25)) * env);
    }
    return s;
}

// A short chord of detuned saws through a falling low-pass: the cut accent.
std::vector<float> makeStab(const int* notes, int count)
{
    std::vector<float> s(msToSample(420));
    // Two saws per note, one 0.6 percent flat and one 0.6 percent sharp. count must be positive,
    // since the sum is later divided by the number of voices.
    std::vector<double> phases(count * 2, 0.0);
    float lp1 = 0, lp2 = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kSampleRate;
        double sum = 0;
        for (int v = 0; v < count * 2; ++v) {
            const double f = noteHz(notes[v / 2]) * (v % 2 ? 1.006 : 0.994);
            phases[v] += f / kSampleRate;
            // Keeps the phase in 0 to 1, which the saw formula 2 * phase - 1 needs to stay between
            // -1 and 1.
            phases[v] -= std::floor(phases[v]);
            sum += 2 * phases[v] - 1;
        }
        sum /= count * 2;
        // This is a per-sample smoothing factor, not a frequency. It falls from 0.44 to 0.04, so
        // the stab starts bright and darkens, and it is applied twice for a steeper slope.
        const float cutoff = static_cast<float>(0.04 + 0.4 * std::exp(-t / 0.06));
        lp1 += cutoff * (float(sum) - lp1);
        lp2 += cutoff * (lp1 - lp2);
        s[i] = static_cast<float>(lp2 * std::exp(-t / 0.16) * std::min(1.0, t / 0.002) * 1.8);
    }
    return s;
}

// Musical shape of the show, by music time.
struct Section {
    bool kick, snare, hats, bass, pad;
};

// Each limit belongs to the section that follows it: at exactly 11.2 s the kick and snare are
// already on. The tests run in rising order, so a new section must be inserted in its place by
// time.
Section sectionAt(double ms)
{
    const double s = ms / 1000.0;
    if (s < 5.5)
        return {false, false, false, false, true};
    if (s < 11.2)
        return {false, false, true, false, true};
    if (s < 21.1)
        return {true, true, true, false, true};
    if (s < 55.6)
        return {true, true, true, true, true};
    if (s < 66.8)  // the greetings open as a breakdown
        return {false, false, true, true, true};
    if (s < 210.9)
        return {true, true, true, true, true};
    if (s < 222.0)
        return {true, false, true, true, true};
    return {false, false, false, false, true};
}

// A minor: Am, F, C, G, two bars each.
const int kChords[4][4] = {{57, 60, 64, 69}, {53, 57, 60, 65}, {48, 55, 60, 64}, {55, 59, 62, 67}};

int chordAt(double ms)
{
    // Each chord lasts two bars. At 5000 ms, 5031.6 / 1389.2 is 3.62, so bar 3 gives chord 1, the
    // F. The extra + 4 and second % 4 keep the index in 0 to 3 even for negative bars.
    const long bar = static_cast<long>(std::floor((ms - kGridOriginMs) / kBarMs));
    return static_cast<int>(((bar / 2) % 4 + 4) % 4);
}

void addDrums(Stereo& out, double endMs)
{
    const std::vector<float> kick = makeKick(), snare = makeSnare();
    const std::vector<float> hat = makeHat(0.012, 70), openHat = makeHat(0.09, 320);
    const double eighth = kBeatMs / 2;
    for (long step = 0;; ++step) {
        // Time is computed from the step number rather than accumulated, so rounding errors don't
        // build up over the track.
        const double ms = kGridOriginMs + step * eighth;
        if (ms >= endMs)
            break;
        // Step 0 falls at -31.6 ms. Without this skip, msToSample would clamp it and shift the hit
        // to sample 0, off the grid.
        if (ms < 0)
            continue;
        const Section sec = sectionAt(ms);
        const int pos = static_cast<int>(step % 8);
        const long bar = step / 8;
        // Two-step: kick on 1 and the "and" of 3, snare on 2 and 4.
        if (sec.kick && (pos == 0 || pos == 5 || (bar % 4 == 3 && pos == 7)))
            mixIn(out, kick, ms, 1.0f);
        if (sec.snare && (pos == 2 || pos == 6))
            mixIn(out, snare, ms, 0.65f, -0.05f);
        if (sec.hats) {
            const bool open = pos == 3 || pos == 7;
            mixIn(out, open ? openHat : hat, ms, open ? 0.16f : 0.22f, 0.3f);
            mixIn(out, hat, ms + eighth / 2, 0.09f, 0.35f);  // ghost sixteenth
        }
    }
}

void addCutHits(Stereo& out)
{
    std::vector<float> stabs[4];
    // One stab is rendered per chord and reused for each cut, so the accent matches the harmony
    // the pad is playing at that moment.
    for (int c = 0; c < 4; ++c)
        stabs[c] = makeStab(kChords[c], 4);
    const std::vector<float> snare = makeSnare();
    for (const CutWindow& w : kCutWindows) {
        // The onset sits 30 ms into the window, well inside it.
        const double ms = w.start + 30.0;
        const int c = chordAt(ms);
        // The side comes from the window's start time, so it is the same on every run: 101330 / 7
        // is 14475, which is odd, and the stab leans right.
        mixIn(out, stabs[c], ms, 0.5f, (w.start / 7) % 2 ? 0.25f : -0.25f);
        if (sectionAt(ms).snare)
            mixIn(out, snare, ms, 0.3f, 0.1f);
    }
    const std::vector<float> crash = makeCrash();
    // The crash starts 30 ms in, or at the middle of a window shorter than 60 ms; a 40 ms window
    // gets it after 20 ms.
    for (const SwitchWindow& w : kSwitchWindows)
        mixIn(out, crash, std::min(w.start + 30.0, (w.start + w.end) / 2.0), 0.45f, 0.0f);
}

// Reese bass and pad, computed continuously so that chord changes glide.
void addTonal(Stereo& out, double endMs)
{
    const size_t end = std::min(out.size(), msToSample(endMs));
    // Phases, filters and envelopes carry over from sample to sample. A chord change alters only
    // the phase increments, so the waveforms continue without a jump.
    double bassPhase[3] = {0, 0, 0};
    double padPhase[4][3] = {};
    float bassLp = 0, bassLp2 = 0, padLp[2] = {0, 0}, padLp2[2] = {0, 0};
    float bassEnv = 0, padEnv = 0;
    for (size_t i = 0; i < end; ++i) {
        const double ms = i * 1000.0 / kSampleRate;
        const Section sec = sectionAt(ms);
        const int chord = chordAt(ms);
        // fmod keeps the sign of its first argument, so the added 1000 bars guard against a
        // negative position without changing the place within the bar.
        const double barPos = std::fmod(ms - kGridOriginMs + 1000 * kBarMs, kBarMs) / kBarMs;

        // Bass: root an octave below the chord, re-attacked on the kick steps.
        const double stepPos = barPos * 8;
        // Step 0.02 is about 3.5 ms, so the attack lasts that long at the bar start and twice that
        // around step 5, enough at a factor of 0.05 per sample to bring the envelope almost to its
        // target.
        const bool attack = (stepPos < 0.02) || (std::fabs(stepPos - 5) < 0.02);
        // Between attacks the target is the envelope itself, so the level holds. Once a section
        // drops the bass, the target is zero and the level sinks slowly until the next attack
        // window pulls it down quickly.
        const float bassTarget = sec.bass ? (attack ? 1.0f : bassEnv) : 0.0f;
        bassEnv += (bassTarget - bassEnv) * (attack ? 0.05f : 0.00002f);
        // 24 semitones down is two octaves: the A minor root, note 57, becomes note 33 at 55 Hz.
        const double root = noteHz(kChords[chord][0] - 24);
        double bass = 0;
        const double detune[3] = {0.995, 1.0, 1.0065};
        for (int v = 0; v < 3; ++v) {
            bassPhase[v] += root * detune[v] / kSampleRate;
            bassPhase[v] -= std::floor(bassPhase[v]);
            bass += v == 1 ? 0.9 * std::sin(2 * kPi * bassPhase[v]) : 0.45 * (2 * bassPhase[v] - 1);
        }
        // Moves the filter factor between 0.005 and 0.035 twice per bar, which gives the bass its
        // wobble.
        const float wobble = static_cast<float>(0.02 + 0.015 * std::sin(2 * kPi * ms / (kBarMs * 0.5)));
        bassLp += wobble * (float(bass) - bassLp);
        bassLp2 += wobble * (bassLp - bassLp2);
        const float b = std::tanh(1.5f * bassLp2) * bassEnv * 0.3f;

        // Pad: four chord tones, three detuned saws each, split over the channels.
        padEnv += ((sec.pad ? 1.0f : 0.0f) - padEnv) * 0.00005f;
        float pad[2] = {0, 0};
        for (int n = 0; n < 4; ++n) {
            const double f = noteHz(kChords[chord][n]);
            for (int v = 0; v < 3; ++v) {
                padPhase[n][v] += f * (1.0 + (v - 1) * 0.004) / kSampleRate;
                padPhase[n][v] -= std::floor(padPhase[n][v]);
                // The alternating index sends six of the twelve saws to each channel, hence the
                // division by 6 below.
                pad[(n + v) % 2] += float(2 * padPhase[n][v] - 1);
            }
        }
        const float breath = static_cast<float>(0.06 + 0.03 * std::sin(2 * kPi * ms / (kBarMs * 4)));
        for (int c = 0; c < 2; ++c) {
            padLp[c] += breath * (pad[c] / 6.0f - padLp[c]);
            padLp2[c] += breath * (padLp[c] - padLp2[c]);
        }
        out.left[i] += b + padLp2[0] * padEnv * 0.22f;
        out.right[i] += b + padLp2[1] * padEnv * 0.22f;
    }
}

// A rising noise sweep into the first drums.
void addRiser(Stereo& out, double fromMs, double toMs)
{
    float lp = 0;
    for (size_t i = msToSample(fromMs); i < msToSample(toMs) && i < out.size(); ++i) {
        const double t = (i * 1000.0 / kSampleRate - fromMs) / (toMs - fromMs);
        // The smoothing factor opens from 0.02 to 0.52 as t goes from 0 to 1, so the noise
        // brightens while its gain rises. toMs must be later than fromMs.
        lp += static_cast<float>(0.02 + 0.5 * t * t) * (noise() - lp);
        const float v = lp * static_cast<float>(t * t * 0.5);
        out.left[i] += v;
        out.right[i] += v;
    }
}

} // namespace

std::vector<short> synthesiseSoundtrack()
{
    // A fixed seed, set before the first noise is drawn, makes repeated runs repeat the same
    // noise.
    ciSeedRandom(172);
    const size_t frames = static_cast<size_t>(kTrackSeconds * kSampleRate);
    Stereo mixBus(frames);
    // Matches the end of the fade below, where the gain reaches zero, so the tonal parts can stop
    // there without an audible cut.
    const double musicEndMs = 233000.0;
    addTonal(mixBus, musicEndMs);
    addRiser(mixBus, 7000.0, 11250.0);
    addDrums(mixBus, musicEndMs);
    addCutHits(mixBus);

    std::vector<short> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double ms = i * 1000.0 / kSampleRate;
        // Fade between 230 and 233 seconds; silence after.
        const double gain = ms < 230000.0 ? 1.0 : std::max(0.0, (233000.0 - ms) / 3000.0);
        // tanh bends peaks smoothly into -1 to 1, and 0.92 then limits samples to about 30146, so
        // the conversion to short can't overflow.
        const float l = std::tanh(mixBus.left[i] * 0.9f) * 0.92f * static_cast<float>(gain);
        const float r = std::tanh(mixBus.right[i] * 0.9f) * 0.92f * static_cast<float>(gain);
        pcm[2 * i] = static_cast<short>(std::lround(l * 32767.0f));
        pcm[2 * i + 1] = static_cast<short>(std::lround(r * 32767.0f));
    }
    return pcm;
}

bool encodeMp3(const std::vector<short>& interleaved, const std::string& path)
{
    lame_global_flags* gf = lame_init();
    if (!gf)
        return false;
    // The settings must be made before lame_init_params, which works out the encoder's
    // configuration from them.
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_brate(gf, 160);
    lame_set_quality(gf, 7);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    std::vector<unsigned char> mp3;
    const int chunk = 1152 * 32;
    // LAME's worst-case output size for one chunk: 1.25 * 36864 + 7200 is 53280 bytes. The flush
    // reuses this buffer and needs at least 7200.
    std::vector<unsigned char> buffer(static_cast<size_t>(1.25 * chunk + 7200));
    const size_t frames = interleaved.size() / 2;
    bool ok = true;
    for (size_t at = 0; at < frames && ok; at += chunk) {
        const int n = static_cast<int>(std::min<size_t>(chunk, frames - at));
        // n counts samples per channel, while the index counts single shorts, hence at * 2. A
        // result of zero means LAME is still holding the input back; a negative one is an error.
        const int bytes = lame_encode_buffer_interleaved(gf, const_cast<short*>(&interleaved[at * 2]), n,
                                                         buffer.data(), static_cast<int>(buffer.size()));
        ok = bytes >= 0;
        if (ok)
            mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + bytes);
    }
    if (ok) {
        // Brings out the samples LAME still holds; without it the end of the track would be
        // missing.
        const int bytes = lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size()));
        ok = bytes >= 0;
        if (ok)
            mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + bytes);
    }
    // The first frame written was a placeholder for the tag that carries the
    // encoder delay and padding; now that they are known, write it over it.
    if (ok) {
        unsigned char tag[2880];
        // Has to come after the flush, when the totals are final, and before lame_close frees the
        // encoder.
        const size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof(tag));
        ok = tagSize > 0 && tagSize <= mp3.size();
        if (ok)
            std::copy(tag, tag + tagSize, mp3.begin());
    }
    lame_close(gf);
    if (!ok)
        return false;
    // The file is opened only after encoding has succeeded, so an encoder failure leaves an
    // existing file as it was.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    ok = std::fwrite(mp3.data(), 1, mp3.size(), f) == mp3.size();
    // fclose stands first so that the file is closed even after a short write. It also reports
    // errors from writing out buffered data.
    return std::fclose(f) == 0 && ok;
}
