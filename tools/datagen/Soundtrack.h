// SPDX-License-Identifier: MIT
// The show's soundtrack: a drum-and-bass piece synthesised sample by sample
// (kick, snare, hats, reese bass, pads, chord stabs, crashes) at about 172.7
// beats per minute, written against the choreography so that every camera cut
// has a hit inside its window and every scene switch a crash. It fades out
// between 230 and 233 seconds and runs on in silence to 236.5 seconds.
#pragma once

#include <string>
#include <vector>

const int kSampleRate = 44100;
const double kTrackSeconds = 236.5;

// Interleaved stereo, 16 bit, exactly kTrackSeconds long.
std::vector<short> synthesiseSoundtrack();

// Encodes with LAME as joint stereo at 160 kbit/s with the LAME tag in the
// first frame, so gapless decoders drop the encoder delay and padding and the
// first decoded sample is the first synthesised one. False on any failure.
bool encodeMp3(const std::vector<short>& interleaved, const std::string& path);
