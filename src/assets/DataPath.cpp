// SPDX-License-Identifier: MIT
#include "assets/DataPath.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>


namespace {

// Finds the folder that holds the show's files and turns file names into paths inside it.
// chooseDataDir tests its candidates with holdsShow, normalizes the winner with withSlash and
// hands it out ending in '/'. dataPath depends on that slash, since it joins folder and name
// without adding one. installedShowDir derives an installed folder from the running program's own
// location. Nothing is kept between calls: results go into the caller's buffers, and failure is a
// return of false.
bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals component apart from letter case, or
// component itself when there is none.
std::string matchCase(const std::string& folder, const std::string& component)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return component;
    std::string found = component;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
            // The name is copied because closedir may invalidate the entry. When several names
            // differ only in case, the first one in directory order wins.
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// dir with exactly one trailing '/'.
std::string withSlash(const char* dir)
{
    std::string text(dir);
    // The size test keeps the root as "/", while "data//" shrinks to "data" here and gets its
    // single slash back below.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (text != "/")
        text += '/';
    return text;
}

// A relative folder as the user can find it: prefixed with the current one.
std::string shownPlace(const std::string& dir)
{
    if (!dir.empty() && dir[0] == '/')
        return dir;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof(cwd)))
        return dir;
    // cwd[1] is the terminator only when the current folder is "/"; dropping the separator then
    // gives "/data/" instead of "//data/".
    return std::string(cwd) + (cwd[1] ? "/" : "") + dir;
}

std::string showFileExamples(const char* const* names, int count)
{
    std::string text;
    for (int i = 0; i < count && i < 2; ++i)
        text += (i ? ", " : "") + std::string(names[i]);
    return count > 2 ? text + ", ..." : text;
}

} // namespace

bool holdsShow(const char* dir, const char* const* names, int count)
{
    const std::string folder = withSlash(dir);
    for (int i = 0; i < count; ++i) {
        struct stat st;
        // A directory that happens to bear one of the names does not count.
        if (::stat((folder + names[i]).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return true;
    }
    return false;
}

bool installedDataDir(const char* programPath, char* out, size_t outSize)
{
    std::string path(programPath ? programPath : "");
    const size_t file = path.rfind('/');
    if (file == std::string::npos)
        return false;
    // <prefix>/bin/ostravelle: drop the program, then its folder.
    std::string binDir = path.substr(0, file);
    const size_t bin = binDir.rfind('/');
    // "/opt/show/bin/ostravelle" gives binDir "/opt/show/bin" and prefix "/opt/show". For
    // "/bin/ostravelle" the prefix is empty, and the result is "/share/ostravelle/".
    const std::string prefix = bin == std::string::npos ? std::string() : binDir.substr(0, bin);
    return formatPath(out, outSize, "%s/share/ostravelle/", prefix.c_str());
}

bool installedShowDir(char* out, size_t outSize)
{
    char program[4096];
    // readlink writes no terminator, so one byte is held back for the one added below.
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof(program) - 1);
    if (length <= 0)
        return false;
    program[length] = '\0';
    return installedDataDir(program, out, outSize);
}

bool chooseDataDir(const char* given, const char* localDir, const char* installedDir,
                   const char* const* showFiles, int showFileCount, char* out, size_t outSize,
                   char* error, size_t errorSize)
{
    if (errorSize > 0)
        error[0] = '\0';
    const std::string examples = showFileExamples(showFiles, showFileCount);
    std::string chosen;
    if (given) {
        const std::string dir = withSlash(given);
        if (!holdsShow(dir.c_str(), showFiles, showFileCount)) {
            std::snprintf(error, errorSize,
                          "no show found: '%s' holds none of the show's files (%s); "
                          "pass --data the folder that holds them",
                          dir.c_str(), examples.c_str());
            return false;
        }
        chosen = dir;
    } else if (holdsShow(localDir, showFiles, showFileCount)) {
        chosen = withSlash(localDir);
    } else if (installedDir && holdsShow(installedDir, showFiles, showFileCount)) {
        chosen = withSlash(installedDir);
    } else {
        std::string places = shownPlace(withSlash(localDir));
        if (installedDir)
            places += " or " + withSlash(installedDir);
        std::snprintf(error, errorSize,
                      "no show found in %s (looked for %s); run it from the build folder (cd build) "
                      "or pass --data DIR",
                      places.c_str(), examples.c_str());
        return false;
    }
    // The limit applies even when out is larger. The trailing '/' counts towards it.
    if (chosen.size() > DATA_DIR_MAX || !formatPath(out, outSize, "%s", chosen.c_str())) {
        std::snprintf(error, errorSize, "the show's folder '%s' is too long (at most %zu characters)",
                      chosen.c_str(), DATA_DIR_MAX);
        return false;
    }
    return true;
}

bool dataPath(const char* dataDir, const char* name, char* out, size_t outSize)
{
    if (outSize == 0)
        return false;
    // Filled before the checks, so each later return of false leaves out terminated.
    std::snprintf(out, outSize, "%s%s", dataDir, name ? name : "");
    if (!name)
        return false;

    std::string text(name);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    bool escapes = !text.empty() && text[0] == '/';
    // "C:\art\Sky.tga" is "C:/art/Sky.tga" by now, so the test for a leading '/' missed it.
    // Without its drive it splits into "art" and "Sky.tga", and only "Sky.tga" is kept.
    if (text.size() >= 2 && text[1] == ':') {
        escapes = true;
        text.erase(0, 2);
    }

    std::vector<std::string> components;
    bool parent = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        if (part == "..")
            parent = true;
        // ".." stays in the list so that the cut below can recognize it as the last component:
        // "../art/sky.tga" becomes "sky.tga", but "art/.." is refused. Empty parts from doubled or
        // trailing slashes are dropped.
        if (!part.empty() && part != ".")
            components.push_back(part);
        start = end + 1;
    }
    if (components.empty())
        return false;
    if (escapes || parent) {
        std::string last = components.back();
        components.assign(1, last);
        if (last == "..")
            return false;
    }

    std::string path(dataDir);
    for (size_t i = 0; i < components.size(); ++i) {
        std::string candidate = path + components[i];
        if (!exists(candidate)) {
            std::string folder = path;
            if (!folder.empty() && folder.back() == '/')
                folder.pop_back();
            // Earlier components already have the spelling found on disk, so the search opens the
            // right folder. Without a match the name stays as written, and the function can still
            // return true for a file that does not exist.
            candidate = path + matchCase(folder, components[i]);
        }
        path = candidate;
        if (i + 1 < components.size())
            path += '/';
    }
    if (path.size() + 1 > outSize)
        return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

bool formatPath(char* out, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, size, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, without the terminator, so n equal to
    // size already means it was cut. A negative n is a formatting error.
    return n >= 0 && static_cast<size_t>(n) < size;
}
