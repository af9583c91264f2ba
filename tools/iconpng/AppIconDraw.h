// SPDX-License-Identifier: MIT
// The program icon, drawn in code so that the window, the setup dialog and the
// desktop all carry a picture of our own: a dark disc with an orange ring and
// a pair of headphone cups. One drawing for every size and for the scalable
// version, so they all look alike.
#pragma once

#include <cairo.h>

#include <vector>

// Draws the icon into the square (0, 0)-(size, size) of cr's user space, on
// whatever is there (a transparent surface for an icon).
void drawAppIcon(cairo_t* cr, double size);

// The icon as size x size straight (not premultiplied) RGBA pixels, top row
// first: what SDL takes as a window icon.
std::vector<unsigned char> appIconPixels(int size);
