// SPDX-License-Identifier: MIT
#include "Scenes.h"

#include "Canvas.h"
#include "Mesh.h"
#include "Noise.h"
#include "formats/G3dWriter.h"
#include "services/CiRandom.h"

#include <cmath>
#include <cstdio>

namespace {

// Builds the fifteen scenes of the show as meshes with materials and camera paths, and saves each
// one as a .g3d file. Each scene function fills a Scene in the same order: it registers materials,
// adds meshes that refer to them by index, and then, except in the loading scene, appends cameras
// made by orbit() and dolly(). writeScenes() builds all the scenes first and passes them one by
// one to writeScene(), which emits counts, materials, objects and cameras through a G3dWriter. The
// only state outside a Scene that is changed here is the ciRandom generator, which boxenScene()
// seeds itself before drawing from it.
const float kPi = 3.14159265f;
// key() turns seconds into frame numbers at this rate and writeScene() stores the same rate in the
// file, so 2.5 seconds is frame 75 in both. Changing it moves every key but keeps the durations.
const int kFps = 30;

// Scene::material() fills this by position, so a new field or a changed order must be matched
// there.
struct Material {
    std::string name;
    Rgb colour;
    std::string texture;   // empty: untextured
    // Has an effect only together with a texture: writeScene() then writes the same picture a
    // second time as a reflection map.
    bool environment;      // sphere-mapped (needs a texture)
    float uTile, vTile;
    float opacity;         // 1: solid, below 1: transparent
};

// The mesh is stored around its own centre and position puts it back into the scene, so a vertex
// lies at mesh point plus position.
struct Object {
    std::string name;
    Mesh mesh;
    Vec3 position;
    // Index into Scene::materials, written to the file unchanged.
    int material;
    bool castShadow;
};

// Two separate key tracks, so eye and target may have different numbers of keys. Neither may be
// empty, because writeScene() reads the first key of each.
struct Camera {
    std::vector<G3dSample> eye, target;
};

// The scene's name also becomes its file name, so it has to agree with the entry in
// sceneLoadOrder().
struct Scene {
    std::string name;
    std::vector<Material> materials;
    std::vector<Object> objects;
    std::vector<Camera> cameras;

    // Appends a material and returns its index. The index stays right only while materials are
    // appended and never reordered or removed, since objects keep the number and writeScene()
    // writes the list in this order. Equal names are not detected.
    int material(const std::string& n, Rgb c, const std::string& texture = "", bool env = false,
                 float uTile = 1.0f, float vTile = 1.0f, float opacity = 1.0f)
    {
        materials.push_back(Material{n, c, texture, env, uTile, vTile, opacity});
        return static_cast<int>(materials.size()) - 1;
    }

    // Adds an object whose mesh is given in scene coordinates: the object's
    // position becomes the centre of its mesh and the mesh is moved around
    // it, so swings, spins and the view-volume test work about the centre.
    Object& add(const std::string& n, Mesh mesh, int mat, bool shadow = false)
    {
        // The centre has to be read before the mesh is moved. A box built around (0, 3, 0) ends up
        // around the origin with position (0, 3, 0), so it appears where it was built.
        const Vec3 c = mesh.centre();
        mesh.translate(-c.x, -c.y, -c.z);
        objects.push_back(Object{n, std::move(mesh), c, mat, shadow});
        // The reference points into the vector and may dangle after the next add(), so use it at
        // once or not at all.
        return objects.back();
    }
};

// Rounds to the nearest frame. Truncating could lose a frame where the float product falls just
// short: 8 / 3 seconds times 30 should give frame 80, not 79.
G3dSample key(float seconds, Vec3 p) { return G3dSample{static_cast<int>(std::lround(seconds * kFps)), p.x, p.y, p.z}; }

Vec3 v3(float x, float y, float z) { return Vec3{x, y, z}; }
// t is not clamped, so values outside 0 to 1 run past the end points. The callers here pass i / n
// with i from 0 to n.
Vec3 lerp(Vec3 a, Vec3 b, float t) { return Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }

// An eye circling `centre` from angle a0 to a1 (degrees, 0 = +z) at the given
// radius and height over `seconds`, looking at a point that drifts from
// look0 to look1. Keys every third of a second keep the circle round.
Camera orbit(Vec3 centre, float radius, float height0, float height1, float a0, float a1, float seconds,
             Vec3 look0, Vec3 look1)
{
    Camera cam;
    // Three steps a second means ten frames between keys: 12 seconds give 36 steps and 37 keys.
    // The minimum of two keeps a middle key in shots shorter than a second and prevents a division
    // by zero below.
    const int steps = std::max(2, static_cast<int>(seconds * 3));
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / steps;
        // Sine goes to x and cosine to z, so 0 degrees looks from +z and 90 degrees from +x. When
        // a1 is smaller than a0 the eye circles the other way, as in 200 to 110.
        const float a = (a0 + (a1 - a0) * t) * kPi / 180.0f;
        // Heights count from centre.y and change evenly with the angle, so the path is a shallow
        // spiral when they differ.
        const float h = height0 + (height1 - height0) * t;
        cam.eye.push_back(key(seconds * t, v3(centre.x + radius * std::sin(a), centre.y + h,
                                             centre.z + radius * std::cos(a))));
    }
    // The target moves on a straight line, so four keys are enough where the circle needs many.
    // Its last key falls on the same frame as the eye's last key, so both tracks end together.
    for (int i = 0; i <= 3; ++i)
        cam.target.push_back(key(seconds * i / 3, lerp(look0, look1, i / 3.0f)));
    return cam;
}

// A straight move of the eye and the target, with an intermediate key.
Camera dolly(Vec3 eye0, Vec3 eye1, Vec3 look0, Vec3 look1, float seconds)
{
    Camera cam;
    // Keys lie at the start, the middle and the end: a 7 second move has them at frames 0, 105 and
    // 210. Eye and target share these times.
    for (int i = 0; i <= 2; ++i) {
        cam.eye.push_back(key(seconds * i / 2, lerp(eye0, eye1, i / 2.0f)));
        cam.target.push_back(key(seconds * i / 2, lerp(look0, look1, i / 2.0f)));
    }
    return cam;
}

// Takes the mesh by value, so the caller's copy stays where it was.
Mesh placed(Mesh m, float x, float y, float z) { return m.translate(x, y, z); }

// Block text scaled to a given width.
Mesh blockText(const char* font, int pixels, const std::string& text, float width, float depthCells)
{
    // The size asked for here is provisional. The text is measured below and then scaled to the
    // wanted width, so height and depth follow from the font's proportions and depthCells.
    Mesh m = makeBlockText(font, pixels, text, 1.0f, depthCells);
    const Vec3 c = m.centre();
    // Measures the extent along x only, from the vertex triples. Subtracting the centre puts the
    // text around zero, so that starting both limits at 0 does not widen the range for text that
    // lies off the origin.
    float minX = 0, maxX = 0;
    for (size_t i = 0; i + 2 < m.xyz.size(); i += 3) {
        minX = std::min(minX, m.xyz[i] - c.x);
        maxX = std::max(maxX, m.xyz[i] - c.x);
    }
    // One factor for all three axes keeps the letters undistorted. The lower bound avoids dividing
    // by zero when the mesh has no vertices. Scaling works about the origin, so any offset of the
    // text from it is scaled as well; callers that need an exact place recentre the result.
    const float s = width / std::max(1e-3f, maxX - minX);
    return m.scale(s, s, s);
}

