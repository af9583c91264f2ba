// SPDX-License-Identifier: MIT
// Modal message boxes. Without a reachable display, or when boxes are switched
// to standard error (unattended runs: capture, timedemo), the text goes to stderr
// as "caption: text".
#pragma once

namespace plat {

enum class BoxIcon { Error, Exclamation };

void showMessageBox(const char* text, const char* caption, BoxIcon icon);

// Unattended runs have nobody to click a box away.
void setMessageBoxesToStderr(bool toStderr);

} // namespace plat
