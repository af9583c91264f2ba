// SPDX-License-Identifier: MIT
// Split capture: segments, pieces and the join. See SplitCapture.h.
#include "capture/SplitCapture.h"

#include "capture/Segments.h"
#include "capture/ShowSound.h"
#include "capture/VideoEncoder.h"
#include "platform/PlatMp3.h"
#include "platform/PlatProcess.h"
#include "services/CiSound.h"
#include "services/DataDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Cuts one capture into segments that separate runs can render, then joins the pieces into one
// video or frame folder. Planning, rendering and joining each work out the same spans from the
// settings through describe and meet on disk: the pieces folder holds the pieces and a manifest of
// the settings they share. Planning and rendering create that manifest or check it; joining needs
// it to be there already. A piece is rendered under a temporary name and renamed when complete,
// and pieceProblem decides what complete means for the plan, the renderer and the join alike.
const char kManifest[] = "segments";

// The mode a file made with `mode` gets under the process's umask (the
// temporary names are made private).
mode_t asNewFile(mode_t mode)
{
    // umask has no call that just reads it, so it is set to 0 and put back at once. With a mask of
    // 022, 0666 becomes 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return mode & ~mask;
}

// What every piece of one capture shares; a run with other settings would
// make pieces that do not fit together.
std::string manifestText(const SplitSettings& settings)
{
    const CaptureSettings& capture = *settings.capture;
    std::ostringstream text;
    // The text is compared as a whole, so a setting that changes the pictures has to appear here
    // or pieces of two different captures could be mixed. The index of the segment being rendered
    // stays out, since it differs between runs of one capture.
    text << "ostravelle split capture\n"
         << "version " << OSTRAVELLE_VERSION << "\n"
         << "size " << settings.width << "x" << settings.height << "\n"
         << "fps " << capture.m_fps << "\n"
         << "seed " << capture.m_seed << "\n"
         << "start-at " << capture.m_startAtMs << "\n"
         << "stop-at " << capture.m_stopAtMs << "\n"
         << "quality " << capture.m_crf << "\n"
         << "preset " << (capture.m_preset ? capture.m_preset : "") << "\n"
         << "segments " << settings.segments << "\n";
    return text.str();
}

bool readFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

// The first line where two manifests differ, for the message.
std::string firstDifference(const std::string& mine, const std::string& theirs)
{
    std::istringstream a(mine), b(theirs);
    std::string lineA, lineB;
    while (std::getline(a, lineA)) {
        if (!std::getline(b, lineB) || lineA != lineB)
            return "'" + lineB + "' where this run has '" + lineA + "'";
    }
    // Every line of this run's manifest was matched, so the difference lies after its end.
    return "more lines than this run's";
}

// What the steps derive from the settings. It keeps a pointer to them, so the settings must
// outlive it.
struct Split {
    const SplitSettings* settings = nullptr;
    bool video = false;
    std::string pieces;  // the pieces folder, as given
    FrameSpan whole = {0, -1};
    int step = 1;
};

Split describe(const SplitSettings& settings)
{
    Split split;
    split.settings = &settings;
    split.video = captureIsVideo(settings.capture->m_path);
    split.pieces = piecesFolder(settings.capture->m_path);
    split.whole = captureFrames(settings.capture->m_fps, settings.capture->m_startAtMs, settings.capture->m_stopAtMs);
    // At 60 fps a video is cut on multiples of 120 frames, where a whole run would place its
    // keyframes. Frame folders have no such grid and can be cut at any frame.
    split.step = split.video ? captureGopFrames(settings.capture->m_fps) : 1;
    return split;
}

std::string extensionOf(const char* path)
{
    const size_t length = std::strlen(path);
    // The last four characters, dot included, which fits the two endings captureIsVideo accepts.
    // Callers use it for videos.
    return length > 4 ? std::string(path + length - 4) : std::string();
}

std::string pieceName(const Split& split, int index)
{
    char name[64];
    // Segment 3 becomes piece_0003 for a folder and piece_0003.mp4 for a video whose output ends
    // in .mp4.
    std::snprintf(name, sizeof(name), "piece_%04d", index);
    return split.video ? name + extensionOf(split.settings->capture->m_path) : std::string(name);
}