// ---- The headphones, shared by two scenes --------------------------------

struct HeadphoneParts {
    // Kept as separate meshes so that each part can become its own object with its own material.
    Mesh band, cupLeft, cupRight, cushionLeft, cushionRight, sliderLeft, sliderRight;
};

// Returns the parts already in place relative to each other. Callers must move all of them by the
// same offset, or the cups leave the band.
HeadphoneParts headphones(float span)
{
    // Built for a span of 2 (cup centres at x = +-1), then scaled.
    HeadphoneParts p;
    // The half ring is made lying flat, so it is turned upright first, then stretched in height,
    // then lifted. Stretching after the lift would raise it further as well.
    p.band = makeTorus(1.0f, 0.09f, 24, 8, 180.0f).rotateX(90).scale(1.0f, 1.15f, 1.0f).translate(0, 0.35f, 0);
    // Pairs of radius and height along the lathe axis. The profile starts and ends at radius 0,
    // which closes the cup on both sides.
    const std::vector<float> cupProfile{0, -0.22f, 0.38f, -0.22f, 0.46f, -0.15f, 0.5f, 0.0f, 0.46f, 0.16f, 0.4f, 0.2f, 0, 0.2f};
    for (int side = -1; side <= 1; side += 2) {
        // Turning by side * 90 points the two cups in opposite directions, so that they mirror
        // each other. The cushion ring below looks the same from both sides and needs only one
        // turn.
        Mesh cup = makeLathe(cupProfile, 20).rotateZ(side * 90.0f).translate(side * 1.16f, -0.15f, 0);
        Mesh cushion = makeTorus(0.33f, 0.12f, 20, 8).rotateZ(90).translate(side * 0.95f, -0.15f, 0);
        Mesh slider = makeBox(0.08f, 0.5f, 0.16f).translate(side * 1.03f, 0.2f, 0);
        (side < 0 ? p.cupLeft : p.cupRight) = cup.scale(span / 2, span / 2, span / 2);
        (side < 0 ? p.cushionLeft : p.cushionRight) = cushion.scale(span / 2, span / 2, span / 2);
        (side < 0 ? p.sliderLeft : p.sliderRight) = slider.scale(span / 2, span / 2, span / 2);
    }
    // The scale is applied after the parts were moved, so distances grow with sizes. With a span
    // of 4 the factor is 2 and the cup offset of 1.16 becomes 2.32.
    p.band.scale(span / 2, span / 2, span / 2);
    return p;
}

// ---- Scenes ----------------------------------------------------------------

// Shown during loading at depths 0.05 to 0.89 in front of the eye, with no
// camera: the word spans x from -1 to 1 (the largest coordinate, so the
// reader's scaling leaves it as it is) and sits 2 units down the view axis,
// filling most of the width at first and receding a little with every load.
Scene loadingScene()
{
    // The camera list stays empty, so writeScene() writes a camera count of 0 and never reaches
    // the code that reads a camera's first key.
    Scene s{"loading", {}, {}, {}};
    const int ink = s.material("loading_ink", rgb(0.12f, 0.12f, 0.18f));
    const int bar = s.material("loading_bar", rgb(0.95f, 0.45f, 0.1f));
    Mesh word = blockText(kFontSansBold, 20, "loading", 2.0f, 3.0f);
    s.add("loading_word", placed(word, 0, 0.05f, -2.0f), ink);
    // The bar shares the word's depth of -2, so both shrink at the same rate as the scene recedes.
    // At 1.6 units it is narrower than the word and does not change the largest coordinate.
    s.add("loading_bar", makeBox(1.6f, 0.04f, 0.04f).translate(0, -0.27f, -2.0f), bar);
    return s;
}

Scene ziravavScene()
{
    Scene s{"ziravav", {}, {}, {}};
    const int floor = s.material("zv_grid", rgb(1, 1, 1), "neon_grid.jpg", false, 6, 6);
    const int chrome = s.material("zv_chrome", rgb(1, 1, 1), "chrome.jpg", true);
    const int paint = s.material("zv_paint", rgb(1, 1, 1), "checker_warm.jpg", false, 4, 2);
    const int purple = s.material("zv_purple", rgb(0.6f, 0.2f, 0.85f));
    const int screen = s.material("zv_screen", rgb(1, 1, 1), "screen.jpg");
    // Radius and height pairs from the tip at height 0 up to the end of the handle at 1.65. The
    // large top and the five small ones use the same profile at different scales.
    const std::vector<float> top{0, 0, 0.15f, 0.05f, 0.9f, 0.6f, 1.0f, 0.75f, 0.95f, 0.9f,
                                 0.3f, 1.0f, 0.12f, 1.05f, 0.12f, 1.6f, 0, 1.65f};
    // A constant height function turns the height field into a flat floor at y = 0.
    s.add("yfloor", makeHeightField(8, 18, [](float, float) { return 0.0f; }), floor);
    s.add("kreisel", makeLathe(top, 32).scale(1.8f, 1.8f, 1.8f), chrome, true);
    s.add("xring", makeTorus(2.6f, 0.08f, 40, 6).rotateX(18).translate(0, 1.7f, 0), purple);
    for (int i = 0; i < 5; ++i) {
        // Five tops stand 72 degrees apart, with 0.3 radians added to turn the whole group.
        const float a = i * 2 * kPi / 5 + 0.3f;
        // The lean is applied before the move. The profile's tip is at the origin, so each top
        // tilts about its tip and the tip stays on the floor.
        Mesh m = makeLathe(top, 20).scale(0.8f, 0.8f, 0.8f).rotateZ(i % 2 ? 8.0f : -6.0f);
        s.add("xtop" + std::to_string(i + 1), m.translate(4.5f * std::sin(a), 0, 4.5f * std::cos(a)),
              i % 3 == 0 ? chrome : (i % 3 == 1 ? paint : purple), i == 0);
    }
    Mesh panel = makeBox(4.0f, 2.5f, 0.1f).translate(0, 3.5f, -7.5f);
    // Maps along axes 0 and 1, x and y, because the panel's broad face lies in that plane.
    mapPlanar(panel, 0, 1);
    s.add("ymonitor", panel, screen);
    s.cameras.push_back(orbit(v3(0, 0, 0), 9, 3.0f, 2.2f, -20, 80, 12, v3(0, 1.5f, 0), v3(0, 1.0f, 0)));
    s.cameras.push_back(dolly(v3(-2, 0.8f, 8), v3(-0.5f, 1.2f, 4.5f), v3(0, 1.6f, 0), v3(0.5f, 2.0f, 0), 8));
    s.cameras.push_back(orbit(v3(0, 0, 0), 6, 6.0f, 4.0f, 200, 110, 10, v3(0, 0.5f, 0), v3(1, 1.0f, 0)));
    return s;
}

