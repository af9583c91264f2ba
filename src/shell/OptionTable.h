// SPDX-License-Identifier: MIT
// A command line written as one table: each row names an option and the value
// it takes, holds its help text and says what it sets (with the range and the
// error line of its value). The parser, the --help listing and the test
// against the manual page all read the same rows, so an option cannot be
// added to one of them and forgotten in another.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

enum class OptionsResult { Run, Help, Version, Error };

// Where a parse writes its one-line error.
struct OptionError {
    char* text;
    size_t size;
};

template <class State>
struct OptionRow {
    // Takes a word of the line that is not an option.
    using Positional = OptionsResult (*)(State* state, const char* word);

    const char* name;   // "--fps"; in a help-only row whatever the help shows
    const char* value;  // the value's name in the help ("N"); null: a switch
    // The help text with its line breaks: the listing puts each line into the
    // help column, so the breaks stay where they read best.
    const char* help;
    // Takes the value (null for a switch) into the state; anything but Run
    // ends the parse. A row without one only shows in the help: another form
    // of the option above it, or a word that is not an option.
    OptionsResult (*set)(State* state, const char* option, const char* value);
};

// An option as the help lists it, for the check against the manual page.
struct OptionForm {
    std::string name;
    std::string value;  // empty for a switch
};

// Writes "  NAME VALUE" padded to `column` (a wider one takes two spaces) and
// the help text's lines, each further one indented to the help column.
void appendOptionHelp(std::string* out, const char* name, const char* value, const char* help, int column);

// Writes the one-line error; returns Error for the setter to hand back.
OptionsResult optionError(OptionError error, const char* format, const char* value = nullptr);

template <class State, size_t N>
std::string optionListing(const OptionRow<State> (&rows)[N], int column)
{
    std::string listing;
    for (const OptionRow<State>& row : rows)
        appendOptionHelp(&listing, row.name, row.value, row.help, column);
    return listing;
}

template <class State, size_t N>
std::vector<OptionForm> optionForms(const OptionRow<State> (&rows)[N])
{
    std::vector<OptionForm> forms;
    for (const OptionRow<State>& row : rows)
        forms.push_back(OptionForm{row.name, row.value ? row.value : ""});
    return forms;
}

// Reads argv[1..] in order through `rows`. A valued option at the end of the
// line is an error worded by `missingValue` (%s: the option); a word no row
// takes goes to `positional` when there is one and it does not start with
// '-', else it is an unknown option.
template <class State, size_t N>
OptionsResult parseOptionRows(const OptionRow<State> (&rows)[N], int argc, char** argv, State* state,
                              OptionError error, const char* missingValue,
                              typename OptionRow<State>::Positional positional)
{
    error.text[0] = '\0';
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const OptionRow<State>* row = nullptr;
        for (const OptionRow<State>& candidate : rows) {
            if (candidate.set && std::strcmp(arg, candidate.name) == 0) {
                row = &candidate;
                break;
            }
        }
        OptionsResult result;
        if (row) {
            const char* value = nullptr;
            if (row->value) {
                if (i + 1 >= argc)
                    return optionError(error, missingValue, arg);
                value = argv[++i];
            }
            result = row->set(state, row->name, value);
        } else if (positional && arg[0] != '-') {
            result = positional(state, arg);
        } else {
            result = optionError(error, "unknown option '%s'", arg);
        }
        if (result != OptionsResult::Run)
            return result;
    }
    return OptionsResult::Run;
}
