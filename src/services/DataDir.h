// SPDX-License-Identifier: MIT
// The show's data folder, chosen once at start: every service, loader and
// renderer that opens one of the show's files builds its path from it.
#pragma once

// The folder every path of the show's files starts with, trailing '/'
// included: "data/" until main has chosen the show's folder, which it does
// before anything opens. Objects copy it into their m_dataDir when built.
extern char g_dataDir[256];
