// SPDX-License-Identifier: MIT
// At open the file is read once through a private mapping: its first bytes
// say which kind of sound it holds; for MPEG audio a walk over the frame
// headers (nothing decoded) finds the frames, the tags and the damage. The
// decoder then reads only the frames, through a reader that joins them up.
// Sound at another rate goes through one libsoxr converter per rate, kept
// for the whole stream; between two parts a converter is run out on silence
// instead of being made anew.
#include "platform/PlatMp3.h"

#include <mpg123.h>
#include <opusfile.h>
#include <sndfile.h>
#include <soxr.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>  // std::call_once
#include <new>
#include <vector>

namespace {
// One MPEG frame of stereo 16-bit samples per decoder call.
const size_t kInputBytes = 1152 * 4;
const size_t kInputFrames = kInputBytes / 4;
// Output frames of one conversion step.
const size_t kConvertedFrames = 4096;
// A new stream of frames needs this many in a row with consistent headers;
// a frame of the current kind found after damage needs the next one to agree.
const int kFramesToConfirm = 4;

std::once_flag s_libraryReady;
bool s_libraryOk = false;

void initLibrary()
{
    // Deprecated no-op since libmpg123 1.27, needed by older ones.
    s_libraryOk = mpg123_init() == MPG123_OK;
}

uint32_t bigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint32_t littleEndian32(const unsigned char* p)
{
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// ---- MPEG frame headers ----

struct Header {
    uint32_t word = 0;
    int lsf = 0;  // 0: MPEG-1, 1: MPEG-2, 2: MPEG-2.5
    int layer = 0;
    int rate = 0;
    int bitrateIndex = 0;
    int padding = 0;
    int mode = 0;
    int spf = 0;
    int size = 0;  // bytes of the whole frame; 0: free format, not known from the header
};

// The bits that must stay the same from frame to frame: version and layer
// (the rate too in free format, whose frame size is known for one rate).
const uint32_t kKeyMask = 0xFFFE0000u;
const uint32_t kFreeKeyMask = 0xFFFE0C00u;

uint32_t keyOf(const Header& h)
{
    return h.bitrateIndex == 0 ? (h.word & kFreeKeyMask) | 1u : h.word & kKeyMask;
}

bool parseHeader(const unsigned char* p, Header* h)
{
    static const int kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    const uint32_t w = bigEndian32(p);
    const int version = (w >> 19) & 3;
    const int layerBits = (w >> 17) & 3;
    const int bitrateIndex = (w >> 12) & 15;
    const int rateIndex = (w >> 10) & 3;
    if ((w & 0xFFE00000u) != 0xFFE00000u || version == 1 || layerBits == 0 || bitrateIndex == 15 ||
        rateIndex == 3 || (w & 3) == 2)
        return false;
    h->word = w;
    h->lsf = version == 3 ? 0 : version == 2 ? 1 : 2;
    h->layer = 4 - layerBits;
    h->rate = kRates[rateIndex] >> h->lsf;
    h->bitrateIndex = bitrateIndex;
    h->padding = (w >> 9) & 1;
    h->mode = (w >> 6) & 3;
    h->spf = h->layer == 1 ? 384 : (h->layer == 3 && h->lsf) ? 576 : 1152;
    const int kbps = kBitrates[h->lsf ? 1 : 0][h->layer - 1][bitrateIndex];
    if (kbps == 0)
        h->size = 0;
    else if (h->layer == 1)
        h->size = (12000 * kbps / h->rate + h->padding) * 4;
    else
        h->size = (h->layer == 3 && h->lsf ? 72000 : 144000) * kbps / h->rate + h->padding;
    return true;
}

// The smallest frame the decoder takes: header, check word, side information.
int minimumFrameSize(const Header& h)
{
    if (h.layer != 3)
        return 4 + 2 + 4;
    const bool mono = h.mode == 3;
    return 4 + 2 + (h.lsf ? (mono ? 9 : 17) : (mono ? 17 : 32));
}

// ---- Tags ----

// The length of a tag that starts at `p` (ID3v2, APEv2 with its header,
// Lyrics3, ID3v1), at most `left` bytes; 0 when none starts there.
int64_t tagAt(const unsigned char* p, int64_t left)
{
    if (left >= 10 && std::memcmp(p, "ID3", 3) == 0 && p[3] < 0xFF && p[4] < 0xFF &&
        ((p[6] | p[7] | p[8] | p[9]) & 0x80) == 0) {
        int64_t body = (int64_t(p[6]) << 21) | (int64_t(p[7]) << 14) | (int64_t(p[8]) << 7) | p[9];
        int64_t length = 10 + body + ((p[5] & 0x10) ? 10 : 0);
        return length < left ? length : left;
    }
    if (left >= 32 && std::memcmp(p, "APETAGEX", 8) == 0 && (littleEndian32(p + 20) & 0x20000000u) != 0) {
        int64_t length = 32 + static_cast<int64_t>(littleEndian32(p + 12));
        return length < left ? length : left;
    }
    if (left >= 20 && std::memcmp(p, "LYRICSBEGIN", 11) == 0) {
        // Lyrics3 runs to "LYRICS200" (version 2) or "LYRICSEND" (version 1).
        const int64_t span = left < 1 << 20 ? left : 1 << 20;
        for (int64_t i = 11; i + 9 <= span; ++i)
            if (p[i] == 'L' && (std::memcmp(p + i, "LYRICS200", 9) == 0 || std::memcmp(p + i, "LYRICSEND", 9) == 0))
                return i + 9;
        return 0;
    }
    if (left >= 128 && std::memcmp(p, "TAG", 3) == 0)
        return 128;
    return 0;
}

// Moves `end` back over the tags that sit at the end of a file (ID3v1,
// APEv2 without a header in front, Lyrics3), in whatever order.
int64_t stripEndTags(const unsigned char* data, int64_t start, int64_t end)
{
    for (bool again = true; again;) {
        again = false;
        const int64_t size = end - start;
        const unsigned char* e = data + end;
        if (size >= 128 && std::memcmp(e - 128, "TAG", 3) == 0) {
            end -= 128;
            again = true;
        } else if (size >= 32 && std::memcmp(e - 32, "APETAGEX", 8) == 0) {
            int64_t length = static_cast<int64_t>(littleEndian32(e - 32 + 12)) +
                             ((littleEndian32(e - 32 + 20) & 0x80000000u) ? 32 : 0);
            if (length >= 32 && length <= size) {
                end -= length;
                again = true;
            }
        } else if (size >= 15 && std::memcmp(e - 9, "LYRICS200", 9) == 0) {
            int64_t length = 0;
            bool digits = true;
            for (int i = 0; i < 6; ++i) {
                digits = digits && e[-15 + i] >= '0' && e[-15 + i] <= '9';
                length = length * 10 + (e[-15 + i] - '0');
            }
            length += 15;
            if (digits && length <= size && length >= 26 && std::memcmp(e - length, "LYRICSBEGIN", 11) == 0) {
                end -= length;
                again = true;
            }
        } else if (size >= 20 && std::memcmp(e - 9, "LYRICSEND", 9) == 0) {
            const int64_t span = size < 5100 + 9 ? size : 5100 + 9;
            for (int64_t back = 20; back <= span; ++back)
                if (std::memcmp(e - back, "LYRICSBEGIN", 11) == 0) {
                    end -= back;
                    again = true;
                    break;
                }
        }
    }
    return end;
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

// ---- The walk over the frames ----

struct Segment {
    int64_t file;     // offset in the file
    int64_t length;
    int64_t joined;   // offset in the joined-up frames the decoder reads
};

// Zero bytes between two segments that do not follow each other in the
// file: the decoder then knows the frames are not contiguous and does not
// take the bit reservoir of a frame before damage for the frame after it
// (as it does not when it reads the damage itself).
const int64_t kSegmentGap = 4;

struct Patch {
    int64_t joined;
    unsigned char byte;
};

struct Walk {
    std::vector<Segment> segments;
    std::vector<Patch> patches;
    int64_t frames = 0;
    bool freeFormat = false;
    int64_t damage = 0;
    int64_t tags = 0;
    double seconds = 0.0;
    int64_t samples = 0;  // of the first part
    int infoFrames = 0;
    bool firstIsInfo = false;
    int spf = 0;
    bool spfChanges = false;
    int channels = 0;
    int rates[plat::Mp3Info::kMaxRates] = {};
    int rateCount = 0;
    int lastRate = 0;
};

struct Walker {
    const unsigned char* data;
    int64_t end;          // where the audio ends (tags at the end left out)
    uint32_t key = 0;     // keyOf the frames being taken; 0: none yet
    int freeBase = 0;     // their size without padding, in free format
};

// Free format: the size comes from the distance to the next header alike.
int freeFormatBase(const Walker& w, int64_t at, const Header& h)
{
    // The largest frame libmpg123 takes is 3456 bytes past its header.
    const int64_t limit = at + 4 + 3456 < w.end - 4 ? at + 4 + 3456 : w.end - 4;
    for (int64_t q = at + minimumFrameSize(h); q <= limit; ++q) {
        if (w.data[q] != 0xFF)
            continue;
        Header next;
        if (parseHeader(w.data + q, &next) && keyOf(next) == keyOf(h))
            return static_cast<int>(q - at) - h.padding * (h.layer == 1 ? 4 : 1);
    }
    return 0;
}

int frameSize(const Header& h, int freeBase)
{
    if (h.size > 0)
        return h.size;
    return freeBase > 0 ? freeBase + h.padding * (h.layer == 1 ? 4 : 1) : 0;
}

// Whether `count` frames in a row with the header kind of the one at `at`
// start there (fewer when they run to the end of the audio, or into a tag,
// or into a frame alike cut off by the end; but never just one when a new
// stream of frames is to be confirmed).
bool confirmed(const Walker& w, int64_t at, const Header& first, int freeBase, int count)
{
    int64_t pos = at;
    for (int n = 0; n < count; ++n) {
        if (pos == w.end || (n > 0 && tagAt(w.data + pos, w.end - pos) > 0))
            return n >= (count > 2 ? 2 : 1);
        Header h;
        if (pos + 4 > w.end || !parseHeader(w.data + pos, &h) || keyOf(h) != keyOf(first))
            return false;
        const int size = frameSize(h, freeBase);
        if (size < minimumFrameSize(h))
            return false;
        if (pos + size > w.end)
            return n >= (count > 2 ? 2 : 1);
        pos += size;
    }
    return true;
}

// The frame sizes mpg123 uses for the stereo bound of layer II: where the
// header names a bound above the frame's subband limit, libmpg123 cuts it
// down and says so on stderr. The header is rewritten to the bound that
// decodes the same, so nothing reaches the terminal.
bool layer2BoundPatch(const Header& h, unsigned char* byte)
{
    if (h.layer != 2 || h.lsf != 0 || h.mode != 1 || h.bitrateIndex < 1 || h.bitrateIndex > 6)
        return false;
    const int limit = h.rate == 32000 ? 12 : 8;
    const int extension = (h.word >> 4) & 3;
    if (extension * 4 + 4 <= limit)
        return false;
    *byte = static_cast<unsigned char>(((h.word & 0xFF) & ~0x30u) | ((limit - 4) / 4) << 4);
    return true;
}

void takeFrame(Walk* walk, const Walker& w, int64_t at, const Header& h, int size)
{
    int64_t joined = 0;
    if (!walk->segments.empty()) {
        Segment& last = walk->segments.back();
        joined = last.joined + last.length;
        if (last.file + last.length == at) {
            last.length += size;
        } else {
            joined += kSegmentGap;
            walk->segments.push_back(Segment{at, size, joined});
        }
    } else {
        walk->segments.push_back(Segment{at, size, 0});
    }
    unsigned char byte = 0;
    if (layer2BoundPatch(h, &byte))
        walk->patches.push_back(Patch{joined + 3, byte});
    if (isInfoFrame(w.data + at + 4, static_cast<size_t>(size - 4))) {
        ++walk->infoFrames;
        walk->firstIsInfo = walk->firstIsInfo || walk->frames == 0;
    }
    if (walk->frames > 0 && h.spf != walk->spf)
        walk->spfChanges = true;
    walk->spf = h.spf;
    walk->freeFormat = walk->freeFormat || h.bitrateIndex == 0;
    if (walk->frames == 0)
        walk->channels = h.mode == 3 ? 1 : 2;
    if (h.rate != walk->lastRate) {
        if (walk->rateCount < plat::Mp3Info::kMaxRates)
            walk->rates[walk->rateCount] = h.rate;
        ++walk->rateCount;
        walk->lastRate = h.rate;
    }
    if (walk->rateCount == 1)
        walk->samples += h.spf;
    walk->seconds += static_cast<double>(h.spf) / h.rate;
    ++walk->frames;
}

// Walks [start, end) of the file's bytes.
void walkFrames(const unsigned char* data, int64_t start, int64_t end, Walk* walk)
{
    Walker w;
    w.data = data;
    w.end = stripEndTags(data, start, end);
    walk->tags += end - w.end;
    int64_t pos = start;
    int64_t lastEnd = start;  // of the last frame or tag taken
    while (pos + 4 <= w.end) {
        const unsigned char c = data[pos];
        if (c != 0xFF) {
            const int64_t tag = (c == 'I' || c == 'A' || c == 'L' || c == 'T') ? tagAt(data + pos, w.end - pos) : 0;
            if (tag > 0) {
                walk->damage += pos - lastEnd;
                walk->tags += tag;
                pos += tag;
                lastEnd = pos;
            } else {
                ++pos;
            }
            continue;
        }
        Header h;
        if (parseHeader(data + pos, &h)) {
            // Right after a frame of its kind and rate a frame is taken as
            // it is; at another rate (which may change from frame to frame),
            // or after damage, the next frame must agree; a new kind of
            // frame, or a frame of another rate after damage, needs a run.
            const bool same = w.key != 0 && keyOf(h) == w.key;
            int freeBase = same ? w.freeBase : 0;
            if (h.bitrateIndex == 0 && !same)
                freeBase = freeFormatBase(w, pos, h);
            const int size = frameSize(h, freeBase);
            bool take = false;
            if (size >= minimumFrameSize(h) && pos + size <= w.end) {
                const bool sameRate = h.rate == walk->lastRate;
                if (same && pos == lastEnd && sameRate)
                    take = true;
                else
                    take = confirmed(w, pos, h, freeBase, same && (pos == lastEnd || sameRate) ? 2 : kFramesToConfirm);
            }
            if (take) {
                w.key = keyOf(h);
                w.freeBase = freeBase;
                walk->damage += pos - lastEnd;
                takeFrame(walk, w, pos, h, size);
                pos += size;
                lastEnd = pos;
                continue;
            }
        }
        ++pos;
    }
    walk->damage += w.end - lastEnd;
}

// ---- What the file holds when it is no MPEG audio ----

struct Magic {
    size_t at;
    const char* bytes;
    size_t length;
    const char* name;
};

void describe(const unsigned char* data, int64_t size, char* out, size_t outSize)
{
    static const Magic kMagic[] = {
        {0, "\x89PNG", 4, "is a PNG picture"},
        {0, "\xFF\xD8\xFF", 3, "is a JPEG picture"},
        {0, "GIF8", 4, "is a GIF picture"},
        {0, "BM", 2, "is a BMP picture"},
        {0, "%PDF", 4, "is a PDF document"},
        {0, "PK\x03\x04", 4, "is a ZIP archive"},
        {0, "Rar!", 4, "is a RAR archive"},
        {0, "\x1F\x8B", 2, "is gzip data"},
        {4, "ftyp", 4, "is an MP4/M4A file (AAC or video), which this program does not play"},
        {0, "\x1A\x45\xDF\xA3", 4, "is a Matroska/WebM file, which this program does not play"},
        {0, "MThd", 4, "is a MIDI file"},
        {0, "#!AMR", 5, "is AMR speech, which this program does not play"},
        {0, "\xFF\xF1", 2, "is AAC (ADTS), which this program does not play"},
        {0, "\xFF\xF9", 2, "is AAC (ADTS), which this program does not play"},
        {0, "OggS", 4, "is an Ogg file with no Vorbis or Opus sound"},
        {0, "RIFF", 4, "is a RIFF file with no sound this program reads"},
        {0, "fLaC", 4, "is a FLAC file that cannot be read"},
        {0, "ID3", 3, "holds tags but no MPEG audio frames"},
        {0, "\x7F" "ELF", 4, "is a program"},
    };
    for (const Magic& m : kMagic)
        if (size >= static_cast<int64_t>(m.at + m.length) && std::memcmp(data + m.at, m.bytes, m.length) == 0) {
            std::snprintf(out, outSize, "%s", m.name);
            return;
        }
    int64_t printable = 0;
    const int64_t span = size < 4096 ? size : 4096;
    for (int64_t i = 0; i < span; ++i)
        printable += (data[i] >= 32 && data[i] < 127) || data[i] == '\n' || data[i] == '\r' || data[i] == '\t';
    if (span > 0 && printable == span) {
        std::snprintf(out, outSize, "is text");
        return;
    }
    bool zeros = true;
    for (int64_t i = 0; i < size && zeros; ++i)
        zeros = data[i] == 0;
    if (zeros) {
        std::snprintf(out, outSize, "holds only zeros (%lld bytes)", static_cast<long long>(size));
        return;
    }
    std::snprintf(out, outSize, "holds no MPEG audio frames (%lld bytes, starting %02x %02x %02x %02x)",
                  static_cast<long long>(size), size > 0 ? data[0] : 0, size > 1 ? data[1] : 0,
                  size > 2 ? data[2] : 0, size > 3 ? data[3] : 0);
}

// A RIFF/WAVE file whose sound is MPEG audio: [start, end) of its data chunk.
// False when it is no RIFF/WAVE or holds other sound.
bool riffMpegData(const unsigned char* data, int64_t size, int64_t* start, int64_t* end, bool* isRiff)
{
    *isRiff = size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
    if (!*isRiff)
        return false;
    bool mpeg = false;
    bool haveData = false;
    int64_t pos = 12;
    while (pos + 8 <= size) {
        const int64_t length = littleEndian32(data + pos + 4);
        if (std::memcmp(data + pos, "fmt ", 4) == 0 && length >= 2 && pos + 10 <= size) {
            const int tag = data[pos + 8] | (data[pos + 9] << 8);
            mpeg = mpeg || tag == 0x55 || tag == 0x50;
        } else if (std::memcmp(data + pos, "data", 4) == 0 && !haveData) {
            haveData = true;
            *start = pos + 8;
            *end = pos + 8 + length < size ? pos + 8 + length : size;
        }
        pos += 8 + length + (length & 1);
    }
    *isRiff = !mpeg;  // MPEG in RIFF without its data is not for libsndfile either
    return mpeg && haveData;
}

bool isSndfileMagic(const unsigned char* data, int64_t size)
{
    static const Magic kKnown[] = {{0, "fLaC", 4, ""}, {0, "OggS", 4, ""}, {0, "RIFF", 4, ""}, {0, "RF64", 4, ""},
                                   {0, "FORM", 4, ""}, {0, "caff", 4, ""}, {0, ".snd", 4, ""}, {0, "wvpk", 4, ""}};
    for (const Magic& m : kKnown)
        if (size >= static_cast<int64_t>(m.length) && std::memcmp(data, m.bytes, m.length) == 0)
            return true;
    return false;
}

// ---- libmpg123 on the joined-up frames ----

// A handle that gives 16-bit stereo at every rate.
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

// The frames as libmpg123 reads them: the file's segments one after the
// other, through a small buffer (a system call per frame costs more than
// decoding it). Kept small so that a file cut short while it plays still
// ends the sound soon after the cut.
struct FrameReader {
    int fd = -1;
    const std::vector<Segment>* segments = nullptr;
    const std::vector<Patch>* patches = nullptr;
    int64_t total = 0;     // joined-up bytes
    int64_t at = 0;        // next joined-up byte to hand over
    size_t segment = 0;    // the segment holding `at`
    int64_t bufferFile = 0;
    size_t bufferLength = 0;
    bool failed = false;   // a read failed or found the file shorter
    unsigned char buffer[8192];
};

mpg123_ssize_t readerRead(void* handle, void* out, size_t bytes)
{
    FrameReader* r = static_cast<FrameReader*>(handle);
    unsigned char* to = static_cast<unsigned char*>(out);
    const std::vector<Segment>& segments = *r->segments;
    const int64_t from = r->at;
    size_t done = 0;
    while (done < bytes && r->at < r->total) {
        while (r->segment + 1 < segments.size() && segments[r->segment + 1].joined <= r->at)
            ++r->segment;
        while (r->segment > 0 && segments[r->segment].joined > r->at)
            --r->segment;
        const Segment& s = segments[r->segment];
        if (r->at >= s.joined + s.length) {
            // The gap before the next segment.
            int64_t zeros = segments[r->segment + 1].joined - r->at;
            if (zeros > static_cast<int64_t>(bytes - done))
                zeros = static_cast<int64_t>(bytes - done);
            std::memset(to + done, 0, static_cast<size_t>(zeros));
            done += static_cast<size_t>(zeros);
            r->at += zeros;
            continue;
        }
        const int64_t file = s.file + (r->at - s.joined);
        int64_t want = s.joined + s.length - r->at;
        if (want > static_cast<int64_t>(bytes - done))
            want = static_cast<int64_t>(bytes - done);
        if (file < r->bufferFile || file >= r->bufferFile + static_cast<int64_t>(r->bufferLength)) {
            ssize_t got;
            do
                got = pread(r->fd, r->buffer, sizeof r->buffer, file);
            while (got < 0 && errno == EINTR);
            if (got <= 0) {
                r->failed = true;
                break;
            }
            r->bufferFile = file;
            r->bufferLength = static_cast<size_t>(got);
        }
        const int64_t inBuffer = r->bufferFile + static_cast<int64_t>(r->bufferLength) - file;
        if (want > inBuffer)
            want = inBuffer;
        std::memcpy(to + done, r->buffer + (file - r->bufferFile), static_cast<size_t>(want));
        done += static_cast<size_t>(want);
        r->at += want;
    }
    for (const Patch& p : *r->patches)
        if (p.joined >= from && p.joined < r->at)
            to[p.joined - from] = p.byte;
    if (done == 0 && r->failed)
        return -1;
    return static_cast<mpg123_ssize_t>(done);
}

off_t readerSeek(void* handle, off_t offset, int whence)
{
    FrameReader* r = static_cast<FrameReader*>(handle);
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target += r->at;
    else if (whence == SEEK_END)
        target += r->total;
    else if (whence != SEEK_SET) {
        errno = EINVAL;
        return -1;
    }
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    r->at = target;
    return static_cast<off_t>(target);
}

// ---- Conversion to the output rate ----

long greatestCommonDivisor(long a, long b)
{
    while (b != 0) {
        long t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// One converter per source rate. Its input is counted from its creation;
// a part starts at an input count that maps to a whole output count (a
// multiple of `stepIn`), so output and input stay in step. Between parts
// the converter runs on silence until the part's last sample is out and
// its filter has forgotten the part; the outputs of that silence are
// dropped, so a part sounds as through a converter of its own.
struct Converter {
    long rate = 0;
    soxr_t soxr = nullptr;
    long stepIn = 1;
    long stepOut = 1;
    int64_t in = 0;         // input frames fed, silence included
    int64_t out = 0;        // output frames taken from the converter
    int64_t keepFrom = 0;   // output frames [keepFrom, keepTo) belong to the part
    int64_t keepTo = 0;
    int64_t partIn = 0;     // input count where the part began
};

const int kMaxConverters = 9;  // every MPEG rate

soxr_t newResampler(long from, int to)
{
    // Without dither the conversion gives the same samples on every run, so
    // a seek can reproduce what playing from the start gives.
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

// ---- libsndfile ----

const char* sndfileFormatName(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
        return "WAV";
    case SF_FORMAT_RF64:
        return "RF64 WAV";
    case SF_FORMAT_W64:
        return "Wave64";
    case SF_FORMAT_AIFF:
        return "AIFF";
    case SF_FORMAT_AU:
        return "AU";
    case SF_FORMAT_CAF:
        return "CAF";
    case SF_FORMAT_FLAC:
        return "FLAC";
    case SF_FORMAT_WVE:
        return "WVE";
    case SF_FORMAT_OGG:
        switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_VORBIS:
            return "Ogg Vorbis";
        case SF_FORMAT_OPUS:
            return "Ogg Opus";
        case SF_FORMAT_FLAC:
            return "Ogg FLAC";
        default:
            return "Ogg";
        }
    default:
        return "sound file";
    }
}

// Whole-number samples read as integers; the others (Vorbis, Opus, float)
// as floats, rounded the way the reference decoders round them.
bool sndfileReadsFloat(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
        return true;
    default:
        return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && (format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLAC;
    }
}

// Milliseconds of `frames` at `rate`, in range whatever a header claims
// (libsndfile says "as long as can be" for a length it does not know).
int64_t millisecondsOf(double frames, long rate)
{
    const double ms = frames > 0.0 && rate > 0 ? frames * 1000.0 / static_cast<double>(rate) : 0.0;
    return ms < 1e15 ? static_cast<int64_t>(ms) : static_cast<int64_t>(1e15);
}

int16_t clip16(long value)
{
    return static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}
}

struct plat::Mp3Stream {
    enum Kind { kMpeg, kSndfile, kVorbis, kOpus } kind = kMpeg;
    int fd = -1;
    off_t sizeAtOpen = 0;
    // MPEG
    Walk walk;
    FrameReader reader;
    mpg123_handle* handle = nullptr;
    // libsndfile
    SNDFILE* sound = nullptr;
    SF_INFO soundInfo = {};
    bool soundFloat = false;
    std::vector<int> soundInts;
    std::vector<float> soundFloats;
    // libvorbisfile
    OggVorbis_File* vorbis = nullptr;
    int vorbisLink = -1;            // the logical stream being decoded
    bool vorbisChained = false;     // opened as a stream, read only from the start
    std::vector<int16_t> vorbisSamples;
    // libopusfile
    OggOpusFile* opus = nullptr;

    int outRate = 0;
    long partRate = 0;              // rate of the part being decoded; 0 before the first
    Converter converters[kMaxConverters];
    Converter* converter = nullptr; // for that part; null when it has the output rate
    bool seekDirect = false;        // one part at the output rate: the decoder seeks sample-exactly
    std::vector<int16_t> pending;   // output not yet handed over
    size_t pendingUsed = 0;         // values of it handed over
    int64_t position = 0;
    bool ended = false;
    bool endedEarly = false;
    int16_t input[kInputFrames * 2];
    int16_t converted[kConvertedFrames * 2];  // the converter's output, on its way to `pending`
};

namespace {

void endStream(plat::Mp3Stream* s, bool early)
{
    s->ended = true;
    s->endedEarly = s->endedEarly || early;
}

// Feeds `frames` of `samples` (silence when null) to the converter and keeps
// the outputs that belong to the part.
bool feed(plat::Mp3Stream* s, Converter* c, const int16_t* samples, size_t frames)
{
    static const int16_t kSilence[kInputFrames * 2] = {};
    size_t used = 0;
    for (;;) {
        const int16_t* from = samples ? samples + used * 2 : kSilence;
        size_t count = frames - used;
        if (!samples && count > kInputFrames)
            count = kInputFrames;
        size_t taken = 0;
        size_t done = 0;
        soxr_error_t error = soxr_process(c->soxr, from, count, &taken, s->converted, kConvertedFrames, &done);
        if (error)
            return false;
        int64_t first = c->out > c->keepFrom ? c->out : c->keepFrom;
        int64_t last = c->out + static_cast<int64_t>(done) < c->keepTo ? c->out + static_cast<int64_t>(done) : c->keepTo;
        if (last > first)
            s->pending.insert(s->pending.end(), s->converted + (first - c->out) * 2, s->converted + (last - c->out) * 2);
        c->out += static_cast<int64_t>(done);
        c->in += static_cast<int64_t>(taken);
        used += taken;
        if (used >= frames && done < kConvertedFrames)
            return true;
        if (taken == 0 && done == 0)
            return false;
    }
}

const int64_t kOpenPart = INT64_MAX;

// The part on `c` ends: silence runs its outputs out, which also clears the
// filter of it, and brings the input count to the next whole step.
bool endPart(plat::Mp3Stream* s, Converter* c)
{
    const int64_t partFrames = c->in - c->partIn;
    c->keepTo = c->keepFrom + (partFrames * s->outRate + c->rate / 2) / c->rate;
    // In small steps: the filter needs a few hundred frames of silence, and
    // a part may be a single frame of 1152.
    const size_t kSilenceStep = 128;
    int64_t runIn = 0;
    while (c->out < c->keepTo) {
        if (!feed(s, c, nullptr, kSilenceStep))
            return false;
        runIn += kSilenceStep;
        if (runIn > 16 * static_cast<int64_t>(kInputFrames) + partFrames)
            return false;  // the converter gives no more: never expected
    }
    // The filter is symmetric: with the part's last sample out, the silence
    // fed reaches as far ahead of the part's end as the next part's first
    // outputs will look back. Then on to the next whole step.
    int64_t more = (c->stepIn - c->in % c->stepIn) % c->stepIn;
    while (more > 0) {
        const size_t n = more < static_cast<int64_t>(kInputFrames) ? static_cast<size_t>(more) : kInputFrames;
        if (!feed(s, c, nullptr, n))
            return false;
        more -= static_cast<int64_t>(n);
    }
    return true;
}

Converter* converterFor(plat::Mp3Stream* s, long rate)
{
    for (Converter& c : s->converters)
        if (c.rate == rate)
            return &c;
    for (Converter& c : s->converters)
        if (c.rate == 0) {
            c.soxr = newResampler(rate, s->outRate);
            if (!c.soxr)
                return nullptr;
            c.rate = rate;
            const long divisor = greatestCommonDivisor(rate, s->outRate);
            c.stepIn = rate / divisor;
            c.stepOut = s->outRate / divisor;
            return &c;
        }
    return nullptr;
}

void finishPart(plat::Mp3Stream* s)
{
    if (s->converter && !endPart(s, s->converter))
        endStream(s, true);
    s->converter = nullptr;
}

// A new part begins at `rate`.
bool beginPart(plat::Mp3Stream* s, long rate)
{
    finishPart(s);
    s->partRate = rate;
    if (rate == s->outRate)
        return true;
    Converter* c = converterFor(s, rate);
    if (!c)
        return false;
    c->keepFrom = c->in / c->stepIn * c->stepOut;
    c->keepTo = kOpenPart;
    c->partIn = c->in;
    s->converter = c;
    return true;
}

void takeDecoded(plat::Mp3Stream* s, size_t frames)
{
    if (!s->converter)
        s->pending.insert(s->pending.end(), s->input, s->input + frames * 2);
    else if (!feed(s, s->converter, s->input, frames))
        endStream(s, true);
}

bool fileShrunk(const plat::Mp3Stream* s)
{
    struct stat info;
    return fstat(s->fd, &info) != 0 || info.st_size < s->sizeAtOpen;
}

void decodeMpeg(plat::Mp3Stream* s)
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
            finishPart(s);
            endStream(s, true);
        } else if (rate != s->partRate && !beginPart(s, rate)) {
            endStream(s, true);
        }
        return;
    }
    finishPart(s);
    endStream(s, result != MPG123_DONE || s->reader.failed || fileShrunk(s));
}

void decodeSound(plat::Mp3Stream* s)
{
    const int channels = s->soundInfo.channels;
    sf_count_t got;
    if (s->soundFloat) {
        got = sf_readf_float(s->sound, s->soundFloats.data(), static_cast<sf_count_t>(kInputFrames));
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = &s->soundFloats[static_cast<size_t>(i * channels)];
            s->input[i * 2] = clip16(lrintf(frame[0] * 32768.0f));
            s->input[i * 2 + 1] = clip16(lrintf(frame[channels > 1 ? 1 : 0] * 32768.0f));
        }
    } else {
        got = sf_readf_int(s->sound, s->soundInts.data(), static_cast<sf_count_t>(kInputFrames));
        for (sf_count_t i = 0; i < got; ++i) {
            const int* frame = &s->soundInts[static_cast<size_t>(i * channels)];
            // To 16 bits rounding to the nearest, as sox does.
            s->input[i * 2] = clip16((static_cast<long>(frame[0]) + 0x8000) >> 16);
            s->input[i * 2 + 1] = clip16((static_cast<long>(frame[channels > 1 ? 1 : 0]) + 0x8000) >> 16);
        }
    }
    if (got > 0)
        takeDecoded(s, static_cast<size_t>(got));
    if (got < static_cast<sf_count_t>(kInputFrames)) {
        finishPart(s);
        endStream(s, sf_error(s->sound) != SF_ERR_NO_ERROR || fileShrunk(s));
    }
}

