// SPDX-License-Identifier: MIT
// What the fuzz targets share: a private working folder that holds the data
// folder the readers look in (so their fixed "data/" paths land there and
// nothing outside is touched), a hidden GL context for the scene preparation,
// a log writer that formats every line and throws it away, and a small JPEG
// writer for the picture the harnesses and the seed maker need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CiLog;

namespace fuzz {

// Makes a fresh folder (on /dev/shm when it exists: one file is written per
// run), enters it and creates data/ inside; the folder is removed at exit.
// Aborts when that fails, since no run would mean anything.
void enterWorkDir();
const std::string& workDir();

// Opens the hidden GL context once (SDL's offscreen driver unless the
// environment names another); aborts when none can be made.
void openGl();

// A log writer that is switched on, writes no time stamps and appends to
// /dev/null: every line's format and arguments are really formatted.
CiLog* discardingLog();

bool writeFile(const char* path, const uint8_t* data, size_t size);

// Everything the scene-reader targets need once: working folder, GL context,
// and a texture manager whose data folder holds a picture (data/Maps/Wall.jpg)
// that texture names can reach in any letter case.
void setUpSceneLoading();
// Writes data as data/fuzz.<ext> and loads it the way the start-up sequence
// does: a fresh loader master, loadScene(scene, "fuzz", format, no
// extraction), the master deleted; then the scene and the textures it loaded
// are deleted again, so nothing grows from run to run. Loader and scene log
// only when OSTRAVELLE_FUZZ_LOG is set (into discardingLog): a log line costs
// a file open, which would make the runs several times slower.
void loadSceneFile(int format, const uint8_t* data, size_t size);

// Writes a width x height JPEG (3 components, or 1 when gray) with a simple
// gradient; progressive and restartRows pick encoder modes the decoder has to
// handle. False when the file cannot be written.
bool writeJpeg(const char* path, int width, int height, bool gray, bool progressive, int restartRows,
               int quality = 75);

} // namespace fuzz