Scene kameraScene()
{
    Scene s{"kamera", {}, {}, {}};
    const int metal = s.material("km_body", rgb(1, 1, 1), "metal_plate.jpg", false, 2, 1);
    const int chrome = s.material("km_lens", rgb(1, 1, 1), "chrome.jpg", true);
    const int reel = s.material("km_reel", rgb(1, 1, 1), "film_reel.jpg");
    const int black = s.material("km_black", rgb(0.08f, 0.08f, 0.1f));
    const int red = s.material("km_tally", rgb(1.0f, 0.1f, 0.05f));
    const int legs = s.material("km_tripod", rgb(0.35f, 0.33f, 0.3f));
    s.add("body", makeBox(3.0f, 1.9f, 1.6f).translate(0, 3.0f, 0), metal, true);
    // The quarter turn lays the cylinder's axis along z. With a length of 1.3 around z = 1.45 it
    // runs from 0.8, the front face of the body, to 2.1.
    s.add("lens", makeCylinder(0.55f, 1.3f, 24).rotateX(90).translate(0, 3.0f, 1.45f), chrome);
    s.add("hood", makeLathe({0.5f, 0, 0.6f, 0.0f, 0.7f, 0.35f, 0.64f, 0.37f, 0.55f, 0.05f}, 24)
                      .rotateX(90).translate(0, 3.0f, 2.05f), black);
    for (int side = 0; side < 2; ++side) {
        Mesh disc = makeCylinder(1.0f, 0.22f, 28);
        // The picture is mapped in x and z while the disc still lies flat, and then turns with the
        // mesh. Mapping after rotateZ would project it edge-on. At radius 1 around y = 4.9 the
        // reel reaches down to 3.9, just into the body's top at 3.95.
        mapPlanar(disc, 0, 2);
        s.add(side ? "xreel2" : "xreel1", disc.rotateZ(90).translate(side ? 0.85f : -0.75f, 4.9f, 0), reel);
    }
    s.add("tally", makeSphere(0.12f, 10, 6).translate(1.2f, 3.75f, 0.8f), red);
    s.add("head", makeBox(1.2f, 0.4f, 1.0f).translate(0, 1.85f, 0), black);
    for (int i = 0; i < 3; ++i) {
        // The order matters: each leg is tilted and moved off the axis first, and only then swung
        // round to 30, 150 or 270 degrees. That gives all three the same outward slope, with their
        // upper ends close together under the head.
        Mesh leg = makeBox(0.14f, 3.6f, 0.14f).rotateZ(20).translate(0.65f, 0, 0).rotateY(i * 120.0f + 30);
        s.add("leg" + std::to_string(i + 1), leg.translate(0, 0.1f, 0), legs);
    }
    s.cameras.push_back(orbit(v3(0, 0, 0), 4.6f, 3.6f, 3.2f, 30, -40, 8, v3(0, 3, 0), v3(0, 2.9f, 0)));
    s.cameras.push_back(dolly(v3(1.0f, 3.3f, 4.2f), v3(0.3f, 3.1f, 3.3f), v3(0, 3, 1.5f), v3(0, 3, 0), 6));
    s.cameras.push_back(orbit(v3(0, 0, 0), 3.8f, 1.0f, 1.6f, 120, 200, 9, v3(0, 3.5f, 0), v3(0, 3.0f, 0)));
    return s;
}

Scene sunstarScene()
{
    Scene s{"sunstar", {}, {}, {}};
    const int gold = s.material("ss_gold", rgb(1, 1, 1), "gold.jpg");
    const int sun = s.material("ss_sun", rgb(1.0f, 0.78f, 0.1f));
    const int rays = s.material("ss_rays", rgb(1.0f, 0.45f, 0.05f));
    const int blue = s.material("ss_blue", rgb(0.15f, 0.35f, 0.95f));
    const int red = s.material("ss_red", rgb(0.9f, 0.15f, 0.2f));
    const int chrome = s.material("ss_chrome", rgb(1, 1, 1), "chrome.jpg", true);
    Mesh star = makeStar(5, 3.0f, 1.25f, 0.8f);
    mapPlanar(star, 0, 1);
    s.add("star", star, gold, true);
    s.add("sun", makeSphere(1.2f, 24, 14).translate(5.0f, 2.6f, -4.0f), sun);
    // Shares the sun's centre. The inner radius of 1.25 is just larger than the sphere's 1.2, so
    // the rays begin outside its surface; move the two together.
    s.add("sunrays", makeStar(12, 2.3f, 1.25f, 0.25f).translate(5.0f, 2.6f, -4.0f), rays);
    for (int i = 0; i < 6; ++i) {
        const float a = i * 2 * kPi / 6 + 0.5f;
        // Six stars at 60 degree steps, with heights cycling through -1.5, 0 and 1.5 while the
        // colours alternate.
        Mesh m = makeStar(5, 0.6f, 0.25f, 0.25f).translate(5.2f * std::sin(a), -1.5f + (i % 3) * 1.5f,
                                                        5.2f * std::cos(a) - 1.0f);
        s.add("smallstar" + std::to_string(i + 1), m, i % 2 ? blue : red);
    }
    s.add("orb", makeSphere(0.9f, 24, 14).translate(-4.2f, -1.6f, 1.0f), chrome);
    // No cut falls into the opening's eleven seconds: long, slow paths.
    s.cameras.push_back(orbit(v3(0, 0, 0), 11, 0.5f, 2.0f, -25, 25, 12, v3(0, 0, 0), v3(0.8f, 0.3f, 0)));
    s.cameras.push_back(dolly(v3(3, -1.5f, 7), v3(-2, 1.0f, 8.5f), v3(0.5f, 0, 0), v3(0, 0.5f, 0), 12));
    return s;
}

float lornTerrain(float u, float v)
{
    const float d = std::hypot(u - 0.5f, v - 0.5f);
    // The distance from the middle of the field damps the noise, which leaves a level clearing at
    // -0.3 for the stone ring. At distance 0.2 the hills have half their height, and from 0.4
    // outwards their full height.
    return fractalNoise(u * 4, v * 4, 4, 301, 3) * 2.5f * std::min(1.0f, d * 2.5f) - 0.3f;
}

