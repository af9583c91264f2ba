// SPDX-License-Identifier: MIT
// The pictures of the default show, each drawn in its own function: Cairo
// paths, gradients and text for the shapes, noise passes for the textures.
#include "Pictures.h"

#include "Canvas.h"
#include "Noise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>

namespace {

const float kPi = 3.14159265f;

// An overlay picture and its mask drawn together: `draw` receives a canvas to
// paint the picture's look on and a coverage canvas (drawn on = the picture
// replaces the frame). The picture is the look masked by the coverage, black
// wherever it does not cover, so the additive pass leaves the frame unchanged
// there; the mask is white where the frame shows through.
bool writeOverlay(const std::string& dir, const std::string& name, int w, int h,
                  const std::function<void(Canvas& look, Canvas& cover)>& draw)
{
    Canvas look(w, h, grey(0));
    Canvas cover = Canvas::coverage(w, h);
    draw(look, cover);
    Canvas picture(w, h, grey(0)), mask(w, h, grey(1));
    cairo_set_source_surface(picture.cr(), look.surface(), 0, 0);
    cairo_mask_surface(picture.cr(), cover.surface(), 0, 0);
    mask.source(grey(0));
    cairo_mask_surface(mask.cr(), cover.surface(), 0, 0);
    return picture.saveJpeg(dir + "/" + name + ".jpg") && mask.saveJpeg(dir + "/" + name + "_mask.jpg");
}

void centredText(Canvas& c, const char* font, float size, float cx, float baseline, const std::string& s,
                 Rgb colour, float a = 1.0f)
{
    const float w = c.textWidth(font, size, s);
    c.text(font, size, cx - w * 0.5f, baseline, s, colour, a);
}

// A linear gradient between two points with evenly spaced colour stops.
cairo_pattern_t* gradient(float x0, float y0, float x1, float y1, std::initializer_list<Rgb> colours)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    const int n = static_cast<int>(colours.size());
    int i = 0;
    for (const Rgb& c : colours)
        cairo_pattern_add_color_stop_rgb(p, n > 1 ? float(i++) / (n - 1) : 0.0f, c.r, c.g, c.b);
    return p;
}

