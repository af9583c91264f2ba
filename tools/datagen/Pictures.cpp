#include "Pictures.h"

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const float kPi = 3.14159265f;

// An overlay picture and its mask drawn together: `shape` receives a canvas
// to paint the picture's look on and a coverage canvas (white = the picture
// replaces the frame). The picture is black wherever it does not cover, so
// the additive pass leaves the frame unchanged there.
bool writeOverlay(const std::string& dir, const std::string& name, int w, int h,
                  const std::function<void(Canvas& look, Canvas& cover)>& draw)
{
    Canvas look(w, h, grey(0)), cover(w, h, grey(0));
    draw(look, cover);
    Canvas picture(w, h), mask(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float a = std::clamp(cover.get(x, y).r, 0.0f, 1.0f);
            const Rgb c = look.get(x, y);
            picture.set(x, y, Rgb{c.r * a, c.g * a, c.b * a});
            mask.set(x, y, grey(1.0f - a));
        }
    return picture.saveJpeg(dir + "/" + name + ".jpg") && mask.saveJpeg(dir + "/" + name + "_mask.jpg");
}

void centredText(Canvas& c, const char* font, float size, float cx, float baseline, const std::string& s,
                 Rgb colour, float a = 1.0f)
{
    const float w = Canvas::textWidth(font, size, s);
    c.text(font, size, cx - w * 0.5f, baseline, s, colour, a);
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
    for (int i = 0; i < 120; ++i) {
        const float x = valueNoise(i * 7.3f, 1.5f, 4096, 11) * 512;
        const float y = valueNoise(2.5f, i * 5.1f, 4096, 12) * 300;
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
    // Two ridges of hills in front of the sun.
    for (int layer = 0; layer < 2; ++layer) {
        std::vector<float> hill{0, 512};
        for (int x = 0; x <= 512; x += 8) {
            const float h = fractalNoise(x / 128.0f, layer * 3.0f, 4, 40 + layer, 3);
            hill.push_back(float(x));
            hill.push_back(300 + layer * 70 - h * (140 - layer * 40));
        }
        hill.push_back(512);
        hill.push_back(512);
        c.polygon(hill, layer ? rgb(0.08f, 0.02f, 0.05f) : rgb(0.25f, 0.06f, 0.1f));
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
        c.rect(10, y0 + 8, 26, y0 + 40, grey(0.8f));
        c.rect(10, y0 + 72, 26, y0 + 104, grey(0.8f));
        c.rect(102, y0 + 8, 118, y0 + 40, grey(0.8f));
        c.rect(102, y0 + 72, 118, y0 + 104, grey(0.8f));
        c.rect(38, y0 + 4, 90, y0 + 124, rgb(0.5f, 0.25f, 0.1f), 0.8f);
        c.line(38, y0 + 64, 90, y0 + 64, 1.0f, rgb(1.0f, 0.7f, 0.3f), 0.8f);
    }
    // Tiling noise streaks, period 512 in y so the picture wraps cleanly.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 128; ++x) {
            const float n = fractalNoise(x / 16.0f, y / 16.0f, 32, 31, 3);
            c.add(x, y, rgb(0.6f, 0.3f, 0.1f), std::max(0.0f, n - 0.55f));
        }
    return c;
}

Canvas spiral(unsigned seed, int arms, float twist)
{
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float dx = x + 0.5f - 128, dy = y + 0.5f - 128;
            const float r = std::hypot(dx, dy) / 128.0f;
            const float a = std::atan2(dy, dx);
            const float band = 0.5f + 0.5f * std::cos(arms * a + twist * r * 2 * kPi);
            const float n = fractalNoise(x / 32.0f, y / 32.0f, 8, seed, 3);
            const float v = std::pow(band, 3.0f) * std::max(0.0f, 1.0f - r) * (0.6f + 0.6f * n);
            c.set(x, y, rgb(v, v * 0.95f, v * 0.85f));
        }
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