Scene lornScene()
{
    Scene s{"lorn1", {}, {}, {}};
    const int ground = s.material("ln_ground", rgb(1, 1, 1), "stone.jpg", false, 6, 6);
    const int rock = s.material("ln_rock", rgb(1, 1, 1), "stone.jpg", false, 1, 2);
    const int trunk = s.material("ln_trunk", rgb(0.3f, 0.18f, 0.1f));
    const int crown = s.material("ln_crown", rgb(0.22f, 0.3f, 0.14f));
    const int cloak = s.material("ln_cloak", rgb(0.12f, 0.06f, 0.1f));
    s.add("yterrain", makeHeightField(24, 40, lornTerrain), ground);
    const float ring = 6.0f;
    for (int i = 0; i < 7; ++i) {
        const float a = i * 2 * kPi / 7;
        // The first two carry the lintel and share its height.
        const float h = i < 2 ? 3.2f : 3.2f + (i % 3) * 0.6f;
        // The lean of the fifth pillar comes before the turn about y, so it is relative to the
        // pillar's own sides. The turn makes each pillar face along its radius.
        Mesh p = makeBox(1.0f, h, 0.6f).rotateZ(i == 4 ? 12.0f : 0.0f).rotateY(a * 180 / kPi);
        s.add("pillar" + std::to_string(i + 1), p.translate(ring * std::sin(a), h / 2 - 0.2f, ring * std::cos(a)),
              rock, true);
    }
    const float a0 = 0, a1 = 2 * kPi / 7;
    // Midpoint between the first two pillars: with angles of 0 and about 51.4 degrees it is
    // roughly x = 2.35, z = 4.87.
    const float mx = ring * (std::sin(a0) + std::sin(a1)) / 2, mz = ring * (std::cos(a0) + std::cos(a1)) / 2;
    // (a0 + a1) * 90 / pi is the mean of both angles in degrees, about 25.7, which lines the beam
    // up with the two pillars. They stand about 5.2 apart, so a length of 6 overhangs both. Their
    // tops are at 3.2 - 0.2 = 3.0, exactly where the underside, 3.25 - 0.25, rests.
    s.add("lintel", makeBox(6.0f, 0.5f, 0.8f).rotateY((a0 + a1) * 90 / kPi).translate(mx, 3.25f, mz), rock, true);
    s.add("trunk", makeCylinder(0.18f, 2.4f, 10).translate(-2.0f, 1.0f, -1.5f), trunk);
    s.add("crown", makeSphere(1.1f, 16, 10).scale(1, 0.8f, 1).translate(-2.0f, 2.8f, -1.5f), crown);
    s.add("wanderer", makeLathe({0, 0, 0.3f, 0.05f, 0.22f, 1.1f, 0.15f, 1.25f, 0.2f, 1.45f, 0, 1.6f}, 12)
                          .translate(1.5f, -0.2f, 2.0f), cloak);
    s.cameras.push_back(orbit(v3(0, 0, 0), 11, 2.5f, 3.5f, 10, 70, 10, v3(0, 1.5f, 0), v3(0, 2.0f, 0)));
    s.cameras.push_back(dolly(v3(4, 1.0f, 9), v3(2, 1.2f, 4), v3(1.5f, 0.8f, 2), v3(0, 2.5f, 0), 8));
    // Starts inside the ring and looks up at the lintel's midpoint, so these points have to follow
    // if the ring or the first two pillars move.
    s.cameras.push_back(dolly(v3(-0.5f, 1.0f, -1.0f), v3(1.0f, 1.3f, 2.0f), v3(2.6f, 2.8f, 5.4f), v3(2.4f, 3.2f, 5.6f), 8));
    s.cameras.push_back(orbit(v3(0, 0, 0), 16, 8.0f, 6.0f, 260, 200, 10, v3(0, 0, 0), v3(0, 1, 0)));
    return s;
}

Scene kindScene()
{
    Scene s{"kind", {}, {}, {}};
    const int fur = s.material("kd_fur", rgb(0.72f, 0.45f, 0.22f));
    const int snout = s.material("kd_snout", rgb(0.95f, 0.8f, 0.6f));
    const int dark = s.material("kd_eye", rgb(0.05f, 0.05f, 0.05f));
    // A braced list is evaluated from left to right, so the materials are registered in the order
    // shown.
    const int colours[4] = {s.material("kd_red", rgb(0.95f, 0.2f, 0.2f)), s.material("kd_yellow", rgb(1.0f, 0.85f, 0.15f)),
                            s.material("kd_blue", rgb(0.2f, 0.45f, 1.0f)), s.material("kd_green", rgb(0.3f, 0.8f, 0.3f))};
    const int rug = s.material("kd_rug", rgb(0.95f, 0.6f, 0.75f));
    s.add("yrug", makeCylinder(4.5f, 0.1f, 32).translate(0, -0.05f, 0), rug);
    // The teddy.
    s.add("teddy_body", makeSphere(1.0f, 20, 12).scale(1.0f, 1.2f, 0.9f).translate(0, 1.2f, 0), fur);
    s.add("teddy_head", makeSphere(0.75f, 20, 12).translate(0, 2.9f, 0.05f), fur);
    s.add("teddy_snout", makeSphere(0.32f, 14, 8).scale(1, 0.8f, 1).translate(0, 2.75f, 0.7f), snout);
    s.add("yteddy_nose", makeSphere(0.1f, 8, 5).translate(0, 2.85f, 1.0f), dark);
    for (int side = -1; side <= 1; side += 2) {
        const std::string sfx = side < 0 ? "_l" : "_r";
        s.add("teddy_ear" + sfx, makeSphere(0.28f, 12, 8).scale(1, 1, 0.6f).translate(side * 0.55f, 3.55f, 0), fur);
        s.add("yteddy_eye" + sfx, makeSphere(0.1f, 8, 5).translate(side * 0.28f, 3.05f, 0.7f), dark);
        // The sphere is stretched along y before it is tilted, so the arm is long in its own
        // direction. The sign of side mirrors the tilt.
        s.add("teddy_arm" + sfx, makeSphere(0.35f, 12, 8).scale(1, 1.6f, 1).rotateZ(side * 35.0f)
                                     .translate(side * 1.05f, 1.5f, 0.2f), fur);
        s.add("teddy_leg" + sfx, makeSphere(0.42f, 12, 8).scale(1, 1, 1.6f).translate(side * 0.55f, 0.35f, 0.5f), fur);
    }
    // Toy blocks in a little tower and a ball.
    for (int i = 0; i < 6; ++i) {
        // Three blocks at the bottom, two on them and one on top. The fourth block, i = 3, gets
        // level 1 and x = 2.6 - 0.525 = 2.075, halfway between two blocks below it, with its
        // centre at y = 1.5.
        const int level = i < 3 ? 0 : (i < 5 ? 1 : 2);
        const float x = 2.6f + (i < 3 ? (i - 1) * 1.05f : (i < 5 ? (i - 3.5f) * 1.05f : 0.0f));
        Mesh b = makeBox(1, 1, 1).rotateY(i * 9.0f).translate(x, 0.5f + level * 1.0f, -0.8f);
        s.add("block" + std::to_string(i + 1), b, colours[i % 4]);
    }
    s.add("ball", makeSphere(0.7f, 20, 12).translate(-2.6f, 0.7f, 1.0f), colours[2]);
    s.add("xtop", makeLathe({0, 0, 0.5f, 0.35f, 0.55f, 0.5f, 0.1f, 0.75f, 0.1f, 1.0f, 0, 1.02f}, 16)
                      .translate(-2.2f, 0, -1.6f), colours[1]);
    s.cameras.push_back(orbit(v3(0, 0, 0), 8, 2.5f, 2.0f, -15, 30, 10, v3(0, 1.8f, 0), v3(0.5f, 1.6f, 0)));
    s.cameras.push_back(dolly(v3(-1.5f, 3.2f, 4.0f), v3(0.5f, 3.0f, 3.0f), v3(0, 2.9f, 0), v3(0, 2.8f, 0), 6));
    s.cameras.push_back(orbit(v3(1, 0, 0), 6, 0.8f, 1.6f, 60, 120, 9, v3(2, 1.2f, -0.8f), v3(0, 1.5f, 0)));
    return s;
}