// Fills the current path with a pattern and releases the pattern.
void fillWith(cairo_t* cr, cairo_pattern_t* p)
{
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void ellipsePath(cairo_t* cr, float cx, float cy, float rx, float ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// ---- Backgrounds -----------------------------------------------------------

Canvas ziravavBg()
{
    Canvas c(512, 512);
    c.verticalGradient(rgb(0.16f, 0.04f, 0.22f), rgb(0.02f, 0.01f, 0.05f));
    // A whirl of thin rings around a point below the centre.
    for (int i = 0; i < 22; ++i) {
        const float r = 20.0f + i * i * 1.6f;
        c.ring(256, 330, r, 1.2f + i * 0.08f, rgb(0.7f, 0.3f, 0.9f), 0.22f - i * 0.008f);
    }
    // Stars scattered over the upper sky, a few of them larger.
    for (int i = 0; i < 120; ++i) {
        const float x = 4 + hashNoise(i, 0, 11) * 504;
        const float y = 4 + hashNoise(i, 1, 12) * 296;
        c.glow(x, y, 3 + (i % 5), rgb(0.9f, 0.85f, 1.0f), 2.0f, 0.8f);
    }
    c.glow(256, 330, 160, rgb(0.5f, 0.2f, 0.6f), 2.0f, 0.6f);
    c.grain(21, 0.06f);
    return c;
}

Canvas lornBg()
{
    Canvas c(512, 512);
    c.verticalGradient(rgb(0.98f, 0.55f, 0.2f), rgb(0.35f, 0.05f, 0.12f));
    c.glow(300, 250, 220, rgb(1.0f, 0.85f, 0.4f), 1.5f, 0.6f);
    c.disc(300, 250, 52, rgb(1.0f, 0.92f, 0.7f));
    // Two ridges of hills in front of the sun, smooth curves through noise.
    cairo_t* cr = c.cr();
    for (int layer = 0; layer < 2; ++layer) {
        std::vector<float> ridge;
        for (int x = -16; x <= 528; x += 16) {
            const float h = fractalNoise(x / 128.0f, layer * 3.0f, 4, 40 + layer, 3);
            ridge.push_back(float(x));
            ridge.push_back(300 + layer * 70 - h * (140 - layer * 40));
        }
        cairo_save(cr);
        cairo_move_to(cr, -16, 512);
        curveThrough(cr, ridge);
        cairo_line_to(cr, 528, 512);
        cairo_close_path(cr);
        // The far ridge catches a little of the sunset at its crest.
        if (layer == 0)
            fillWith(cr, gradient(0, 200, 0, 420, {rgb(0.34f, 0.09f, 0.12f), rgb(0.22f, 0.05f, 0.09f)}));
        else
            fillWith(cr, gradient(0, 280, 0, 512, {rgb(0.11f, 0.03f, 0.06f), rgb(0.06f, 0.015f, 0.04f)}));
        cairo_restore(cr);
    }
    c.grain(22, 0.05f);
    return c;
}

// A side strip that tiles vertically: everything repeats every 128 pixels.
Canvas lornRand()
{
    Canvas c(128, 512, grey(0.02f));
    for (int tile = 0; tile < 4; ++tile) {
        const float y0 = tile * 128.0f;
        for (float x : {10.0f, 102.0f}) {
            c.roundedRect(x, y0 + 8, x + 16, y0 + 40, 3, grey(0.8f));
            c.roundedRect(x, y0 + 72, x + 16, y0 + 104, 3, grey(0.8f));
        }
        c.roundedRect(38, y0 + 4, 90, y0 + 124, 2, rgb(0.5f, 0.25f, 0.1f), 0.8f);
        c.rect(38, y0 + 63, 90, y0 + 65, rgb(1.0f, 0.7f, 0.3f), 0.8f);
    }
    // Tiling noise streaks, period 512 in y so the picture wraps cleanly.
    c.mapPixels([](int x, int y, Rgb p) {
        const float k = std::max(0.0f, fractalNoise(x / 16.0f, y / 16.0f, 32, 31, 3) - 0.55f);
        return Rgb{p.r + 0.6f * k, p.g + 0.3f * k, p.b + 0.1f * k};
    });
    return c;
}

// Noise-modulated spiral arms: a per-pixel pattern.
Canvas spiral(unsigned seed, int arms, float twist)
{
    Canvas c(256, 256);
    c.mapPixels([&](int x, int y, Rgb) {
        const float dx = x + 0.5f - 128, dy = y + 0.5f - 128;
        const float r = std::hypot(dx, dy) / 128.0f;
        const float a = std::atan2(dy, dx);
        const float band = 0.5f + 0.5f * std::cos(arms * a + twist * r * 2 * kPi);
        const float n = fractalNoise(x / 32.0f, y / 32.0f, 8, seed, 3);
        const float v = std::pow(band, 3.0f) * std::max(0.0f, 1.0f - r) * (0.6f + 0.6f * n);
        return rgb(v, v * 0.95f, v * 0.85f);
    });
    return c;
}

Canvas rings(unsigned seed)
{
    Canvas c(256, 256);
    for (int i = 1; i < 12; ++i)
        c.ring(128, 128, i * 11.0f + valueNoise(i, 0, 64, seed) * 6, 1.5f + (i % 3), grey(0.9f),
               0.3f + 0.5f * valueNoise(0, i, 64, seed + 1));
    c.blur(1);
    return c;
}

// Rays and dashed rings; drawn additively and rotated behind the credits.
Canvas creditsRays()
{
    Canvas c(256, 256);
    for (int i = 0; i < 48; ++i) {
        const float a = i * kPi / 24;
        if (i % 3)
            c.line(128 + 40 * std::cos(a), 128 + 40 * std::sin(a), 128 + 124 * std::cos(a),
                   128 + 124 * std::sin(a), 1.2f, rgb(1.0f, 0.6f, 0.5f), 0.6f);
    }
    // Eighteen arcs of ten degrees per ring; the round ends are taken off the
    // dash so that each arc still spans its ten degrees.
    cairo_t* cr = c.cr();
    cairo_save(cr);
    c.source(grey(0.9f));
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int r = 50; r < 128; r += 18) {
        const double arc = r * kPi / 18;
        const double dashes[2] = {arc - 4, arc + 4};
        cairo_set_dash(cr, dashes, 2, -2);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 128, 128, r, 0, 2 * kPi);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    return c;
}

Canvas quadshitOverlay()
{
    Canvas c(512, 512);
    cairo_t* cr = c.cr();
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            const float n = valueNoise(gx * 1.7f, gy * 1.3f, 64, 51);
            const float x = gx * 64.0f, y = gy * 64.0f;
            const float inset = 4 + 14 * n;
            if (n > 0.62f)
                c.rect(x + inset, y + inset, x + 64 - inset, y + 64 - inset, grey(0.55f));
            cairo_save(cr);
            c.source(grey(0.25f + 0.5f * n));
            cairo_set_line_width(cr, 2);
            cairo_rectangle(cr, x + inset, y + inset, 64 - 2 * inset, 64 - 2 * inset);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    c.vignette(0.9f);
    return c;
}

Canvas aBg()
{
    Canvas c(512, 512);
    c.verticalGradient(rgb(0.05f, 0.12f, 0.3f), rgb(0.0f, 0.02f, 0.08f));
    // A one-pixel grid on whole pixels; the last line sits on the last column.
    for (int i = 0; i <= 512; i += 32) {
        const float p = float(std::min(i, 511));
        c.rect(p, 0, p + 1, 512, rgb(0.3f, 0.5f, 0.9f), 0.25f);
        c.rect(0, p, 512, p + 1, rgb(0.3f, 0.5f, 0.9f), 0.25f);
    }
    c.text(kFontSerifBold, 420, 70, 430, "a", rgb(0.2f, 0.35f, 0.7f), 0.35f);
    c.glow(256, 256, 300, rgb(0.1f, 0.2f, 0.45f), 2.0f, 0.5f);
    c.grain(71, 0.05f);
    return c;
}

Canvas creditsBg()
{
    Canvas c(512, 512);
    c.verticalGradient(rgb(0.12f, 0.0f, 0.02f), rgb(0.02f, 0.0f, 0.0f));
    c.glow(180, 256, 330, rgb(0.55f, 0.08f, 0.06f), 1.6f, 0.8f);
    // Faint scan lines, two rows every four.
    for (int i = 0; i < 512; i += 4)
        c.rect(0, i - 1.0f, 512, i + 1.0f, grey(0.0f), 0.13f);
    c.grain(81, 0.08f);
    return c;
}

Canvas headphonesBg()
{
    Canvas c(512, 512);
    c.verticalGradient(rgb(0.05f, 0.05f, 0.08f), rgb(0.0f, 0.0f, 0.0f));
    // Sound waves spreading from both sides.
    for (int side = 0; side < 2; ++side)
        for (int i = 1; i < 14; ++i)
            c.ring(side ? 560.0f : -48.0f, 256, i * 34.0f, 2.0f, rgb(0.2f, 0.8f, 0.7f), 0.35f - i * 0.02f);
    // An equaliser along the bottom.
    for (int b = 0; b < 32; ++b) {
        const float h = 30 + 150 * fractalNoise(b * 0.6f, 3.0f, 64, 91, 2);
        for (float y = 500; y > 500 - h; y -= 8)
            c.roundedRect(b * 16.0f + 2, y - 6, b * 16.0f + 14, y, 1.5f,
                          mix(rgb(0.1f, 0.9f, 0.6f), rgb(0.9f, 0.3f, 0.6f), (500 - y) / 180.0f), 0.6f);
    }
    c.grain(92, 0.05f);
    return c;
}

Canvas kindBg()
{
    Canvas c(512, 512);
    cairo_t* cr = c.cr();
    c.verticalGradient(rgb(0.55f, 0.78f, 0.98f), rgb(1.0f, 0.95f, 0.8f));
    // A child's sun with rays, puffy clouds and a green hill.
    c.disc(420, 90, 46, rgb(1.0f, 0.85f, 0.2f));
    for (int i = 0; i < 12; ++i) {
        const float a = i * kPi / 6;
        c.line(420 + 58 * std::cos(a), 90 + 58 * std::sin(a), 420 + 86 * std::cos(a), 90 + 86 * std::sin(a),
               3.5f, rgb(1.0f, 0.75f, 0.15f));
    }
    for (int k = 0; k < 3; ++k) {
        const float cx = 80 + k * 130.0f, cy = 110 + (k % 2) * 50.0f;
        // One path of overlapping puffs, white on top and a little blue below.
        cairo_save(cr);
        for (int p = 0; p < 4; ++p) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + p * 24 - 36, cy - (p % 2) * 14, 26, 0, 2 * kPi);
        }
        fillWith(cr, gradient(0, cy - 40, 0, cy + 26, {grey(1.0f), grey(1.0f), rgb(0.85f, 0.9f, 0.98f)}));
        cairo_restore(cr);
    }
    std::vector<float> hill;
    for (int x = -64; x <= 576; x += 64) {
        hill.push_back(float(x));
        hill.push_back(400 - 50 * std::sin(x / 512.0f * kPi));
    }
    cairo_save(cr);
    cairo_move_to(cr, -64, 512);
    curveThrough(cr, hill);
    cairo_line_to(cr, 576, 512);
    cairo_close_path(cr);
    fillWith(cr, gradient(0, 350, 0, 512, {rgb(0.4f, 0.8f, 0.33f), rgb(0.28f, 0.65f, 0.25f)}));
    cairo_restore(cr);
    // Crayon texture: streaky noise.
    c.mapPixels([](int x, int y, Rgb p) {
        const float k = 0.9f + 0.15f * valueNoise(x / 2.0f, y / 14.0f, 1024, 101);
        return Rgb{p.r * k, p.g * k, p.b * k};
    });
    return c;
}

