// SPDX-License-Identifier: MIT
#include "Mesh.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Builds triangle meshes in flat arrays: three floats per vertex in xyz, two per texture point in
// uv, and three indices per triangle in both faces and uvFaces. The two index lists run in step,
// so a corner can pair a position with a texture point of a different number. The makers fill them
// through addVertex, addUv and triangle, with corners running counterclockwise seen from outside.
// Larger shapes come from append, and the transforms change the positions in place and return the
// mesh so that calls can be chained.
const float kPi = 3.14159265f;

// Turns axis a towards axis b: at 90 degrees a point at (1, 0) on these axes moves to (0, 1). The
// order of the axes passed in therefore sets the direction.
void rotate(std::vector<float>& xyz, int a, int b, float degrees)
{
    const float r = degrees * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        // Both old values are read first, as the second result needs the coordinate the first one
        // overwrites.
        const float p = xyz[i + a], q = xyz[i + b];
        xyz[i + a] = p * c - q * s;
        xyz[i + b] = p * s + q * c;
    }
}

} // namespace

// Returns the index of the new vertex, for use in triangle.
int Mesh::addVertex(float x, float y, float z)
{
    xyz.insert(xyz.end(), {x, y, z});
    return vertexCount() - 1;
}

int Mesh::addUv(float u, float v)
{
    uv.insert(uv.end(), {u, v});
    return static_cast<int>(uv.size() / 2) - 1;
}

// Each call adds three entries to both lists, which keeps them the same length; scale relies on
// that when it swaps corners. The indices are not checked.
void Mesh::triangle(int a, int b, int c, int ta, int tb, int tc)
{
    faces.insert(faces.end(), {a, b, c});
    uvFaces.insert(uvFaces.end(), {ta, tb, tc});
}

void Mesh::append(const Mesh& other)
{
    // The counts are taken before anything is added, as they are the offsets for the other mesh's
    // indices: with 8 vertices already here, its vertex 3 becomes 11.
    const int v0 = vertexCount(), t0 = static_cast<int>(uv.size() / 2);
    xyz.insert(xyz.end(), other.xyz.begin(), other.xyz.end());
    uv.insert(uv.end(), other.uv.begin(), other.uv.end());
    for (int f : other.faces)
        faces.push_back(f + v0);
    for (int t : other.uvFaces)
        uvFaces.push_back(t + t0);
}

Mesh& Mesh::translate(float x, float y, float z)
{
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        xyz[i] += x;
        xyz[i + 1] += y;
        xyz[i + 2] += z;
    }
    return *this;
}

Mesh& Mesh::scale(float x, float y, float z)
{
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        xyz[i] *= x;
        xyz[i + 1] *= y;
        xyz[i + 2] *= z;
    }
    // A mirroring scale turns the faces inside out; keep them outward.
    if (x * y * z < 0)
        for (size_t f = 0; f + 2 < faces.size(); f += 3) {
            // Exchanging two corners reverses the winding, and the texture corners have to move
            // along with them. Mirroring on two axes is a plain half turn, gives a positive
            // product and needs no swap.
            std::swap(faces[f + 1], faces[f + 2]);
            std::swap(uvFaces[f + 1], uvFaces[f + 2]);
        }
    return *this;
}

Mesh& Mesh::rotateX(float degrees)
{
    rotate(xyz, 1, 2, degrees);
    return *this;
}

Mesh& Mesh::rotateY(float degrees)
{
    // The order z, x makes a positive angle turn z towards x, in keeping with y towards z and x
    // towards y in the other two.
    rotate(xyz, 2, 0, degrees);
    return *this;
}

Mesh& Mesh::rotateZ(float degrees)
{
    rotate(xyz, 0, 1, degrees);
    return *this;
}

// The middle of the bounding box, not the average of the vertices, so finely divided parts do not
// pull it towards them. An empty mesh gives the origin.
Vec3 Mesh::centre() const
{
    if (xyz.empty())
        return Vec3{0, 0, 0};
    float lo[3] = {xyz[0], xyz[1], xyz[2]}, hi[3] = {xyz[0], xyz[1], xyz[2]};
    for (size_t i = 0; i + 2 < xyz.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], xyz[i + k]);
            hi[k] = std::max(hi[k], xyz[i + k]);
        }
    return Vec3{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
}

