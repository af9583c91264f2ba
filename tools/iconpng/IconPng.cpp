// SPDX-License-Identifier: MIT
// Writes the program's icon, all from the one drawing in AppIconDraw.cpp:
//
//   ostravelle_icon_png THEME_DIR
//       THEME_DIR/<n>x<n>/apps/ostravelle.png for every size a desktop asks
//       for, and THEME_DIR/scalable/apps/ostravelle.svg (Cairo's SVG surface)
//   ostravelle_icon_png --header PATH
//       the pixels the window and the setup dialog show, as a C++ header
//       (resources/AppIcon.h)
#include "AppIconDraw.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Renders the icon to files in one of two modes chosen by main. The theme mode goes through
// writeTheme, which makes each folder before writePng or writeSvg draws into it; the header mode
// prints the pixels from appIconPixels as array text. Helpers report failure as false, and main
// turns that into exit status 1. The first failure ends the run, and files written before it stay.
const int kThemeSizes[] = {16, 24, 32, 48, 64, 128, 256};
// The window's icon: docks and task switchers show 48 pixels and more, so
// the window offers 64 rather than a small one to be blown up.
const int kWindowIconSize = 64;

// Creates each parent from the top down, then the path itself: a/b/c makes a, a/b and a/b/c. A
// folder that already exists is no error, so the tool can run again over the same theme.
bool makeFolders(const std::string& path)
{
    // The search starts at 1 so that the leading slash of an absolute path does not yield an empty
    // folder name.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (::mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool writePng(const std::string& path, int size)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    drawAppIcon(cr, size);
    cairo_destroy(cr);
    // A surface that could not be created carries its error status, so that failure shows up here
    // too.
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

bool writeSvg(const std::string& path)
{
    // 32 units match the design square of drawAppIcon, so its scale is 1 here.
    cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), 32, 32);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    drawAppIcon(cr, 32);
    cairo_destroy(cr);
    // Finishing writes out the rest of the SVG. The status is read after it, to include write
    // errors, and before the surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

bool writeHeader(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    const int n = kWindowIconSize;
    const std::vector<unsigned char> px = appIconPixels(n);
    // The last number is the array length in bytes, four per pixel: 64 * 64 * 4 = 16384.
    std::fprintf(f,
                 "// SPDX-License-Identifier: MIT\n"
                 "// The program icon (window and setup dialog): %d x %d pixels, RGBA, top row\n"
                 "// first. Written by tools/iconpng (ostravelle_icon_png --header).\n"
                 "#pragma once\n\n"
                 "static const int kAppIconWidth = %d;\n"
                 "static const int kAppIconHeight = %d;\n"
                 "static const unsigned char kAppIconPixels[%d] = {\n",
                 n, n, n, n, n * n * 4);
    // Sixteen values, or four pixels, to a line. 16384 divides evenly by 16, so the last line ends
    // with its newline and the closing brace starts a new one.
    for (size_t i = 0; i < px.size(); ++i)
        std::fprintf(f, "%s%d,%s", i % 16 == 0 ? "    " : "", px[i], i % 16 == 15 ? "\n" : " ");
    std::fprintf(f, "};\n");
    return std::fclose(f) == 0;
}

bool writeTheme(const std::string& dir)
{
    for (int size : kThemeSizes) {
        const std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        // The order matters: the PNG is tried only once its folder exists.
        if (!makeFolders(folder) || !writePng(folder + "/ostravelle.png", size)) {
            std::fprintf(stderr, "ostravelle_icon_png: cannot write %s/ostravelle.png\n", folder.c_str());
            return false;
        }
    }
    const std::string folder = dir + "/scalable/apps";
    if (!makeFolders(folder) || !writeSvg(folder + "/ostravelle.svg")) {
        std::fprintf(stderr, "ostravelle_icon_png: cannot write %s/ostravelle.svg\n", folder.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--header") == 0) {
        if (!writeHeader(argv[2])) {
            std::fprintf(stderr, "ostravelle_icon_png: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    // A leading dash is refused so that a mistyped option, or --header without a path, does not
    // become a folder name. Wrong usage returns 2, apart from the 1 of a failed write.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: ostravelle_icon_png THEME_DIR\n"
                             "       ostravelle_icon_png --header PATH\n");
        return 2;
    }
    return writeTheme(argv[1]) ? 0 : 1;
}