std::string describeSegment(int index, FrameSpan segment)
{
    return "segment " + std::to_string(index) + " (frames " + std::to_string(segment.first) + "-" +
           std::to_string(segment.last) + ")";
}

// Frames in a video, counted by ffprobe; -1 when it cannot be read.
int64_t videoFrames(const std::string& path)
{
    std::string out, why;
    // Counting packets avoids decoding the pictures. The file: prefix keeps a path with a colon in
    // it from being taken for a protocol.
    if (!plat::runChildForOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                                  "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", "file:" + path},
                                 4096, 120000, &out, &why))
        return -1;
    char* end = nullptr;
    long long frames = std::strtoll(out.c_str(), &end, 10);
    // When no digit was parsed, end still points at the start of the output, and that counts as
    // unreadable rather than as 0 frames.
    return end != out.c_str() ? frames : -1;
}

// Why `path` does not hold exactly the frames of `segment`; empty when it does.
std::string pieceProblem(const Split& split, const std::string& path, FrameSpan segment)
{
    const int64_t wanted = segment.last - segment.first + 1;
    std::error_code error;
    if (split.video) {
        if (!fs::is_regular_file(path, error))
            return "missing";
        const int64_t got = videoFrames(path);
        if (got < 0)
            return "cannot be read";
        // For a video the number of frames is the whole test; the pictures are not compared.
        if (got != wanted)
            return "holds " + std::to_string(got) + " of " + std::to_string(wanted) + " frames";
        return "";
    }
    if (!fs::is_directory(path, error))
        return "missing";
    // A frame file is an 18-byte header and 3 bytes a pixel: 1920x1080 gives 6220818. The cast
    // comes first so that the product is taken in the wide type.
    const uintmax_t size = 18 + static_cast<uintmax_t>(split.settings->width) * split.settings->height * 3;
    int64_t missing = 0;
    int64_t firstMissing = -1;
    for (int64_t k = segment.first; k <= segment.last; ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame_%06lld.tga", static_cast<long long>(k));
        // A file of another size, such as one cut short while being written, counts as missing.
        // Names carry the whole show's frame numbers, not numbers within the segment.
        if (!fs::is_regular_file(path + name, error) || fs::file_size(path + name, error) != size) {
            if (firstMissing < 0)
                firstMissing = k;
            ++missing;
        }
    }
    if (missing > 0)
        return std::to_string(missing) + " of " + std::to_string(wanted) + " frames missing or damaged (the first " +
               std::to_string(firstMissing) + ")";
    return "";
}

// Makes the pieces folder and its manifest, or checks that the manifest
// there is this capture's. Several segments may start at once: the manifest
// appears whole or not at all (written aside, then linked to its name).
bool claimPiecesFolder(const Split& split)
{
    const std::string mine = manifestText(*split.settings);
    const std::string path = split.pieces + "/" + kManifest;
    // An existing folder is the normal case, since the plan or another segment may have made it;
    // the manifest then tells whose it is.
    if (mkdir(split.pieces.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "ostravelle: cannot create the folder '%s'\n", split.pieces.c_str());
        return false;
    }
    std::string theirs;
    if (!readFile(path, &theirs)) {
        std::string aside = split.pieces + "/.segments.XXXXXX";
        std::vector<char> name(aside.begin(), aside.end());
        name.push_back('\0');
        int fd = mkstemp(name.data());
        bool written = fd >= 0 && fchmod(fd, asNewFile(0666)) == 0 &&
                       write(fd, mine.data(), mine.size()) == static_cast<ssize_t>(mine.size());
        // close stands before written in the condition so that the descriptor is closed even after
        // a failed write. An error from close also counts as not written.
        written = fd >= 0 && close(fd) == 0 && written;
        // link fails when the name is taken, where rename would replace the manifest another run
        // has just put there.
        bool linked = written && link(name.data(), path.c_str()) == 0;
        // The temporary name goes in either case; after a successful link the manifest keeps the
        // file under its own name.
        if (fd >= 0)
            unlink(name.data());
        if (linked)
            return true;
        // The link may have failed because another run was first. Its manifest is read now and
        // compared below like one that was there from the start.
        if (!readFile(path, &theirs)) {
            std::fprintf(stderr, "ostravelle: cannot write '%s'\n", path.c_str());
            return false;
        }
    }
    if (theirs != mine) {
        std::fprintf(stderr, "ostravelle: %s holds the pieces of another capture (%s): join or remove them first\n",
                     split.pieces.c_str(), firstDifference(mine, theirs).c_str());
        return false;
    }
    return true;
}