Canvas kameraBg()
{
    Canvas c(512, 512, grey(0.06f));
    cairo_t* cr = c.cr();
    // A spotlight cone from the top, brighter where it meets the floor; the
    // blur softens its edges.
    cairo_save(cr);
    cairo_move_to(cr, 200, 0);
    cairo_line_to(cr, 312, 0);
    cairo_line_to(cr, 470, 512);
    cairo_line_to(cr, 42, 512);
    cairo_close_path(cr);
    cairo_pattern_t* beam = cairo_pattern_create_linear(0, 0, 0, 512);
    cairo_pattern_add_color_stop_rgba(beam, 0, 0.35, 0.33, 0.3, 0.4);
    cairo_pattern_add_color_stop_rgba(beam, 1, 0.35, 0.33, 0.3, 0.6);
    fillWith(cr, beam);
    cairo_restore(cr);
    c.blur(6);
    c.glow(256, 470, 220, rgb(0.4f, 0.38f, 0.3f), 2.0f, 0.6f);
    // Clapperboard stripes along the bottom.
    for (int i = 0; i < 16; ++i)
        c.polygon({i * 32.0f, 490, i * 32.0f + 16, 490, i * 32.0f + 4, 512, i * 32.0f - 12, 512}, grey(0.85f), 0.7f);
    c.grain(111, 0.18f);
    c.vignette(1.2f);
    return c;
}

