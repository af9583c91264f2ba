// SPDX-License-Identifier: MIT
#include "capture/VideoEncoder.h"

#include <cstdio>
#include <cstring>

bool softwareRenderer(const char* glRenderer)
{
    if (!glRenderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (std::strstr(glRenderer, name)) return true;
    return false;
}

std::vector<std::string> ffmpegArguments(const char* outputPath, const VideoSettings& settings)
{
    char size[32];
    std::snprintf(size, sizeof(size), "%dx%d", settings.width, settings.height);
    std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                          "-f", "rawvideo", "-pixel_format", "yuv420p", "-video_size", size,
                                          "-framerate", std::to_string(settings.fps), "-i", "pipe:0"};
    if (settings.sound) {
        // The samples already start where the first frame is: no seek, and
        // nothing for ffmpeg to decode or trim.
        arguments.insert(arguments.end(), {"-f", "s16le", "-ar", std::to_string(settings.soundRate), "-ac", "2"});
        // "file:" keeps ffmpeg from reading a name as a protocol or an option.
        arguments.push_back("-i");
        arguments.push_back(std::string("file:") + settings.sound);
    }
    arguments.insert(arguments.end(), {"-map", "0:v"});
    if (settings.sound)
        arguments.insert(arguments.end(), {"-map", "1:a", "-c:a", "aac", "-b:a", "192k", "-shortest"});
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset",
                                       settings.preset ? settings.preset : CAPTURE_DEFAULT_PRESET, "-crf",
                                       std::to_string(settings.crf >= 0 ? settings.crf : CAPTURE_DEFAULT_CRF),
                                       "-pix_fmt", "yuv420p"});
    if (settings.encoderThreads > 0)
        arguments.insert(arguments.end(), {"-threads", std::to_string(settings.encoderThreads)});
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
