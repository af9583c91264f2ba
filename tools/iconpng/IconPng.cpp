// Writes the program's own icon (resources/AppIcon.h, the pixels the window
// and the setup dialog show) as a PNG file, for the desktop entry of an
// installed program.
//
//   ostravelle_icon_png PATH
#include "resources/AppIcon.h"

#include <png.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostravelle_icon_png PATH\n");
        return 2;
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = kAppIconWidth;
    image.height = kAppIconHeight;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[1], 0, kAppIconPixels, 0, nullptr)) {
        std::fprintf(stderr, "ostravelle_icon_png: cannot write %s: %s\n", argv[1], image.message);
        return 1;
    }
    return 0;
}
