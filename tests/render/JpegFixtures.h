// Where the committed JPEG fixtures are (tests/fixtures/jpeg), wherever the
// test runs from. __FILE__ is absolute, or (with ccache's base_dir) relative
// to the folder the test was compiled in, which is the folder of its program.
#pragma once

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

inline std::string jpegFixture(const char* name)
{
    namespace fs = std::filesystem;
    fs::path source(__FILE__);
    if (source.is_relative()) {
        char exe[PATH_MAX] = {};
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (n > 0)
            source = fs::path(exe).parent_path() / source;
    }
    return (source.parent_path().parent_path() / "fixtures" / "jpeg" / name).lexically_normal().string();
}
