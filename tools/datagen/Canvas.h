// A floating-point RGB picture with the few drawing operations the data
// generator needs (gradients, discs, rings, polygons, soft glows, text), and
// its JPEG encoder. Coordinates are pixels, origin top left, y downwards;
// colours are 0..1 per channel. Everything is deterministic.
#pragma once

#include <string>
#include <vector>

struct Rgb {
    float r, g, b;
};

inline Rgb rgb(float r, float g, float b) { return Rgb{r, g, b}; }
inline Rgb grey(float v) { return Rgb{v, v, v}; }
Rgb mix(Rgb a, Rgb b, float t);

class Canvas {
public:
    Canvas(int width, int height, Rgb fill = grey(0));

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgb get(int x, int y) const { return m_pixels[y * m_width + x]; }
    void set(int x, int y, Rgb c) { m_pixels[y * m_width + x] = c; }
    // Blends c over the pixel with opacity a (clipped to the picture).
    void blend(int x, int y, Rgb c, float a);
    void add(int x, int y, Rgb c, float a);

    void fill(Rgb c);
    void verticalGradient(Rgb top, Rgb bottom);
    void rect(float x0, float y0, float x1, float y1, Rgb c, float a = 1.0f);
    // Anti-aliased disc and ring (ring of the given half thickness).
    void disc(float cx, float cy, float r, Rgb c, float a = 1.0f);
    void ring(float cx, float cy, float r, float halfWidth, Rgb c, float a = 1.0f);
    // Soft additive glow: intensity falls off as (1 - d/r)^power.
    void glow(float cx, float cy, float r, Rgb c, float power = 2.0f, float a = 1.0f);
    // Filled polygon (even-odd), 4x4 supersampled edges; xy holds x0,y0,x1,y1,...
    void polygon(const std::vector<float>& xy, Rgb c, float a = 1.0f);
    void line(float x0, float y0, float x1, float y1, float halfWidth, Rgb c, float a = 1.0f);
    // Multiplies every pixel by (1 - a) + a * noise, noise from the seed.
    void grain(unsigned seed, float a);
    // Darkens towards the corners.
    void vignette(float strength);
    // Box blur of the given radius, repeated three times (close to Gaussian).
    void blur(int radius);
    // Text with a TrueType font; x is the left edge, y the baseline. Returns
    // the advance in pixels. additive: glyphs add light instead of covering.
    float text(const std::string& fontFile, float pixelSize, float x, float y, const std::string& s,
               Rgb c, float a = 1.0f);
    static float textWidth(const std::string& fontFile, float pixelSize, const std::string& s);

    // Baseline JPEG, 4:4:4 so that thin lines and glyph edges stay clean.
    bool saveJpeg(const std::string& path, int quality = 90) const;

private:
    int m_width;
    int m_height;
    std::vector<Rgb> m_pixels;
};

// Smooth value noise in [0, 1], tiling with the given period in both axes.
float valueNoise(float x, float y, int period, unsigned seed);
// Sum of octaves of valueNoise, still tiling.
float fractalNoise(float x, float y, int period, unsigned seed, int octaves);

// The fonts the generator draws with (Debian's fonts-dejavu-core).
extern const char* const kFontSans;
extern const char* const kFontSansBold;
extern const char* const kFontMonoBold;
extern const char* const kFontSerifBold;
extern const char* const kFontSansCondensedBold;
