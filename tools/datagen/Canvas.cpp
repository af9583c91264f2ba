#include "Canvas.h"

#include <cstddef>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <map>

const char* const kFontSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kFontSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kFontMonoBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
const char* const kFontSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
const char* const kFontSansCondensedBold =
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

Rgb mix(Rgb a, Rgb b, float t)
{
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Canvas::Canvas(int width, int height, Rgb fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill)
{
}

void Canvas::blend(int x, int y, Rgb c, float a)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || a <= 0.0f)
        return;
    a = std::min(a, 1.0f);
    Rgb& p = m_pixels[y * m_width + x];
    p = mix(p, c, a);
}

void Canvas::add(int x, int y, Rgb c, float a)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || a <= 0.0f)
        return;
    Rgb& p = m_pixels[y * m_width + x];
    p.r += c.r * a;
    p.g += c.g * a;
    p.b += c.b * a;
}

void Canvas::fill(Rgb c) { std::fill(m_pixels.begin(), m_pixels.end(), c); }

void Canvas::verticalGradient(Rgb top, Rgb bottom)
{
    for (int y = 0; y < m_height; ++y) {
        const Rgb c = mix(top, bottom, m_height > 1 ? y / float(m_height - 1) : 0.0f);
        for (int x = 0; x < m_width; ++x)
            set(x, y, c);
    }
}

void Canvas::rect(float x0, float y0, float x1, float y1, Rgb c, float a)
{
    const int ix0 = std::max(0, int(std::floor(x0))), ix1 = std::min(m_width - 1, int(std::ceil(x1)));
    const int iy0 = std::max(0, int(std::floor(y0))), iy1 = std::min(m_height - 1, int(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y) {
        const float cy = std::clamp(std::min(y + 1.0f, y1) - std::max(float(y), y0), 0.0f, 1.0f);
        for (int x = ix0; x <= ix1; ++x) {
            const float cx = std::clamp(std::min(x + 1.0f, x1) - std::max(float(x), x0), 0.0f, 1.0f);
            blend(x, y, c, a * cx * cy);
        }
    }
}

void Canvas::disc(float cx, float cy, float r, Rgb c, float a)
{
    const int x0 = int(cx - r - 2), x1 = int(cx + r + 2), y0 = int(cy - r - 2), y1 = int(cy + r + 2);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r;
            blend(x, y, c, a * std::clamp(0.5f - d, 0.0f, 1.0f));
        }
}

void Canvas::ring(float cx, float cy, float r, float halfWidth, Rgb c, float a)
{
    const float o = r + halfWidth + 2;
    for (int y = int(cy - o); y <= int(cy + o); ++y)
        for (int x = int(cx - o); x <= int(cx + o); ++x) {
            const float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r) - halfWidth;
            blend(x, y, c, a * std::clamp(0.5f - d, 0.0f, 1.0f));
        }
}

void Canvas::glow(float cx, float cy, float r, Rgb c, float power, float a)
{
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            if (d < 1.0f)
                add(x, y, c, a * std::pow(1.0f - d, power));
        }
}

void Canvas::polygon(const std::vector<float>& xy, Rgb c, float a)
{
    const size_t n = xy.size() / 2;
    if (n < 3)
        return;
    float minY = xy[1], maxY = xy[1], minX = xy[0], maxX = xy[0];
    for (size_t i = 0; i < n; ++i) {
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    const int x0 = std::max(0, int(std::floor(minX))), x1 = std::min(m_width - 1, int(std::ceil(maxX)));
    const int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(m_height - 1, int(std::ceil(maxY)));
    const int ss = 4;
    std::vector<float> cover(static_cast<size_t>(x1 - x0 + 2), 0.0f);
    std::vector<float> crossings;
    for (int y = y0; y <= y1; ++y) {
        std::fill(cover.begin(), cover.end(), 0.0f);
        for (int sy = 0; sy < ss; ++sy) {
            const float py = y + (sy + 0.5f) / ss;
            crossings.clear();
            for (size_t i = 0; i < n; ++i) {
                const float ax = xy[2 * i], ay = xy[2 * i + 1];
                const float bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
                if ((ay <= py) != (by <= py))
                    crossings.push_back(ax + (py - ay) / (by - ay) * (bx - ax));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
                for (int sx = 0; sx < (x1 - x0 + 1) * ss; ++sx) {
                    const float px = x0 + (sx + 0.5f) / ss;
                    if (px >= crossings[k] && px < crossings[k + 1])
                        cover[sx / ss] += 1.0f / (ss * ss);
                }
            }
        }
        for (int x = x0; x <= x1; ++x)
            blend(x, y, c, a * cover[x - x0]);
    }
}

void Canvas::line(float x0, float y0, float x1, float y1, float halfWidth, Rgb c, float a)
{
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    const int bx0 = int(std::min(x0, x1) - halfWidth - 2), bx1 = int(std::max(x0, x1) + halfWidth + 2);
    const int by0 = int(std::min(y0, y1) - halfWidth - 2), by1 = int(std::max(y0, y1) + halfWidth + 2);
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            const float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
            const float d = std::hypot(px - t * dx, py - t * dy) - halfWidth;
            blend(x, y, c, a * std::clamp(0.5f - d, 0.0f, 1.0f));
        }
}

