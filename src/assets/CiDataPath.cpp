/*
 * Splits a file name into components, drops empty and "." ones, and rebuilds it below the data
 * folder one component at a time. Each component is tried as written first, and the folder is
 * scanned for a match only when that fails. ciFormatPath is a separate helper that reports cut
 * results.
 */
#include "assets/CiDataPath.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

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
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

bool ciDataPath(const char* dataDir, const char* name, char* out, size_t outSize)
{
    if (outSize == 0)
        return false;
    // Filled in before any check, so each later failure leaves this text in out.
    std::snprintf(out, outSize, "%s%s", dataDir, name ? name : "");
    if (!name)
        return false;

    std::string text(name);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    bool escapes = !text.empty() && text[0] == '/';
    // "C:\maps\wood.jpg" loses its drive here and begins with a slash; as escapes is set, only
    // "wood.jpg" is kept below.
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
        // ".." stays in the list, so a name ending in it is seen and refused below, while
        // "../pics/a.png" is cut to "a.png".
        if (part == "..")
            parent = true;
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
            // Without a match the component stays as written, so a path to a file that does not
            // exist yet can still be returned.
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

bool ciFormatPath(char* out, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, size, format, args);
    va_end(args);
    // vsnprintf returns the full length without the zero byte, so a result equal to size was
    // already cut.
    return n >= 0 && static_cast<size_t>(n) < size;
}
