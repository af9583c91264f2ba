// SPDX-License-Identifier: MIT
// The scene inspector's command line: `ostravelle-scene NAME [--t3d]
// [--extract] [--log] [--data DIR]`, read once in its main before anything
// opens.
#pragma once

#include "inspector/SceneInspector.h"
#include "shell/Options.h"

#include <cstddef>

extern const char kInspectorUsage[];

// Fills `options`; on Error `error` holds a one-line message.
OptionsResult parseInspectorOptions(int argc, char** argv, InspectorOptions* options, char* error,
                                    size_t errorSize);
