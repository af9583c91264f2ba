// SPDX-License-Identifier: MIT
#include "AppIconDraw.h"

#include <cstddef>
#include <cstdint>

namespace {

const double kPi = 3.14159265358979;
// The design is laid out on a 32-unit square and scaled to the size asked for.
const double kDesign = 32.0;

} // namespace

void drawAppIcon(cairo_t* cr, double size)
{
    cairo_save(cr);
    cairo_scale(cr, size / kDesign, size / kDesign);
    const double c = kDesign * 0.5;

    // Dark disc with a vertical shade.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, kDesign);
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
    cairo_restore(cr);
}

std::vector<unsigned char> appIconPixels(int size)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    drawAppIcon(cr, size);
    cairo_destroy(cr);

    // Cairo keeps premultiplied native-endian words; the icon wants straight
    // RGBA bytes, so that the alpha channel alone carries the soft edge.
    cairo_surface_flush(surface);
    std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
            const uint32_t a = p >> 24;
            unsigned char* o = &out[(static_cast<size_t>(y) * size + x) * 4];
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = (p >> (16 - 8 * k)) & 0xFF;
                o[k] = static_cast<unsigned char>(a == 0 ? 0 : (v * 255 + a / 2) / a);
            }
            o[3] = static_cast<unsigned char>(a);
        }
    cairo_surface_destroy(surface);
    return out;
}