namespace {

unsigned hash3(int x, int y, unsigned seed)
{
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float lattice(int x, int y, int period, unsigned seed)
{
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return (hash3(x, y, seed) & 0xFFFF) / 65535.0f;
}

float smooth(float t) { return t * t * (3 - 2 * t); }

} // namespace

float valueNoise(float x, float y, int period, unsigned seed)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = smooth(x - ix), fy = smooth(y - iy);
    const float a = lattice(ix, iy, period, seed), b = lattice(ix + 1, iy, period, seed);
    const float c = lattice(ix, iy + 1, period, seed), d = lattice(ix + 1, iy + 1, period, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float fractalNoise(float x, float y, int period, unsigned seed, int octaves)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, period, seed + o * 101);
        norm += amp;
        x *= 2;
        y *= 2;
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

void Canvas::grain(unsigned seed, float a)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const float n = (hash3(x, y, seed) & 0xFFFF) / 65535.0f;
            Rgb& p = m_pixels[y * m_width + x];
            const float k = (1 - a) + a * 2 * n;
            p = Rgb{p.r * k, p.g * k, p.b * k};
        }
}

void Canvas::vignette(float strength)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const float u = (x + 0.5f) / m_width * 2 - 1, v = (y + 0.5f) / m_height * 2 - 1;
            const float k = std::clamp(1.0f - strength * (u * u + v * v) * 0.5f, 0.0f, 1.0f);
            Rgb& p = m_pixels[y * m_width + x];
            p = Rgb{p.r * k, p.g * k, p.b * k};
        }
}

void Canvas::blur(int radius)
{
    if (radius <= 0)
        return;
    std::vector<Rgb> tmp(m_pixels.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int axis = 0; axis < 2; ++axis) {
            const int len = axis == 0 ? m_width : m_height, lines = axis == 0 ? m_height : m_width;
            for (int l = 0; l < lines; ++l) {
                for (int i = 0; i < len; ++i) {
                    Rgb s{0, 0, 0};
                    int count = 0;
                    for (int k = std::max(0, i - radius); k <= std::min(len - 1, i + radius); ++k) {
                        const Rgb& p = axis == 0 ? m_pixels[l * m_width + k] : m_pixels[k * m_width + l];
                        s.r += p.r;
                        s.g += p.g;
                        s.b += p.b;
                        ++count;
                    }
                    Rgb& out = axis == 0 ? tmp[l * m_width + i] : tmp[i * m_width + l];
                    out = Rgb{s.r / count, s.g / count, s.b / count};
                }
            }
            m_pixels.swap(tmp);
        }
    }
}

namespace {

// One FreeType library and one face per font file for the whole run.
FT_Face face(const std::string& file, float pixelSize)
{
    static FT_Library library = nullptr;
    static std::map<std::string, FT_Face> faces;
    if (!library && FT_Init_FreeType(&library) != 0)
        return nullptr;
    FT_Face& f = faces[file];
    if (!f && FT_New_Face(library, file.c_str(), 0, &f) != 0) {
        std::fprintf(stderr, "datagen: cannot open font %s\n", file.c_str());
        f = nullptr;
        return nullptr;
    }
    FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)), 72, 72);
    return f;
}

} // namespace

float Canvas::text(const std::string& fontFile, float pixelSize, float x, float y, const std::string& s,
                   Rgb c, float a)
{
    FT_Face f = face(fontFile, pixelSize);
    if (!f)
        return 0.0f;
    float pen = x;
    for (unsigned char ch : s) {
        if (FT_Load_Char(f, ch, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = f->glyph;
        const int left = int(std::lround(pen)) + g->bitmap_left;
        const int top = int(std::lround(y)) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const float cov = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
                blend(left + int(col), top + int(row), c, a * cov);
            }
        pen += g->advance.x / 64.0f;
    }
    return pen - x;
}

float Canvas::textWidth(const std::string& fontFile, float pixelSize, const std::string& s)
{
    FT_Face f = face(fontFile, pixelSize);
    if (!f)
        return 0.0f;
    float w = 0;
    for (unsigned char ch : s)
        if (FT_Load_Char(f, ch, FT_LOAD_DEFAULT) == 0)
            w += f->glyph->advance.x / 64.0f;
    return w;
}

bool Canvas::saveJpeg(const std::string& path, int quality) const
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = m_width;
    cinfo.image_height = m_height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(m_width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = cinfo.next_scanline;
        for (int x = 0; x < m_width; ++x) {
            const Rgb& p = m_pixels[y * m_width + x];
            row[x * 3 + 0] = static_cast<unsigned char>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255));
            row[x * 3 + 1] = static_cast<unsigned char>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255));
            row[x * 3 + 2] = static_cast<unsigned char>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
}
