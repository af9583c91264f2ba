// libmpg123 decodes the whole file into one block of 16-bit stereo; every
// allocation is checked, and any failure gives an empty result.
#include "platform/PlatMp3.h"

#include <mpg123.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
// A length beyond a few hours of audio comes from a damaged or hostile file:
// it is not allocated up front.
const off_t kMaxPreallocatedFrames = static_cast<off_t>(4) * 3600 * 48000;
// Beyond this many sample values, doubling the block would overflow its size in bytes.
const size_t kMaxGrowableValues = SIZE_MAX / 8;

std::once_flag s_libraryReady;
bool s_libraryOk = false;

void initLibrary()
{
    // Deprecated no-op since libmpg123 1.27, needed by older ones.
    s_libraryOk = mpg123_init() == MPG123_OK;
}
}

namespace plat {

bool decodeMp3(const char* path, Pcm* pcm)
{
    pcm->samples = nullptr;
    pcm->frames = 0;
    pcm->rate = 0;
    std::call_once(s_libraryReady, initLibrary);
    if (!s_libraryOk)
        return false;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return false;
    mpg123_param(handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET, 0.0);
    // One output format for every rate: 16-bit stereo.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);

    bool ok = false;
    int16_t* data = nullptr;
    size_t capacity = 0;  // in values
    size_t used = 0;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(handle, path) == MPG123_OK && mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK) {
        // The full scan reads the encoder tag and gives the exact length.
        mpg123_scan(handle);
        // The whole track in one block when the length is plausible; a block
        // that cannot be had only means growing as the samples come.
        off_t expected = mpg123_length(handle);
        if (expected > 0 && expected <= kMaxPreallocatedFrames) {
            capacity = static_cast<size_t>(expected) * 2 + 4096;
            data = static_cast<int16_t*>(std::malloc(capacity * sizeof(int16_t)));
            if (!data)
                capacity = 0;
        }
        unsigned char chunk[65536];
        for (;;) {
            size_t got = 0;
            int result = mpg123_read(handle, chunk, sizeof(chunk), &got);
            if (got > 0) {
                size_t values = got / sizeof(int16_t);
                if (used + values > capacity) {
                    if (capacity > kMaxGrowableValues)
                        break;
                    size_t grown = (capacity + values) * 2;
                    int16_t* bigger = static_cast<int16_t*>(std::realloc(data, grown * sizeof(int16_t)));
                    if (!bigger)
                        break;
                    data = bigger;
                    capacity = grown;
                }
                std::memcpy(data + used, chunk, values * sizeof(int16_t));
                used += values;
            }
            if (result == MPG123_DONE) {
                ok = used > 0;
                break;
            }
            if (result == MPG123_NEW_FORMAT) {
                mpg123_getformat(handle, &rate, &channels, &encoding);
                continue;
            }
            if (result != MPG123_OK)
                break;
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    if (!ok || channels != 2 || encoding != MPG123_ENC_SIGNED_16) {
        std::free(data);
        return false;
    }
    pcm->samples = data;
    pcm->frames = static_cast<int64_t>(used / 2);
    pcm->rate = static_cast<int>(rate);
    return true;
}

void freePcm(Pcm* pcm)
{
    std::free(pcm->samples);
    pcm->samples = nullptr;
    pcm->frames = 0;
    pcm->rate = 0;
}

} // namespace plat
