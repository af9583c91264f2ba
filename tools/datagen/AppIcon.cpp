// The program icon drawn with Cairo on a transparent ARGB surface, then
// written out as straight (not premultiplied) RGBA bytes.
#include "AppIcon.h"

#include <cairo.h>

#include <cstdint>
#include <cstdio>

namespace {

const double kPi = 3.14159265358979;

} // namespace

std::vector<unsigned char> drawAppIcon()
{
    const int n = kIconSize;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
    cairo_t* cr = cairo_create(surface);
    const double c = n * 0.5;

    // Dark disc with a vertical shade.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, n);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.22, 0.198, 0.352);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.10, 0.09, 0.16);
    cairo_arc(cr, c, c, 15.0, 0, 2 * kPi);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // Orange ring.
    cairo_set_line_width(cr, 2.4);
    cairo_set_source_rgb(cr, 1.0, 0.55, 0.12);
    cairo_arc(cr, c, c, 13.0, 0, 2 * kPi);
    cairo_stroke(cr);
    // Headband: the upper part of a thinner circle, down to the ear cups.
    cairo_set_line_width(cr, 2.0);
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.95);
    cairo_arc(cr, c, c, 8.5, kPi - 0.24, 2 * kPi + 0.24);
    cairo_stroke(cr);
    // Two ear cups: rounded boxes on the band ends.
    cairo_set_source_rgb(cr, 0.95, 0.95, 1.0);
    for (int side = -1; side <= 1; side += 2) {
        const double x0 = c + side * 8.5 - 2.8, y0 = c + 4.0 - 4.8, w = 5.6, h = 9.6, r = 0.8;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x0 + w - r, y0 + r, r, -kPi / 2, 0);
        cairo_arc(cr, x0 + w - r, y0 + h - r, r, 0, kPi / 2);
        cairo_arc(cr, x0 + r, y0 + h - r, r, kPi / 2, kPi);
        cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_destroy(cr);

    // Cairo keeps premultiplied native-endian words; the icon wants straight
    // RGBA bytes, so that the alpha channel alone carries the soft edge.
    cairo_surface_flush(surface);
    std::vector<unsigned char> out(n * n * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
            const uint32_t a = p >> 24;
            unsigned char* o = &out[(y * n + x) * 4];
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = (p >> (16 - 8 * k)) & 0xFF;
                o[k] = static_cast<unsigned char>(a == 0 ? 0 : (v * 255 + a / 2) / a);
            }
            o[3] = static_cast<unsigned char>(a);
        }
    cairo_surface_destroy(surface);
    return out;
}

bool writeAppIconHeader(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    const std::vector<unsigned char> px = drawAppIcon();
    std::fprintf(f,
                 "// The program icon (window and setup dialog): %d x %d pixels, RGBA, top row\n"
                 "// first. Written by the data generator (tools/datagen, --icon-header).\n"
                 "#pragma once\n\n"
                 "static const int kAppIconWidth = %d;\n"
                 "static const int kAppIconHeight = %d;\n"
                 "static const unsigned char kAppIconPixels[%d] = {\n",
                 kIconSize, kIconSize, kIconSize, kIconSize, kIconSize * kIconSize * 4);
    for (size_t i = 0; i < px.size(); ++i)
        std::fprintf(f, "%s%d,%s", i % 16 == 0 ? "    " : "", px[i], i % 16 == 15 ? "\n" : " ");
    std::fprintf(f, "};\n");
    return std::fclose(f) == 0;
}
