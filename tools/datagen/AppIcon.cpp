#include "AppIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Coverage of a soft-edged shape from a signed distance (negative inside).
float coverage(float dist) { return std::clamp(0.5f - dist, 0.0f, 1.0f); }

void blend(float* px, float r, float g, float b, float a)
{
    px[0] = px[0] * (1 - a) + r * a;
    px[1] = px[1] * (1 - a) + g * a;
    px[2] = px[2] * (1 - a) + b * a;
    px[3] = px[3] + a * (1 - px[3]);
}

} // namespace

std::vector<unsigned char> drawAppIcon()
{
    const int n = kIconSize;
    std::vector<unsigned char> out(n * n * 4);
    const float c = (n - 1) * 0.5f;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float px[4] = {0, 0, 0, 0};
            const float dx = x - c, dy = y - c;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Dark disc with a vertical shade.
            const float shade = 0.10f + 0.12f * (1.0f - y / float(n));
            blend(px, shade, shade * 0.9f, shade * 1.6f, coverage(r - 15.0f));
            // Orange ring.
            blend(px, 1.0f, 0.55f, 0.12f, coverage(std::fabs(r - 13.0f) - 1.2f));
            // Headband: upper half of a thinner circle.
            if (dy < 2.0f)
                blend(px, 0.92f, 0.92f, 0.95f, coverage(std::fabs(r - 8.5f) - 1.0f));
            // Two ear cups: rounded boxes on the band ends.
            for (int side = -1; side <= 1; side += 2) {
                const float ex = std::fabs(dx - side * 8.5f) - 2.0f;
                const float ey = std::fabs(dy - 4.0f) - 4.0f;
                const float d = std::hypot(std::max(ex, 0.0f), std::max(ey, 0.0f)) +
                                std::min(std::max(ex, ey), 0.0f) - 0.8f;
                blend(px, 0.95f, 0.95f, 1.0f, coverage(d));
            }
            for (int k = 0; k < 4; ++k)
                out[(y * n + x) * 4 + k] =
                    static_cast<unsigned char>(std::lround(std::clamp(px[k], 0.0f, 1.0f) * 255.0f));
        }
    }
    // Colours were blended over transparent black; un-premultiply so the
    // alpha channel alone carries the soft edge.
    for (int i = 0; i < n * n; ++i) {
        unsigned char* p = &out[i * 4];
        if (p[3] > 0 && p[3] < 255)
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<unsigned char>(std::min(255, p[k] * 255 / p[3]));
    }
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
