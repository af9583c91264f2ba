// SPDX-License-Identifier: MIT
#include "FuzzSupport.h"

#include "assets/CiLoaderMaster.h"
#include "platform/PlatGl.h"
#include "render/CiTexManagerGL.h"
#include "scene/CiScene.h"
#include "services/CiLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace fuzz {

namespace {

// Sets up and runs what the fuzz targets share. A target's one-time set-up enters a private
// folder, since the paths used afterwards are relative to it; scene targets also need the GL
// context and the texture manager kept in s_texManager. Each scene run then writes its input to a
// file, loads it into a short-lived scene and clears what would carry over. Failed set-up steps
// end in die(), while the file writers return false and leave the decision to their caller.
std::string s_workDir;
CiTexManagerGL* s_texManager = nullptr;

void removeWorkDir()
{
    if (s_workDir.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(s_workDir, ignored);
}

void die(const char* what)
{
    std::fprintf(stderr, "fuzz set-up: %s\n", what);
    std::abort();
}

} // namespace

void enterWorkDir()
{
    if (!s_workDir.empty())
        return;
    struct stat st;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0)
                           ? "/dev/shm"
                           : (tmp && *tmp ? tmp : "/tmp");
    // mkdtemp overwrites the six X's in place, so it needs a writable, NUL-terminated copy and not
    // the string itself.
    std::string pattern = base + "/ostravelle-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        die("cannot make a working folder");
    s_workDir = buffer.data();
    // Registered only once s_workDir holds a path; exit handlers run in reverse order, so the
    // string is still alive when the folder is removed.
    std::atexit(removeWorkDir);
    if (::chdir(s_workDir.c_str()) != 0 || ::mkdir("data", 0755) != 0)
        die("cannot enter the working folder");
}

const std::string& workDir()
{
    return s_workDir;
}

void openGl()
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!plat::openHiddenGlContext(64, 64))
        die("no GL context");
}

CiLog* discardingLog()
{
    // Created on first use, then shared by every caller and kept until the process ends; callers
    // must not delete it.
    static CiLog* log = nullptr;
    if (!log) {
        log = new CiLog();
        log->m_enabled = true;
        log->m_timestamps = false;
        std::snprintf(log->m_fileName, sizeof(log->m_fileName), "%s", "/dev/null");
    }
    return log;
}

bool writeFile(const char* path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose comes first so that the file is closed even after a short write; it also reports
    // errors from flushing buffered bytes.
    return std::fclose(file) == 0 && written;
}

// Call once per process: a second call would find data/Maps already there, and the failing mkdir
// aborts.
void setUpSceneLoading()
{
    enterWorkDir();
    openGl();
    if (::mkdir("data/Maps", 0755) != 0 || !writeJpeg("data/Maps/Wall.jpg", 8, 8, false, false, 0))
        die("cannot write the picture");
    s_texManager = new CiTexManagerGL();
    s_texManager->m_pLog = discardingLog();
    s_texManager->init();
}

// Needs setUpSceneLoading first, because s_texManager is dereferenced here.
void loadSceneFile(int format, const uint8_t* data, size_t size)
{
    const char* path = format == SCENE_FORMAT_G3D ? "data/fuzz.g3d" : "data/fuzz.t3d";
    if (!writeFile(path, data, size))
        die("cannot write the scene file");
    CiLog* log = std::getenv("OSTRAVELLE_FUZZ_LOG") ? discardingLog() : nullptr;
    {
        // The inner scope destroys the scene before its textures are deleted below.
        CiScene scene;
        scene.m_pLog = log;
        scene.m_pTexManager = s_texManager;
        scene.setIndex(0);
        scene.init();
        CiLoaderMaster* master = new CiLoaderMaster();
        master->m_pLog = log;
        master->create();
        master->loadScene(&scene, "fuzz", format, false);
        delete master;
    }
    // Scene 0's material textures live in slots 0..255; a loaded texture is
    // never replaced by deleting, so give the names back here.
    glDeleteTextures(256, s_texManager->m_textures);
    // Zeroed slots keep the next run from deleting stale names; glDeleteTextures ignores zeros.
    std::memset(s_texManager->m_textures, 0, 256 * sizeof(GLuint));
    std::remove(path);
}

bool writeJpeg(const char* path, int width, int height, bool gray, bool progressive, int restartRows, int quality)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so it is set before; quality, progression and
    // restarts come after, or they would be overwritten.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.restart_in_rows = restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * static_cast<size_t>(cinfo.input_components));
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        // With width 8, x 7, c 1 and y 2 the sum is 255 + 85 + 14 = 354, which wraps to 98. Width
        // 1 divides by 1 instead of 0.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < cinfo.input_components; ++c)
                row[static_cast<size_t>(x * cinfo.input_components + c)] =
                    static_cast<unsigned char>((x * 255 / (width > 1 ? width - 1 : 1) + c * 85 + y * 7) & 255);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
}

} // namespace fuzz
