// SPDX-License-Identifier: MIT
// The scene inspector's command line: `ostravelle-scene NAME [--t3d]
// [--extract] [--log] [--data DIR]`, read once in its main before anything
// opens.
#pragma once

#include "inspector/SceneInspector.h"
#include "shell/OptionTable.h"

#include <cstddef>
#include <string>
#include <vector>

// The --help text.
std::string inspectorUsage();

// The options --help lists, in its order.
std::vector<OptionForm> listedInspectorOptions();

// Fills `options`; on Error `error` holds a one-line message.
OptionsResult parseInspectorOptions(int argc, char** argv, InspectorOptions* options, char* error,
                                    size_t errorSize);