// The largest signed value over the three axes, not the largest magnitude: a mesh lying wholly on
// the negative side gives a negative result. Empty gives 0.
float Mesh::maxCoordinate() const
{
    float m = xyz.empty() ? 0.0f : xyz[0];
    for (float v : xyz)
        m = std::max(m, v);
    return m;
}

Mesh makeBox(float sx, float sy, float sz)
{
    Mesh m;
    const float x = sx / 2, y = sy / 2, z = sz / 2;
    // Corners: bit 0 = +x, bit 1 = +y, bit 2 = +z.
    for (int i = 0; i < 8; ++i)
        m.addVertex(i & 1 ? x : -x, i & 2 ? y : -y, i & 4 ? z : -z);
    // The sides share these four texture points, so each one shows the whole texture.
    const int t00 = m.addUv(0, 0), t10 = m.addUv(1, 0), t11 = m.addUv(1, 1), t01 = m.addUv(0, 1);
    // Each side as (lower left, lower right, upper right, upper left) seen from outside.
    const int sides[6][4] = {
        {4, 5, 7, 6}, // +z
        {1, 0, 2, 3}, // -z
        {5, 1, 3, 7}, // +x
        {0, 4, 6, 2}, // -x
        {6, 7, 3, 2}, // +y
        {0, 1, 5, 4}, // -y
    };
    for (const auto& s : sides) {
        m.triangle(s[0], s[1], s[2], t00, t10, t11);
        m.triangle(s[0], s[2], s[3], t00, t11, t01);
    }
    return m;
}

// Turns a profile of (radius, y) pairs around the y axis. The profile has to run from bottom to
// top along the outside for the faces to point outwards.
Mesh makeLathe(const std::vector<float>& profile, int segments)
{
    Mesh m;
    const int rows = static_cast<int>(profile.size() / 2);
    // Vertex (ring r, segment s); a ring of radius 0 still gets its own
    // vertices so that texture seams stay simple.
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            const float a = 2 * kPi * s / segments;
            m.addVertex(profile[2 * r] * std::cos(a), profile[2 * r + 1], -profile[2 * r] * std::sin(a));
        }
    // One more texture column than there are segments: the last has u = 1 at the position of
    // segment 0. The closing strip then ends at 1 instead of running back to 0 across the whole
    // texture.
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s <= segments; ++s)
            m.addUv(float(s) / segments, float(r) / std::max(1, rows - 1));
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            // Positions wrap around to segment 0, while the texture indices below do not.
            const int s1 = (s + 1) % segments;
            const int a = r * segments + s, b = r * segments + s1;
            const int c = (r + 1) * segments + s1, d = (r + 1) * segments + s;
            const int ta = r * (segments + 1) + s, tb = ta + 1;
            const int tc = (r + 1) * (segments + 1) + s + 1, td = tc - 1;
            // The comparison is exact, so a profile that should close in a point has to give a
            // radius of precisely 0.
            const bool bottomPoint = profile[2 * r] == 0.0f, topPoint = profile[2 * (r + 1)] == 0.0f;
            // A ring of radius 0 makes one triangle of the quad degenerate.
            if (!bottomPoint)
                m.triangle(a, b, c, ta, tb, tc);
            if (!topPoint)
                m.triangle(a, c, d, ta, tc, td);
        }
    return m;
}

Mesh makeCylinder(float radius, float height, int segments)
{
    const float h = height / 2;
    // Three bands: bottom cap from the axis to the rim, wall, top cap back to the axis. Each takes
    // a third of the texture height.
    return makeLathe({0, -h, radius, -h, radius, h, 0, h}, segments);
}

Mesh makeSphere(float radius, int slices, int stacks)
{
    std::vector<float> profile;
    for (int i = 0; i <= stacks; ++i) {
        const float a = -kPi / 2 + kPi * i / stacks;
        // The cosine at the poles comes out slightly off zero in float, and makeLathe would then
        // not see a point, so the radius is set to 0 there.
        profile.push_back(i == 0 || i == stacks ? 0.0f : radius * std::cos(a));
        profile.push_back(radius * std::sin(a));
    }
    return makeLathe(profile, slices);
}