// Dashed rings and rays; drawn additively and rotated behind the credits.
Canvas creditsRays()
{
    Canvas c(256, 256);
    for (int i = 0; i < 48; ++i) {
        const float a = i * kPi / 24;
        if (i % 3)
            c.line(128 + 40 * std::cos(a), 128 + 40 * std::sin(a), 128 + 124 * std::cos(a),
                   128 + 124 * std::sin(a), 1.2f, rgb(1.0f, 0.6f, 0.5f), 0.6f);
    }
    for (int r = 50; r < 128; r += 18)
        for (int d = 0; d < 36; d += 2) {
            const float a0 = d * kPi / 18, a1 = (d + 1) * kPi / 18;
            c.line(128 + r * std::cos(a0), 128 + r * std::sin(a0), 128 + r * std::cos(a1), 128 + r * std::sin(a1),
                   2.0f, grey(0.9f));
        }
    return c;
}

Canvas quadshitOverlay()
{
    Canvas c(512, 512);
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            const float n = valueNoise(gx * 1.7f, gy * 1.3f, 64, 51);
            const float x = gx * 64.0f, y = gy * 64.0f;
            const float inset = 4 + 14 * n;
            if (n > 0.62f)
                c.rect(x + inset, y + inset, x + 64 - inset, y + 64 - inset, grey(0.55f));
            const float v = 0.25f + 0.5f * n;
            c.line(x + inset, y + inset, x + 64 - inset, y + inset, 1.0f, grey(v));
            c.line(x + 64 - inset, y + inset, x + 64 - inset, y + 64 - inset, 1.0f, grey(v));
            c.line(x + 64 - inset, y + 64 - inset, x + inset, y + 64 - inset, 1.0f, grey(v));
            c.line(x + inset, y + 64 - inset, x + inset, y + inset, 1.0f, grey(v));
        }
    c.vignette(0.9f);
    return c;
}

Canvas aBg()
{
    Canvas c(512, 512);
    c.verticalGradient(rgb(0.05f, 0.12f, 0.3f), rgb(0.0f, 0.02f, 0.08f));
    for (int i = 0; i <= 512; i += 32) {
        c.line(float(i), 0, float(i), 512, 0.5f, rgb(0.3f, 0.5f, 0.9f), 0.25f);
        c.line(0, float(i), 512, float(i), 0.5f, rgb(0.3f, 0.5f, 0.9f), 0.25f);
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
    for (int i = 0; i < 512; i += 4)
        c.line(0, float(i), 512, float(i), 0.5f, grey(0.0f), 0.25f);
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
            c.rect(b * 16.0f + 2, y - 6, b * 16.0f + 14, y, mix(rgb(0.1f, 0.9f, 0.6f), rgb(0.9f, 0.3f, 0.6f), (500 - y) / 180.0f), 0.6f);
    }
    c.grain(92, 0.05f);
    return c;
}

Canvas kindBg()
{
    Canvas c(512, 512);
    c.verticalGradient(rgb(0.55f, 0.78f, 0.98f), rgb(1.0f, 0.95f, 0.8f));
    // A child's sun with rays, crayon clouds and a green hill.
    c.disc(420, 90, 46, rgb(1.0f, 0.85f, 0.2f));
    for (int i = 0; i < 12; ++i) {
        const float a = i * kPi / 6;
        c.line(420 + 58 * std::cos(a), 90 + 58 * std::sin(a), 420 + 86 * std::cos(a), 90 + 86 * std::sin(a),
               3.5f, rgb(1.0f, 0.75f, 0.15f));
    }
    for (int k = 0; k < 3; ++k) {
        const float cx = 80 + k * 130.0f, cy = 110 + (k % 2) * 50.0f;
        for (int p = 0; p < 4; ++p)
            c.disc(cx + p * 24 - 36, cy - (p % 2) * 14, 26, grey(1.0f));
    }
    std::vector<float> hill{0, 512};
    for (int x = 0; x <= 512; x += 8) {
        hill.push_back(float(x));
        hill.push_back(400 - 50 * std::sin(x / 512.0f * kPi));
    }
    hill.push_back(512);
    hill.push_back(512);
    c.polygon(hill, rgb(0.35f, 0.75f, 0.3f));
    // Crayon texture: streaky noise.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const float n = valueNoise(x / 2.0f, y / 14.0f, 1024, 101);
            const Rgb p = c.get(x, y);
            const float k = 0.9f + 0.15f * n;
            c.set(x, y, Rgb{p.r * k, p.g * k, p.b * k});
        }
    return c;
}

