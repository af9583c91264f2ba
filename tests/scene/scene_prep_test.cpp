// SPDX-License-Identifier: MIT
// Preparation of scene objects: normals, radius, planes, connectivity, scaling,
// display lists. The fast normals and connectivity are checked bit for bit
// against the straightforward quadratic methods on random meshes.
#include "scene/CiScene.h"
#include "QuadraticPrep.h"
#include "services/CiRandom.h"
#include "support/TestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Builds small meshes, runs the preparation methods of CiObject and CiScene on them and checks the
// results. The random meshes are copied before preparation, so the fast and the quadratic methods
// start from the same bytes; the hand-made meshes have results that can be worked out on paper.
// Normals are computed before connectivity throughout. The display-list tests need a GL context,
// which their fixture sets up, and read the compiled lists back through feedback mode.
void makeObject(CiObject& o, const std::vector<CiVector>& vertices, const std::vector<std::array<int, 3>>& faces)
{
    o.setVertexCount(static_cast<int>(vertices.size()));
    for (size_t i = 0; i < vertices.size(); ++i)
        o.setVertex(static_cast<int>(i), vertices[i].x, vertices[i].y, vertices[i].z);
    o.setFaceCount(static_cast<int>(faces.size()));
    for (size_t f = 0; f < faces.size(); ++f)
        o.setFace(static_cast<int>(f), faces[f][0], faces[f][1], faces[f][2]);
}

// Random mesh on a coarse grid, so that corners coincide and faces fall on
// lines; few vertices for many faces, so that edges are shared by three or
// more faces; some faces repeat a corner, and optionally some name vertices
// outside the array.
void randomMesh(CiObject& o, int vertexCount, int faceCount, bool badIndices)
{
    std::vector<CiVector> vertices;
    // x and y are whole numbers from -2 to 2 and z is 0, 0.5 or 1, which gives 75 possible
    // positions. The case with 200 vertices must therefore repeat some.
    for (int i = 0; i < vertexCount; ++i)
        vertices.push_back({static_cast<float>(ciRandom() % 5) - 2.0f, static_cast<float>(ciRandom() % 5) - 2.0f,
                            static_cast<float>(ciRandom() % 3) * 0.5f});
    std::vector<std::array<int, 3>> faces;
    for (int f = 0; f < faceCount; ++f) {
        // A braced list is evaluated from left to right, so the same seed gives the corners in the
        // same order.
        std::array<int, 3> c{ciRandom() % vertexCount, ciRandom() % vertexCount, ciRandom() % vertexCount};
        if (ciRandom() % 8 == 0)
            c[ciRandom() % 3] = c[ciRandom() % 3];
        // A bad index lies just outside the array on either side: for 12 vertices it is -1 to -3
        // or 12 to 14.
        if (badIndices && ciRandom() % 10 == 0)
            c[ciRandom() % 3] = (ciRandom() % 2) ? -1 - ciRandom() % 3 : vertexCount + ciRandom() % 3;
        faces.push_back(c);
    }
    makeObject(o, vertices, faces);
}

void copyMesh(const CiObject& from, CiObject& to)
{
    to.setVertexCount(from.m_vertexCount);
    // The count is set first so that the destination array exists with the right size. Copying raw
    // bytes also carries over any padding, which the memcmp on whole vertices would otherwise see
    // as a difference.
    std::memcpy(to.m_pVertices, from.m_pVertices, sizeof(CiVertex) * static_cast<size_t>(from.m_vertexCount));
    to.setFaceCount(from.m_faceCount);
    std::memcpy(to.m_pFaces, from.m_pFaces, sizeof(CiFace) * static_cast<size_t>(from.m_faceCount));
}