// Ogg Vorbis as oggdec decodes it: ov_read's 16-bit samples; a chained
// file's links may change rate (a new part) and channels.
void decodeVorbis(plat::Mp3Stream* s)
{
    int link = 0;
    const long bytes = ov_read(s->vorbis, reinterpret_cast<char*>(s->vorbisSamples.data()),
                               static_cast<int>(s->vorbisSamples.size() * 2), 0, 2, 1, &link);
    if (bytes == OV_HOLE)
        return;  // a gap in the data: decoding goes on after it
    if (bytes <= 0) {
        finishPart(s);
        endStream(s, bytes < 0 || fileShrunk(s));
        return;
    }
    const vorbis_info* vi = ov_info(s->vorbis, link);
    if (!vi || vi->channels < 1) {
        finishPart(s);
        endStream(s, true);
        return;
    }
    if (link != s->vorbisLink) {
        s->vorbisLink = link;
        if (vi->rate != s->partRate && !beginPart(s, vi->rate)) {
            endStream(s, true);
            return;
        }
    }
    const size_t channels = static_cast<size_t>(vi->channels);
    const size_t frames = static_cast<size_t>(bytes) / 2 / channels;
    for (size_t done = 0; done < frames && !s->ended;) {
        const size_t count = frames - done < kInputFrames ? frames - done : kInputFrames;
        for (size_t i = 0; i < count; ++i) {
            const int16_t* frame = &s->vorbisSamples[(done + i) * channels];
            s->input[i * 2] = frame[0];
            s->input[i * 2 + 1] = frame[channels > 1 ? 1 : 0];
        }
        takeDecoded(s, count);
        done += count;
    }
}