Canvas kameraBg()
{
    Canvas c(512, 512, grey(0.06f));
    // A spotlight cone from the top.
    std::vector<float> cone{200, 0, 312, 0, 470, 512, 42, 512};
    c.polygon(cone, rgb(0.35f, 0.33f, 0.3f), 0.5f);
    c.blur(6);
    c.glow(256, 470, 220, rgb(0.4f, 0.38f, 0.3f), 2.0f, 0.6f);
    // Clapperboard stripes along the bottom.
    for (int i = 0; i < 16; ++i)
        c.polygon({i * 32.0f, 490, i * 32.0f + 16, 490, i * 32.0f + 4, 512, i * 32.0f - 12, 512},
                  grey(0.85f), 0.7f);
    c.grain(111, 0.18f);
    c.vignette(1.2f);
    return c;
}

Canvas vigilyEnd()
{
    Canvas c(512, 512, grey(0.0f));
    c.glow(256, 230, 260, rgb(0.2f, 0.15f, 0.3f), 2.0f, 0.8f);
    // A candle flame above the word.
    c.glow(256, 120, 60, rgb(1.0f, 0.7f, 0.3f), 2.0f, 0.9f);
    c.polygon({256, 70, 270, 120, 256, 145, 242, 120}, rgb(1.0f, 0.9f, 0.6f));
    c.rect(246, 145, 266, 190, grey(0.85f));
    centredText(c, kFontSerifBold, 130, 256, 320, "vigil", rgb(0.95f, 0.92f, 0.85f));
    centredText(c, kFontSans, 22, 256, 380, "thank you for watching", grey(0.7f));
    centredText(c, kFontSans, 14, 256, 470, "ostravelle  2026", grey(0.45f));
    c.grain(121, 0.05f);
    return c;
}

// ---- Overlays --------------------------------------------------------------

void drawKreisel(Canvas& look, Canvas& cover)
{
    // A spinning top: a body of stacked bands on a spike, with a handle.
    const float cx = 256, cy = 260;
    const std::vector<float> body{cx - 150, cy, cx, cy - 90, cx + 150, cy, cx, cy + 170};
    look.polygon(body, rgb(0.9f, 0.3f, 0.2f));
    for (int i = 0; i < 5; ++i)
        look.polygon({cx - 150 + i * 20.0f, cy + i * 6.0f, cx + 150 - i * 20.0f, cy + i * 6.0f,
                      cx + 140 - i * 20.0f, cy + 14 + i * 6.0f, cx - 140 + i * 20.0f, cy + 14 + i * 6.0f},
                     i % 2 ? rgb(1.0f, 0.85f, 0.2f) : rgb(0.2f, 0.5f, 0.9f));
    look.rect(cx - 10, cy - 160, cx + 10, cy - 80, grey(0.85f));
    cover.polygon(body, grey(1));
    cover.rect(cx - 10, cy - 160, cx + 10, cy - 80, grey(1));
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
    for (int i = 0; i < 9; ++i)
        cover.line(236 + i * 5.0f, 256, 236 + i * 5.0f, 256, 0.8f, grey(1));
    cover.line(236, 256, 276, 256, 1.0f, grey(1));
    cover.line(256, 236, 256, 276, 1.0f, grey(1));
}

