// SPDX-License-Identifier: MIT
// Split capture: one capture cut into segments that separate runs render,
// anywhere and in any order, and a join that makes of their pieces exactly
// what one run makes. The pieces live in OUT.pieces beside the output,
// with a manifest ("segments") that names the capture they belong to; runs
// for another capture refuse to mix with them.
//
// A segment run writes its piece under a temporary name and gives it the
// piece's own name only once it holds every frame of the segment, so a piece
// under its name is finished and checked: a later run of the same segment
// keeps it (a rerun renders only what is missing). The join checks every
// piece again, joins them, and removes the pieces folder.
#pragma once

#include "capture/OfflineRender.h"

#include <string>

struct GlWindow;

struct SplitSettings {
    const CaptureSettings* capture;  // the capture as one run would make it
    int width;                       // picture size of every piece
    int height;
    int segments;                    // how many segments the capture is cut into
    int segment;                     // the one to render (render only)
};

// Makes the pieces folder (or checks that it is this capture's) and prints
// it, the data folder and one line per segment that holds frames:
// "segment I frames A-B done PIECE" (or "missing").
int printSplitPlan(const SplitSettings& settings);

// Renders one segment into its piece in `window` (see runOffline).
int renderSegment(const SplitSettings& settings, GlWindow* window);

// Checks every piece and joins them into the capture's path.
int joinSegments(const SplitSettings& settings);

// The folder that holds the pieces of a capture into `out`.
std::string piecesFolder(const char* out);