// Ogg Opus as opusdec decodes it without dither: 48 kHz floats, rounded.
void decodeOpus(plat::Mp3Stream* s)
{
    int link = 0;
    const int frames = op_read_float(s->opus, s->soundFloats.data(), static_cast<int>(s->soundFloats.size()), &link);
    if (frames == OP_HOLE)
        return;  // a gap in the data: decoding goes on after it
    const int channels = op_channel_count(s->opus, link);
    if (frames <= 0 || channels < 1) {
        finishPart(s);
        endStream(s, frames < 0 || channels < 1 || fileShrunk(s));
        return;
    }
    for (size_t done = 0; done < static_cast<size_t>(frames) && !s->ended;) {
        const size_t count = static_cast<size_t>(frames) - done < kInputFrames ? static_cast<size_t>(frames) - done : kInputFrames;
        for (size_t i = 0; i < count; ++i) {
            const float* frame = &s->soundFloats[(done + i) * static_cast<size_t>(channels)];
            s->input[i * 2] = clip16(lrintf(frame[0] * 32768.0f));
            s->input[i * 2 + 1] = clip16(lrintf(frame[channels > 1 ? 1 : 0] * 32768.0f));
        }
        takeDecoded(s, count);
        done += count;
    }
}

// Decodes the next block into `pending`.
void decodeMore(plat::Mp3Stream* s)
{
    if (s->kind == plat::Mp3Stream::kMpeg)
        decodeMpeg(s);
    else if (s->kind == plat::Mp3Stream::kVorbis)
        decodeVorbis(s);
    else if (s->kind == plat::Mp3Stream::kOpus)
        decodeOpus(s);
    else
        decodeSound(s);
}