void drawVigilOverlay(Canvas& look, Canvas& cover)
{
    look.fill(rgb(0.95f, 0.95f, 1.0f));
    centredText(cover, kFontSerifBold, 150, 256, 330, "vigil", grey(1));
    cover.blur(1);
    // A soft glow below the word, only where it sits.
    for (int x = 96; x < 416; ++x)
        cover.line(float(x), 352, float(x), 356, 0.5f, grey(1), 0.4f);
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
    look.fill(grey(0));
    look.disc(cx, cy, 120, mix(tint, grey(0), 0.6f));
    look.glow(cx - 40, cy - 50, 150, tint, 1.5f, 0.5f);
    // Shoulders, neck and head.
    look.polygon({cx - 100, cy + 120, cx - 70, cy + 60, cx + 70, cy + 60, cx + 100, cy + 120}, grey(0.12f));
    look.rect(cx - 18, cy + 20, cx + 18, cy + 66, rgb(0.75f, 0.6f, 0.5f));
    look.disc(cx, cy - 10, 48, rgb(0.85f, 0.7f, 0.6f));
    look.disc(cx, cy - 30 - hair * 10, 50 + hair * 6, rgb(0.15f, 0.1f, 0.08f));
    look.disc(cx, cy - 2, 44, rgb(0.85f, 0.7f, 0.6f));
    look.disc(cx - 16, cy - 8, 5, grey(0.1f));
    look.disc(cx + 16, cy - 8, 5, grey(0.1f));
    look.line(cx - 12, cy + 20, cx + 12, cy + 20, 2, rgb(0.5f, 0.25f, 0.2f));
    // Halftone dots over the portrait.
    for (int y = 90; y < 330; y += 6)
        for (int x = 250; x < 490; x += 6)
            look.disc(x + 3.0f, y + 3.0f, 1.1f, grey(0), 0.35f);
    cover.disc(cx, cy, 120, grey(1));
    cover.ring(cx, cy, 124, 3, grey(1));
    look.ring(cx, cy, 124, 3, grey(0.95f));
    centredText(look, kFontSansBold, 44, cx, 400, handle, grey(1));
    centredText(look, kFontSans, 20, cx, 432, role, mix(tint, grey(1), 0.5f));
    const float w = std::max(Canvas::textWidth(kFontSansBold, 44, handle), Canvas::textWidth(kFontSans, 20, role));
    cover.rect(cx - w * 0.5f - 12, 352, cx + w * 0.5f + 12, 446, grey(1));
    look.rect(cx - w * 0.5f - 12, 352, cx + w * 0.5f + 12, 446, grey(0), 0.0f);
}

Canvas kindOverlay()
{
    // Added over the whole view without a mask: light leaks, dust and
    // scratches on black, so that only the bright bits show.
    Canvas c(512, 512, grey(0));
    c.glow(0, 0, 260, rgb(0.6f, 0.3f, 0.1f), 2.0f, 0.7f);
    c.glow(512, 512, 200, rgb(0.5f, 0.4f, 0.1f), 2.0f, 0.5f);
    for (int i = 0; i < 90; ++i) {
        const float x = valueNoise(i * 3.1f, 0.5f, 1024, 131) * 512;
        const float y = valueNoise(0.5f, i * 2.7f, 1024, 132) * 512;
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
    c.glow(64, 64, 64, rgb(1.0f, 0.85f, 0.6f), 2.5f);
    c.glow(64, 64, 20, grey(1), 1.5f);
    for (int i = 0; i < 6; ++i) {
        const float a = i * kPi / 6;
        c.line(64 - 60 * std::cos(a), 64 - 60 * std::sin(a), 64 + 60 * std::cos(a), 64 + 60 * std::sin(a),
               0.8f, rgb(1.0f, 0.9f, 0.7f), 0.35f);
    }
    return c;
}

Canvas volTexture()
{
    // Streaks of light running from the top, for the light shafts.
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float n = fractalNoise(x / 8.0f, y / 128.0f, 32, 141, 3);
            const float v = std::pow(n, 2.0f) * (1.0f - y / 320.0f) * 1.4f;
            c.set(x, y, rgb(v, v * 0.95f, v * 0.8f));
        }
    return c;
}

Canvas volMask()
{
    // Bright in the middle of the beam, dark at its rim and far end.
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (x + 0.5f) / 128.0f - 1.0f, v = (y + 0.5f) / 256.0f;
            const float k = std::max(0.0f, 1.0f - u * u) * (1.0f - v);
            c.set(x, y, grey(k));
        }
    return c;
}

// ---- Material textures -----------------------------------------------------