// True when the pieces folder holds this capture's manifest (one line on
// stderr when not).
bool piecesAreOurs(const Split& split)
{
    std::string theirs;
    // Unlike claimPiecesFolder this creates nothing: a join without a manifest has no pieces to
    // work on.
    if (!readFile(split.pieces + "/" + kManifest, &theirs)) {
        std::fprintf(stderr, "ostravelle: no pieces of this capture: %s/%s not found\n", split.pieces.c_str(),
                     kManifest);
        return false;
    }
    const std::string mine = manifestText(*split.settings);
    if (theirs != mine) {
        std::fprintf(stderr, "ostravelle: %s holds the pieces of another capture (%s)\n", split.pieces.c_str(),
                     firstDifference(mine, theirs).c_str());
        return false;
    }
    return true;
}

bool renameFrames(const std::string& from, const std::string& to, FrameSpan segment)
{
    // Each frame keeps its file name and just changes folder, so the segments cannot collide in
    // the target. Nothing is copied, which requires both folders to be on one file system.
    for (int64_t k = segment.first; k <= segment.last; ++k) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame_%06lld.tga", static_cast<long long>(k));
        if (std::rename((from + name).c_str(), (to + name).c_str()) != 0)
            return false;
    }
    return true;
}

std::string parentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // "a/b/show.mp4" gives "a/b", "/show.mp4" gives "/", and a bare "show.mp4" gives ".", so the
    // result can be put before a slash.
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new name beside `path` for what becomes it once complete.
std::string asideOf(const std::string& path)
{
    // It stays in the same folder because the final rename works within one file system.
    // "out/show.mp4" gives "out/.show.mp4.partial.XXXXXX", whose last six letters mkstemp or
    // mkdtemp fill in.
    return parentOf(path) + "/." + baseOf(path) + ".partial.XXXXXX";
}

bool joinFrames(const Split& split, const std::vector<FrameSpan>& segments)
{
    const std::string out = split.settings->capture->m_path;
    std::error_code error;
    const bool exists = fs::exists(out, error);
    if (exists && !fs::is_directory(out, error)) {
        std::fprintf(stderr, "ostravelle: %s exists and is not a folder\n", out.c_str());
        return false;
    }
    // A new folder appears only once it holds every frame; into an existing
    // one the frames go as one run would write them.
    std::string target = out;
    if (!exists) {
        std::string aside = asideOf(out);
        std::vector<char> name(aside.begin(), aside.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) {
            std::fprintf(stderr, "ostravelle: cannot create a folder beside %s\n", out.c_str());
            return false;
        }
        target = name.data();
        // mkdtemp makes the folder private to its owner; this gives it the mode a plain mkdir
        // would have.
        chmod(target.c_str(), asNewFile(0777));
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        // Empty segments have no piece. The index still counts them, so it matches the number in
        // the piece's name.
        if (segments[i].last >= segments[i].first &&
            !renameFrames(split.pieces + "/" + pieceName(split, static_cast<int>(i)), target, segments[i])) {
            std::fprintf(stderr, "ostravelle: moving the frames of segment %zu failed\n", i);
            return false;
        }
    }
    if (!exists && std::rename(target.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "ostravelle: moving the frames into %s failed\n", out.c_str());
        return false;
    }
    return true;
}

