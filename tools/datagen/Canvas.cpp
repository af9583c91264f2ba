// SPDX-License-Identifier: MIT
// Cairo pictures of the data generator and their JPEG encoder. Colour
// pictures are RGB24 image surfaces, coverage pictures A8 ones; the per-pixel
// passes read and write the surface data between a flush and a mark_dirty.
#include "Canvas.h"

#include "Noise.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

// Everything is drawn through one Cairo context bound to the canvas's own surface. The shape
// methods put their colour, operator and line settings between a save and a restore, so one
// shape's settings do not reach the next. Text takes its face from a cache shared by the canvases,
// and the pixel passes change the surface bytes in place. Failures do not stop the drawing: Cairo
// keeps its error in the context and a font that cannot be used sets a flag, and saveJpeg looks at
// both before it creates the file.
const char* const kFontSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kFontSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kFontMonoBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
const char* const kFontSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

namespace {

const float kPi = 3.14159265f;

unsigned char toByte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, matching Cairo's RGB24 words:
// (1, 0.5, 0) becomes 0xFFFF8000. The top byte is unused in that format and is simply filled.
uint32_t pack(Rgb c) { return 0xFF000000u | uint32_t(toByte(c.r)) << 16 | uint32_t(toByte(c.g)) << 8 | toByte(c.b); }

Rgb unpack(uint32_t p)
{
    return Rgb{((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, (p & 0xFF) / 255.0f};
}

// A pixel of a flushed image surface (coverage pictures give grey).
Rgb pixelOf(cairo_surface_t* surface, int x, int y)
{
    // Rows are found by the stride in bytes, not by the width, because Cairo may pad the end of a
    // row.
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8)
        return Rgb{row[x] / 255.0f, row[x] / 255.0f, row[x] / 255.0f};
    return unpack(reinterpret_cast<const uint32_t*>(row)[x]);
}

// One cairo face per font file, made from a FreeType face and kept for the
// whole run (cairo caches the glyphs it renders from it). Faces are made
// straight from the files, not through fontconfig, so the local font
// configuration cannot change the pictures.
cairo_font_face_t* fontFace(const std::string& file)
{
    // Started by the first font request and shared by the later ones.
    static FT_Library library = nullptr;
    static std::map<std::string, cairo_font_face_t*> faces;
    const auto found = faces.find(file);
    if (found != faces.end())
        return found->second;
    // The entry is made before the file is opened, so a failure is remembered as a null face.
    // Later requests for the same file return null at once and the message is printed only once.
    cairo_font_face_t*& made = faces[file];
    made = nullptr;
    FT_Face face = nullptr;
    // The library is started only while it is still null; if that fails, the short circuit keeps
    // FT_New_Face from running without a library.
    if ((!library && FT_Init_FreeType(&library) != 0) || FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "datagen: cannot open font %s\n", file.c_str());
        return nullptr;
    }
    // Cairo does not take over the FreeType face, which has to outlive the Cairo face using it. As
    // the Cairo face stays in the map until the program ends, the FreeType face is not released
    // here.
    made = cairo_ft_font_face_create_for_ft_face(face, 0);
    // Cairo reports failure through an error object rather than a null pointer, so the status has
    // to be asked for.
    if (cairo_font_face_status(made) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "datagen: cannot use font %s\n", file.c_str());
        made = nullptr;
    }
    return made;
}

} // namespace