void resetOutput(plat::Mp3Stream* s)
{
    for (Converter& c : s->converters) {
        soxr_delete(c.soxr);
        c = Converter();
    }
    s->converter = nullptr;
    s->partRate = 0;
    s->pending.clear();
    s->pendingUsed = 0;
    s->position = 0;
    s->ended = false;
    s->endedEarly = false;
}

bool openVorbisStream(plat::Mp3Stream* s);

// Opens the decoder at the start of the sound.
bool restart(plat::Mp3Stream* s)
{
    resetOutput(s);
    long rate = 0;
    if (s->kind == plat::Mp3Stream::kSndfile) {
        rate = s->soundInfo.samplerate;
        if (sf_seek(s->sound, 0, SEEK_SET) != 0) {
            endStream(s, true);
            return false;
        }
    } else if (s->kind == plat::Mp3Stream::kOpus) {
        rate = 48000;
        if (op_pcm_seek(s->opus, 0) != 0) {
            endStream(s, true);
            return false;
        }
    } else if (s->kind == plat::Mp3Stream::kVorbis) {
        s->vorbisLink = 0;
        if (s->vorbisChained && !openVorbisStream(s)) {
            endStream(s, true);
            return false;
        }
        const vorbis_info* vi = ov_info(s->vorbis, 0);
        if (!vi || (!s->vorbisChained && ov_pcm_seek(s->vorbis, 0) != 0)) {
            endStream(s, true);
            return false;
        }
        rate = vi->rate;
    } else {
        // A fresh decoder, as at open: nothing of the previous pass carries over.
        if (s->handle) {
            mpg123_close(s->handle);
            mpg123_delete(s->handle);
        }
        s->reader.at = 0;
        s->reader.segment = 0;
        s->reader.failed = false;
        // The walk has confirmed every frame: the decoder's own look at the
        // next frame before taking one would refuse a rate change at the
        // first frame (free format needs that look to learn the size).
        s->handle = newHandle(MPG123_GAPLESS | (s->walk.freeFormat ? 0 : MPG123_NO_READAHEAD));
        int channels = 0;
        int encoding = 0;
        if (!s->handle || mpg123_replace_reader_handle(s->handle, readerRead, readerSeek, nullptr) != MPG123_OK ||
            mpg123_open_handle(s->handle, &s->reader) != MPG123_OK ||
            mpg123_getformat(s->handle, &rate, &channels, &encoding) != MPG123_OK) {
            endStream(s, true);
            return false;
        }
    }
    if (!beginPart(s, rate)) {
        endStream(s, true);
        return false;
    }
    return true;
}