Canvas crate()
{
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float grain = fractalNoise(x / 64.0f, y / 4.0f, 4, 151 + (y / 64), 3);
            const float ring = 0.5f + 0.5f * std::sin(grain * 18.0f);
            c.set(x, y, mix(rgb(0.45f, 0.28f, 0.12f), rgb(0.72f, 0.5f, 0.26f), 0.4f * ring + 0.4f * grain));
        }
    for (int i = 0; i <= 256; i += 64)
        c.rect(0, i - 2.0f, 256, i + 2.0f, rgb(0.2f, 0.12f, 0.05f));
    c.rect(0, 0, 18, 256, rgb(0.35f, 0.2f, 0.08f));
    c.rect(238, 0, 256, 256, rgb(0.35f, 0.2f, 0.08f));
    c.line(18, 18, 238, 238, 9, rgb(0.38f, 0.22f, 0.1f));
    for (float p : {9.0f, 247.0f})
        for (float q : {9.0f, 247.0f})
            c.disc(p, q, 4, grey(0.15f));
    return c;
}

Canvas metalPlate()
{
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float n = fractalNoise(x / 4.0f, y / 64.0f, 64, 161, 2);
            c.set(x, y, grey(0.45f + 0.2f * n));
        }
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
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (x + 0.5f) / 128 - 1, v = (y + 0.5f) / 128 - 1;
            const float r = std::sqrt(u * u + v * v);
            const float sky = std::clamp(0.5f - v * 0.7f, 0.0f, 1.0f);
            Rgb p = mix(rgb(0.12f, 0.1f, 0.1f), rgb(0.85f, 0.9f, 1.0f), sky);
            if (std::fabs(v - 0.1f) < 0.04f)
                p = grey(0.2f);
            p = mix(p, grey(0.05f), std::clamp((r - 0.9f) * 10, 0.0f, 1.0f));
            c.set(x, y, p);
        }
    c.rect(60, 50, 110, 90, grey(1.0f));
    c.rect(160, 60, 190, 84, grey(1.0f), 0.8f);
    c.blur(2);
    return c;
}

Canvas checker(Rgb a, Rgb b)
{
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            c.set(x, y, ((x / 32 + y / 32) % 2) ? a : b);
    c.grain(171, 0.06f);
    return c;
}

Canvas neonGrid()
{
    Canvas c(256, 256, rgb(0.03f, 0.0f, 0.08f));
    for (int i = 0; i < 256; i += 64) {
        c.line(float(i), 0, float(i), 256, 3, rgb(0.9f, 0.2f, 1.0f), 0.4f);
        c.line(0, float(i), 256, float(i), 3, rgb(0.9f, 0.2f, 1.0f), 0.4f);
        c.line(float(i), 0, float(i), 256, 1, rgb(1.0f, 0.8f, 1.0f));
        c.line(0, float(i), 256, float(i), 1, rgb(1.0f, 0.8f, 1.0f));
    }
    return c;
}

Canvas stone()
{
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float n = fractalNoise(x / 32.0f, y / 32.0f, 8, 181, 5);
            const float crack = std::fabs(fractalNoise(x / 64.0f, y / 64.0f, 4, 182, 3) - 0.5f);
            Rgb p = mix(rgb(0.35f, 0.3f, 0.28f), rgb(0.7f, 0.62f, 0.55f), n);
            if (crack < 0.015f)
                p = mix(p, grey(0.1f), 0.7f);
            c.set(x, y, p);
        }
    return c;
}

Canvas goldStar()
{
    Canvas c(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float n = fractalNoise(x / 32.0f, y / 32.0f, 8, 191, 3);
            const float band = 0.5f + 0.5f * std::sin((x + y) / 20.0f + n * 4);
            c.set(x, y, mix(rgb(0.75f, 0.45f, 0.05f), rgb(1.0f, 0.92f, 0.5f), band));
        }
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
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float n = fractalNoise(x / 16.0f, y / 16.0f, 16, 201, 4);
            c.set(x, y, mix(rgb(0.95f, 0.3f, 0.1f), rgb(1.0f, 0.75f, 0.2f), n));
        }
    for (int i = -256; i < 256; i += 24)
        c.line(float(i), 256, float(i + 256), 0, 3, grey(0.1f), 0.25f);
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
            const float w = Canvas::textWidth(font, size, s);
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
