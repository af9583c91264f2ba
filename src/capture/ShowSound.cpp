// SPDX-License-Identifier: MIT
#include "capture/ShowSound.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Decodes a stretch of the soundtrack into a temporary file that has lost its name, which another
// process can open through its descriptor. writeShowSound reads block by block, pads with silence
// and passes each block to writeAll, which carries on after short writes. The descriptor reaches
// the caller on success alone; a failure after the file is open closes it here.
bool writeAll(int fd, const void* data, size_t bytes)
{
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t done = write(fd, p, bytes);
        if (done <= 0)
            return false;
        p += done;
        bytes -= static_cast<size_t>(done);
    }
    return true;
}
}

int64_t soundFrameOfVideoFrame(int64_t frame, int fps, int rate)
{
    // The product comes before the division, so no fraction is lost early: frame 90 at 60 fps and
    // rate 44100 gives 66150.
    return fps > 0 && frame > 0 ? frame * rate / fps : 0;
}

std::string showSoundPath(int fd)
{
    return "/dev/fd/" + std::to_string(fd);
}

bool writeShowSound(plat::Mp3Stream* stream, int64_t fromFrame, int64_t count, int* fd)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ostravelle-sound-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int file = mkstemp(name.data());
    if (file < 0)
        return false;
    unlink(name.data());
    bool ok = plat::seekMp3Stream(stream, fromFrame);
    const int64_t kChunk = 8192;
    std::vector<int16_t> block(kChunk * 2);
    int64_t written = 0;
    while (ok && written < count) {
        int64_t want = count - written < kChunk ? count - written : kChunk;
        int64_t got = plat::readMp3Stream(stream, block.data(), want);
        // After the end of the track: silence, as the show plays on without it.
        if (got < want)
            std::memset(block.data() + got * 2, 0, static_cast<size_t>(want - got) * 4);
        // One sound frame is 4 bytes: two channels of 16 bits.
        ok = writeAll(file, block.data(), static_cast<size_t>(want) * 4);
        written += want;
    }
    if (!ok) {
        close(file);
        return false;
    }
    *fd = file;
    return true;
}
