// SPDX-License-Identifier: MIT
// The pictures of the default show: the thirty fixed backgrounds and overlays
// (with their masks: white where the frame shows through, black where the
// picture replaces it), the glyph sheet, the flare and volumetric-light
// textures, and the material textures the generated scenes name. Every
// picture is drawn in code and written as a JPEG with power-of-two sides.
#pragma once

#include <string>

// Writes every picture into dir; prints the failing file and returns false
// when one cannot be written.
bool writePictures(const std::string& dir);

// The glyph sheet alone (font.jpg): 256 x 256, 16 x 16 cells of 16 pixels;
// characters 32..127 in cells 0..95 and a second style in cells 128..223.
bool writeGlyphSheet(const std::string& path);
