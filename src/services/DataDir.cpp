// SPDX-License-Identifier: MIT
#include "services/DataDir.h"

char g_dataDir[256] = "data/";
