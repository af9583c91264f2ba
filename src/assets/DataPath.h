// SPDX-License-Identifier: MIT
// The show's data folder, chosen once at start, and the paths inside it.
//
// dataPath turns a file name taken from a scene file into a path inside the
// data folder. Scene files come from elsewhere (and from Windows), so the name is
// outside input: backslashes count as separators, and a name with a drive
// letter, an absolute path or a ".." component is cut to its last component,
// which keeps every such path inside the data folder. A name that does not
// exist as written is looked up without regard to letter case, component by
// component, since Windows-made files name their pictures in any case.
#pragma once

#include "services/DataDir.h"

#include <cstddef>

// Longest folder name the choice accepts: paths inside it are built in
// 256-character buffers and must leave room for the show's file names.
const size_t DATA_DIR_MAX = 200;

// True when dir (with or without its trailing '/') holds at least one of the
// count files of names as a file (links followed).
bool holdsShow(const char* dir, const char* const* names, int count);

// The installed show beside an installed program: for programPath
// <prefix>/bin/ostravelle (absolute, as /proc/self/exe gives it) the folder
// <prefix>/share/ostravelle/. False when programPath has no folder part or
// the result does not fit.
bool installedDataDir(const char* programPath, char* out, size_t outSize);
// The same for the running program (/proc/self/exe). False when its path
// cannot be read or the result does not fit.
bool installedShowDir(char* out, size_t outSize);

// Chooses the show's folder. given (from --data) when not null, and then only
// it; else localDir when it holds a show, else installedDir (null when
// unknown) when it holds one. "Holds a show" means one of the showFiles is
// there. The choice goes to out with its trailing '/'. False when no folder
// qualifies: error then holds one line (without the program's name) that
// says where the program looked and how to point it at a show.
bool chooseDataDir(const char* given, const char* localDir, const char* installedDir,
                   const char* const* showFiles, int showFileCount, char* out, size_t outSize,
                   char* error, size_t errorSize);

// Writes dataDir (with its trailing '/') followed by the confined name into
// out. False when nothing usable is left of the name or the path does not fit;
// out then holds what fitted of the path as written, for log lines.
bool dataPath(const char* dataDir, const char* name, char* out, size_t outSize);

// snprintf into a path buffer; false when the result did not fit (it is then
// cut, and callers treat the path as unusable).
bool formatPath(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
