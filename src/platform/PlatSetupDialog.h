// SPDX-License-Identifier: MIT
// The modal setup dialog before the show, drawn with Dear ImGui in a small
// borderless window centred on the desktop: icon, a few lines of text, a list
// of choices, a check box, a default button and a cancel button. Nothing
// outside this file knows about ImGui.
#pragma once

namespace plat {

struct SetupDialogDesc {
    const char* title;              // window title (not shown: borderless)
    const char* text;               // static text, lines separated by '\n'
    const char* const* entries;     // the list
    int entryCount;
    int selected;                   // in: preselected entry; out: the choice
    const char* checkLabel;
    bool checked;                   // in: initial state; out: state at confirmation
    const char* okLabel;            // the default button (Enter)
    const char* cancelLabel;        // Escape and closing the window too
    const unsigned char* iconRgba;  // may be null
    int iconWidth;
    int iconHeight;
};

enum class DialogResult { Confirmed, Cancelled, Failed };

DialogResult runSetupDialog(SetupDialogDesc* desc);

// Pixel layout of the dialog; exposed for the tests that click its buttons.
struct DialogLayout {
    int width, height;
    int okX, okY, cancelX, cancelY, buttonWidth, buttonHeight;
};
DialogLayout setupDialogLayout();

} // namespace plat
