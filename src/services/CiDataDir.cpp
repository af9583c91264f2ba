// SPDX-License-Identifier: MIT
#include "services/CiDataDir.h"

char g_dataDir[256] = "data/";