Canvas vigilyEnd()
{
    Canvas c(512, 512, grey(0.0f));
    cairo_t* cr = c.cr();
    c.glow(256, 230, 260, rgb(0.2f, 0.15f, 0.3f), 2.0f, 0.8f);
    // A candle above the word: a wax stick shaded round, a wick and a
    // teardrop flame, white at its core.
    c.glow(256, 120, 60, rgb(1.0f, 0.7f, 0.3f), 2.0f, 0.9f);
    cairo_save(cr);
    cairo_rectangle(cr, 246, 145, 20, 45);
    fillWith(cr, gradient(246, 0, 266, 0, {grey(0.6f), grey(0.92f), grey(0.85f), grey(0.55f)}));
    c.line(256, 138, 256, 146, 1.2f, grey(0.15f));
    cairo_move_to(cr, 256, 68);
    cairo_curve_to(cr, 260, 92, 272, 104, 271, 122);
    cairo_curve_to(cr, 270, 136, 262, 142, 256, 142);
    cairo_curve_to(cr, 250, 142, 242, 136, 241, 122);
    cairo_curve_to(cr, 240, 104, 252, 92, 256, 68);
    cairo_close_path(cr);
    cairo_pattern_t* flame = cairo_pattern_create_radial(256, 124, 2, 256, 112, 34);
    cairo_pattern_add_color_stop_rgb(flame, 0, 1.0, 0.98, 0.9);
    cairo_pattern_add_color_stop_rgb(flame, 0.45, 1.0, 0.86, 0.5);
    cairo_pattern_add_color_stop_rgb(flame, 1, 1.0, 0.6, 0.2);
    fillWith(cr, flame);
    cairo_restore(cr);
    centredText(c, kFontSerifBold, 130, 256, 320, "vigil", rgb(0.95f, 0.92f, 0.85f));
    centredText(c, kFontSans, 22, 256, 380, "thank you for watching", grey(0.7f));
    centredText(c, kFontSans, 14, 256, 470, "ostravelle  2026", grey(0.45f));
    c.grain(121, 0.05f);
    return c;
}

// ---- Overlays --------------------------------------------------------------

// The spinning top's outline: a domed body that narrows to its spike, and the
// handle with its knob. Look and coverage are filled from the same paths.
void kreiselBodyPath(cairo_t* cr, float cx, float cy)
{
    cairo_move_to(cr, cx - 150, cy);
    cairo_curve_to(cr, cx - 146, cy - 48, cx - 70, cy - 90, cx, cy - 90);
    cairo_curve_to(cr, cx + 70, cy - 90, cx + 146, cy - 48, cx + 150, cy);
    cairo_curve_to(cr, cx + 140, cy + 58, cx + 40, cy + 110, cx, cy + 170);
    cairo_curve_to(cr, cx - 40, cy + 110, cx - 140, cy + 58, cx - 150, cy);
    cairo_close_path(cr);
}

void kreiselHandlePath(cairo_t* cr, float cx, float cy)
{
    roundedRectPath(cr, cx - 10, cy - 160, cx + 10, cy - 80, 4);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy - 160, 13, 0, 2 * kPi);
}

void drawKreisel(Canvas& look, Canvas& cover)
{
    const float cx = 256, cy = 260;
    cairo_t* cr = look.cr();
    cairo_save(cr);
    // The handle, shaded as a rod.
    kreiselHandlePath(cr, cx, cy);
    fillWith(cr, gradient(cx - 13, 0, cx + 13, 0, {grey(0.55f), grey(0.95f), grey(0.8f), grey(0.45f)}));
    // The body, lit from the left, with painted bands that follow its curve.
    kreiselBodyPath(cr, cx, cy);
    cairo_clip_preserve(cr);
    fillWith(cr, gradient(cx - 150, 0, cx + 150, 0,
                          {rgb(0.6f, 0.14f, 0.08f), rgb(1.0f, 0.45f, 0.3f), rgb(0.9f, 0.3f, 0.2f), rgb(0.5f, 0.1f, 0.06f)}));
    cairo_set_line_width(cr, 9);
    for (int i = 0; i < 4; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy - 6 + i * 12.0f);
        cairo_scale(cr, 1.0, 0.2);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 160, 0, kPi);
        cairo_restore(cr);
        look.source(i % 2 ? rgb(1.0f, 0.85f, 0.2f) : rgb(0.2f, 0.5f, 0.9f));
        cairo_stroke(cr);
    }
    cairo_restore(cr);

    cairo_t* cc = cover.cr();
    kreiselBodyPath(cc, cx, cy);
    kreiselHandlePath(cc, cx, cy);
    cairo_fill(cc);
}

