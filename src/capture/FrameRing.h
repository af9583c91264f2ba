// SPDX-License-Identifier: MIT
// A fixed ring of frame buffers between the thread that renders and one
// writer thread (video pipe or picture files). The render thread hands frames
// over in frame order and the writer takes them in the same order; the render
// thread waits only while every slot is still queued, so rendering, read-back
// and writing overlap by up to the ring's length and memory stays bounded
// whichever side is slower. The ring owns its buffers, or the render thread
// hands over memory of its own (a mapped pixel buffer object) with each frame.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class FrameRing {
public:
    FrameRing();
    ~FrameRing();

    // `count` slots for frames of `frameBytes`, each with a buffer of its own
    // when `ownBuffers`; false when they cannot be had.
    bool create(size_t frameBytes, int count, bool ownBuffers);

    // Render thread: waits for a free slot and returns its buffer (null
    // without own buffers), then hands over frame `frame` in `data`, which
    // stays untouched until the writer has released it.
    unsigned char* acquire();
    void submit(int64_t frame, unsigned char* data);
    // Render thread: no more frames; the writer ends once the queue is empty.
    void close();

    // Writer thread: the oldest filled buffer; false once closed and empty.
    bool take(int64_t* frame, unsigned char** data);
    // Writer thread: the taken buffer may be filled again.
    void release();

    size_t m_frameBytes;
    int m_count;

private:
    std::vector<unsigned char*> m_buffers;  // owned, or null
    std::vector<unsigned char*> m_data;     // what each queued frame was handed over in
    std::vector<int64_t> m_frames;
    int m_fillIndex;   // next buffer the render thread fills
    int m_takeIndex;   // next buffer the writer takes
    int m_queued;      // filled and not yet released
    bool m_closed;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};
