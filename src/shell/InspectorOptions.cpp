// SPDX-License-Identifier: MIT
#include "shell/InspectorOptions.h"

#include "assets/CiLoaderMaster.h"

#include <cstdio>
#include <cstring>

namespace {
const char kSynopsis[] = "usage: ostravelle-scene NAME [--t3d] [--extract] [--log] [--data DIR]\n";

// The width of the option column of --help.
const int HELP_COLUMN = 12;

struct InspectorParse {
    InspectorOptions* options;
    OptionError error;
};

const OptionsResult RUN = OptionsResult::Run;

// Every option once, in the order of --help (NAME is the one word that is not
// an option: takeName reads it).
const OptionRow<InspectorParse> kOptionRows[] = {
    {"NAME", nullptr,
     "the scene's bare name, such as boxen: NAME.g3d (or NAME.t3d) in\n"
     "the show's folder",
     nullptr},
    {"--t3d", nullptr, "read the own chunked format (NAME.t3d, unpacked from NAME.rar)",
     [](InspectorParse* p, const char*, const char*) { return p->options->format = SCENE_FORMAT_T3D, RUN; }},
    {"--extract", nullptr,
     "unpack NAME.g3d (or NAME.t3d) from NAME.rar into the show's\n"
     "folder instead of reading it",
     [](InspectorParse* p, const char*, const char*) { return p->options->extract = true, RUN; }},
    {"--log", nullptr, "write the load's log lines to LogFile.txt",
     [](InspectorParse* p, const char*, const char*) { return p->options->log = true, RUN; }},
    {"--data", "DIR",
     "the show's folder (default: data/ in the current folder when it\n"
     "holds the scene or the show, else the installed show)",
     [](InspectorParse* p, const char*, const char* v) {
         if (!*v)
             return optionError(p->error, "option --data needs a folder");
         p->options->dataDir = v;
         return RUN;
     }},
    {"--help", nullptr, "show this text",
     [](InspectorParse*, const char*, const char*) { return OptionsResult::Help; }},
    {"--version", nullptr, "show the version",
     [](InspectorParse*, const char*, const char*) { return OptionsResult::Version; }},
};

OptionsResult takeName(InspectorParse* parse, const char* word)
{
    if (parse->options->name) {
        std::snprintf(parse->error.text, parse->error.size, "one scene name only ('%s' and '%s')",
                      parse->options->name, word);
        return OptionsResult::Error;
    }
    parse->options->name = word;
    return RUN;
}
} // namespace

std::string inspectorUsage()
{
    return kSynopsis + optionListing(kOptionRows, HELP_COLUMN);
}

std::vector<OptionForm> listedInspectorOptions()
{
    return optionForms(kOptionRows);
}

OptionsResult parseInspectorOptions(int argc, char** argv, InspectorOptions* options, char* error,
                                    size_t errorSize)
{
    *options = InspectorOptions{};
    InspectorParse parse = {options, OptionError{error, errorSize}};
    // The folder is the only value here: missing or empty, it is missing.
    const OptionsResult result =
        parseOptionRows(kOptionRows, argc, argv, &parse, parse.error, "option %s needs a folder", takeName);
    if (result != OptionsResult::Run)
        return result;
    if (!options->name)
        return optionError(parse.error, "no scene name");
    // A bare name: the loader builds <data>/<name>.g3d from it, so a folder
    // part would reach outside the show's folder.
    if (!*options->name || std::strchr(options->name, '/') || std::strcmp(options->name, "..") == 0)
        return optionError(parse.error, "'%s' is not a bare scene name (such as boxen)", options->name);
    return OptionsResult::Run;
}
