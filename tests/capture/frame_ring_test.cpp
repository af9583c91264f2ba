// SPDX-License-Identifier: MIT
// The ring of frame buffers between the render thread and the writer: every
// frame reaches the writer once, in order and with its own bytes, the render
// thread never runs more than the ring's length ahead of a slow writer,
// closing ends the writer once the queue is empty, and memory the render
// thread hands over reaches the writer as it is.
#include "capture/FrameRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

TEST(FrameRing, SlowWriterGetsEveryFrameInOrderAndBoundsTheLead)
{
    const int kCount = 3;
    const int kFrames = 60;
    const size_t kBytes = 4096;
    FrameRing ring;
    ASSERT_TRUE(ring.create(kBytes, kCount, true));

    std::vector<int64_t> seen;
    bool bytesOk = true;
    std::atomic<int> done{0};
    std::thread writer([&] {
        int64_t frame = 0;
        unsigned char* data = nullptr;
        while (ring.take(&frame, &data)) {
            // Slower than the renderer, now and then much slower.
            std::this_thread::sleep_for(std::chrono::microseconds(frame % 7 == 0 ? 3000 : 300));
            for (size_t i = 0; i < kBytes; ++i)
                bytesOk = bytesOk && data[i] == static_cast<unsigned char>(frame * 31 + i);
            seen.push_back(frame);
            ++done;  // counted before the buffer is given back
            ring.release();
        }
    });

    int maxLead = 0;
    for (int frame = 100; frame < 100 + kFrames; ++frame) {
        unsigned char* buffer = ring.acquire();
        // The buffer is free: the frames handed over and not yet written are
        // fewer than the ring holds.
        maxLead = std::max(maxLead, (frame - 100) - done.load());
        for (size_t i = 0; i < kBytes; ++i)
            buffer[i] = static_cast<unsigned char>(frame * 31 + i);
        ring.submit(frame, buffer);
    }
    ring.close();
    writer.join();

    ASSERT_EQ(seen.size(), static_cast<size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(seen[i], 100 + i);
    EXPECT_TRUE(bytesOk);
    EXPECT_LT(maxLead, kCount);
    EXPECT_GT(maxLead, 0);  // the renderer did run ahead: the ring overlapped the work
}

TEST(FrameRing, ClosingAnEmptyRingEndsTheWriter)
{
    FrameRing ring;
    ASSERT_TRUE(ring.create(16, 2, true));
    int64_t frame = -1;
    unsigned char* data = nullptr;
    std::thread writer([&] { EXPECT_FALSE(ring.take(&frame, &data)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ring.close();
    writer.join();
    EXPECT_EQ(data, nullptr);

    FrameRing none;
    EXPECT_FALSE(none.create(16, 0, true));
}

TEST(FrameRing, HandsOverMemoryOfTheRenderThreadsOwn)
{
    FrameRing ring;
    ASSERT_TRUE(ring.create(16, 2, false));
    EXPECT_EQ(ring.acquire(), nullptr);  // no buffers of its own
    unsigned char mapped[16] = {7};
    ring.submit(42, mapped);
    int64_t frame = -1;
    unsigned char* data = nullptr;
    ASSERT_TRUE(ring.take(&frame, &data));
    EXPECT_EQ(frame, 42);
    EXPECT_EQ(data, mapped);
    ring.release();
}
