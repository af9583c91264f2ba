// SPDX-License-Identifier: MIT
// A picture of the data generator, drawn with Cairo: an image surface and its
// context, short-hands for the shapes the pictures repeat, glows and
// vignettes as gradients, text through FreeType faces of the DejaVu fonts,
// and the few per-pixel passes Cairo has no counterpart for (noise fills,
// grain, blur). Coordinates are pixels, origin top left, y downwards;
// colours are 0..1 per channel. Cairo's software rasteriser gives the same
// bytes for the same drawing, so the pictures are identical on every run.
#pragma once

#include <cairo.h>

#include <functional>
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
    // An opaque colour picture, filled with `fill`.
    explicit Canvas(int width, int height, Rgb fill = grey(0));
    // A coverage picture (alpha only, clear): whatever is drawn on it, in any
    // colour, marks where an overlay covers the frame.
    static Canvas coverage(int width, int height);

    Canvas(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas& operator=(Canvas&&) = delete;
    ~Canvas();

    int width() const { return m_width; }
    int height() const { return m_height; }
    // For drawing with Cairo directly; callers save and restore what they change.
    cairo_t* cr() const { return m_pCr; }
    cairo_surface_t* surface() const { return m_pSurface; }

    void source(Rgb c, float a = 1.0f);
    void fill(Rgb c);
    void verticalGradient(Rgb top, Rgb bottom);
    void rect(float x0, float y0, float x1, float y1, Rgb c, float a = 1.0f);
    void roundedRect(float x0, float y0, float x1, float y1, float radius, Rgb c, float a = 1.0f);
    void disc(float cx, float cy, float r, Rgb c, float a = 1.0f);
    // A circle stroked with the given half thickness.
    void ring(float cx, float cy, float r, float halfWidth, Rgb c, float a = 1.0f);
    // A stroke with round ends.
    void line(float x0, float y0, float x1, float y1, float halfWidth, Rgb c, float a = 1.0f);
    // Filled polygon (even-odd); xy holds x0,y0,x1,y1,...
    void polygon(const std::vector<float>& xy, Rgb c, float a = 1.0f);
    // Soft light added to the picture: intensity falls off as (1 - d/r)^power.
    void glow(float cx, float cy, float r, Rgb c, float power = 2.0f, float a = 1.0f);
    // Darkens towards the corners: multiplies by 1 - strength * (u^2 + v^2) / 2,
    // u and v running from -1 to 1 across the picture.
    void vignette(float strength);

    // Text with a TrueType font; x is the left edge, y the baseline. Returns
    // the advance in pixels. A font that cannot be opened makes saveJpeg fail.
    float text(const std::string& fontFile, float pixelSize, float x, float y, const std::string& s, Rgb c,
               float a = 1.0f);
    float textWidth(const std::string& fontFile, float pixelSize, const std::string& s);

    // Replaces every pixel by f(x, y, pixel); colour pictures only.
    void mapPixels(const std::function<Rgb(int x, int y, Rgb p)>& f);
    // Multiplies every pixel by (1 - a) + a * 2 * noise, noise from the seed.
    void grain(unsigned seed, float a);
    // Box blur of the given radius, repeated three times (close to Gaussian).
    void blur(int radius);

    // Baseline JPEG, 4:4:4 so that thin lines and glyph edges stay clean;
    // false when the file cannot be written or the drawing went wrong.
    bool saveJpeg(const std::string& path, int quality = 90) const;

private:
    Canvas(int width, int height, cairo_format_t format);
    bool selectFont(const std::string& fontFile, float pixelSize);

    int m_width;
    int m_height;
    cairo_surface_t* m_pSurface;
    cairo_t* m_pCr;
    bool m_fontMissing;
};

// Continues the current path with a smooth curve through the points xy
// (x0,y0,x1,y1,...): a line to the first point (a move when there is no
// current point), then a Catmull-Rom spline as Bezier segments.
void curveThrough(cairo_t* cr, const std::vector<float>& xy);

// Adds a rectangle with rounded corners to the current path.
void roundedRectPath(cairo_t* cr, float x0, float y0, float x1, float y1, float radius);

// The fonts the generator draws with (Debian's fonts-dejavu-core).
extern const char* const kFontSans;
extern const char* const kFontSansBold;
extern const char* const kFontMonoBold;
extern const char* const kFontSerifBold;