void drawLornFrame(Canvas& look, Canvas& cover)
{
    // A frame of film-gate corners and a thin rule, with a rec marker.
    look.fill(rgb(1.0f, 0.8f, 0.5f));
    const float m = 24, len = 90, t = 6;
    const float corners[4][2] = {{m, m}, {512 - m, m}, {m, 512 - m}, {512 - m, 512 - m}};
    for (const auto& p : corners) {
        const float sx = p[0] < 256 ? 1.0f : -1.0f, sy = p[1] < 256 ? 1.0f : -1.0f;
        cover.rect(std::min(p[0], p[0] + sx * len), std::min(p[1], p[1] + sy * t),
                   std::max(p[0], p[0] + sx * len), std::max(p[1], p[1] + sy * t), grey(1));
        cover.rect(std::min(p[0], p[0] + sx * t), std::min(p[1], p[1] + sy * len),
                   std::max(p[0], p[0] + sx * t), std::max(p[1], p[1] + sy * len), grey(1));
    }
    cover.disc(60, 66, 9, grey(1));
    look.disc(60, 66, 9, rgb(1.0f, 0.1f, 0.05f));
    cover.text(kFontMonoBold, 18, 76, 73, "REC  LORN-1", grey(1));
    // The centre cross.
    cover.rect(236, 255, 276, 257, grey(1));
    cover.rect(255, 236, 257, 276, grey(1));
}

void drawVigilOverlay(Canvas& look, Canvas& cover)
{
    look.fill(rgb(0.95f, 0.95f, 1.0f));
    centredText(cover, kFontSerifBold, 150, 256, 330, "vigil", grey(1));
    cover.blur(1);
    // A soft glow below the word, fading out at both ends.
    cairo_t* cc = cover.cr();
    cairo_save(cc);
    cairo_pattern_t* p = cairo_pattern_create_linear(96, 0, 416, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.15, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 0.85, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_rectangle(cc, 96, 352, 320, 4);
    fillWith(cc, p);
    cairo_restore(cc);
}

void drawAOverlay(Canvas& look, Canvas& cover)
{
    look.fill(rgb(1.0f, 0.95f, 0.3f));
    cover.text(kFontSerifBold, 220, 330, 470, "a", grey(1));
    cover.rect(20, 20, 492, 24, grey(1));
    cover.rect(20, 488, 300, 492, grey(1));
    cover.text(kFontMonoBold, 16, 26, 44, "chapter a / 172.7 bpm", grey(1));
}

void drawCreditsEmblem(Canvas& look, Canvas& cover)
{
    look.fill(rgb(1.0f, 0.35f, 0.25f));
    cover.ring(256, 256, 200, 8, grey(1));
    cover.ring(256, 256, 150, 3, grey(1));
    for (int i = 0; i < 24; ++i) {
        const float a = i * kPi / 12;
        const float r0 = i % 2 ? 160 : 170;
        cover.line(256 + r0 * std::cos(a), 256 + r0 * std::sin(a), 256 + 190 * std::cos(a),
                   256 + 190 * std::sin(a), 2.5f, grey(1));
    }
}

// A portrait panel on the right half: a stylised head and shoulders in a
// disc, the handle and the role below.
void drawPortrait(Canvas& look, Canvas& cover, const char* handle, const char* role, Rgb tint, float hair)
{
    const float cx = 370, cy = 210;
    cairo_t* cr = look.cr();
    look.fill(grey(0));
    cairo_save(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, 122, 0, 2 * kPi);
    cairo_clip(cr);
    // Backdrop lit from the upper left.
    cairo_pattern_t* light = cairo_pattern_create_radial(cx - 40, cy - 50, 0, cx, cy, 170);
    const Rgb lit = mix(tint, grey(0), 0.1f), dark = mix(tint, grey(0), 0.7f);
    cairo_pattern_add_color_stop_rgb(light, 0, lit.r, lit.g, lit.b);
    cairo_pattern_add_color_stop_rgb(light, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    // Shoulders, neck, hair, face.
    cairo_move_to(cr, cx - 112, cy + 130);
    cairo_curve_to(cr, cx - 104, cy + 84, cx - 78, cy + 64, cx - 34, cy + 60);
    cairo_line_to(cr, cx + 34, cy + 60);
    cairo_curve_to(cr, cx + 78, cy + 64, cx + 104, cy + 84, cx + 112, cy + 130);
    cairo_close_path(cr);
    look.source(grey(0.12f));
    cairo_fill(cr);
    look.rect(cx - 18, cy + 20, cx + 18, cy + 66, rgb(0.75f, 0.6f, 0.5f));
    look.disc(cx, cy - 30 - hair * 10, 50 + hair * 6, rgb(0.15f, 0.1f, 0.08f));
    ellipsePath(cr, cx, cy - 2, 42, 48);
    fillWith(cr, gradient(cx - 42, 0, cx + 42, 0, {rgb(0.9f, 0.76f, 0.66f), rgb(0.8f, 0.64f, 0.54f)}));
    look.disc(cx - 16, cy - 8, 5, grey(0.1f));
    look.disc(cx + 16, cy - 8, 5, grey(0.1f));
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy + 6, 14, 0.25 * kPi, 0.75 * kPi);
    look.source(rgb(0.5f, 0.25f, 0.2f));
    cairo_stroke(cr);
    // Halftone dots over the portrait, as one path.
    for (int y = 90; y < 330; y += 6)
        for (int x = 250; x < 490; x += 6) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + 3.0f, y + 3.0f, 1.1f, 0, 2 * kPi);
        }
    look.source(grey(0), 0.35f);
    cairo_fill(cr);
    cairo_restore(cr);
    look.ring(cx, cy, 124, 3, grey(0.95f));
    cover.disc(cx, cy, 127, grey(1));
    centredText(look, kFontSansBold, 44, cx, 400, handle, grey(1));
    centredText(look, kFontSans, 20, cx, 432, role, mix(tint, grey(1), 0.5f));
    const float w = std::max(look.textWidth(kFontSansBold, 44, handle), look.textWidth(kFontSans, 20, role));
    cover.rect(cx - w * 0.5f - 12, 352, cx + w * 0.5f + 12, 446, grey(1));
}

