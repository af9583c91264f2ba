// SPDX-License-Identifier: MIT
#include "capture/VideoEncoder.h"

#include <cstdio>

namespace {
// The show's samples as an input: raw, already starting where the first
// frame is, so nothing for ffmpeg to decode, seek or trim. "file:" keeps
// ffmpeg from reading a name as a protocol or an option.
void addSoundInput(std::vector<std::string>* arguments, const char* sound, int rate)
{
    arguments->insert(arguments->end(), {"-f", "s16le", "-ar", std::to_string(rate), "-ac", "2", "-i",
                                         std::string("file:") + sound});
}

// One encoding of the sound for every video, whole or joined, so both carry
// the same stream.
void addSoundOutput(std::vector<std::string>* arguments)
{
    arguments->insert(arguments->end(), {"-map", "1:a", "-c:a", "aac", "-b:a", "192k", "-shortest"});
}
} // namespace

std::vector<std::string> joinArguments(const char* listPath, const char* sound, int soundRate, const char* format,
                                       const char* outputPath)
{
    std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                          "-f", "concat", "-safe", "0", "-i", std::string("file:") + listPath};
    if (sound)
        addSoundInput(&arguments, sound, soundRate);
    arguments.insert(arguments.end(), {"-map", "0:v"});
    if (sound)
        addSoundOutput(&arguments);
    arguments.insert(arguments.end(), {"-c:v", "copy", "-f", format, std::string("file:") + outputPath});
    return arguments;
}

std::vector<std::string> ffmpegArguments(const char* outputPath, const VideoSettings& settings)
{
    char size[32];
    std::snprintf(size, sizeof(size), "%dx%d", settings.width, settings.height);
    std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                          "-f", "rawvideo", "-pixel_format", "yuv420p", "-video_size", size,
                                          "-framerate", std::to_string(settings.fps), "-i", "pipe:0"};
    if (settings.sound)
        addSoundInput(&arguments, settings.sound, settings.soundRate);
    arguments.insert(arguments.end(), {"-map", "0:v"});
    if (settings.sound)
        addSoundOutput(&arguments);
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset",
                                       settings.preset ? settings.preset : CAPTURE_DEFAULT_PRESET, "-qp",
                                       std::to_string(settings.crf >= 0 ? settings.crf : CAPTURE_DEFAULT_CRF),
                                       "-g", std::to_string(settings.gop > 0 ? settings.gop : 1),
                                       "-sc_threshold", "0", "-flags", "+cgop", "-threads", "1",
                                       "-pix_fmt", "yuv420p"});
    arguments.push_back(std::string("file:") + outputPath);
    return arguments;
}

bool startEncoder(plat::ChildProcess* encoder, const char* outputPath, const VideoSettings& settings)
{
    std::string why;
    // A bigger pipe means fewer hand-overs per frame; the default is fine too.
    return plat::startChild(ffmpegArguments(outputPath, settings), plat::ChildStream::Pipe,
                            plat::ChildStream::Inherit, plat::ChildStream::Inherit, encoder, &why, 1 << 20);
}

bool finishEncoder(plat::ChildProcess* encoder)
{
    plat::ChildOutcome outcome;
    return plat::finishChild(encoder, -1, &outcome);
}