size_t vorbisRead(void* to, size_t size, size_t count, void* source)
{
    const plat::Mp3Stream* s = static_cast<const plat::Mp3Stream*>(source);
    if (size == 0 || count == 0)
        return 0;
    ssize_t got;
    do
        got = read(s->fd, to, size * count);
    while (got < 0 && errno == EINTR);
    return got > 0 ? static_cast<size_t>(got) / size : 0;
}

int vorbisSeek(void* source, ogg_int64_t offset, int whence)
{
    const plat::Mp3Stream* s = static_cast<const plat::Mp3Stream*>(source);
    return lseek(s->fd, static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
}

long vorbisTell(void* source)
{
    const plat::Mp3Stream* s = static_cast<const plat::Mp3Stream*>(source);
    return static_cast<long>(lseek(s->fd, 0, SEEK_CUR));
}

// Whether the file is Ogg and its first packet starts with `magic`.
bool oggFirstPacketIs(const unsigned char* data, int64_t size, const char* magic)
{
    if (size < 28 || std::memcmp(data, "OggS", 4) != 0)
        return false;
    const int64_t packet = 27 + data[26];
    const int64_t length = static_cast<int64_t>(std::strlen(magic));
    return size >= packet + length && std::memcmp(data + packet, magic, static_cast<size_t>(length)) == 0;
}

// libvorbisfile on the file from its start, with these callbacks.
bool openVorbisFile(plat::Mp3Stream* s, const ov_callbacks& callbacks)
{
    if (lseek(s->fd, 0, SEEK_SET) != 0)
        return false;
    s->vorbis = new (std::nothrow) OggVorbis_File();
    if (!s->vorbis)
        return false;
    // On failure libvorbisfile has let go of all it took.
    if (ov_open_callbacks(s, s->vorbis, nullptr, 0, callbacks) != 0) {
        delete s->vorbis;
        s->vorbis = nullptr;
        return false;
    }
    return true;
}

// One link of an Ogg file: a logical stream from its first page on.
struct OggLink {
    int serial;
    long rate;
    ogg_int64_t samples;  // up to its last page that dates them
};

// The links of an Ogg Vorbis file in order, from its pages as libogg finds
// them (checksums checked). A page of a stream that no first page began
// counts as a link of its own, so that such a file reads as chained.
std::vector<OggLink> oggLinks(int fd)
{
    std::vector<OggLink> links;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    off_t at = 0;
    for (;;) {
        ogg_page page;
        const int got = ogg_sync_pageout(&sync, &page);
        if (got == 1) {
            const int serial = ogg_page_serialno(&page);
            const bool known = !links.empty() && links.back().serial == serial;
            if (!known) {
                long rate = 0;
                // The identification header: "\x01vorbis", version, channels, rate.
                if (ogg_page_bos(&page) && page.body_len >= 16 && std::memcmp(page.body, "\x01vorbis", 7) == 0)
                    rate = static_cast<long>(page.body[12] | page.body[13] << 8 | page.body[14] << 16 |
                                             static_cast<unsigned long>(page.body[15]) << 24);
                links.push_back({serial, rate, 0});
            }
            const ogg_int64_t granule = ogg_page_granulepos(&page);
            if (granule > 0)
                links.back().samples = granule;
            continue;
        }
        if (got < 0)
            continue;  // bytes skipped before a page
        char* buffer = ogg_sync_buffer(&sync, 65536);
        const ssize_t bytes = buffer ? pread(fd, buffer, 65536, at) : -1;
        if (bytes <= 0)
            break;
        ogg_sync_wrote(&sync, static_cast<long>(bytes));
        at += bytes;
    }
    ogg_sync_clear(&sync);
    return links;
}

// A chained file, opened as a stream from its start: libvorbisfile's
// seekable open walks the whole chain and, where a later link's headers are
// damaged, fails and leaks what it read of them. As a stream it only ever
// reads the link it decodes, and a damaged one ends the sound there.
bool openVorbisStream(plat::Mp3Stream* s)
{
    if (s->vorbis) {
        ov_clear(s->vorbis);
        delete s->vorbis;
        s->vorbis = nullptr;
    }
    return openVorbisFile(s, {vorbisRead, nullptr, nullptr, nullptr});
}

bool openVorbis(plat::Mp3Stream* s, plat::Mp3Info* info)
{
    std::vector<OggLink> links = oggLinks(s->fd);
    s->vorbisChained = links.size() > 1;
    if (!(s->vorbisChained ? openVorbisStream(s) : openVorbisFile(s, {vorbisRead, vorbisSeek, nullptr, vorbisTell})))
        return false;
    s->kind = plat::Mp3Stream::kVorbis;
    const vorbis_info* vi = ov_info(s->vorbis, 0);
    if (!vi || vi->channels < 1 || vi->rate < 1000 || vi->rate > 384000)
        return false;
    // ov_read hands over at most this much at a time, whatever the channels.
    s->vorbisSamples.resize(kInputFrames * 8);
    if (!s->vorbisChained) {
        // libvorbisfile's own account, which allows for a stream that does
        // not start at sample 0.
        const long count = ov_streams(s->vorbis);
        const ogg_int64_t total = ov_pcm_total(s->vorbis, -1);
        s->seekDirect = count == 1 && vi->rate == s->outRate && ov_seekable(s->vorbis) && total >= 0;
        links.clear();
        for (long link = 0; link < count; ++link) {
            const vorbis_info* li = ov_info(s->vorbis, static_cast<int>(link));
            const ogg_int64_t samples = ov_pcm_total(s->vorbis, static_cast<int>(link));
            links.push_back({0, li ? li->rate : 0, samples > 0 ? samples : 0});
        }
    }
    std::snprintf(info->format, sizeof info->format, "Ogg Vorbis");
    info->rateCount = 0;
    long lastRate = 0;
    double seconds = 0.0;
    for (const OggLink& link : links) {
        if (link.rate <= 0)
            continue;
        if (link.rate != lastRate) {
            if (info->rateCount < plat::Mp3Info::kMaxRates)
                info->rates[info->rateCount] = static_cast<int>(link.rate);
            ++info->rateCount;
            lastRate = link.rate;
        }
        seconds += static_cast<double>(link.samples) / link.rate;
    }
    info->channels = vi->channels;
    info->lengthMs = static_cast<int64_t>(seconds * 1000.0 + 0.5);
    return info->rateCount > 0;
}

int opusRead(void* source, unsigned char* to, int bytes)
{
    const size_t got = vorbisRead(to, 1, bytes > 0 ? static_cast<size_t>(bytes) : 0, source);
    return static_cast<int>(got);
}

int opusSeek(void* source, opus_int64 offset, int whence)
{
    return vorbisSeek(source, offset, whence);
}

opus_int64 opusTell(void* source)
{
    return vorbisTell(source);
}

bool openOpus(plat::Mp3Stream* s, plat::Mp3Info* info)
{
    if (lseek(s->fd, 0, SEEK_SET) != 0)
        return false;
    const OpusFileCallbacks callbacks = {opusRead, opusSeek, opusTell, nullptr};
    int error = 0;
    s->opus = op_open_callbacks(s, &callbacks, nullptr, 0, &error);
    if (!s->opus)
        return false;
    s->kind = plat::Mp3Stream::kOpus;
    const int channels = op_channel_count(s->opus, 0);
    if (channels < 1)
        return false;
    // op_read_float hands over at most this much at a time, whatever the channels.
    s->soundFloats.resize(kInputFrames * 8);
    const opus_int64 total = op_pcm_total(s->opus, -1);
    // Opus's own seek decodes from a pre-roll before the point, which comes
    // close to, but not exactly on, the samples that playing through gives:
    // a seek decodes up to its point instead.
    s->seekDirect = false;
    std::snprintf(info->format, sizeof info->format, "Ogg Opus");
    info->rates[0] = 48000;
    info->rateCount = 1;
    info->channels = channels;
    info->lengthMs = millisecondsOf(static_cast<double>(total), 48000);
    return true;
}

bool openSndfile(plat::Mp3Stream* s, plat::Mp3Info* info)
{
    s->sound = sf_open_fd(s->fd, SFM_READ, &s->soundInfo, SF_FALSE);
    if (!s->sound)
        return false;
    const SF_INFO& si = s->soundInfo;
    // libsndfile reads MPEG audio too, more trustingly than the walk over
    // the frames: what that walk did not take is not taken here either.
    if ((si.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG || si.channels < 1 || si.samplerate < 1000 ||
        si.samplerate > 384000) {
        sf_close(s->sound);
        s->sound = nullptr;
        return false;
    }
    s->kind = plat::Mp3Stream::kSndfile;
    s->soundFloat = sndfileReadsFloat(si.format);
    if (s->soundFloat)
        s->soundFloats.resize(kInputFrames * static_cast<size_t>(si.channels));
    else
        s->soundInts.resize(kInputFrames * static_cast<size_t>(si.channels));
    s->seekDirect = si.samplerate == s->outRate && si.seekable;
    std::snprintf(info->format, sizeof info->format, "%s", sndfileFormatName(si.format));
    info->rates[0] = si.samplerate;
    info->rateCount = 1;
    info->channels = si.channels;
    info->lengthMs = millisecondsOf(static_cast<double>(si.frames), si.samplerate);
    return true;
}

bool openMpeg(plat::Mp3Stream* s, const unsigned char* data, int64_t size, plat::Mp3Info* info)
{
    int64_t start = 0;
    int64_t end = size;
    bool isRiff = false;
    if (riffMpegData(data, size, &start, &end, &isRiff))
        s->walk.tags += start + (size - end);
    else if (isRiff)
        return false;  // other sound in RIFF: not MPEG, whatever its bytes look like
    else if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return false;  // MPEG in RIFF without a data chunk
    walkFrames(data, start, end, &s->walk);
    const Walk& walk = s->walk;
    if (walk.frames == 0)
        return false;
    s->reader.fd = s->fd;
    s->reader.segments = &walk.segments;
    s->reader.patches = &walk.patches;
    s->reader.total = walk.segments.back().joined + walk.segments.back().length;
    if (!restart(s))
        return false;
    const off_t tagged = mpg123_length(s->handle);
    long delay = -1;
    long padding = -1;
    double unused = 0.0;
    mpg123_getstate(s->handle, MPG123_ENC_DELAY, &delay, &unused);
    mpg123_getstate(s->handle, MPG123_ENC_PADDING, &padding, &unused);
    // The decoder's own seek counts samples in frames of one size: one rate,
    // one layer, one encoder tag at most (as files joined together have
    // more), and a length of its own (from the tag, or guessed from the
    // size) that is that of the frames there: it seeks by that length, so a
    // cut or damaged file would end elsewhere after a seek.
    const int64_t audioFrames = walk.frames - (walk.firstIsInfo ? 1 : 0);
    // Without an encoder tag that length is a guess, which fuzzed files
    // showed to be off by a sample: those seek by decoding up to the point.
    const bool tagFits = walk.firstIsInfo && delay >= 0 && padding >= 0 &&
                         tagged == audioFrames * walk.spf - delay - padding;
    s->seekDirect = walk.rateCount == 1 && walk.rates[0] == s->outRate && walk.infoFrames <= 1 && !walk.spfChanges &&
                    tagFits;
    std::snprintf(info->format, sizeof info->format, "MPEG audio");
    for (int i = 0; i < plat::Mp3Info::kMaxRates; ++i)
        info->rates[i] = walk.rates[i];
    info->rateCount = walk.rateCount;
    info->channels = walk.channels;
    // The encoder tag's length where it fits what is there, else the frames'.
    info->lengthMs = static_cast<int64_t>(walk.seconds * 1000.0 + 0.5);
    if (walk.rateCount == 1 && delay >= 0 && padding >= 0 && tagged > 0 && tagged <= walk.samples)
        info->lengthMs = static_cast<int64_t>(tagged) * 1000 / walk.rates[0];
    info->skippedBytes = walk.damage;
    info->tagBytes = walk.tags;
    return true;
}
}

namespace plat {

Mp3Stream* openMp3Stream(const char* path, int outRate, Mp3Info* info)
{
    Mp3Info scratch;
    if (!info)
        info = &scratch;
    *info = Mp3Info();
    std::call_once(s_libraryReady, initLibrary);
    if (!s_libraryOk || outRate <= 0) {
        std::snprintf(info->found, sizeof info->found, "cannot be decoded (libmpg123 did not start)");
        return nullptr;
    }
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        info->missing = errno == ENOENT;
        std::snprintf(info->found, sizeof info->found, "cannot be read (%s)", std::strerror(errno));
        return nullptr;
    }
    struct stat fileInfo;
    if (fstat(fd, &fileInfo) != 0 || !S_ISREG(fileInfo.st_mode)) {
        std::snprintf(info->found, sizeof info->found, "%s",
                      S_ISDIR(fileInfo.st_mode) ? "is a folder" : "is no regular file");
        close(fd);
        return nullptr;
    }
    if (fileInfo.st_size == 0) {
        std::snprintf(info->found, sizeof info->found, "is empty");
        close(fd);
        return nullptr;
    }
    Mp3Stream* s = new (std::nothrow) Mp3Stream();
    if (!s) {
        close(fd);
        return nullptr;
    }
    s->fd = fd;
    s->sizeAtOpen = fileInfo.st_size;
    s->outRate = outRate;
    // Room for a block converted from the lowest rate, so it never grows.
    s->pending.reserve(2 * 8192);

    const int64_t size = fileInfo.st_size;
    void* mapped = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        std::snprintf(info->found, sizeof info->found, "cannot be read (%s)", std::strerror(errno));
        closeMp3Stream(s);
        return nullptr;
    }
    const unsigned char* data = static_cast<const unsigned char*>(mapped);
    int64_t riffStart = 0;
    int64_t riffEnd = 0;
    bool isRiff = false;
    const bool riffMpeg = riffMpegData(data, size, &riffStart, &riffEnd, &isRiff);
    bool opened = false;
    // Containers of other sound first (a WAV's samples can look like MPEG
    // frames), then MPEG audio. libsndfile gets only files whose first bytes
    // name its formats: it reads MPEG audio too, through a libmpg123 handle
    // of its own that prints to the terminal.
    // Ogg Vorbis and Opus through libvorbisfile and libopusfile, as oggdec
    // and opusdec read them (libsndfile seeks Vorbis wrongly near its end,
    // and leaks on broken Ogg headers: it gets no Ogg file).
    const bool ogg = size >= 4 && std::memcmp(data, "OggS", 4) == 0;
    if (oggFirstPacketIs(data, size, "\x01vorbis"))
        opened = openVorbis(s, info) && restart(s);
    else if (oggFirstPacketIs(data, size, "OpusHead"))
        opened = openOpus(s, info) && restart(s);
    else if (!riffMpeg && !ogg && isSndfileMagic(data, size) && (isRiff || std::memcmp(data, "RIFF", 4) != 0))
        opened = openSndfile(s, info) && restart(s);
    if (!opened && s->kind == Mp3Stream::kMpeg)
        opened = openMpeg(s, data, size, info);
    if (!opened)
        describe(data, size, info->found, sizeof info->found);
    munmap(mapped, static_cast<size_t>(size));
    if (!opened) {
        closeMp3Stream(s);
        return nullptr;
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
    if (s->seekDirect && (s->handle || s->sound || s->vorbis || s->opus)) {
        s->pending.clear();
        s->pendingUsed = 0;
        s->ended = false;
        s->endedEarly = false;
        bool landed;
        if (s->kind == Mp3Stream::kMpeg) {
            landed = mpg123_seek(s->handle, static_cast<off_t>(frame), SEEK_SET) >= 0;
        } else if (s->kind == Mp3Stream::kOpus) {
            const opus_int64 frames = op_pcm_total(s->opus, -1);
            landed = op_pcm_seek(s->opus, frame < frames ? frame : frames) == 0;
        } else if (s->kind == Mp3Stream::kVorbis) {
            const ogg_int64_t frames = ov_pcm_total(s->vorbis, -1);
            landed = ov_pcm_seek(s->vorbis, frame < frames ? frame : frames) == 0;
        } else {
            const sf_count_t frames = s->soundInfo.frames;
            landed = sf_seek(s->sound, frame < frames ? frame : frames, SEEK_SET) >= 0;
        }
        if (landed) {
            // Past the end the stream simply stands at its end.
            s->position = frame;
            return true;
        }
    }
    // Otherwise from the start, reading up to the frame: the parts and the
    // converters' state then are those of playing from the start.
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
    for (Converter& c : s->converters)
        soxr_delete(c.soxr);
    if (s->handle) {
        mpg123_close(s->handle);
        mpg123_delete(s->handle);
    }
    if (s->sound)
        sf_close(s->sound);
    if (s->vorbis) {
        ov_clear(s->vorbis);
        delete s->vorbis;
    }
    if (s->opus)
        op_free(s->opus);
    if (s->fd >= 0)
        close(s->fd);
    delete s;
}

} // namespace plat
