// SPDX-License-Identifier: MIT
// Capture: offline rendering of the show — --capture (TGA frames into a
// folder, or a video with the soundtrack through ffmpeg) and --timedemo
// (frame-time figures, in all and per scene). It drives the show from above,
// frame by frame, on a virtual music clock: frame k reads floor(k * 1000 /
// fps) ms for every read in that frame; no sound device is opened and no real
// time reaches the show. With --start-at the frames before the start are
// replayed unseen (show/ShowReplay) and files keep the whole show's frame
// numbers. It may use the show and everything below it, never the shell.
//
// A capture is a pipeline: the render thread renders frame k and starts its
// read-back (FrameReadback, into a pixel buffer object where the driver has
// them) while a writer thread (FrameSinks) converts earlier frames (libyuv)
// and hands them to the encoder (VideoEncoder) or writes them as TGA files,
// through a small ring of frame buffers (FrameRing). ffmpeg gets 4:2:0
// frames ready for x264: a third of the bytes of the read-back, and no
// conversion of its own.
#pragma once

#include <cstdint>

struct GlWindow;

// What an offline run asks for, filled by the shell from the command line.
struct CaptureSettings {
    const char* m_path = nullptr;  // frame folder or video file; null for a timedemo
    bool m_timedemo = false;
    int m_fps = 60;
    long m_stopAtMs = -1;          // -1: the show's own end
    int m_startAtMs = 0;           // music time, as the show takes it
    bool m_log = false;
    bool m_seedGiven = false;
    uint32_t m_seed = 0;
    int m_crf = -1;                // -1: the encoder's default
    const char* m_preset = nullptr;  // null: the encoder's default
    bool m_silent = false;         // a video without sound (a piece of a split capture)
    const char* m_chartPath = nullptr;  // timedemo: the SVG chart; null: none
};

// True when PATH names a video file (.mp4 / .mkv) rather than a frame folder.
bool captureIsVideo(const char* path);

// Offline runs take only close requests (Ctrl+C) from the event queue.
void drainOfflineEvents(GlWindow* window);

// Runs the show offline in `window`, made by the caller (not full screen,
// never waiting for a refresh) and destroyed by it afterwards; returns the
// exit status.
int runOffline(const CaptureSettings& settings, GlWindow* window);