Scene boxenScene()
{
    Scene s{"boxen", {}, {}, {}};
    const int floor = s.material("bx_floor", rgb(1, 1, 1), "checker.jpg", false, 10, 10);
    const int crate = s.material("bx_crate", rgb(1, 1, 1), "crate.jpg");
    const int metal = s.material("bx_metal", rgb(1, 1, 1), "metal_plate.jpg");
    const int chrome = s.material("bx_chrome", rgb(1, 1, 1), "chrome.jpg", true);
    const int glass = s.material("bx_glass", rgb(0.6f, 0.9f, 1.0f), "", false, 1, 1, 0.45f);
    const int neon = s.material("bx_neon", rgb(0.1f, 1.0f, 0.8f));
    s.add("yfloor", makeHeightField(10, 40, [](float, float) { return 0.0f; }), floor);
    // A fixed seed makes every run produce the same stacks. One number is drawn for the height and
    // then one per crate, so an extra draw anywhere in the loop changes everything after it.
    ciSeedRandom(606);
    // Stacks of crates on a 4 x 4 grid with gaps for the camera to fly through.
    int stack = 0;
    for (int gz = -2; gz < 2; ++gz)
        for (int gx = -2; gx < 2; ++gx) {
            // Leaves out the five cells whose sum is -3 or 0, so eleven stacks remain. Skipped
            // cells draw no random numbers and use no stack number.
            if ((gx + gz) % 3 == 0)
                continue;
            Mesh m;
            const int height = 1 + ciRandom() % 4;
            // Each crate is turned about its own axis before it is lifted, so the stack stays
            // straight. Centres lie at 0.8 + 1.6 * h: the third crate is at 4.0 and rests on the
            // second one's top at 3.2.
            for (int h = 0; h < height; ++h)
                m.append(makeBox(1.6f, 1.6f, 1.6f).rotateY(ciSignedRandom() * 12).translate(0, 0.8f + 1.6f * h, 0));
            // The extra 2.25 is half a cell and centres the grid on the origin, with stacks at
            // -6.75, -2.25, 2.25 and 6.75.
            m.translate(gx * 4.5f + 2.25f, 0, gz * 4.5f + 2.25f);
            ++stack;
            s.add("stack" + std::to_string(stack), m, stack % 3 ? crate : metal, stack % 4 == 0);
        }
    for (int i = 0; i < 8; ++i) {
        const float a = i * 2 * kPi / 8;
        Mesh m = makeBox(1.2f, 1.2f, 1.2f).rotateX(30).rotateZ(20 + i * 10.0f)
                     .translate(7.5f * std::sin(a), 3.5f + (i % 3) * 1.2f, 7.5f * std::cos(a));
        s.add("xbox" + std::to_string(i + 1), m, i % 2 ? chrome : metal);
    }
    for (int i = 0; i < 3; ++i)
        s.add("glass" + std::to_string(i + 1),
              makeBox(2.5f, 2.5f, 2.5f).translate(-6.0f + i * 6.0f, 1.25f, -9.0f + (i % 2) * 2.0f), glass);
    s.add("ybeam", makeBox(30.0f, 0.08f, 0.08f).translate(0, 7.5f, 0), neon);
    // Many cuts fall into this scene: five different ways through the boxes.
    s.cameras.push_back(dolly(v3(-11, 2.0f, 12), v3(-0.5f, 1.8f, 0.5f), v3(-4, 1.5f, 0), v3(3, 1.2f, -6), 8));
    s.cameras.push_back(orbit(v3(0, 0, 0), 14, 9.0f, 7.0f, 0, 90, 10, v3(0, 0, 0), v3(0, 1.5f, 0)));
    s.cameras.push_back(orbit(v3(0, 0, 0), 7.5f, 4.0f, 4.5f, 90, 180, 9, v3(0, 4.5f, 0), v3(0, 3.5f, 0)));
    s.cameras.push_back(dolly(v3(12, 0.6f, -3), v3(6, 0.9f, -1), v3(0, 2, 0), v3(-6, 3, 2), 7));
    // The eye starts slightly beside the vertical above the target. Looking exactly straight down
    // would leave the roll undefined for a camera that uses y as its up direction.
    s.cameras.push_back(dolly(v3(0.2f, 16, 0.5f), v3(2, 11, 3), v3(0, 0, 0), v3(0, 1, 0), 8));
    return s;
}

Scene headphoneScene()
{
    Scene s{"headphone", {}, {}, {}};
    const int band = s.material("hp_band", rgb(0.15f, 0.15f, 0.18f));
    const int cup = s.material("hp_cup", rgb(0.9f, 0.15f, 0.3f));
    const int cushion = s.material("hp_cushion", rgb(0.3f, 0.3f, 0.32f));
    const int silver = s.material("hp_slider", rgb(0.8f, 0.82f, 0.85f));
    const int vinyl = s.material("hp_vinyl", rgb(0.08f, 0.08f, 0.1f));
    const int label = s.material("hp_label", rgb(1.0f, 0.8f, 0.1f));
    // The span of 4 doubles the parts. Every part below is raised by the same 2.0, which keeps the
    // set together.
    HeadphoneParts p = headphones(4.0f);
    s.add("band", p.band.translate(0, 2.0f, 0), band);
    s.add("cup_l", p.cupLeft.translate(0, 2.0f, 0), cup, true);
    s.add("cup_r", p.cupRight.translate(0, 2.0f, 0), cup, true);
    s.add("cushion_l", p.cushionLeft.translate(0, 2.0f, 0), cushion);
    s.add("cushion_r", p.cushionRight.translate(0, 2.0f, 0), cushion);
    s.add("slider_l", p.sliderLeft.translate(0, 2.0f, 0), silver);
    s.add("slider_r", p.sliderRight.translate(0, 2.0f, 0), silver);
    s.add("ycable", makeTorus(1.6f, 0.05f, 24, 6, 160).rotateZ(-90).translate(2.5f, 0.6f, 0), band);
    s.add("xvinyl", makeCylinder(2.6f, 0.06f, 40).translate(0, -1.2f, 0), vinyl);
    // Thicker than the record and set a little higher: its top is at -1.12 against -1.17, so the
    // two surfaces do not coincide and flicker.
    s.add("xlabel", makeCylinder(0.9f, 0.08f, 24).translate(0, -1.16f, 0), label);
    s.cameras.push_back(orbit(v3(0, 0, 0), 7, 2.2f, 2.6f, -30, 40, 9, v3(0, 1.8f, 0), v3(0, 1.5f, 0)));
    s.cameras.push_back(dolly(v3(4.5f, 1.4f, 2.5f), v3(3.2f, 1.8f, 1.0f), v3(2.2f, 1.5f, 0), v3(1.5f, 2.2f, 0), 6));
    s.cameras.push_back(orbit(v3(0, 0, 0), 5, 5.5f, 4.0f, 120, 200, 9, v3(0, 0.8f, 0), v3(0, 1.8f, 0)));
    return s;
}

