// The program icon, drawn in code so that the window and the setup dialog
// carry a picture of our own: a dark disc with an orange ring and a pair of
// headphone cups, anti-aliased onto a transparent background.
#pragma once

#include <string>
#include <vector>

const int kIconSize = 32;

// RGBA, top row first, kIconSize * kIconSize * 4 bytes.
std::vector<unsigned char> drawAppIcon();

// Writes the icon as a C++ header (resources/AppIcon.h); false on a write error.
bool writeAppIconHeader(const std::string& path);