// The list ffmpeg's concat reader takes: one quoted line per piece.
bool writeJoinList(const Split& split, const std::vector<FrameSpan>& segments, const std::string& listPath)
{
    std::ofstream list(listPath, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].last < segments[i].first)
            continue;
        std::error_code error;
        // ffmpeg takes a relative name in the list from the list's own folder, not from the
        // working directory, hence the absolute path.
        std::string path = fs::absolute(split.pieces + "/" + pieceName(split, static_cast<int>(i)), error).string();
        std::string quoted;
        // Inside single quotes a quote cannot be escaped, so it closes the string, adds an escaped
        // quote and opens it again: it's becomes it'\''s.
        for (char c : path)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        list << "file '" << quoted << "'\n";
    }
    // Closing flushes the last buffered lines, so a full disk shows in the stream's state before
    // it is tested.
    list.close();
    return static_cast<bool>(list);
}

bool joinVideo(const Split& split, const std::vector<FrameSpan>& segments)
{
    const CaptureSettings& capture = *split.settings->capture;
    const std::string out = capture.m_path;
    const std::string listPath = split.pieces + "/join.txt";
    if (!writeJoinList(split, segments, listPath)) {
        std::fprintf(stderr, "ostravelle: cannot write %s\n", listPath.c_str());
        return false;
    }
    // The sound a whole run gives its video: the show's own decoding, from
    // the first frame's sample to the end of the last frame.
    const std::string track = std::string(g_dataDir) + SOUND_TRACK_FILE;
    int soundFd = -1;
    plat::Mp3Stream* stream = plat::openMp3Stream(track.c_str(), SOUND_MIX_RATE, nullptr);
    if (!stream) {
        struct stat info;
        std::fprintf(stderr, "ostravelle: %s %s, the video has no sound\n", track.c_str(),
                     stat(track.c_str(), &info) == 0 ? "cannot be read" : "not found");
    } else {
        const int64_t from = soundFrameOfVideoFrame(split.whole.first, capture.m_fps, SOUND_MIX_RATE);
        // The end is the first sample of the frame after the last one, so the last picture has
        // sound for its full length. Frames 0 to 119 at 60 fps get exactly two seconds.
        const int64_t to = soundFrameOfVideoFrame(split.whole.last + 1, capture.m_fps, SOUND_MIX_RATE);
        const bool written = writeShowSound(stream, from, to - from, &soundFd);
        plat::closeMp3Stream(stream);
        if (!written) {
            std::fprintf(stderr, "ostravelle: cannot write the show's sound for ffmpeg\n");
            return false;
        }
    }
    std::string aside = asideOf(out);
    std::vector<char> name(aside.begin(), aside.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        std::fprintf(stderr, "ostravelle: cannot create a file beside %s\n", out.c_str());
        if (soundFd >= 0)
            close(soundFd);
        return false;
    }
    // mkstemp was needed to reserve a unique name; ffmpeg opens the file itself by that name.
    close(fd);
    const std::string temporary = name.data();
    const std::string sound = soundFd >= 0 ? showSoundPath(soundFd) : std::string();
    // The temporary name ends in random letters, so ffmpeg cannot tell the container from it and
    // has to be given the format. The comparison ignores case, as captureIsVideo does.
    const char* format = strcasecmp(extensionOf(out.c_str()).c_str(), ".mkv") == 0 ? "matroska" : "mp4";
    std::string why;
    plat::ChildProcess ffmpeg;
    plat::ChildOutcome outcome;
    bool ok = plat::startChild(joinArguments(listPath.c_str(), sound.empty() ? nullptr : sound.c_str(),
                                             SOUND_MIX_RATE, format, temporary.c_str()),
                               plat::ChildStream::Null, plat::ChildStream::Inherit, plat::ChildStream::Inherit,
                               &ffmpeg, &why) &&
              plat::finishChild(&ffmpeg, -1, &outcome);
    // The sound file has no name and lives by its descriptor, so it is closed after finishChild,
    // once ffmpeg is done with it.
    if (soundFd >= 0)
        close(soundFd);
    const int64_t total = split.whole.last - split.whole.first + 1;
    // A clean exit of ffmpeg is not enough: the joined file must also hold as many frames as the
    // whole span before it may take the output's name.
    const int64_t got = ok ? videoFrames(temporary) : -1;
    if (!ok || got != total) {
        // Both messages share one argument list; the second has no conversions and ignores the
        // numbers.
        std::fprintf(stderr, ok ? "ostravelle: the joined video holds %lld of %lld frames\n"
                                : "ostravelle: joining the pieces with ffmpeg failed\n",
                     static_cast<long long>(got), static_cast<long long>(total));
        std::remove(temporary.c_str());
        return false;
    }
    // mkstemp made the file readable by its owner alone; it gets ordinary permissions before it
    // appears under its final name.
    chmod(temporary.c_str(), asNewFile(0666));
    // rename replaces an earlier video in one step, so the output's name does not stand for a
    // half-written file.
    if (std::rename(temporary.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "ostravelle: moving the video to %s failed\n", out.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::vector<FrameSpan> allSegments(const Split& split)
{
    std::vector<FrameSpan> segments;
    // Empty spans are kept so that an index in the list is the segment's number, which the piece
    // names and messages use.
    for (int i = 0; i < split.settings->segments; ++i)
        segments.push_back(captureSegment(split.whole, split.step, i, split.settings->segments));
    return segments;
}
} // namespace

std::string piecesFolder(const char* out)
{
    std::string path = out;
    // "shots" and "shots/" must lead to the same folder, "shots.pieces". A lone "/" is left as it
    // is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path + ".pieces";
}

int printSplitPlan(const SplitSettings& settings)
{
    const Split split = describe(settings);
    if (split.whole.last < split.whole.first) {
        std::fprintf(stderr, "ostravelle: no frame lies between --start-at and the end of the run\n");
        return 1;
    }
    // Planning already writes the manifest, so segments started from this plan with other settings
    // are refused.
    if (!claimPiecesFolder(split))
        return 1;
    std::error_code error;
    // The plan goes to stdout, one item a line with the name last, and messages go to stderr, so
    // the plan can be read by a program.
    std::printf("pieces %s\n", fs::absolute(split.pieces, error).lexically_normal().c_str());
    std::printf("data %s\n", fs::absolute(g_dataDir, error).lexically_normal().c_str());
    const std::vector<FrameSpan> segments = allSegments(split);
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].last < segments[i].first)
            continue;
        const std::string name = pieceName(split, static_cast<int>(i));
        // A damaged or incomplete piece is listed as missing too, since renderSegment would render
        // it again.
        const bool done = pieceProblem(split, split.pieces + "/" + name, segments[i]).empty();
        std::printf("segment %zu frames %lld-%lld %s %s\n", i, static_cast<long long>(segments[i].first),
                    static_cast<long long>(segments[i].last), done ? "done" : "missing", name.c_str());
    }
    return 0;
}

