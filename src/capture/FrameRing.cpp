// SPDX-License-Identifier: MIT
// The frame ring between renderer and writer. See FrameRing.h.
#include "capture/FrameRing.h"

#include <cstdlib>

// Passes frames from a rendering thread to a writer thread through a circular set of slots. The
// renderer calls acquire then submit, the writer take then release, and create must succeed before
// either starts. One mutex guards the indices, the queue count and the closed flag, and one
// condition variable announces their changes to both sides.
FrameRing::FrameRing()
    : m_frameBytes(0), m_count(0), m_fillIndex(0), m_takeIndex(0), m_queued(0), m_closed(false)
{
}

FrameRing::~FrameRing()
{
    for (unsigned char* buffer : m_buffers)
        std::free(buffer);
}

bool FrameRing::create(size_t frameBytes, int count, bool ownBuffers)
{
    if (count < 1 || frameBytes == 0)
        return false;
    m_frameBytes = frameBytes;
    m_count = count;
    m_buffers.assign(static_cast<size_t>(count), nullptr);
    m_data.assign(static_cast<size_t>(count), nullptr);
    m_frames.assign(static_cast<size_t>(count), 0);
    for (unsigned char*& buffer : m_buffers) {
        if (!ownBuffers)
            break;
        buffer = static_cast<unsigned char*>(std::malloc(frameBytes));
        // Buffers allocated so far stay in m_buffers and the rest are null, so the destructor can
        // free them all.
        if (!buffer)
            return false;
    }
    return true;
}

unsigned char* FrameRing::acquire()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queued < m_count; });
    return m_buffers[static_cast<size_t>(m_fillIndex)];
}

void FrameRing::submit(int64_t frame, unsigned char* data)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames[static_cast<size_t>(m_fillIndex)] = frame;
        m_data[static_cast<size_t>(m_fillIndex)] = data;
        // With 3 slots the index runs 0, 1, 2, 0.
        m_fillIndex = (m_fillIndex + 1) % m_count;
        ++m_queued;
    }
    m_changed.notify_all();
}

void FrameRing::close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

bool FrameRing::take(int64_t* frame, unsigned char** data)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queued > 0 || m_closed; });
    // Testing the count and not m_closed lets frames queued before close still reach the writer.
    if (m_queued == 0)
        return false;
    *frame = m_frames[static_cast<size_t>(m_takeIndex)];
    *data = m_data[static_cast<size_t>(m_takeIndex)];
    // m_queued still counts this slot, so acquire cannot offer it again before release.
    return true;
}

void FrameRing::release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_takeIndex = (m_takeIndex + 1) % m_count;
        --m_queued;
    }
    m_changed.notify_all();
}
