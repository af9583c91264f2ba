// SPDX-License-Identifier: MIT
// Two libmpg123 handles on one file descriptor: one walks the frame headers
// once at open (rates, channels, length, bytes between frames), the other
// decodes as the caller reads. Parts at a rate other than the output rate go
// through libsoxr, one resampler per part, drained at the part's end.
#include "platform/PlatMp3.h"

#include <mpg123.h>
#include <soxr.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>  // std::call_once
#include <new>
#include <vector>

namespace {
// One MPEG frame of stereo 16-bit samples per decoder call.
const size_t kInputBytes = 1152 * 4;
// Output frames of one conversion step.
const size_t kConvertedFrames = 4096;

std::once_flag s_libraryReady;
bool s_libraryOk = false;

void initLibrary()
{
    // Deprecated no-op since libmpg123 1.27, needed by older ones.
    s_libraryOk = mpg123_init() == MPG123_OK;
}

// A handle that gives 16-bit stereo at every rate and, past damage, looks
// for the next frame as far as the file goes (the default gives up after
// 1 KB and ends the sound there).
mpg123_handle* newHandle(long flags)
{
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return nullptr;
    mpg123_param(handle, MPG123_FLAGS, flags | MPG123_FORCE_STEREO | MPG123_QUIET, 0.0);
    mpg123_param(handle, MPG123_RESYNC_LIMIT, -1, 0.0);
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return handle;
}

// The file as libmpg123 reads it, through a small buffer: past damage it
// looks for the next frame a byte at a time, and a system call per byte made
// a stretch of junk cost far more than decoding. Kept small so that a file
// cut short while it plays still ends the sound soon after the cut.
struct FileReader {
    int fd = -1;
    off_t start = 0;    // file offset of data[0]; the descriptor stands at start + length
    size_t length = 0;  // bytes of data read from the file
    size_t at = 0;      // next byte to hand over
    unsigned char data[8192];
};

mpg123_ssize_t readerRead(void* handle, void* out, size_t bytes)
{
    FileReader* r = static_cast<FileReader*>(handle);
    unsigned char* to = static_cast<unsigned char*>(out);
    size_t done = 0;
    while (done < bytes) {
        if (r->at == r->length) {
            r->start += static_cast<off_t>(r->length);
            r->at = r->length = 0;
            ssize_t got = read(r->fd, r->data, sizeof r->data);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return done > 0 ? static_cast<mpg123_ssize_t>(done) : -1;
            if (got == 0)
                break;
            r->length = static_cast<size_t>(got);
        }
        size_t count = bytes - done < r->length - r->at ? bytes - done : r->length - r->at;
        std::memcpy(to + done, r->data + r->at, count);
        r->at += count;
        done += count;
    }
    return static_cast<mpg123_ssize_t>(done);
}

off_t readerSeek(void* handle, off_t offset, int whence)
{
    FileReader* r = static_cast<FileReader*>(handle);
    off_t target = offset;
    if (whence == SEEK_CUR) {
        target += r->start + static_cast<off_t>(r->at);
    } else if (whence == SEEK_END) {
        struct stat info;
        if (fstat(r->fd, &info) != 0)
            return -1;
        target += info.st_size;
    } else if (whence != SEEK_SET) {
        errno = EINVAL;
        return -1;
    }
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    if (target >= r->start && target <= r->start + static_cast<off_t>(r->length)) {
        r->at = static_cast<size_t>(target - r->start);
        return target;
    }
    if (lseek(r->fd, target, SEEK_SET) != target)
        return -1;
    r->start = target;
    r->at = r->length = 0;
    return target;
}

// Opens the handle on the file from its first byte.
bool openOnReader(mpg123_handle* handle, FileReader* reader)
{
    if (lseek(reader->fd, 0, SEEK_SET) != 0)
        return false;
    reader->start = 0;
    reader->at = reader->length = 0;
    return mpg123_replace_reader_handle(handle, readerRead, readerSeek, nullptr) == MPG123_OK &&
           mpg123_open_handle(handle, reader) == MPG123_OK;
}

uint32_t littleEndian32(const unsigned char* p)
{
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// Bytes of the tags that players skip on purpose (ID3v2 at the start, APEv2
// and ID3v1 at the end): they are not damage.
int64_t tagBytes(int fd, off_t size)
{
    int64_t bytes = 0;
    unsigned char head[10];
    if (size >= 10 && pread(fd, head, 10, 0) == 10 && std::memcmp(head, "ID3", 3) == 0 &&
        ((head[6] | head[7] | head[8] | head[9]) & 0x80) == 0) {
        int64_t body = (int64_t(head[6]) << 21) | (int64_t(head[7]) << 14) | (int64_t(head[8]) << 7) | head[9];
        bytes += 10 + body + ((head[5] & 0x10) ? 10 : 0);
    }
    off_t end = size;
    unsigned char v1[3];
    if (end >= 128 && pread(fd, v1, 3, end - 128) == 3 && std::memcmp(v1, "TAG", 3) == 0) {
        bytes += 128;
        end -= 128;
    }
    unsigned char ape[32];
    if (end >= 32 && pread(fd, ape, 32, end - 32) == 32 && std::memcmp(ape, "APETAGEX", 8) == 0) {
        uint32_t body = littleEndian32(ape + 12);  // items and footer
        bool header = (littleEndian32(ape + 20) & 0x80000000u) != 0;
        if (body <= static_cast<uint64_t>(end))
            bytes += body + (header ? 32 : 0);
    }
    return bytes;
}

// Whether a frame's body carries an encoder information tag (Xing, Info,
// VBRI): it follows the side information, within the first few dozen bytes.
bool isInfoFrame(const unsigned char* body, size_t bytes)
{
    size_t span = bytes < 48 ? bytes : 48;
    for (size_t i = 0; i + 4 <= span; ++i)
        if (std::memcmp(body + i, "Xing", 4) == 0 || std::memcmp(body + i, "Info", 4) == 0 ||
            std::memcmp(body + i, "VBRI", 4) == 0)
            return true;
    return false;
}

// Without dither the conversion gives the same samples on every run, so a
// seek can reproduce what playing from the start gives. (A cleared resampler
// designs its filter again on its next use, so keeping finished ones for
// later parts would save nothing.)
soxr_t newResampler(long from, int to)
{
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_t made = soxr_create(static_cast<double>(from), static_cast<double>(to), 2, &error, &io, &quality, nullptr);
    if (error && made) {
        soxr_delete(made);
        made = nullptr;
    }
    return made;
}

struct Scan {
    int64_t frames = 0;
    int64_t gapBytes = 0;
    int64_t lastFrameEnd = 0;
    double seconds = 0.0;
    int64_t samples = 0;    // of the first part
    int infoFrames = 0;
    bool firstIsInfo = false;  // the first frame holds the encoder's tag (its length)
    int spf = 0;               // samples per frame, the same for every frame so far
    bool spfChanges = false;   // frames of other layers or versions inside
    int channels = 0;
    int rates[plat::Mp3Info::kMaxRates] = {};
    int rateCount = 0;
    long lastRate = 0;
};

// Walks every frame header of the file without decoding.
bool scanFrames(FileReader* reader, Scan* scan)
{
    mpg123_handle* handle = newHandle(MPG123_IGNORE_INFOFRAME);
    if (!handle)
        return false;
    if (openOnReader(handle, reader)) {
        for (;;) {
            int result = mpg123_framebyframe_next(handle);
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                break;
            unsigned long header = 0;
            unsigned char* body = nullptr;
            size_t bytes = 0;
            mpg123_frameinfo info;
            if (mpg123_framedata(handle, &header, &body, &bytes) != MPG123_OK ||
                mpg123_info(handle, &info) != MPG123_OK || info.rate <= 0)
                break;
            int64_t end = mpg123_tell_stream(handle);
            int64_t gap = end - scan->lastFrameEnd - static_cast<int64_t>(bytes + 4);
            if (gap > 0)
                scan->gapBytes += gap;
            scan->lastFrameEnd = end;
            if (body && isInfoFrame(body, bytes)) {
                ++scan->infoFrames;
                scan->firstIsInfo = scan->firstIsInfo || scan->frames == 0;
            }
            const int spf = mpg123_spf(handle);
            if (scan->frames > 0 && spf != scan->spf)
                scan->spfChanges = true;
            scan->spf = spf;
            if (scan->frames == 0)
                scan->channels = info.mode == MPG123_M_MONO ? 1 : 2;
            if (info.rate != scan->lastRate) {
                if (scan->rateCount < plat::Mp3Info::kMaxRates)
                    scan->rates[scan->rateCount] = static_cast<int>(info.rate);
                ++scan->rateCount;
                scan->lastRate = info.rate;
            }
            if (scan->rateCount == 1)
                scan->samples += spf > 0 ? spf : 0;
            scan->seconds += spf > 0 ? static_cast<double>(spf) / info.rate : 0.0;
            ++scan->frames;
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return scan->frames > 0;
}
}

struct plat::Mp3Stream {
    FileReader file;
    off_t sizeAtOpen = 0;
    mpg123_handle* handle = nullptr;
    int outRate = 0;
    long partRate = 0;              // rate of the part being decoded
    soxr_t resampler = nullptr;     // for that part; null when it has the output rate
    bool seekDirect = false;        // one part at the output rate: mpg123 seeks sample-exactly
    std::vector<int16_t> pending;   // output not yet handed over
    size_t pendingUsed = 0;         // values of it handed over
    int64_t position = 0;
    int64_t produced = 0;           // output frames decoded since the start (or the frame sought)
    int64_t announced = 0;          // the length the encoder's tag gives, at the output rate; 0: none
    bool ended = false;
    bool endedEarly = false;
    unsigned char input[kInputBytes];
    int16_t converted[kConvertedFrames * 2];  // the resampler's output, on its way to `pending`
};

namespace {

void endStream(plat::Mp3Stream* s, bool early)
{
    s->ended = true;
    s->endedEarly = s->endedEarly || early;
}

// Empties the resampler of the part that ends into `pending`.
void drainResampler(plat::Mp3Stream* s)
{
    if (!s->resampler)
        return;
    for (;;) {
        size_t done = 0;
        soxr_error_t error = soxr_process(s->resampler, nullptr, 0, nullptr, s->converted, kConvertedFrames, &done);
        s->pending.insert(s->pending.end(), s->converted, s->converted + done * 2);
        if (error || done == 0)
            break;
    }
    soxr_delete(s->resampler);
    s->resampler = nullptr;
}

// A new part begins at `rate`.
bool beginPart(plat::Mp3Stream* s, long rate)
{
    s->partRate = rate;
    if (rate == s->outRate)
        return true;
    s->resampler = newResampler(rate, s->outRate);
    return s->resampler != nullptr;
}

void takeDecoded(plat::Mp3Stream* s, size_t frames)
{
    const int16_t* samples = reinterpret_cast<const int16_t*>(s->input);
    if (!s->resampler) {
        s->pending.insert(s->pending.end(), samples, samples + frames * 2);
        return;
    }
    size_t used = 0;
    while (used < frames) {
        size_t taken = 0;
        size_t done = 0;
        soxr_error_t error = soxr_process(s->resampler, samples + used * 2, frames - used, &taken, s->converted,
                                          kConvertedFrames, &done);
        s->pending.insert(s->pending.end(), s->converted, s->converted + done * 2);
        used += taken;
        if (error || (taken == 0 && done == 0))
            break;
    }
}

void decodeBlock(plat::Mp3Stream* s);

// Decodes the next block into `pending`; at the end, marks the stream ended,
// early when the file could not be read to its end.
void decodeMore(plat::Mp3Stream* s)
{
    const size_t before = s->pending.size();
    decodeBlock(s);
    s->produced += static_cast<int64_t>((s->pending.size() - before) / 2);
    // Cut short: the data ended more than a second before the length the tag
    // gives (damage inside loses a few frames, not that much).
    if (s->ended && s->announced > 0 && s->produced < s->announced - s->outRate)
        s->endedEarly = true;
}

void decodeBlock(plat::Mp3Stream* s)
{
    size_t got = 0;
    int result = mpg123_read(s->handle, s->input, sizeof(s->input), &got);
    if (got > 0)
        takeDecoded(s, got / 4);
    if (result == MPG123_OK)
        return;
    if (result == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(s->handle, &rate, &channels, &encoding) != MPG123_OK) {
            drainResampler(s);
            endStream(s, true);
        } else if (rate != s->partRate) {
            drainResampler(s);
            if (!beginPart(s, rate))
                endStream(s, true);
        }
        return;
    }
    drainResampler(s);
    // The end of the data: early when the file has shrunk since it was opened.
    struct stat info;
    bool shrunk = fstat(s->file.fd, &info) != 0 || info.st_size < s->sizeAtOpen;
    endStream(s, result != MPG123_DONE || shrunk);
}

// Opens the decoder at the start of the file.
bool restart(plat::Mp3Stream* s)
{
    soxr_delete(s->resampler);
    s->resampler = nullptr;
    s->pending.clear();
    s->pendingUsed = 0;
    s->position = 0;
    s->produced = 0;
    s->ended = false;
    s->endedEarly = false;
    // A fresh decoder, as at open: nothing of the previous pass carries over.
    if (s->handle) {
        mpg123_close(s->handle);
        mpg123_delete(s->handle);
    }
    s->handle = newHandle(MPG123_GAPLESS);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (!s->handle || !openOnReader(s->handle, &s->file) ||
        mpg123_getformat(s->handle, &rate, &channels, &encoding) != MPG123_OK || !beginPart(s, rate)) {
        endStream(s, true);
        return false;
    }
    return true;
}
}

namespace plat {

Mp3Stream* openMp3Stream(const char* path, int outRate, Mp3Info* info)
{
    if (info)
        *info = Mp3Info();
    std::call_once(s_libraryReady, initLibrary);
    if (!s_libraryOk || outRate <= 0)
        return nullptr;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    Mp3Stream* s = new (std::nothrow) Mp3Stream();
    if (!s) {
        close(fd);
        return nullptr;
    }
    s->file.fd = fd;
    struct stat fileInfo;
    Scan scan;
    if (fstat(fd, &fileInfo) != 0 || !S_ISREG(fileInfo.st_mode) || !scanFrames(&s->file, &scan)) {
        closeMp3Stream(s);
        return nullptr;
    }
    s->sizeAtOpen = fileInfo.st_size;
    // Room for a block converted from the lowest rate, so it never grows.
    s->pending.reserve(2 * 8192);
    s->outRate = outRate;
    // No full scan on the decoding handle: where the file is shorter than
    // its encoder tag says, the scan would turn gapless trimming off.
    if (!restart(s)) {
        closeMp3Stream(s);
        return nullptr;
    }
    // The decoder's own seek counts samples in frames of one size: one rate,
    // one layer, one encoder tag at most (as files joined together have more).
    s->seekDirect = scan.rateCount == 1 && scan.rates[0] == outRate && scan.infoFrames <= 1 && !scan.spfChanges;
    off_t tagged = mpg123_length(s->handle);
    if (scan.firstIsInfo && tagged > 0)
        s->announced = static_cast<int64_t>(tagged) * outRate / scan.rates[0];
    if (info) {
        for (int i = 0; i < Mp3Info::kMaxRates; ++i)
            info->rates[i] = scan.rates[i];
        info->rateCount = scan.rateCount;
        info->channels = scan.channels;
        // The encoder tag's length where it fits what is there, else the frames'.
        long delay = -1;
        long padding = -1;
        double unused = 0.0;
        mpg123_getstate(s->handle, MPG123_ENC_DELAY, &delay, &unused);
        mpg123_getstate(s->handle, MPG123_ENC_PADDING, &padding, &unused);
        info->lengthMs = static_cast<int64_t>(scan.seconds * 1000.0 + 0.5);
        if (scan.rateCount == 1 && delay >= 0 && padding >= 0 && tagged > 0 && tagged <= scan.samples)
            info->lengthMs = static_cast<int64_t>(tagged) * 1000 / scan.rates[0];
        int64_t outside = scan.gapBytes + (static_cast<int64_t>(fileInfo.st_size) - scan.lastFrameEnd) -
                          tagBytes(fd, fileInfo.st_size);
        info->skippedBytes = outside > 0 ? outside : 0;
    }
    return s;
}

int64_t readMp3Stream(Mp3Stream* s, int16_t* out, int64_t frames)
{
    int64_t done = 0;
    while (done < frames) {
        size_t available = (s->pending.size() - s->pendingUsed) / 2;
        if (available == 0) {
            s->pending.clear();
            s->pendingUsed = 0;
            if (s->ended)
                break;
            decodeMore(s);
            continue;
        }
        size_t count = static_cast<size_t>(frames - done) < available ? static_cast<size_t>(frames - done) : available;
        std::memcpy(out + done * 2, &s->pending[s->pendingUsed], count * 4);
        s->pendingUsed += count * 2;
        done += static_cast<int64_t>(count);
    }
    s->position += done;
    return done;
}

bool seekMp3Stream(Mp3Stream* s, int64_t frame)
{
    if (frame < 0)
        frame = 0;
    if (s->seekDirect && s->handle) {
        s->pending.clear();
        s->pendingUsed = 0;
        s->ended = false;
        s->endedEarly = false;
        off_t at = mpg123_seek(s->handle, static_cast<off_t>(frame), SEEK_SET);
        if (at >= 0) {
            // Past the end the stream simply stands at its end.
            s->position = frame;
            s->produced = frame;
            return true;
        }
    }
    // Otherwise from the start, reading up to the frame: the parts and the
    // resamplers' state then are those of playing from the start.
    if (!restart(s))
        return false;
    int16_t scratch[4096 * 2];
    while (s->position < frame) {
        int64_t want = frame - s->position < 4096 ? frame - s->position : 4096;
        if (readMp3Stream(s, scratch, want) == 0)
            break;
    }
    s->position = frame;
    return true;
}

int mp3StreamRate(const Mp3Stream* s)
{
    return s->outRate;
}

int64_t mp3StreamPosition(const Mp3Stream* s)
{
    return s->position;
}

bool mp3StreamEndedEarly(const Mp3Stream* s)
{
    return s->ended && s->endedEarly;
}

void closeMp3Stream(Mp3Stream* s)
{
    if (!s)
        return;
    soxr_delete(s->resampler);
    if (s->handle) {
        mpg123_close(s->handle);
        mpg123_delete(s->handle);
    }
    if (s->file.fd >= 0)
        close(s->file.fd);
    delete s;
}

} // namespace plat