Scene greetingsScene()
{
    Scene s{"greetings", {}, {}, {}};
    const Rgb palette[5] = {rgb(1.0f, 0.35f, 0.2f), rgb(1.0f, 0.85f, 0.2f), rgb(0.3f, 0.8f, 1.0f),
                            rgb(0.5f, 1.0f, 0.4f), rgb(0.95f, 0.4f, 0.9f)};
    int mats[5];
    for (int i = 0; i < 5; ++i)
        mats[i] = s.material("gr_colour" + std::to_string(i + 1), palette[i]);
    // Fictional crews, one word after another along a gently rising path.
    const char* words[] = {"greetings", "nullpunkt", "kiloherz", "tape deck", "orbit crew",
                           "halftone", "rasterbar", "lowpass", "monotype", "vectorhaus"};
    for (int i = 0; i < 10; ++i) {
        Mesh m = blockText(kFontSansBold, 14, words[i], i == 0 ? 10.0f : 8.5f, 2.0f);
        // Words stand 11 units apart, and every second one is raised by 1.5 and turned the other
        // way. The camera paths below use fixed x values that match this spacing, such as 88 for
        // the ninth word, so change them together.
        m.rotateY(i % 2 ? -10.0f : 10.0f).translate(i * 11.0f, (i % 2) * 1.5f, 0);
        s.add(std::string("word_") + words[i], m, mats[i % 5]);
    }
    // Every cut restarts a path, and cuts come every two or three seconds:
    // each camera opens on its own group of words and glides on from there.
    s.cameras.push_back(dolly(v3(-1, 1.0f, 11), v3(26, 2.0f, 9), v3(0, 0.5f, 0), v3(29, 1.0f, 0), 14));
    s.cameras.push_back(dolly(v3(25, 4.0f, 9), v3(52, 2.0f, 8), v3(28, 0.8f, 0), v3(55, 0.8f, 0), 12));
    s.cameras.push_back(dolly(v3(70, 0.5f, 7), v3(48, 3.0f, 9), v3(64, 1.0f, 0), v3(44, 1.0f, 0), 12));
    s.cameras.push_back(dolly(v3(84, 6.0f, 10), v3(106, 2.0f, 8.5f), v3(88, 0.8f, 0), v3(102, 0.8f, 0), 12));
    return s;
}

Scene vigilScene()
{
    Scene s{"vigil", {}, {}, {}};
    const int wax = s.material("vg_wax", rgb(0.95f, 0.92f, 0.82f));
    const int flame = s.material("vg_flame", rgb(1.0f, 0.75f, 0.2f));
    const int dish = s.material("vg_dish", rgb(0.7f, 0.55f, 0.25f));
    const int stone = s.material("vg_tower", rgb(0.45f, 0.45f, 0.55f));
    const int moon = s.material("vg_moon", rgb(0.95f, 0.95f, 0.8f));
    const int ground = s.material("vg_ground", rgb(0.2f, 0.2f, 0.3f));
    s.add("yground", makeCylinder(14.0f, 0.2f, 40).translate(0, -0.1f, 0), ground);
    for (int i = 0; i < 7; ++i) {
        // The seven candles stand on an arc from -0.96 to 0.96 radians. The middle one is farthest
        // back at z = 0.5, and the ends come forward to about z = 2.2.
        const float a = (i - 3) * 0.32f;
        const float x = 4.0f * std::sin(a), z = 4.0f - 4.0f * std::cos(a) + 0.5f;
        const float h = 1.0f + (i % 3) * 0.5f;
        // The cylinder is built around its centre, so h / 2 + 0.1 puts its foot at 0.1, the height
        // of the dish's rim. For h = 1.5 it ends at 1.6, and the flame's base is at 1.65.
        s.add("candle" + std::to_string(i + 1), makeCylinder(0.22f, h, 14).translate(x, h / 2 + 0.1f, z), wax);
        s.add("dish" + std::to_string(i + 1),
              makeLathe({0, 0, 0.45f, 0.0f, 0.5f, 0.1f, 0.3f, 0.1f, 0, 0.12f}, 16).translate(x, 0, z), dish);
        s.add("yflame" + std::to_string(i + 1),
              makeLathe({0, 0, 0.1f, 0.08f, 0.12f, 0.2f, 0.06f, 0.38f, 0, 0.5f}, 10).translate(x, h + 0.15f, z),
              flame);
    }
    s.add("tower", makeLathe({0, 0, 1.6f, 0, 1.3f, 7.0f, 1.6f, 7.2f, 1.6f, 8.2f, 1.0f, 8.4f, 0, 10.0f}, 16)
                       .translate(-4.0f, 0, -8.0f), stone, true);
    s.add("xlantern", makeBox(0.6f, 0.9f, 0.6f).translate(-4.0f, 7.7f, -8.0f), flame);
    s.add("moon", makeSphere(1.4f, 20, 12).translate(6.0f, 9.0f, -14.0f), moon);
    s.cameras.push_back(orbit(v3(0, 0, 2), 6, 1.5f, 2.5f, -30, 30, 10, v3(0, 1.0f, 3), v3(-1, 2.0f, 0)));
    s.cameras.push_back(dolly(v3(2, 0.6f, 7), v3(-1, 1.2f, 5), v3(0, 1.2f, 3.5f), v3(-4, 6, -8), 8));
    s.cameras.push_back(orbit(v3(-4, 0, -8), 10, 4.0f, 9.0f, 40, 100, 10, v3(-4, 6, -8), v3(-2, 4, -4)));
    return s;
}

Scene quadshitScene()
{
    Scene s{"quadshit", {}, {}, {}};
    int shades[3] = {s.material("qs_dark", rgb(0.18f, 0.05f, 0.25f)), s.material("qs_mid", rgb(0.45f, 0.1f, 0.4f)),
                     s.material("qs_light", rgb(1.0f, 0.9f, 0.7f))};
    const int black = s.material("qs_black", rgb(0.05f, 0.02f, 0.05f));
    // A 9 x 9 field of columns, one object per row.
    for (int row = 0; row < 9; ++row) {
        Mesh m;
        for (int col = 0; col < 9; ++col) {
            // Squaring the noise holds middling values down so that high columns stand out: 0.5
            // gives a height of about 1.28, while 1 gives 3.9.
            const float h = 0.4f + 3.5f * std::pow(fractalNoise(col * 0.4f, row * 0.4f, 16, 1001, 2), 2.0f);
            // Columns are 1.6 wide at a spacing of 2, which leaves gaps of 0.4. Lifting by half
            // the height puts every base at y = 0 whatever its height. The nine columns become one
            // mesh, so a row has a single material and one centre.
            m.append(makeBox(1.6f, h, 1.6f).translate((col - 4) * 2.0f, h / 2, (row - 4) * 2.0f));
        }
        s.add("row" + std::to_string(row + 1), m, shades[row % 2]);
    }
    for (int i = 0; i < 6; ++i) {
        const float a = i * 2 * kPi / 6;
        Mesh q = makeBox(2.2f, 2.2f, 0.12f).rotateX(20).translate(6 * std::sin(a), 5.0f + (i % 2), 6 * std::cos(a));
        s.add("xquad" + std::to_string(i + 1), q, i % 2 ? shades[2] : black);
    }
    s.cameras.push_back(orbit(v3(0, 0, 0), 13, 6.0f, 4.0f, 0, 60, 8, v3(0, 1, 0), v3(0, 2, 0)));
    s.cameras.push_back(dolly(v3(-9, 2.5f, 1), v3(9, 3.5f, 1), v3(-5, 1.5f, -3), v3(5, 2, -3), 9));
    s.cameras.push_back(dolly(v3(0.5f, 18, 0.5f), v3(3, 12, 8), v3(0, 0, 0), v3(0, 1, 0), 8));
    return s;
}

