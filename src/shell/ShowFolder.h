// SPDX-License-Identifier: MIT
// Where both programs find the show, chosen once at start before anything
// opens: --data DIR, else data/ in the current folder, else the show
// installed beside the running program.
#pragma once

// Sets g_dataDir. A folder qualifies when it holds one of the show's files
// (the soundtrack or a scene of the show) or one of extraFiles (the scene the
// inspector was asked for). False, after one line on stderr that starts with
// programName and says where it looked, when no folder qualifies.
bool chooseShowFolder(const char* programName, const char* given, const char* const* extraFiles, int extraCount);