Mesh makeTorus(float major, float minor, int segments, int sides, float sweep)
{
    Mesh m;
    const bool closed = sweep >= 360.0f;
    // A full turn reuses ring 0 at its end, while an open arc needs its own last ring: 8 segments
    // make 8 rings closed and 9 open.
    const int rings = closed ? segments : segments + 1;
    for (int i = 0; i < rings; ++i) {
        const float a = sweep * kPi / 180.0f * i / segments;
        for (int j = 0; j < sides; ++j) {
            const float b = 2 * kPi * j / sides;
            const float r = major + minor * std::cos(b);
            m.addVertex(r * std::cos(a), minor * std::sin(b), -r * std::sin(a));
        }
    }
    // The texture grid has the extra row and column in both cases, to avoid the jump at the seam.
    // u runs to 4, so a repeating texture appears four times along the sweep.
    for (int i = 0; i <= segments; ++i)
        for (int j = 0; j <= sides; ++j)
            m.addUv(float(i) / segments * 4, float(j) / sides);
    for (int i = 0; i < segments; ++i) {
        const int i1 = closed ? (i + 1) % segments : i + 1;
        for (int j = 0; j < sides; ++j) {
            const int j1 = (j + 1) % sides;
            const int a = i * sides + j, b = i1 * sides + j, c = i1 * sides + j1, d = i * sides + j1;
            const int ta = i * (sides + 1) + j, tb = (i + 1) * (sides + 1) + j;
            m.triangle(a, b, c, ta, tb, tb + 1);
            m.triangle(a, c, d, ta, tb + 1, ta + 1);
        }
    }
    if (!closed) {
        // Round caps on the open ends: a fan from the tube centre.
        for (int end = 0; end < 2; ++end) {
            const float a = end ? sweep * kPi / 180.0f : 0.0f;
            const int centre = m.addVertex(major * std::cos(a), 0, -major * std::sin(a));
            const int tc = m.addUv(0.5f, 0.5f);
            // First vertex of the ring the cap closes: ring 0 at the start, ring number segments
            // at the end.
            const int ring = end ? segments * sides : 0;
            for (int j = 0; j < sides; ++j) {
                const int j1 = (j + 1) % sides;
                // The two ends face opposite ways, so their fans run in opposite directions to
                // both point outwards.
                if (end)
                    m.triangle(centre, ring + j1, ring + j, tc, tc, tc);
                else
                    m.triangle(centre, ring + j, ring + j1, tc, tc, tc);
            }
        }
    }
    return m;
}

// Triangles fan out from the origin, so the outline has to go counterclockwise around it with each
// point visible from there. It needs points that differ in both x and y, since the texture is
// scaled by its width and height.
Mesh makeExtrudedFan(const std::vector<float>& xy, float depth)
{
    Mesh m;
    const int n = static_cast<int>(xy.size() / 2);
    const float z = depth / 2;
    float lo[2] = {xy[0], xy[1]}, hi[2] = {xy[0], xy[1]};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], xy[2 * i + k]);
            hi[k] = std::max(hi[k], xy[2 * i + k]);
        }
    // The centres take indices 0 and 1, so outline point i has its front vertex at 2 + 2 * i and
    // its back vertex right after it.
    const int front = m.addVertex(0, 0, z), back = m.addVertex(0, 0, -z);
    for (int i = 0; i < n; ++i) {
        m.addVertex(xy[2 * i], xy[2 * i + 1], z);
        m.addVertex(xy[2 * i], xy[2 * i + 1], -z);
    }
    // The bounding box of the outline is stretched over the texture. The outline's texture points
    // follow directly, so point i has index 1 + tCentre + i.
    const int tCentre = m.addUv((0 - lo[0]) / (hi[0] - lo[0]), (0 - lo[1]) / (hi[1] - lo[1]));
    for (int i = 0; i < n; ++i)
        m.addUv((xy[2 * i] - lo[0]) / (hi[0] - lo[0]), (xy[2 * i + 1] - lo[1]) / (hi[1] - lo[1]));
    const int tEdge0 = m.addUv(0, 0), tEdge1 = m.addUv(1, 0), tEdge2 = m.addUv(1, 1), tEdge3 = m.addUv(0, 1);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const int fi = 2 + 2 * i, fj = 2 + 2 * j;
        m.triangle(front, fi, fj, tCentre, 1 + tCentre + i, 1 + tCentre + j);
        // The back runs the other way round, to face away from the front.
        m.triangle(back, fj + 1, fi + 1, tCentre, 1 + tCentre + j, 1 + tCentre + i);
        m.triangle(fi, fi + 1, fj + 1, tEdge0, tEdge3, tEdge2);
        m.triangle(fi, fj + 1, fj, tEdge0, tEdge2, tEdge1);
    }
    return m;
}