Scene aScene()
{
    Scene s{"a", {}, {}, {}};
    const int paint = s.material("a_paint", rgb(1, 1, 1), "letter_paint.jpg");
    const int floor = s.material("a_floor", rgb(1, 1, 1), "checker.jpg", false, 8, 8);
    const int chrome = s.material("a_chrome", rgb(1, 1, 1), "chrome.jpg", true);
    const int gold = s.material("a_gold", rgb(1, 1, 1), "gold.jpg");
    Mesh letter = blockText(kFontSerifBold, 36, "a", 4.0f, 6.0f);
    mapPlanar(letter, 0, 1);
    const Vec3 c = letter.centre();
    // Centres the letter on x and puts its middle at height 2.6, since the text mesh need not be
    // centred where it is made. Its depth position is left alone.
    s.add("letter_a", letter.translate(-c.x, 2.6f - c.y, 0), paint, true);
    Mesh disc = makeCylinder(9.0f, 0.2f, 40);
    mapPlanar(disc, 0, 2);
    s.add("yfloor", disc.translate(0, -0.1f, 0), floor);
    for (int i = 0; i < 6; ++i) {
        const float a = i * 2 * kPi / 6;
        Mesh small = blockText(kFontSerifBold, 12, "a", 0.9f, 2.0f);
        mapPlanar(small, 0, 1);
        s.add("xa" + std::to_string(i + 1),
              small.translate(5.0f * std::sin(a), 0.7f + (i % 3) * 1.1f, 5.0f * std::cos(a)), i % 2 ? chrome : gold);
    }
    s.cameras.push_back(orbit(v3(0, 0, 0), 10, 2.5f, 3.5f, -20, 20, 10, v3(0, 2.3f, 0), v3(0, 2.6f, 0)));
    s.cameras.push_back(dolly(v3(-6, 0.8f, 6), v3(-3, 1.5f, 4), v3(0, 2.5f, 0), v3(1, 3, 0), 7));
    s.cameras.push_back(orbit(v3(0, 0, 0), 7, 7.0f, 5.0f, 140, 220, 9, v3(0, 1.0f, 0), v3(0, 2.0f, 0)));
    s.cameras.push_back(dolly(v3(5, 5.0f, 6), v3(2.5f, 4.0f, 5.0f), v3(0, 3, 0), v3(-0.5f, 2.2f, 0), 6));
    return s;
}

Scene creditsScene()
{
    // Covered by the credits pictures; a calm stage in case the pictures are missing.
    Scene s{"credits", {}, {}, {}};
    const int plinth = s.material("cr_plinth", rgb(0.35f, 0.08f, 0.08f));
    const int ball = s.material("cr_ball", rgb(1, 1, 1), "chrome.jpg", true);
    for (int i = 0; i < 3; ++i) {
        s.add("plinth" + std::to_string(i + 1), makeBox(1.2f, 2.0f, 1.2f).translate((i - 1) * 3.0f, 1.0f, 0), plinth);
        // The plinth's top is at 2.0, so a ball of radius 0.6 at 2.6 just rests on it.
        s.add("xball" + std::to_string(i + 1), makeSphere(0.6f, 18, 10).translate((i - 1) * 3.0f, 2.6f, 0), ball);
    }
    s.cameras.push_back(orbit(v3(0, 0, 0), 8, 3.0f, 3.5f, -20, 20, 8, v3(0, 1.5f, 0), v3(0, 2.0f, 0)));
    s.cameras.push_back(dolly(v3(-5, 1, 5), v3(5, 2, 5), v3(-2, 2, 0), v3(2, 2, 0), 8));
    return s;
}

Scene frauheadphoneScene()
{
    Scene s{"frauheadphone", {}, {}, {}};
    const int skin = s.material("fh_skin", rgb(0.96f, 0.76f, 0.66f));
    const int hair = s.material("fh_hair", rgb(0.4f, 0.14f, 0.08f));
    const int lips = s.material("fh_lips", rgb(0.85f, 0.3f, 0.35f));
    const int dark = s.material("fh_eye", rgb(0.1f, 0.08f, 0.1f));
    const int shirt = s.material("fh_shirt", rgb(0.2f, 0.35f, 0.7f));
    const int band = s.material("fh_band", rgb(0.92f, 0.92f, 0.96f));
    const int cup = s.material("fh_cup", rgb(0.1f, 0.75f, 0.85f));
    const int cushion = s.material("fh_cushion", rgb(0.25f, 0.25f, 0.28f));
    s.add("head", makeSphere(1.0f, 24, 16).scale(0.85f, 1.1f, 0.95f).translate(0, 2.0f, 0), skin, true);
    s.add("chin", makeSphere(0.55f, 16, 10).scale(1.0f, 0.8f, 0.9f).translate(0, 1.35f, 0.35f), skin);
    s.add("nose", makeLathe({0.12f, 0, 0.1f, 0.12f, 0, 0.32f}, 10).rotateX(75).translate(0, 2.0f, 0.85f), skin);
    // The flat ring is halved along z and then turned upright, so the mouth is wide and low.
    s.add("ylips", makeTorus(0.16f, 0.05f, 14, 6).scale(1.0f, 1.0f, 0.5f).rotateX(90).translate(0, 1.45f, 0.86f), lips);
    for (int side = -1; side <= 1; side += 2) {
        const std::string sfx = side < 0 ? "_l" : "_r";
        s.add("yeye" + sfx, makeSphere(0.09f, 10, 6).translate(side * 0.32f, 2.25f, 0.82f), dark);
        s.add("ybrow" + sfx, makeBox(0.3f, 0.05f, 0.05f).rotateZ(side * -8.0f).translate(side * 0.32f, 2.48f, 0.85f), hair);
    }
    // Hair: a cap over the top and back, and a tail falling behind.
    std::vector<float> cap;
    for (int i = 0; i <= 10; ++i) {
        // The profile climbs from slightly below the equator, at -0.1 radians, to the pole in
        // eleven points.
        const float a = -0.1f + (kPi / 2 + 0.1f) * i / 10;
        // The last radius is set to exactly 0, because the cosine of a rounded half pi is only
        // nearly 0 and would not put the point on the axis.
        cap.push_back(i == 10 ? 0.0f : 1.08f * std::cos(a));
        cap.push_back(1.08f * std::sin(a));
    }
    // Adds a point on the axis in front of the first rim point, whose height is 1.08 * sin(-0.1),
    // about -0.11. This closes the cap's underside with a nearly flat disc.
    cap.insert(cap.begin(), {0.0f, -0.11f});
    // Tilted so that it clears the brows at the front and covers the back.
    s.add("hair", makeLathe(cap, 24).scale(0.9f, 1.1f, 1.0f).rotateX(-30).translate(0, 2.15f, -0.12f), hair);
    s.add("ponytail", makeSphere(0.45f, 14, 10).scale(0.8f, 1.8f, 0.8f).rotateX(25).translate(0, 1.4f, -1.05f), hair);
    s.add("neck", makeCylinder(0.35f, 1.0f, 14).translate(0, 0.8f, -0.05f), skin);
    s.add("shoulders", makeSphere(1.0f, 24, 12).scale(2.0f, 0.65f, 0.9f).translate(0, -0.1f, -0.1f), shirt);
    // The factor is 0.95, so the cushion rings are centred at x = 0.90 and reach in to about 0.79.
    // The head is 0.85 wide on each side, so they press slightly into it.
    HeadphoneParts p = headphones(1.9f);
    const float lift = 2.1f;
    // The band is stretched about the origin before it is lifted, and gets 0.15 more lift than the
    // cups so that it arches over the head.
    s.add("band", p.band.scale(1.0f, 1.05f, 1.0f).translate(0, lift + 0.15f, 0), band);
    s.add("cup_l", p.cupLeft.translate(0, lift, 0), cup);
    s.add("cup_r", p.cupRight.translate(0, lift, 0), cup);
    s.add("cushion_l", p.cushionLeft.translate(0, lift, 0), cushion);
    s.add("cushion_r", p.cushionRight.translate(0, lift, 0), cushion);
    s.cameras.push_back(orbit(v3(0, 0, 0), 6, 2.0f, 2.3f, -15, 15, 8, v3(0, 1.8f, 0), v3(0, 1.9f, 0)));
    s.cameras.push_back(orbit(v3(0, 0, 0), 5, 2.4f, 2.0f, 50, 80, 8, v3(0, 2.0f, 0), v3(0, 1.8f, 0)));
    s.cameras.push_back(dolly(v3(-4.0f, 2.2f, 1.0f), v3(-3.2f, 2.0f, 2.2f), v3(0, 2.0f, 0), v3(0, 2.0f, 0.3f), 7));
    s.cameras.push_back(dolly(v3(0.8f, 2.6f, 4.2f), v3(-0.4f, 2.3f, 3.5f), v3(0, 2.1f, 0.5f), v3(0, 2.0f, 0.5f), 6));
    return s;
}

