// SPDX-License-Identifier: MIT
// MP3 decoding with libmpg123, streamed: a file is checked once when it is
// opened (a walk over its frame headers, nothing decoded) and decoded as the
// caller reads it, into interleaved signed 16-bit stereo at one output rate.
// Gapless: position 0 is the first audible sample when the file carries its
// encoder tag. A file whose parts have other rates (files joined together,
// MPEG-2 and 2.5 rates, 48 kHz) is decoded part by part at each part's own
// rate and converted to the output rate with libsoxr. Damage inside the file
// is skipped the way players do (the decoder looks for the next frame however
// far away it is); the sound ends only at the real end.
#pragma once

#include <cstdint>

namespace plat {

struct Mp3Info {
    static const int kMaxRates = 4;
    int rates[kMaxRates];  // the rates of the file's parts in order, the first kMaxRates of them
    int rateCount;         // how many parts start with a new rate (1: one rate throughout)
    int channels;          // of the first frame (the output is stereo either way)
    int64_t lengthMs;      // the playing time the frames and the encoder tag tell
    int64_t skippedBytes;  // bytes outside frames and tags: junk, damage, a frame cut short
};

struct Mp3Stream;

// Null when the file cannot be opened or holds no MPEG audio frame; `info`
// may be null.
Mp3Stream* openMp3Stream(const char* path, int outRate, Mp3Info* info);
// Decodes the next frames (at most `frames`) into `out`; fewer only at the
// end of the sound, 0 after it.
int64_t readMp3Stream(Mp3Stream* stream, int16_t* out, int64_t frames);
// Repositions to output frame `frame`: what is read next is exactly what
// reading from the start would give there. False when the file can no longer
// be read; the stream then stands at its end.
bool seekMp3Stream(Mp3Stream* stream, int64_t frame);
// The output rate the stream was opened with.
int mp3StreamRate(const Mp3Stream* stream);
// Output frames read since the start (or the frame sought).
int64_t mp3StreamPosition(const Mp3Stream* stream);
// Once the stream has ended: whether it ended early, because reading failed
// or the file became shorter than it was when it was opened.
bool mp3StreamEndedEarly(const Mp3Stream* stream);
void closeMp3Stream(Mp3Stream* stream);

} // namespace plat