Mesh makeStar(int points, float outer, float inner, float depth)
{
    std::vector<float> xy;
    for (int i = 0; i < points * 2; ++i) {
        const float r = i % 2 ? inner : outer;
        // Starts straight up with an outer point. Five points give 10 corners, 36 degrees apart.
        const float a = kPi / 2 + i * kPi / points;
        xy.push_back(r * std::cos(a));
        xy.push_back(r * std::sin(a));
    }
    return makeExtrudedFan(xy, depth);
}

Mesh makeBlockText(const std::string& fontFile, int pixels, const std::string& text, float cell, float depth)
{
    Mesh m;
    // Kept for later calls; only the face is released at the end.
    static FT_Library library = nullptr;
    if (!library && FT_Init_FreeType(&library) != 0)
        return m;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "datagen: cannot open font %s\n", fontFile.c_str());
        return m;
    }
    // Width 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, pixels);
    int pen = 0;
    for (unsigned char ch : text) {
        // Asks for a bitmap with one bit per pixel, the layout read below. A character that fails
        // to load is left out and takes up no space. Each byte of the text is looked up as a
        // character code of its own.
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            // bitmap_top counts pixel rows from the baseline up to the glyph's top edge: with 7,
            // row 0 fills heights 6 to 7, so y is 6 and its box is centred at 6.5.
            const int y = face->glyph->bitmap_top - int(row) - 1;
            unsigned col = 0;
            while (col < bm.width) {
                // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by
                // 5.
                auto set = [&](unsigned c) { return (bm.buffer[row * bm.pitch + c / 8] >> (7 - c % 8)) & 1; };
                if (!set(col)) {
                    ++col;
                    continue;
                }
                unsigned end = col;
                // The width is tested first, so that set does not read beyond the row.
                while (end < bm.width && set(end))
                    ++end;
                // One box per run of set pixels in the row.
                const float x0 = (pen + face->glyph->bitmap_left + int(col)) * cell;
                const float x1 = (pen + face->glyph->bitmap_left + int(end)) * cell;
                Mesh box = makeBox(x1 - x0, cell, depth);
                box.translate((x0 + x1) / 2, (y + 0.5f) * cell, 0);
                m.append(box);
                col = end;
            }
        }
        // The advance is in 64ths of a pixel: 640 means 10.
        pen += static_cast<int>(face->glyph->advance.x >> 6);
    }
    FT_Done_Face(face);
    // Puts the middle of the text at the origin, whatever its length or baseline.
    const Vec3 c = m.centre();
    m.translate(-c.x, -c.y, -c.z);
    return m;
}

void mapPlanar(Mesh& m, int axisU, int axisV, float tileU, float tileV)
{
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t i = 0; i + 2 < m.xyz.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            // The first vertex sets both limits, so the zeros above count only for an empty mesh.
            lo[k] = i == 0 ? m.xyz[k] : std::min(lo[k], m.xyz[i + k]);
            hi[k] = i == 0 ? m.xyz[k] : std::max(hi[k], m.xyz[i + k]);
        }
    m.uv.clear();
    // Adds one texture point per vertex in the same order. With x from -2 to 2 and tileU 3, x = 1
    // gives 0.75 * 3 = 2.25. The lower limit on the extent avoids dividing by zero when the mesh
    // is flat along an axis.
    for (size_t i = 0; i + 2 < m.xyz.size(); i += 3)
        m.addUv((m.xyz[i + axisU] - lo[axisU]) / std::max(1e-6f, hi[axisU] - lo[axisU]) * tileU,
                (m.xyz[i + axisV] - lo[axisV]) / std::max(1e-6f, hi[axisV] - lo[axisV]) * tileV);
    // Texture point i now belongs to vertex i, so the face indices serve for both.
    m.uvFaces = m.faces;
}

// A grid of n by n cells with n + 1 vertices a side; n has to be at least 1. height gets u and v
// from 0 to 1, and v = 0 lies at the +z edge.
Mesh makeHeightField(int n, float size, float (*height)(float u, float v))
{
    Mesh m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float u = float(i) / n, v = float(j) / n;
            m.addVertex((u - 0.5f) * size, height(u, v), (0.5f - v) * size);
            m.addUv(u, v);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Rows are n + 1 vertices long: for n = 4, a = 6 gives b = 7, c = 12 and d = 11.
            // Vertices and texture points are added in pairs, so these indices fit both.
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            m.triangle(a, b, c, a, b, c);
            m.triangle(a, c, d, a, c, d);
        }
    return m;
}