Rgb mix(Rgb a, Rgb b, float t)
{
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The context is created from m_pSurface, which works because the class declares the surface
// before the context and members are initialised in that order.
Canvas::Canvas(int width, int height, cairo_format_t format)
    : m_width(width),
      m_height(height),
      m_pSurface(cairo_image_surface_create(format, width, height)),
      m_pCr(cairo_create(m_pSurface)),
      m_fontMissing(false)
{
    // Fixed text rendering: grey anti-aliasing, outlines fitted to the pixel
    // grid by the fonts' own hinting, advances rounded to whole pixels.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(m_pCr, options);
    cairo_font_options_destroy(options);
}

// The parameter hides the method of the same name, hence the explicit this.
Canvas::Canvas(int width, int height, Rgb fill) : Canvas(width, height, CAIRO_FORMAT_RGB24) { this->fill(fill); }

// An A8 surface starts out clear and stores alpha only, so the colours given to the drawing
// methods have no effect on it; their alpha does.
Canvas Canvas::coverage(int width, int height) { return Canvas(width, height, CAIRO_FORMAT_A8); }

// Takes over the surface and context and leaves null in the source, so that each is released once.
// The emptied canvas still reports its old size but can only be destroyed.
Canvas::Canvas(Canvas&& other) noexcept
    : m_width(other.m_width),
      m_height(other.m_height),
      m_pSurface(other.m_pSurface),
      m_pCr(other.m_pCr),
      m_fontMissing(other.m_fontMissing)
{
    other.m_pSurface = nullptr;
    other.m_pCr = nullptr;
}

Canvas::~Canvas()
{
    // Both pointers are null after a move. The context holds a reference of its own to the
    // surface, so the canvas gives back two references here.
    if (m_pCr)
        cairo_destroy(m_pCr);
    if (m_pSurface)
        cairo_surface_destroy(m_pSurface);
}

// Sets the colour without a save, so a direct call stays in effect until the source is changed or
// an enclosing save is restored.
void Canvas::source(Rgb c, float a) { cairo_set_source_rgba(m_pCr, c.r, c.g, c.b, a); }

void Canvas::fill(Rgb c)
{
    cairo_save(m_pCr);
    source(c);
    // SOURCE replaces what is there instead of blending over it. On a coverage picture this marks
    // the whole area as covered, whatever the colour, since source defaults to alpha 1.
    cairo_set_operator(m_pCr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(m_pCr);
    cairo_restore(m_pCr);
}

void Canvas::verticalGradient(Rgb top, Rgb bottom)
{
    // Stops at the first and last pixel centres, as a ramp over the rows.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0.5, 0, m_height - 0.5);
    // With 5 rows the ramp runs from 0.5 to 4.5, so row 2, centred at 2.5, gets the exact middle
    // of the two colours.
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_save(m_pCr);
    cairo_set_source(m_pCr, p);
    cairo_paint(m_pCr);
    cairo_restore(m_pCr);
    cairo_pattern_destroy(p);
}

void Canvas::rect(float x0, float y0, float x1, float y1, Rgb c, float a)
{
    // cairo_save does not cover the current path: one left over by a caller using cr() would be
    // filled together with the rectangle. The fill clears the path afterwards, as it does in the
    // other shapes.
    cairo_save(m_pCr);
    source(c, a);
    cairo_rectangle(m_pCr, x0, y0, x1 - x0, y1 - y0);
    cairo_fill(m_pCr);
    cairo_restore(m_pCr);
}

void Canvas::roundedRect(float x0, float y0, float x1, float y1, float radius, Rgb c, float a)
{
    cairo_save(m_pCr);
    source(c, a);
    roundedRectPath(m_pCr, x0, y0, x1, y1, radius);
    cairo_fill(m_pCr);
    cairo_restore(m_pCr);
}

void Canvas::disc(float cx, float cy, float r, Rgb c, float a)
{
    cairo_save(m_pCr);
    source(c, a);
    // Without a new sub-path the arc would be joined by a straight line to a current point left
    // from earlier drawing.
    cairo_new_sub_path(m_pCr);
    cairo_arc(m_pCr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(m_pCr);
    cairo_restore(m_pCr);
}

void Canvas::ring(float cx, float cy, float r, float halfWidth, Rgb c, float a)
{
    cairo_save(m_pCr);
    source(c, a);
    // Cairo wants the full width: a halfWidth of 1.5 gives a band 3 pixels wide, from r - 1.5 to r
    // + 1.5.
    cairo_set_line_width(m_pCr, 2 * halfWidth);
    cairo_new_sub_path(m_pCr);
    cairo_arc(m_pCr, cx, cy, r, 0, 2 * kPi);
    cairo_stroke(m_pCr);
    cairo_restore(m_pCr);
}

void Canvas::line(float x0, float y0, float x1, float y1, float halfWidth, Rgb c, float a)
{
    cairo_save(m_pCr);
    source(c, a);
    cairo_set_line_width(m_pCr, 2 * halfWidth);
    // The caps reach halfWidth beyond both end points, and a line of zero length comes out as a
    // dot.
    cairo_set_line_cap(m_pCr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(m_pCr, x0, y0);
    cairo_line_to(m_pCr, x1, y1);
    cairo_stroke(m_pCr);
    cairo_restore(m_pCr);
}

void Canvas::polygon(const std::vector<float>& xy, Rgb c, float a)
{
    // Fewer than three points enclose no area, so nothing is drawn.
    if (xy.size() < 6)
        return;
    cairo_save(m_pCr);
    source(c, a);
    // Where the outline overlaps itself, areas crossed an even number of times stay empty.
    cairo_set_fill_rule(m_pCr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_move_to(m_pCr, xy[0], xy[1]);
    // Stepping in pairs ignores a lone value at the end of xy.
    for (size_t i = 2; i + 1 < xy.size(); i += 2)
        cairo_line_to(m_pCr, xy[i], xy[i + 1]);
    cairo_close_path(m_pCr);
    cairo_fill(m_pCr);
    cairo_restore(m_pCr);
}

void Canvas::glow(float cx, float cy, float r, Rgb c, float power, float a)
{
    // The falloff curve as enough stops that the straight pieces between
    // them stay below one level of an 8-bit channel.
    const int stops = 32;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    for (int i = 0; i <= stops; ++i) {
        const float t = float(i) / stops;
        // The falloff is carried by alpha while the colour stays the same: with power 2, halfway
        // out (t = 0.5) a quarter of the light is left.
        cairo_pattern_add_color_stop_rgba(p, t, c.r, c.g, c.b, a * std::pow(1.0f - t, power));
    }
    cairo_save(m_pCr);
    cairo_set_source(m_pCr, p);
    // ADD sums the light onto the picture and saturates at full brightness, so overlapping glows
    // get brighter and do not cover one another.
    cairo_set_operator(m_pCr, CAIRO_OPERATOR_ADD);
    cairo_new_sub_path(m_pCr);
    cairo_arc(m_pCr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(m_pCr);
    cairo_restore(m_pCr);
    cairo_pattern_destroy(p);
}

void Canvas::vignette(float strength)
{
    // Zero means no darkening and would divide by zero in the radius below.
    if (strength <= 0)
        return;
    // A radial gradient in the picture's -1..1 square: it reaches zero at
    // u^2 + v^2 = 2 / strength, and stays black beyond.
    const float reach = std::sqrt(2.0f / strength);
    const int stops = 32;
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, reach);
    for (int i = 0; i <= stops; ++i) {
        const float t = float(i) / stops;
        // t is the distance divided by reach, so t * t equals (u^2 + v^2) * strength / 2. For
        // strength 0.5 the reach is 2: the middle of a side (distance 1, t = 0.5) keeps 0.75 and a
        // corner keeps 0.5.
        const float k = 1.0f - t * t;
        cairo_pattern_add_color_stop_rgb(p, t, k, k, k);
    }
    // Matters for a strength above 1, where reach is shorter than the distance to the corners;
    // padding repeats the black last stop there.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_matrix_t toSquare;
    // A pattern matrix maps from drawing coordinates to pattern coordinates: x = 0 becomes -1 and
    // x = m_width becomes 1. On a picture that is not square the circle therefore turns into an
    // ellipse.
    cairo_matrix_init(&toSquare, 2.0 / m_width, 0, 0, 2.0 / m_height, -1, -1);
    cairo_pattern_set_matrix(p, &toSquare);
    cairo_save(m_pCr);
    cairo_set_source(m_pCr, p);
    cairo_set_operator(m_pCr, CAIRO_OPERATOR_MULTIPLY);
    cairo_paint(m_pCr);
    cairo_restore(m_pCr);
    cairo_pattern_destroy(p);
}

// Shared by text and textWidth, so merely measuring with a missing font also makes the later save
// fail. The flag is not reset, and the chosen face and size stay set in the context.
bool Canvas::selectFont(const std::string& fontFile, float pixelSize)
{
    cairo_font_face_t* face = fontFace(fontFile);
    if (!face) {
        m_fontMissing = true;
        return false;
    }
    cairo_set_font_face(m_pCr, face);
    cairo_set_font_size(m_pCr, pixelSize);
    return true;
}

float Canvas::text(const std::string& fontFile, float pixelSize, float x, float y, const std::string& s, Rgb c,
                   float a)
{
    if (!selectFont(fontFile, pixelSize))
        return 0.0f;
    // The advance is used rather than the ink width, so spaces at the end count and the next piece
    // of text can start at x plus the result.
    cairo_text_extents_t extents;
    cairo_text_extents(m_pCr, s.c_str(), &extents);
    cairo_save(m_pCr);
    source(c, a);
    cairo_move_to(m_pCr, x, y);
    cairo_show_text(m_pCr, s.c_str());
    // Showing text leaves a current point behind the last glyph, and cairo_restore would not
    // remove it. Left in place, it would make a following curveThrough start with a line from the
    // text.
    cairo_new_path(m_pCr);
    cairo_restore(m_pCr);
    return static_cast<float>(extents.x_advance);
}

float Canvas::textWidth(const std::string& fontFile, float pixelSize, const std::string& s)
{
    if (!selectFont(fontFile, pixelSize))
        return 0.0f;
    cairo_text_extents_t extents;
    cairo_text_extents(m_pCr, s.c_str(), &extents);
    return static_cast<float>(extents.x_advance);
}

void Canvas::mapPixels(const std::function<Rgb(int x, int y, Rgb p)>& f)
{
    // Coverage pictures are left as they are, and so is a surface in an error state, for which
    // Cairo returns no data.
    if (cairo_image_surface_get_format(m_pSurface) != CAIRO_FORMAT_RGB24 || !cairo_image_surface_get_data(m_pSurface))
        return;
    cairo_surface_flush(m_pSurface);
    unsigned char* data = cairo_image_surface_get_data(m_pSurface);
    const int stride = cairo_image_surface_get_stride(m_pSurface);
    for (int y = 0; y < m_height; ++y) {
        // Pixels are replaced in place, row by row from the top and left to right. f gets each old
        // pixel once, and pack clamps its result, so f may return values outside 0..1.
        uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < m_width; ++x)
            row[x] = pack(f(x, y, unpack(row[x])));
    }
    cairo_surface_mark_dirty(m_pSurface);
}

void Canvas::grain(unsigned seed, float a)
{
    mapPixels([&](int x, int y, Rgb p) {
        // One factor for the three channels changes the brightness but not the hue. With a = 0.1 a
        // noise value of 0 gives 0.9, 0.5 gives 1 and 1 gives 1.1.
        const float k = (1 - a) + a * 2 * hashNoise(x, y, seed);
        return Rgb{p.r * k, p.g * k, p.b * k};
    });
}

void Canvas::blur(int radius)
{
    if (radius <= 0 || !cairo_image_surface_get_data(m_pSurface))
        return;
    cairo_surface_flush(m_pSurface);
    unsigned char* data = cairo_image_surface_get_data(m_pSurface);
    const int stride = cairo_image_surface_get_stride(m_pSurface);
    const bool alphaOnly = cairo_image_surface_get_format(m_pSurface) == CAIRO_FORMAT_A8;
    // Each channel is blurred on its own plane of integers, rounding once per
    // pass, so the result is exact and the same everywhere.
    const int channels = alphaOnly ? 1 : 3;
    const size_t n = static_cast<size_t>(m_width) * m_height;
    // Each line is read from plane and written to tmp, because the windows of later pixels still
    // need the values from before the pass.
    std::vector<int> plane(n), tmp(n);
    for (int ch = 0; ch < channels; ++ch) {
        // 16, 8 and 0 for red, green and blue; not used for coverage pictures.
        const int shift = 16 - 8 * ch;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const unsigned char* row = data + y * stride;
                plane[y * m_width + x] =
                    alphaOnly ? row[x] : int((reinterpret_cast<const uint32_t*>(row)[x] >> shift) & 0xFF);
            }
        for (int pass = 0; pass < 3; ++pass)
            for (int axis = 0; axis < 2; ++axis) {
                // The same loop serves rows and columns: along a row neighbours are 1 apart, down
                // a column they are m_width apart, and base is the first pixel of the line.
                const int len = axis == 0 ? m_width : m_height, lines = axis == 0 ? m_height : m_width;
                const int step = axis == 0 ? 1 : m_width;
                for (int l = 0; l < lines; ++l) {
                    const int base = axis == 0 ? l * m_width : l;
                    for (int i = 0; i < len; ++i) {
                        // The window is cut off at the borders and the sum divided by what
                        // remains, so edges do not darken. With radius 2, pixel 0 averages the 3
                        // pixels 0 to 2.
                        const int k0 = std::max(0, i - radius), k1 = std::min(len - 1, i + radius);
                        int sum = 0;
                        for (int k = k0; k <= k1; ++k)
                            sum += plane[base + k * step];
                        const int count = k1 - k0 + 1;
                        // Adding half the count rounds to nearest: a sum of 8 over 5 pixels is (8
                        // + 2) / 5 = 2.
                        tmp[base + i * step] = (sum + count / 2) / count;
                    }
                }
                // After the swap plane holds the newest values again, for the next axis, the next
                // pass and the write-back.
                plane.swap(tmp);
            }
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                unsigned char* row = data + y * stride;
                const int v = plane[y * m_width + x];
                if (alphaOnly) {
                    row[x] = static_cast<unsigned char>(v);
                } else {
                    uint32_t& p = reinterpret_cast<uint32_t*>(row)[x];
                    // Replaces only this channel's byte, since the channels still to come are read
                    // from the same words. An average of bytes stays within 255, so v cannot spill
                    // into a neighbour.
                    p = (p & ~(0xFFu << shift)) | uint32_t(v) << shift;
                }
            }
    }
    cairo_surface_mark_dirty(m_pSurface);
}

bool Canvas::saveJpeg(const std::string& path, int quality) const
{
    // A Cairo context keeps its first error and ignores later drawing, so one check here covers
    // the whole picture.
    if (cairo_status(m_pCr) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "datagen: drawing failed: %s\n", cairo_status_to_string(cairo_status(m_pCr)));
        return false;
    }
    // No message here, because fontFace has already named the file.
    if (m_fontMissing)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = m_width;
    cinfo.image_height = m_height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set before, and they overwrite quality and
    // sampling, so those are set after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    cairo_surface_flush(m_pSurface);
    std::vector<unsigned char> row(static_cast<size_t>(m_width) * 3);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. The single row buffer is
    // reused, and pixelOf lets coverage pictures be saved as grey.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = cinfo.next_scanline;
        for (int x = 0; x < m_width; ++x) {
            const Rgb p = pixelOf(m_pSurface, x, y);
            row[x * 3 + 0] = toByte(p.r);
            row[x * 3 + 1] = toByte(p.g);
            row[x * 3 + 2] = toByte(p.b);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Writes out the remaining encoded data, so it has to come before the file is closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffered data may reach the disk only now, so a full disk can first show up in this result.
    return std::fclose(file) == 0;
}

void curveThrough(cairo_t* cr, const std::vector<float>& xy)
{
    const int n = static_cast<int>(xy.size() / 2);
    if (n < 2)
        return;
    // The end points stand in for their missing outer neighbours.
    auto at = [&](int i, int axis) { return xy[2 * std::clamp(i, 0, n - 1) + axis]; };
    if (cairo_has_current_point(cr))
        cairo_line_to(cr, xy[0], xy[1]);
    else
        cairo_move_to(cr, xy[0], xy[1]);
    // The control points lie a sixth of the neighbours' distance from each point, so adjoining
    // pieces share a tangent. For x values 0, 6, 12 the first piece has control points at 0 + (6 -
    // 0) / 6 = 1 and 6 - (12 - 0) / 6 = 4.
    for (int i = 0; i + 1 < n; ++i)
        cairo_curve_to(cr, at(i, 0) + (at(i + 1, 0) - at(i - 1, 0)) / 6, at(i, 1) + (at(i + 1, 1) - at(i - 1, 1)) / 6,
                       at(i + 1, 0) - (at(i + 2, 0) - at(i, 0)) / 6, at(i + 1, 1) - (at(i + 2, 1) - at(i, 1)) / 6,
                       at(i + 1, 0), at(i + 1, 1));
}

void roundedRectPath(cairo_t* cr, float x0, float y0, float x1, float y1, float radius)
{
    // Keeps opposite corners from overlapping: a 10 by 4 box asked for radius 5 gets 2, which
    // makes its short sides half circles.
    radius = std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2});
    cairo_new_sub_path(cr);
    // With y downwards growing angles run clockwise on screen: top right, bottom right, bottom
    // left, top left. cairo_arc adds the straight sides itself by joining each arc to the end of
    // the one before.
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}
