// SPDX-License-Identifier: MIT
// The soundtrack, streamed: a file is known by its content when it is opened,
// whatever its name, and decoded as the caller reads it into interleaved
// signed 16-bit stereo at one output rate.
// MPEG audio (layers I to III) is decoded with libmpg123. It counts as such
// only where a run of consecutive frames with consistent headers says so; a
// frame of another rate or layer inside damage is taken only when the frames
// after it agree, and damage between frames is left out (the decoder never
// sees it). Tags and container headers (ID3v2 however many, APEv2, Lyrics3,
// ID3v1, a RIFF wrapper) are told apart from damage. Gapless: position 0 is
// the first audible sample when the file carries its encoder tag.
// WAV, FLAC, Ogg Vorbis and Opus (and the other formats libsndfile reads)
// play through libsndfile. Anything else does not open, and the report says
// what was found.
// Sound at a rate other than the output rate is converted with libsoxr, one
// converter per rate kept for the whole stream, so a file that changes rate
// often costs no more than one that does not.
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
    int64_t tagBytes;      // tags and container headers
    char format[32];       // what plays: "MPEG audio", "WAV", "FLAC", "Ogg Vorbis", ...
    char found[96];        // when the file does not open, what it is: "is empty", "is a PNG picture", ...
    bool missing;          // it does not open because there is no such file
};

struct Mp3Stream;

// Null when the file cannot be opened or holds no sound this reads (`found`
// then says why); `info` may be null.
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
// Once the stream has ended: whether it ended early, because reading or
// decoding failed or the file became shorter than it was when it was opened.
// A file that simply holds less music than expected ends normally.
bool mp3StreamEndedEarly(const Mp3Stream* stream);
void closeMp3Stream(Mp3Stream* stream);

} // namespace plat
