// SPDX-License-Identifier: MIT
#include "shell/OptionTable.h"

// Lays out one option's help entry in two columns and formats a parse's one-line error.
void appendOptionHelp(std::string* out, const char* name, const char* value, const char* help, int column)
{
    std::string left = std::string("  ") + name;
    if (value)
        left += std::string(" ") + value;
    const size_t helpColumn = static_cast<size_t>(column) + 2;
    // With column 17 the help starts at 19: "  --fps N" (9 characters) gets 10 spaces, while "
    // --audio-offset MS" (19) gets two and its first line starts at 21.
    left.append(left.size() + 2 > helpColumn ? 2 : helpColumn - left.size(), ' ');
    *out += left;
    for (const char* line = help; *line;) {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        if (line != help)
            out->append(helpColumn, ' ');
        out->append(line, length);
        *out += '\n';
        line += length + (end ? 1 : 0);
    }
}

OptionsResult optionError(OptionError error, const char* format, const char* value)
{
    std::snprintf(error.text, error.size, format, value);
    return OptionsResult::Error;
}