Canvas kindOverlay()
{
    // Added over the whole view without a mask: light leaks, dust and
    // scratches on black, so that only the bright bits show.
    Canvas c(512, 512, grey(0));
    c.glow(0, 0, 260, rgb(0.6f, 0.3f, 0.1f), 2.0f, 0.7f);
    c.glow(512, 512, 200, rgb(0.5f, 0.4f, 0.1f), 2.0f, 0.5f);
    for (int i = 0; i < 90; ++i) {
        const float x = hashNoise(i, 0, 131) * 512;
        const float y = hashNoise(i, 1, 132) * 512;
        c.disc(x, y, 0.8f + (i % 3) * 0.7f, grey(0.8f), 0.7f);
    }
    for (int i = 0; i < 5; ++i) {
        const float x = 40 + i * 97.0f + 20 * valueNoise(i, 1, 64, 133);
        c.line(x, 0, x + 6, 512, 0.6f, grey(0.6f), 0.5f);
    }
    return c;
}

// ---- Effect textures -------------------------------------------------------

Canvas flare()
{
    Canvas c(128, 128, grey(0));
    cairo_t* cr = c.cr();
    c.glow(64, 64, 64, rgb(1.0f, 0.85f, 0.6f), 2.5f);
    c.glow(64, 64, 20, grey(1), 1.5f);
    // Six rays through the centre, fading out towards their ends.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_set_line_width(cr, 1.6);
    for (int i = 0; i < 6; ++i) {
        const float a = i * kPi / 6;
        const float x0 = 64 - 60 * std::cos(a), y0 = 64 - 60 * std::sin(a);
        const float x1 = 64 + 60 * std::cos(a), y1 = 64 + 60 * std::sin(a);
        cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
        cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 0.9, 0.7, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 1.0, 0.9, 0.7, 0.5);
        cairo_pattern_add_color_stop_rgba(p, 1, 1.0, 0.9, 0.7, 0);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_source(cr, p);
        cairo_stroke(cr);
        cairo_pattern_destroy(p);
    }
    cairo_restore(cr);
    return c;
}

Canvas volTexture()
{
    // Streaks of light running from the top, for the light shafts.
    Canvas c(256, 256);
    c.mapPixels([](int x, int y, Rgb) {
        const float n = fractalNoise(x / 8.0f, y / 128.0f, 32, 141, 3);
        const float v = std::pow(n, 2.0f) * (1.0f - y / 320.0f) * 1.4f;
        return rgb(v, v * 0.95f, v * 0.8f);
    });
    return c;
}

Canvas volMask()
{
    // Bright in the middle of the beam, dark at its rim and far end: a ramp
    // down the beam, masked by 1 - u^2 across it (u from -1 to 1).
    Canvas c(256, 256);
    cairo_t* cr = c.cr();
    cairo_pattern_t* along = cairo_pattern_create_linear(0, 0, 0, 256);
    cairo_pattern_add_color_stop_rgb(along, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(along, 1, 0, 0, 0);
    cairo_pattern_t* across = cairo_pattern_create_linear(0, 0, 256, 0);
    const int stops = 32;
    for (int i = 0; i <= stops; ++i) {
        const float u = 2.0f * i / stops - 1.0f;
        cairo_pattern_add_color_stop_rgba(across, float(i) / stops, 0, 0, 0, 1.0f - u * u);
    }
    cairo_set_source(cr, along);
    cairo_mask(cr, across);
    cairo_pattern_destroy(along);
    cairo_pattern_destroy(across);
    return c;
}

// ---- Material textures -----------------------------------------------------

Canvas crate()
{
    Canvas c(256, 256);
    cairo_t* cr = c.cr();
    c.mapPixels([](int x, int y, Rgb) {
        const float grain = fractalNoise(x / 64.0f, y / 4.0f, 4, 151 + (y / 64), 3);
        const float ring = 0.5f + 0.5f * std::sin(grain * 18.0f);
        return mix(rgb(0.45f, 0.28f, 0.12f), rgb(0.72f, 0.5f, 0.26f), 0.4f * ring + 0.4f * grain);
    });
    for (int i = 0; i <= 256; i += 64)
        c.rect(0, i - 2.0f, 256, i + 2.0f, rgb(0.2f, 0.12f, 0.05f));
    // The brace runs between the side rails.
    cairo_save(cr);
    cairo_rectangle(cr, 18, 0, 220, 256);
    cairo_clip(cr);
    c.source(rgb(0.38f, 0.22f, 0.1f));
    cairo_set_line_width(cr, 18);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 256, 256);
    cairo_stroke(cr);
    cairo_restore(cr);
    c.rect(0, 0, 18, 256, rgb(0.35f, 0.2f, 0.08f));
    c.rect(238, 0, 256, 256, rgb(0.35f, 0.2f, 0.08f));
    for (float p : {9.0f, 247.0f})
        for (float q : {9.0f, 247.0f})
            c.disc(p, q, 4, grey(0.15f));
    return c;
}