Scene endeScene()
{
    // Covered by the end picture; the word stays as a fallback.
    Scene s{"ende", {}, {}, {}};
    const int ink = s.material("en_ink", rgb(0.9f, 0.9f, 0.95f));
    s.add("word_ende", blockText(kFontSerifBold, 18, "ende", 8.0f, 3.0f), ink);
    s.cameras.push_back(dolly(v3(0, 0.5f, 12), v3(0, 0.2f, 9), v3(0, 0, 0), v3(0, 0.2f, 0), 24));
    s.cameras.push_back(orbit(v3(0, 0, 0), 10, 1.0f, 2.0f, -20, 20, 24, v3(0, 0, 0), v3(0, 0.5f, 0)));
    return s;
}

// Writes the counts first and then exactly that many materials, objects and cameras. Materials
// keep their list order because objects name them by index. Returns what save() reports.
bool writeScene(const Scene& s, const std::string& path)
{
    G3dWriter w;
    w.header("G3D Ostravelle 1.0");
    w.worldAnimation(kFps, 300, 0);
    w.objectCount(static_cast<int>(s.objects.size()));
    w.shapeCount(0);
    w.lightCount(0);
    w.cameraCount(static_cast<int>(s.cameras.size()));
    w.materialCount(static_cast<int>(s.materials.size()));
    for (const Material& m : s.materials) {
        w.newMaterial();
        w.materialName(m.name.c_str());
        // Ambient is a fifth of the material's own colour, so unlit sides keep its hue.
        w.ambient(m.colour.r * 0.2f, m.colour.g * 0.2f, m.colour.b * 0.2f);
        w.diffuse(m.colour.r, m.colour.g, m.colour.b);
        if (m.opacity < 1.0f)
            w.opacity(m.opacity);
        // Both maps depend on a texture being named, so the environment flag alone writes nothing.
        // Tiling is written for the diffuse map only.
        if (!m.texture.empty()) {
            w.diffuseMap();
            w.mapName((m.name + "_map").c_str());
            w.mapFileName(m.texture.c_str());
            w.mapTiling(m.uTile, m.vTile);
            if (m.environment) {
                w.reflectionMap();
                w.mapName((m.name + "_reflection").c_str());
                w.mapFileName(m.texture.c_str());
            }
        }
    }
    for (const Object& o : s.objects) {
        w.newObject();
        w.objectName(o.name.c_str());
        // Vertices are local to the object's centre; the transform written below carries the
        // position that add() took out of them.
        w.vertices(o.mesh.xyz);
        w.faces(o.mesh.faces);
        w.texCoords(o.mesh.uv);
        w.textureFaces(o.mesh.uvFaces);
        w.objectTransform(o.position.x, o.position.y, o.position.z);
        w.objectMaterial(o.material);
        if (o.castShadow)
            w.castShadow();
    }
    for (const Camera& c : s.cameras) {
        w.newCamera();
        // The camera's resting position repeats its first key. front() needs at least one key,
        // which orbit() and dolly() always supply.
        w.cameraEye(c.eye.front().x, c.eye.front().y, c.eye.front().z);
        w.samples(c.eye);
        w.cameraTarget(c.target.front().x, c.target.front().y, c.target.front().z);
        w.samples(c.target);
        w.cameraFov(45.0f);
    }
    w.end();
    return w.save(path);
}

} // namespace

const std::vector<std::string>& sceneLoadOrder()
{
    // These names have to match the Scene names, as they are the base names of the files.
    // writeScenes() keeps its own list and nothing compares the two, so a new scene must be
    // entered in both. The vector is built on the first call and lives until the program ends, so
    // the reference may be kept.
    static const std::vector<std::string> order{"loading", "boxen", "ziravav", "kamera", "sunstar",
                                                "lorn1", "kind", "headphone", "greetings", "vigil",
                                                "quadshit", "a", "credits", "frauheadphone", "ende"};
    return order;
}

bool writeScenes(const std::string& dir)
{
    // All scenes are built in memory before the first file is written.
    const Scene scenes[] = {loadingScene(), boxenScene(), ziravavScene(), kameraScene(), sunstarScene(),
                            lornScene(), kindScene(), headphoneScene(), greetingsScene(), vigilScene(),
                            quadshitScene(), aScene(), creditsScene(), frauheadphoneScene(), endeScene()};
    for (const Scene& s : scenes) {
        const std::string path = dir + "/" + s.name + ".g3d";
        // Stops at the first failure; files already written stay in the directory.
        if (!writeScene(s, path)) {
            std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