int renderSegment(const SplitSettings& settings, GlWindow* window)
{
    const Split split = describe(settings);
    const FrameSpan segment = captureSegment(split.whole, split.step, settings.segment, settings.segments);
    if (segment.last < segment.first) {
        // More segments than the capture can be cut into: nothing to do.
        std::fprintf(stderr, "ostravelle: segment %d of %d holds no frame\n", settings.segment, settings.segments);
        // A surplus segment is a success, so a caller that starts one run per index sees no
        // failure. It is an error when the whole capture is empty.
        return split.whole.last < split.whole.first ? 1 : 0;
    }
    if (!claimPiecesFolder(split))
        return 1;
    const std::string what = describeSegment(settings.segment, segment);
    const std::string piece = split.pieces + "/" + pieceName(split, settings.segment);
    std::error_code error;
    if (fs::exists(piece, error)) {
        // A complete piece is kept, which makes it cheap to start a segment again. An incomplete
        // one is removed, because a folder cannot be renamed onto one that still holds files.
        if (pieceProblem(split, piece, segment).empty()) {
            std::fprintf(stderr, "ostravelle: %s is already there\n", what.c_str());
            return 0;
        }
        fs::remove_all(piece, error);
    }
    // Rendered aside; the piece gets its name once it is complete.
    std::string aside = split.pieces + "/." + pieceName(split, settings.segment) + ".XXXXXX";
    const std::string extension = split.video ? extensionOf(settings.capture->m_path) : std::string();
    // The ending must come last: runOffline tells a video from a frame folder by it. mkstemps is
    // given its length so that it fills in the letters before it.
    aside += extension;
    std::vector<char> name(aside.begin(), aside.end());
    name.push_back('\0');
    bool made = false;
    if (split.video) {
        const int fd = mkstemps(name.data(), static_cast<int>(extension.size()));
        made = fd >= 0 && close(fd) == 0;
    } else {
        made = mkdtemp(name.data()) != nullptr;
    }
    if (!made) {
        std::fprintf(stderr, "ostravelle: cannot create a piece in %s\n", split.pieces.c_str());
        return 1;
    }
    const std::string temporary = name.data();
    CaptureSettings capture = *settings.capture;
    // The settings hold just a pointer, so temporary must stay alive and unchanged until
    // runOffline returns.
    capture.m_path = temporary.c_str();
    // joinVideo adds the sound in one stretch, so there is no seam in it where two pieces meet.
    capture.m_silent = true;
    // At 60 fps a segment of frames 120 to 239 starts at 2000 ms and stops at 3999, one before
    // frame 240's time. The last segment takes over the capture's own stop.
    segmentTimes(segment, split.whole, capture.m_fps, settings.capture->m_stopAtMs, &capture.m_startAtMs,
                 &capture.m_stopAtMs);
    int status = runOffline(capture, window);
    chmod(temporary.c_str(), asNewFile(split.video ? 0666 : 0777));
    // Status 0 does not prove the piece whole: a run ended by a close request after some frames
    // also returns 0. The frames are therefore checked before the piece gets its name.
    std::string problem = status == 0 ? pieceProblem(split, temporary, segment) : std::string();
    // Another run of the same segment may have named its piece meanwhile.
    if (status == 0 && problem.empty() && std::rename(temporary.c_str(), piece.c_str()) != 0 &&
        !pieceProblem(split, piece, segment).empty())
        problem = "cannot be named " + piece;
    // After a successful rename there is nothing left under this name; otherwise it clears away
    // the unfinished or surplus piece.
    fs::remove_all(temporary, error);
    if (status != 0 || !problem.empty()) {
        if (problem.empty())
            std::fprintf(stderr, "ostravelle: %s failed\n", what.c_str());
        else
            std::fprintf(stderr, "ostravelle: %s failed: the piece %s\n", what.c_str(), problem.c_str());
        // The run's own status is passed on; a piece that failed the check after a run with status
        // 0 gives 1.
        return status != 0 ? status : 1;
    }
    return 0;
}