Canvas metalPlate()
{
    Canvas c(256, 256);
    c.mapPixels([](int x, int y, Rgb) { return grey(0.45f + 0.2f * fractalNoise(x / 4.0f, y / 64.0f, 64, 161, 2)); });
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            const float x = gx * 32 + 16.0f + (gy % 2) * 16, y = gy * 32 + 16.0f;
            const float d = (gx + gy) % 2 ? 1.0f : -1.0f;
            c.line(x - 8, y - 8 * d, x + 8, y + 8 * d, 3, grey(0.78f));
            c.line(x - 8, y - 8 * d + 2, x + 8, y + 8 * d + 2, 2, grey(0.25f), 0.6f);
        }
    return c;
}

// A sphere-map picture: a studio seen in a chrome ball (bright sky above,
// dark floor, two window highlights).
Canvas chrome()
{
    Canvas c(256, 256);
    cairo_t* cr = c.cr();
    // Sky above, floor below, a dark horizon band just under the middle.
    cairo_pattern_t* sky = gradient(0, 36.6f, 0, 219.4f, {rgb(0.85f, 0.9f, 1.0f), rgb(0.12f, 0.1f, 0.1f)});
    cairo_pattern_set_extend(sky, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    c.rect(0, 135.7f, 256, 145.9f, grey(0.2f));
    c.roundedRect(60, 50, 110, 90, 3, grey(1.0f));
    c.roundedRect(160, 60, 190, 84, 3, grey(1.0f), 0.8f);
    // The ball's rim darkens to the black around it.
    cairo_pattern_t* rim = cairo_pattern_create_radial(128, 128, 115.2, 128, 128, 128);
    cairo_pattern_add_color_stop_rgba(rim, 0, 0.05, 0.05, 0.05, 0);
    cairo_pattern_add_color_stop_rgba(rim, 1, 0.05, 0.05, 0.05, 1);
    cairo_pattern_set_extend(rim, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, rim);
    cairo_paint(cr);
    cairo_pattern_destroy(rim);
    c.blur(2);
    return c;
}

Canvas checker(Rgb a, Rgb b)
{
    Canvas c(256, 256, b);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2)
                c.rect(x * 32.0f, y * 32.0f, x * 32.0f + 32, y * 32.0f + 32, a);
    c.grain(171, 0.06f);
    return c;
}

Canvas neonGrid()
{
    // Lines on both edges, so that the tiled floor shows whole lines at the seams.
    Canvas c(256, 256, rgb(0.03f, 0.0f, 0.08f));
    for (int i = 0; i <= 256; i += 64) {
        c.rect(i - 3.0f, 0, i + 3.0f, 256, rgb(0.9f, 0.2f, 1.0f), 0.4f);
        c.rect(0, i - 3.0f, 256, i + 3.0f, rgb(0.9f, 0.2f, 1.0f), 0.4f);
    }
    for (int i = 0; i <= 256; i += 64) {
        c.rect(i - 1.0f, 0, i + 1.0f, 256, rgb(1.0f, 0.8f, 1.0f));
        c.rect(0, i - 1.0f, 256, i + 1.0f, rgb(1.0f, 0.8f, 1.0f));
    }
    return c;
}

Canvas stone()
{
    Canvas c(256, 256);
    c.mapPixels([](int x, int y, Rgb) {
        const float n = fractalNoise(x / 32.0f, y / 32.0f, 8, 181, 5);
        const float crack = std::fabs(fractalNoise(x / 64.0f, y / 64.0f, 4, 182, 3) - 0.5f);
        const Rgb p = mix(rgb(0.35f, 0.3f, 0.28f), rgb(0.7f, 0.62f, 0.55f), n);
        return crack < 0.015f ? mix(p, grey(0.1f), 0.7f) : p;
    });
    return c;
}

Canvas goldStar()
{
    Canvas c(256, 256);
    c.mapPixels([](int x, int y, Rgb) {
        const float n = fractalNoise(x / 32.0f, y / 32.0f, 8, 191, 3);
        const float band = 0.5f + 0.5f * std::sin((x + y) / 20.0f + n * 4);
        return mix(rgb(0.75f, 0.45f, 0.05f), rgb(1.0f, 0.92f, 0.5f), band);
    });
    return c;
}

Canvas filmReel()
{
    Canvas c(256, 256, grey(0.12f));
    c.disc(128, 128, 124, grey(0.55f));
    c.disc(128, 128, 110, grey(0.3f));
    for (int i = 0; i < 6; ++i) {
        const float a = i * kPi / 3;
        c.disc(128 + 65 * std::cos(a), 128 + 65 * std::sin(a), 28, grey(0.08f));
    }
    c.disc(128, 128, 18, grey(0.7f));
    c.disc(128, 128, 7, grey(0.1f));
    return c;
}

