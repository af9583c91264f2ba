// SPDX-License-Identifier: MIT
// Fuzz target: the resolver that turns a picture name from a scene file into
// a path in the data folder (dataPath). The first input byte picks the data
// folder (relative or absolute) and the size of the output buffer; the rest
// is the name. A usable result must start with the data folder, have no ".."
// (nor empty) component after it, stay inside the folder when read
// lexically, and fit the buffer; an unusable one must still be terminated
// inside the buffer. Links are not followed: the data folder is the
// program's own.
#include "FuzzSupport.h"

#include "assets/DataPath.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string s_absoluteDataDir;

void fail(const char* why, const char* dataDir, const std::string& name, const char* out)
{
    std::fprintf(stderr, "dataPath: %s\n  data folder '%s'\n  name '%s'\n  result '%s'\n", why, dataDir, name.c_str(),
                 out);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterWorkDir();
    // A few entries to match in another letter case, one level deep and two,
    // and a file beside the data folder that no name may reach.
    const char* folders[] = {"data/Maps", "data/Sub", "data/Sub/Deeper"};
    for (const char* folder : folders)
        ::mkdir(folder, 0755);
    const char* files[] = {"data/font.jpg", "data/Maps/Wall.jpg", "data/Sub/Deeper/Stone.JPG", "secret.jpg"};
    for (const char* file : files)
        fuzz::writeFile(file, reinterpret_cast<const uint8_t*>("x"), 1);
    s_absoluteDataDir = fuzz::workDir() + "/data/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const size_t kSizes[16] = {256, 256, 256, 256, 1, 2, 5, 6, 16, 40, 64, 100, 200, 255, 257, 300};
    const char* dataDir = (data[0] & 1) ? s_absoluteDataDir.c_str() : "data/";
    const size_t outSize = kSizes[(data[0] >> 1) & 15];
    // The name as a C string: it ends at its first zero byte, as in a scene file.
    const std::string name(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));

    // One guard byte past the buffer shows a write beyond outSize.
    std::vector<char> out(outSize + 1, '\x7f');
    const bool usable = dataPath(dataDir, name.c_str(), out.data(), outSize);
    if (out[outSize] != '\x7f')
        fail("wrote past the buffer", dataDir, name, "");
    if (std::memchr(out.data(), '\0', outSize) == nullptr)
        fail("result not terminated inside the buffer", dataDir, name, "");
    if (!usable)
        return 0;

    const std::string path(out.data());
    const size_t prefix = std::strlen(dataDir);
    if (path.compare(0, prefix, dataDir) != 0)
        fail("result does not start with the data folder", dataDir, name, path.c_str());
    const std::string rest = path.substr(prefix);
    if (rest.empty())
        fail("result names the data folder itself", dataDir, name, path.c_str());
    size_t start = 0;
    for (;;) {
        const size_t end = rest.find('/', start);
        const std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "..")
            fail("result has an empty or '..' component", dataDir, name, path.c_str());
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(dataDir).lexically_normal();
    const fs::path relative = fs::path(path).lexically_normal().lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..")
        fail("result leaves the data folder", dataDir, name, path.c_str());
    return 0;
}