int joinSegments(const SplitSettings& settings)
{
    const Split split = describe(settings);
    if (split.whole.last < split.whole.first) {
        std::fprintf(stderr, "ostravelle: no frame lies between --start-at and the end of the run\n");
        return 1;
    }
    if (!piecesAreOurs(split))
        return 1;
    const std::vector<FrameSpan> segments = allSegments(split);
    std::string again;
    // The loop goes on after a bad piece, so one attempt reports them all and nothing is moved
    // before every piece has passed.
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].last < segments[i].first)
            continue;
        const std::string name = pieceName(split, static_cast<int>(i));
        const std::string problem = pieceProblem(split, split.pieces + "/" + name, segments[i]);
        if (!problem.empty()) {
            std::fprintf(stderr, "ostravelle: %s: %s %s\n", describeSegment(static_cast<int>(i), segments[i]).c_str(),
                         name.c_str(), problem.c_str());
            // Gathers the numbers for the message below: bad segments 2 and 5 give "2,5".
            again += (again.empty() ? "" : ",") + std::to_string(i);
        }
    }
    if (!again.empty()) {
        std::fprintf(stderr, "ostravelle: not joined: render --segment %s again, then join\n", again.c_str());
        return 1;
    }
    if (!(split.video ? joinVideo(split, segments) : joinFrames(split, segments)))
        return 1;
    std::error_code error;
    // The pieces go only after the join has succeeded, so a failed video join can be repeated. An
    // error while removing them does not change the result, as the output is already in place.
    fs::remove_all(split.pieces, error);
    return 0;
}