Canvas letterPaint()
{
    Canvas c(256, 256);
    cairo_t* cr = c.cr();
    c.mapPixels([](int x, int y, Rgb) {
        return mix(rgb(0.95f, 0.3f, 0.1f), rgb(1.0f, 0.75f, 0.2f), fractalNoise(x / 16.0f, y / 16.0f, 16, 201, 4));
    });
    cairo_save(cr);
    c.source(grey(0.1f), 0.25f);
    cairo_set_line_width(cr, 6);
    for (int i = -256; i < 256; i += 24) {
        cairo_move_to(cr, i, 256);
        cairo_line_to(cr, i + 256, 0);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    return c;
}

Canvas screenGlow()
{
    Canvas c(256, 256, rgb(0.02f, 0.05f, 0.08f));
    for (int y = 0; y < 256; y += 3)
        c.rect(0, float(y), 256, y + 1.0f, rgb(0.1f, 0.8f, 0.6f), 0.35f);
    c.text(kFontMonoBold, 28, 20, 80, "ZRV", rgb(0.3f, 1.0f, 0.7f));
    c.text(kFontMonoBold, 28, 20, 130, "> run", rgb(0.3f, 1.0f, 0.7f));
    c.glow(128, 128, 160, rgb(0.05f, 0.3f, 0.25f), 2.0f);
    return c;
}

struct Named {
    const char* name;
    std::function<Canvas()> draw;
};

} // namespace

bool writeGlyphSheet(const std::string& path)
{
    Canvas sheet(256, 256, grey(0));
    for (int set = 0; set < 2; ++set)
        // 127 has no glyph; its cell stays black.
        for (int ch = 32; ch < 127; ++ch) {
            const int cell = ch - 32 + set * 128;
            const float x = (cell % 16) * 16.0f, y = (cell / 16) * 16.0f;
            const std::string s(1, static_cast<char>(ch));
            // Glyphs about 10 pixels wide at the left of the cell, so that the
            // 10-pixel advance spaces them evenly; the baseline sits 12
            // pixels down, leaving room for descenders.
            const char* font = set == 0 ? kFontMonoBold : kFontSerifBold;
            const float size = set == 0 ? 14.5f : 13.0f;
            const float w = sheet.textWidth(font, size, s);
            sheet.text(font, size, x + std::max(0.0f, (10.0f - w) * 0.5f), y + 12, s, grey(1));
        }
    return sheet.saveJpeg(path, 95);
}

bool writePictures(const std::string& dir)
{
    const Named pictures[] = {
        // Backgrounds.
        {"ziravav_bg", ziravavBg},
        {"lorn_bg", lornBg},
        {"lorn_rand", lornRand},
        {"krisel1", [] { return spiral(41, 5, 1.5f); }},
        {"krisel2", [] { return rings(42); }},
        {"quadshitoverlay", quadshitOverlay},
        {"a_bg", aBg},
        {"credits_bg", creditsBg},
        {"credits_ol2", creditsRays},
        {"headphones_bg", headphonesBg},
        {"kind_bg", kindBg},
        {"kamera_bg", kameraBg},
        {"vigily", vigilyEnd},
        {"kind_ol", kindOverlay},
        // Effects.
        {"flare", flare},
        {"vol_tex", volTexture},
        {"vol_mask", volMask},
        // Materials.
        {"crate", crate},
        {"metal_plate", metalPlate},
        {"chrome", chrome},
        {"checker", [] { return checker(grey(0.85f), grey(0.2f)); }},
        {"checker_warm", [] { return checker(rgb(0.95f, 0.8f, 0.5f), rgb(0.6f, 0.2f, 0.1f)); }},
        {"neon_grid", neonGrid},
        {"stone", stone},
        {"gold", goldStar},
        {"film_reel", filmReel},
        {"letter_paint", letterPaint},
        {"screen", screenGlow},
    };
    for (const Named& p : pictures) {
        const std::string path = dir + "/" + p.name + ".jpg";
        if (!p.draw().saveJpeg(path)) {
            std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    struct Overlay {
        const char* name;
        std::function<void(Canvas&, Canvas&)> draw;
    };
    const Overlay overlays[] = {
        {"ziravav_kreisel", drawKreisel},
        {"lorn_bm", drawLornFrame},
        {"vigil", drawVigilOverlay},
        {"a", drawAOverlay},
        {"credits_ol1", drawCreditsEmblem},
        {"credits_men", [](Canvas& l, Canvas& c) { drawPortrait(l, c, "men", "code", rgb(0.3f, 0.6f, 1.0f), 0.0f); }},
        {"credits_tavvel",
         [](Canvas& l, Canvas& c) { drawPortrait(l, c, "tavvel", "graphics", rgb(1.0f, 0.5f, 0.2f), 1.0f); }},
        {"credits_qua", [](Canvas& l, Canvas& c) { drawPortrait(l, c, "qua", "music", rgb(0.5f, 1.0f, 0.4f), 0.5f); }},
    };
    for (const Overlay& o : overlays)
        if (!writeOverlay(dir, o.name, 512, 512, o.draw)) {
            std::fprintf(stderr, "datagen: cannot write %s\n", o.name);
            return false;
        }
    return writeGlyphSheet(dir + "/font.jpg");
}