void expectSameBits(const CiObject& a, const CiObject& b)
{
    ASSERT_EQ(a.m_faceCount, b.m_faceCount);
    // Comparing bytes is stricter than comparing floats: 0.0f and -0.0f are equal as numbers but
    // fail here.
    ASSERT_EQ(0, std::memcmp(a.m_pVertices, b.m_pVertices, sizeof(CiVertex) * static_cast<size_t>(a.m_vertexCount)));
    for (int f = 0; f < a.m_faceCount; ++f) {
        ASSERT_EQ(0, std::memcmp(&a.m_pFaces[f].m_normal, &b.m_pFaces[f].m_normal, sizeof(CiVector))) << "face " << f;
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(a.m_pFaces[f].m_neighbour[k], b.m_pFaces[f].m_neighbour[k]) << "face " << f << " edge " << k;
    }
}

} // namespace

TEST(ScenePrep, FastMethodsMatchQuadraticOnRandomMeshes)
{
    struct Case {
        int vertices, faces;
        bool badIndices;
    };
    // The cases run from a lone triangle to crowded meshes. Eight vertices have 28 distinct pairs,
    // while 200 faces have 600 edges, so many edges are shared by more than two faces.
    const Case cases[] = {{3, 1, false}, {4, 6, false}, {6, 40, false}, {30, 60, false},
                          {8, 200, false}, {12, 80, true}, {200, 400, false}};
    // The fixed seed makes a failing mesh come up again on the next run.
    ciSeedRandom(12345);
    for (const Case& c : cases) {
        for (int round = 0; round < 20; ++round) {
            CiObject fast, slow;
            randomMesh(fast, c.vertices, c.faces, c.badIndices);
            copyMesh(fast, slow);
            fast.computeNormals();
            fast.computeConnectivity();
            quadraticNormals(slow);
            quadraticConnectivity(slow);
            expectSameBits(fast, slow);
            // A second pass starts from set entries; the pair scan keeps them.
            fast.computeConnectivity();
            quadraticConnectivity(slow);
            expectSameBits(fast, slow);
            // An ASSERT inside expectSameBits leaves that helper alone, not this test; without
            // this check the loops would go on after a mismatch.
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(ScenePrep, ClosedMeshGetsMutualNeighbours)
{
    // A tetrahedron: every edge joins exactly two faces.
    CiObject o;
    makeObject(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    o.computeNormals();
    o.computeConnectivity();
    for (int f = 0; f < 4; ++f)
        for (int k = 0; k < 3; ++k) {
            const int n = o.m_pFaces[f].m_neighbour[k];
            // This must be an ASSERT: an entry of 0 would make the next line read the face at
            // index -1.
            ASSERT_GE(n, 1);
            const CiFace& other = o.m_pFaces[n - 1];
            // The shared edge may have a different position in the other face, so the link back is
            // accepted in any of its three entries.
            EXPECT_TRUE(other.m_neighbour[0] == f + 1 || other.m_neighbour[1] == f + 1 ||
                        other.m_neighbour[2] == f + 1);
        }
}

TEST(ScenePrep, SingleTriangle)
{
    CiObject o;
    // Here p0 - p1 is (-1, 0, 0) and p0 - p2 is (0, -1, 0). Their cross product is (0, 0, 1), so
    // this corner order faces +z, and the plane passes through the origin with d = 0.
    makeObject(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    o.computeNormals();
    o.computeRadius();
    o.computePlanes();
    const CiFace& f = o.m_pFaces[0];
    EXPECT_EQ(f.m_normal.x, 0.0f);
    EXPECT_EQ(f.m_normal.y, 0.0f);
    EXPECT_EQ(f.m_normal.z, 1.0f);
    EXPECT_EQ(f.m_plane.a, 0.0f);
    EXPECT_EQ(f.m_plane.b, 0.0f);
    EXPECT_EQ(f.m_plane.c, 1.0f);
    EXPECT_EQ(f.m_plane.d, 0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(o.m_pVertices[i].m_normal.z, 1.0f);
    EXPECT_EQ(o.m_radius, 1.0f);
}

TEST(ScenePrep, TwoFacesSharingAnEdge)
{
    CiObject o;
    // Edge k runs from corner k to the next one. The shared edge 1-2 is edge 1 of face 0 and edge
    // 0 of face 1, so those two entries hold 2 and 1, and the others stay 0.
    makeObject(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    o.computeNormals();
    o.computeConnectivity();
    EXPECT_EQ(o.m_pFaces[0].m_neighbour[0], 0);
    EXPECT_EQ(o.m_pFaces[0].m_neighbour[1], 2);
    EXPECT_EQ(o.m_pFaces[0].m_neighbour[2], 0);
    EXPECT_EQ(o.m_pFaces[1].m_neighbour[0], 1);
    EXPECT_EQ(o.m_pFaces[1].m_neighbour[1], 0);
    EXPECT_EQ(o.m_pFaces[1].m_neighbour[2], 0);
}

TEST(ScenePrep, ThreeFacesOnOneEdgeLinkOnlyTheFirstPair)
{
    CiObject o;
    // Edge 0-1 is the first edge of all three faces. Faces 0 and 1 link to each other first, and
    // face 2 finds no free partner.
    makeObject(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
    o.computeNormals();
    o.computeConnectivity();
    EXPECT_EQ(o.m_pFaces[0].m_neighbour[0], 2);
    EXPECT_EQ(o.m_pFaces[1].m_neighbour[0], 1);
    EXPECT_EQ(o.m_pFaces[2].m_neighbour[0], 0);
}

TEST(ScenePrep, DegenerateAndUnusedAndBadIndices)
{
    CiObject o;
    // Face 1 lies on a line; vertex 4 is used by no face; face 2 names vertex 9.
    makeObject(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {5, 5, 5}}, {{0, 1, 2}, {0, 1, 3}, {0, 2, 9}});
    o.computeNormals();
    o.computePlanes();
    EXPECT_EQ(o.m_pFaces[1].m_normal.x, 0.0f);
    EXPECT_EQ(o.m_pFaces[1].m_normal.y, 0.0f);
    EXPECT_EQ(o.m_pFaces[1].m_normal.z, 0.0f);
    EXPECT_EQ(o.m_pFaces[2].m_normal.z, 0.0f);
    EXPECT_EQ(o.m_pFaces[2].m_plane.d, 0.0f);
    EXPECT_EQ(o.m_pFaces[2].m_plane.c, 0.0f);
    // The line face adds nothing to the direction at vertex 3's neighbours.
    EXPECT_EQ(o.m_pVertices[0].m_normal.z, 1.0f);
    // Vertex 3 belongs to the line face alone, so there is no direction to normalise and the
    // result stays zero.
    EXPECT_EQ(o.m_pVertices[3].m_normal.z, 0.0f);
    EXPECT_EQ(o.m_pVertices[4].m_normal.x, 0.0f);
    EXPECT_EQ(o.m_pVertices[4].m_normal.z, 0.0f);
}

TEST(ScenePrep, RadiusIsMeasuredFromTheObjectsOrigin)
{
    CiObject empty;
    empty.computeRadius();
    EXPECT_EQ(empty.m_radius, 0.0f);
    CiObject o;
    makeObject(o, {{0.5f, 0, 0}, {0, -1, 0}, {0, 0, 0.25f}}, {{0, 1, 2}});
    // Moving the object must not change the radius. The farthest vertex is (0, -1, 0), at distance
    // 1 from the object's own origin.
    o.setPosition(4, 0, 0);
    o.computeRadius();
    EXPECT_EQ(o.m_radius, 1.0f);
}

TEST(ScenePrep, PlaneAndRotationHelpers)
{
    const CiVector p1{1, 2, 3}, p2{4, -1, 0}, p3{-2, 5, 7};
    const CiPlane pl = planeFromPoints(p1, p2, p3);
    // The coefficients come to a = -3, b = -3, c = 0, which makes d = 9. For p2 that gives -12 + 3
    // + 0 + 9 = 0.
    for (const CiVector& p : {p1, p2, p3})
        EXPECT_NEAR(pl.a * p.x + pl.b * p.y + pl.c * p.z + pl.d, 0.0f, 1e-4f);
    // (a, b, c) = (P2 - P1) x (P3 - P1), not normalised.
    EXPECT_EQ(pl.a, (-3.0f) * 4.0f - (-3.0f) * 3.0f);
    EXPECT_EQ(pl.b, (-3.0f) * (-3.0f) - 3.0f * 4.0f);
    EXPECT_EQ(pl.c, 3.0f * 3.0f - (-3.0f) * (-3.0f));

    const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    // The offsets 7, 8, 9 in the last column must be ignored; applying them would give (8, 10,
    // 12).
    const CiVector v = rotateByMatrix(translation, {1, 2, 3});
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
    // Column-major: a quarter turn about z sends x to y.
    const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const CiVector r = rotateByMatrix(turn, {1, 0, 0});
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 1.0f);
}

TEST(ScenePrep, SceneScaleHalvesPositionsButNotFrames)
{
    CiScene scene;
    CiObject* o = scene.addObject();
    makeObject(*o, {{2, -4, 6}, {0, 0, 0}, {1, 1, 1}}, {{0, 1, 2}});
    o->setPosition(8, 0, -2);
    o->setRotation(3, 3, 3);
    scene.setCameraCount(1);
    scene.setCameraEye(0, 2, 4, 6);
    scene.setCameraTarget(0, -2, 0, 10);
    CiCameraTrack& track = scene.m_pCameras[0].m_targetTrack;
    track.m_keyCount = 2;
    // The first number of each key is its frame and the other three are a position.
    track.m_pKeys = new CiCameraKey[2]{{0, 2, 2, 2}, {30, 4, 4, 4}};
    // The factor is a divisor: vertex y goes from -4 to -2 and the target's z from 10 to 5.
    // Rotation angles and frame numbers are not lengths, so they keep their values.
    scene.scale(2.0f);
    EXPECT_EQ(o->m_pVertices[0].m_position.y, -2.0f);
    EXPECT_EQ(o->m_position.x, 4.0f);
    EXPECT_EQ(o->m_rotation.x, 3.0f);
    EXPECT_EQ(scene.m_pCameras[0].m_fixedEye.z, 3.0f);
    EXPECT_EQ(scene.m_pCameras[0].m_fixedTarget.z, 5.0f);
    EXPECT_EQ(track.m_pKeys[1].frame, 30);
    EXPECT_EQ(track.m_pKeys[1].x, 2.0f);
}

class ScenePrepGl : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the test body be skipped, so no GL call is made without a
    // context.
    void SetUp() override { ASSERT_TRUE(ensureGlContext()); }
};

namespace {

// Runs a display list in feedback mode and returns, per vertex, x y z of the
// window position and s t of the texture coordinate (identity matrices,
// 640 x 480 viewport, so x = (ndc + 1) * 320).
std::vector<std::array<float, 5>> feedback(unsigned int list)
{
    std::vector<GLfloat> buffer(4096);
    glViewport(0, 0, 640, 480);
    resetGlMatrices();
    // A list that sets no texture coordinate reports this one for its vertices, so it has to be
    // set before the list is called.
    glTexCoord4f(0.5f, 0.25f, 0.0f, 1.0f);
    // GL requires the buffer to be given before feedback mode is entered.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(list);
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer overflowed. In that case the loop does not run and the result is empty.
    const int n = glRenderMode(GL_RENDER);
    std::vector<std::array<float, 5>> out;
    for (int i = 0; i < n;) {
        // A polygon record is the token, the vertex count and 11 values per vertex, so a triangle
        // takes 2 + 33 = 35 values. Texture s and t follow the position and colour, at offsets 7
        // and 8.
        if (buffer[i] == GL_POLYGON_TOKEN) {
            const int count = static_cast<int>(buffer[i + 1]);
            i += 2;
            for (int v = 0; v < count; ++v, i += 11)  // 3 position, 4 colour, 4 texture
                out.push_back({buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 7], buffer[i + 8]});
        } else {
            ++i;
        }
    }
    return out;
}

} // namespace

TEST_F(ScenePrepGl, DisplayListsFollowListOrderAndLog)
{
    LogCapture capture;
    {
        CiScene scene;
        scene.m_pLog = &capture.log;
        for (const char* name : {"a", "b", "c"}) {
            CiObject* o = scene.addObject();
            o->setName(name);
            makeObject(*o, {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}}, {{0, 1, 2}});
        }
        scene.buildDisplayLists();
        const unsigned int base = scene.m_displayListBase;
        // glGenLists returns 0 when it fails, so a zero base would make the comparisons below
        // meaningless.
        ASSERT_NE(base, 0u);
        int k = 0;
        for (CiObject* o = scene.m_pFirstObject; o; o = o->m_pNext, ++k) {
            // The lists have consecutive names in list order: with base 5, objects a, b and c
            // would get 5, 6 and 7.
            EXPECT_EQ(o->m_displayList, base + k);
            EXPECT_TRUE(glIsList(o->m_displayList));
        }
        const std::vector<std::string> expected = {
            "SCEN: display list " + std::to_string(base) + " for object 'a'",
            "SCEN: display list " + std::to_string(base + 1) + " for object 'b'",
            "SCEN: display list " + std::to_string(base + 2) + " for object 'c'",
        };
        EXPECT_EQ(capture.lines(), expected);
        // Dropping the build lines makes the index used after the block count from the first line
        // the destructor writes.
        capture.clear();
    }
    EXPECT_EQ(capture.lines().at(1), "SCEN: deleting display lists");
}

TEST_F(ScenePrepGl, ListsCarryTiledTexCoordsAndSkipBadFaces)
{
    CiScene scene;
    scene.setMaterialCount(2);
    scene.m_currentMaterial = 1;
    scene.setMaterialTiling(2.0f, 3.0f);

    CiObject* textured = scene.addObject();
    makeObject(*textured, {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}}, {{0, 1, 2}, {0, 1, 7}});
    textured->m_materialId = 1;
    textured->setTexCoordCount(3);
    textured->setTexCoord(0, 0.1f, 0.2f);
    textured->setTexCoord(1, 0.3f, 0.1f);
    textured->setTexCoord(2, 0.25f, 0.3f);
    textured->setFaceTexCoords(0, 0, 1, 5);  // third corner names a missing pair

    CiObject* plain = scene.addObject();
    makeObject(*plain, {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}}, {{0, 1, 2}});
    plain->m_materialId = 9;  // no such material: tiling stays 1

    scene.buildDisplayLists();
    const auto t = feedback(textured->m_displayList);
    ASSERT_EQ(t.size(), 3u);  // the face naming vertex 7 is left out
    // Tiling multiplies s by 2 and t by 3: the pair (0.1, 0.2) becomes (0.2, 0.6), and (0.3, 0.1)
    // becomes (0.6, 0.3).
    EXPECT_NEAR(t[0][3], 0.2f, 1e-6f);
    EXPECT_NEAR(t[0][4], 0.6f, 1e-6f);
    EXPECT_NEAR(t[1][3], 0.6f, 1e-6f);
    EXPECT_NEAR(t[1][4], 0.3f, 1e-6f);
    // The missing pair 5 yields (0, 0), not the current coordinate (0.5, 0.25) set in feedback().
    EXPECT_EQ(t[2][3], 0.0f);
    EXPECT_EQ(t[2][4], 0.0f);
    // The second vertex has x = 0.5, which lands at (0.5 + 1) * 320 = 480 in the window.
    EXPECT_NEAR(t[1][0], 480.0f, 1e-3f);

    // Without a texture-coordinate list nothing is compiled: the current
    // coordinate set before the call stays.
    const auto p = feedback(plain->m_displayList);
    ASSERT_EQ(p.size(), 3u);
    for (const auto& v : p) {
        EXPECT_EQ(v[3], 0.5f);
        EXPECT_EQ(v[4], 0.25f);
    }
}
