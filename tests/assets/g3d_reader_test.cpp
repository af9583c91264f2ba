// SPDX-License-Identifier: MIT
// The G3D reader: chunk log lines, scaling, sample order, preparation order,
// and files that end early, lie about counts or break the chunk order.
#include "assets/CpLoader_g3d.h"
#include "formats/G3dWriter.h"
#include "scene/CiScene.h"
#include "support/TestSupport.h"
#include "SceneReaderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Ties the shared scene fixture to CpLoader_g3d. Tests describe a file through G3dWriter, load it
// into the fixture's scene, then check the captured log and the scene.
class G3dReader : public SceneReaderFixture<CpLoader_g3d> {
protected:
    // Saves the file, empties the log so that it holds this load's lines only, and reads it back.
    // It uses EXPECT_TRUE because ASSERT_TRUE cannot return from a function with a bool result.
    // The scene is not reset here, so tests that need a second, empty one create their own.
    bool load(const G3dWriter& w)
    {
        EXPECT_TRUE(w.save("data/test.g3d"));
        capture.clear();
        return loader.load("data/test.g3d", &scene);
    }
};

} // namespace

TEST_F(G3dReader, CreationAndDeletionLines)
{
    // Declared outside the block below because the reader still logs while it is being destroyed;
    // the capture has to outlive it.
    LogCapture own;
    {
        CpLoader_g3d other;
        other.m_pLog = &own.log;
        // The log is attached only after construction, so the "creating" line cannot come from the
        // constructor.
        other.init();
    }
    EXPECT_EQ(own.lines(), (std::vector<std::string>{"LG3D: creating 'CpLoader_g3d'", "LG3D: deleting 'CpLoader_g3d'"}));
    EXPECT_STREQ(loader.m_tag, "LG3D:");
    // -1 means no material or camera has been started yet; the first one in a file then gets index
    // 0.
    EXPECT_EQ(loader.m_materialIndex, -1);
    EXPECT_EQ(loader.m_cameraIndex, -1);
}

TEST_F(G3dReader, HeaderOnlyGivesAnEmptyScene)
{
    G3dWriter w;
    w.header("G3D v2.01 test");
    EXPECT_TRUE(load(w));
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"version string: (G3D v2.01 test)"});
    EXPECT_EQ(scene.m_objectCount, 0);
    EXPECT_EQ(scene.m_materialCount, 0);
    EXPECT_EQ(scene.m_cameraCount, 0);
}

TEST_F(G3dReader, MissingFile)
{
    // Calls the reader directly, since the fixture's load() would first write a file.
    EXPECT_FALSE(loader.load("data/boxen.g3d", &scene));
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"g3dfile not found: data/boxen.g3d"});
}

// A scene with every chunk kind: the exact log, then the scene it gives.
TEST_F(G3dReader, FullSceneLogAndContents)
{
    G3dWriter w;
    w.header("G3D scene v1");
    w.objectCount(1);
    w.cameraCount(1);
    // The counts come before the chunks that depend on them: the object below names material 1
    // before any material chunk, which is accepted because two are already announced.
    w.materialCount(2);
    w.shapeCount(4);
    // Frames per second, number of frames, start frame; the log prints them the other way round.
    w.worldAnimation(30, 100, 5);
    w.lightCount(0);
    w.newObject();
    w.vertices({10, -20, 5, 0, 0, 0, 2, 0, 0, 0, 2, 0});
    w.faces({1, 2, 3, 3, 2, 0});
    w.texCoords({0, 0, 1, 0, 0, 1, 1, 1});
    w.textureFaces({0, 1, 2, 2, 1, 3});
    w.objectTransform(4, 1, -2);
    w.objectMaterial(1);
    w.objectName("box");
    w.castShadow();
    w.newCamera();
    w.cameraEye(1, 2, 3);
    // Written from the last frame to the first. The log counts the samples down from 2 to 0, and
    // the stored keys end up in rising frame order.
    w.samplesInFileOrder({{60, 6, 6, 6}, {30, 3, 3, 3}, {0, 0, 0, 0}});
    w.cameraTarget(0, 0, 8);
    w.cameraFov(60);
    w.newMaterial();
    w.materialName("stone");
    w.ambient(0.1f, 0.1f, 0.1f);
    w.diffuse(0.5f, 0.25f, 1.0f);
    w.opacity(0.4f);
    w.wired();
    w.diffuseMap();
    w.mapName("Map #1");
    w.mapFileName("stone.jpg");
    w.mapTiling(3, 2);
    w.mapOffset(0.5f, 0.5f);
    w.newMaterial();
    w.reflectionMap();
    w.mapFileName("sky.jpg");
    w.mapTiling(7, 7);
    // These chunks are written by hand as an id and its payload. The reader ignores their values
    // but must step over exactly the right number of bytes; otherwise it would take payload bytes
    // for the next id and the log below would go astray.
    w.id(0x330D);
    w.rawFloat(1); w.rawFloat(1); w.rawFloat(1);
    w.faceted();
    w.id(0x330F);
    w.rawFloat(0.5f);
    w.id(0x3310);
    w.rawFloat(0.5f);
    // From here to the id 0, the log gains a single line, " | light eye chunk"; the other chunks
    // are passed over silently.
    w.id(0x3700);
    w.id(0x3701);
    w.rawInt(3);
    w.id(0x3702);
    for (int i = 0; i < 10; ++i)
        w.rawFloat(0);
    w.id(0x3703);
    for (int i = 0; i < 10; ++i)
        w.rawFloat(0);
    w.id(0x3707);
    w.rawInt(0); w.rawInt(0); w.rawInt(0);
    w.id(0x3708);
    w.rawFloat(0);
    w.id(0);
    // It carries no payload, so the reader can report it and carry on with the next id.
    w.id(0x3305);  // not a chunk of the format
    w.end();
    w.lightCount(2);  // chunks after the end are read as well
    EXPECT_TRUE(load(w));

    // The log is compared line by line, so wording, spelling and order all count. The radius
    // 2.291288 is the distance of the scaled first vertex (1, -2, 0.5) from the object's origin:
    // the square root of 5.25. The display list number is taken from the scene because it is
    // handed out at run time.
    const std::vector<std::string> expected = {
        "version string: (G3D scene v1)",
        "G3DLOAD: number of objects: 1",
        "G3DLOAD: number of cameras: 1",
        "G3DLOAD: number of materials in this world: 2",
        "G3DLOAD: number of shapes: 4",
        "G3DLOAD: world animation info chunk",
        " | startFrame: 5 ",
        " | numOfFrames: 100 ",
        " | framesPerSecond: 30 ",
        "lightnum 0",
        "[_] a new body!",
        " |  reading vertices...",
        " |  finished.",
        " |  reading faces...",
        " |  finished.",
        " |  reading textureVertices...",
        "num:4",
        " |  finished.",
        " |  reading textureFaces...",
        " |  finished.",
        " |  object transform",
        " |  setting material: 1",
        " | objectname...",
        "box",
        " | cast shadow",
        "[_] camera chunk ",
        "eyechunk",
        " | possamples: 2 6.000000,6.000000,6.000000",
        " | possamples: 1 3.000000,3.000000,3.000000",
        " | possamples: 0 0.000000,0.000000,0.000000",
        "pos_samples....ignored...",
        "camera target ignored.........",
        "eyechunk",
        "fov ignored...",
        "[_] material chunk !",
        " | material name...",
        "stone",
        " | reading ambient color ... ignored",
        " | diffuse color",
        " | opacity",
        "material wired chunk ignored...",
        "[_] CHUNK diffusemap!",
        " | readingmapname...",
        " | reading mapfilename...",
        " | diffuse...",
        "stone.jpg",
        "stone.jpg",
        "map uvtiling ignored....",
        "[_] material chunk !",
        "[_] CHUNK reflectionmap!",
        " | reading mapfilename...",
        " | reflection...",
        "Nameless Texture",
        "sky.jpg",
        "map uvtiling ignored....",
        " | speculatiry... ignored",
        " ! faceted ignored",
        " ! shiny... ignored",
        " ! glossy... ignored",
        " | light eye chunk",
        " | UNIDENTIFIED CHUNK 3305!!!!",
        "G3DLOAD: reached the end of the world! (which is very good)",
        "lightnum 2",
        "LG3D: calculating normals",
        "LG3D: done",
        "LG3D: calculating radius",
        "LG3D: done: 2.291288",
        "LG3D: calculating planes",
        "LG3D: done",
        "LG3D: set connectivity",
        "LG3D: done",
        "SCEN: display list " + std::to_string(scene.m_displayListBase) + " for object 'box'",
    };
    const auto lines = capture.lines();
    EXPECT_EQ(lines, expected);
    // Names the first line that differs and stops, since one missing line shifts all that follow.
    // The shorter length bounds the loop in case the log ends early.
    for (size_t i = 0; i < std::min(lines.size(), expected.size()); ++i)
        if (lines[i] != expected[i]) {
            ADD_FAILURE() << "line " << i << ": '" << lines[i] << "' instead of '" << expected[i] << "'";
            break;
        }

    // Scaled by the largest coordinate value, 10 (-20 is smaller).
    ASSERT_EQ(scene.m_objectCount, 1);
    const CiObject* box = scene.m_pFirstObject;
    EXPECT_EQ(box->m_pVertices[0].m_position.x, 1.0f);
    EXPECT_EQ(box->m_pVertices[0].m_position.y, -2.0f);
    EXPECT_EQ(box->m_pVertices[0].m_position.z, 0.5f);
    // The object's position is divided by the same 10 as its vertices: 4 becomes 0.4.
    EXPECT_FLOAT_EQ(box->m_position.x, 0.4f);
    EXPECT_EQ(box->m_materialId, 1);
    EXPECT_TRUE(box->m_castShadow);
    // The last corner of the second texture triple, {2, 1, 3}.
    EXPECT_EQ(box->m_pFaces[1].m_texCoord[2], 3);
    // Neighbours are numbered from 1, with 0 for none, so 2 means the second face. Index 1 is the
    // edge from the face's second corner to its third.
    EXPECT_EQ(box->m_pFaces[0].m_neighbour[1], 2);  // the faces share the edge 2-3
    EXPECT_NE(box->m_pFaces[0].m_plane.c, 0.0f);
    EXPECT_EQ(box->m_displayList, scene.m_displayListBase);

    const CiCamera& cam = scene.m_pCameras[0];
    EXPECT_FLOAT_EQ(cam.m_fixedEye.z, 0.3f);
    EXPECT_FLOAT_EQ(cam.m_fixedTarget.z, 0.8f);
    // The file's 60 is ignored and the camera keeps 45.
    EXPECT_EQ(cam.m_fieldOfView, 45.0f);
    ASSERT_EQ(cam.m_positionTrack.m_keyCount, 3);
    EXPECT_EQ(cam.m_positionTrack.m_pKeys[0].frame, 0);
    EXPECT_EQ(cam.m_positionTrack.m_pKeys[1].frame, 30);
    EXPECT_EQ(cam.m_positionTrack.m_pKeys[2].frame, 60);
    // Key positions are scaled like the vertices: 6 / 10.
    EXPECT_FLOAT_EQ(cam.m_positionTrack.m_pKeys[2].x, 0.6f);
    // Samples belong to the eye or target chunk read last. Here they followed the eye, so the
    // target track stays empty.
    EXPECT_EQ(cam.m_targetTrack.m_keyCount, 0);
    // The rate from the world animation chunk is handed on to the camera's tracks.
    EXPECT_EQ(cam.m_positionTrack.m_framesPerSecond, 30.0f);

    const CiMaterial& stone = scene.m_pMaterials[0];
    EXPECT_STREQ(stone.m_name, "stone");
    // An opacity of 0.4 both marks the material as transparent and becomes its alpha.
    EXPECT_TRUE(stone.m_transparent);
    EXPECT_FLOAT_EQ(stone.m_alpha, 0.4f);
    EXPECT_EQ(stone.m_colour.g, 0.25f);
    EXPECT_TRUE(stone.m_textured);
    EXPECT_STREQ(stone.m_textureName, "stone.jpg");
    EXPECT_EQ(stone.m_vTiling, 2.0f);
    EXPECT_EQ(stone.m_uTiling, 3.0f);
    const CiMaterial& sky = scene.m_pMaterials[1];
    // A reflection map only switches on environment mapping: its file name and its tiling of 7 are
    // dropped, so the default name and a tiling of 1 remain.
    EXPECT_TRUE(sky.m_environment);
    EXPECT_FALSE(sky.m_textured);
    EXPECT_STREQ(sky.m_textureName, "Nameless Texture");
    EXPECT_EQ(sky.m_uTiling, 1.0f);
    // Light counts are logged, even the 2 after the end chunk, but not stored.
    EXPECT_EQ(scene.m_lightCount, 0);
}

TEST_F(G3dReader, ObjectsWithoutShadowGetNoPlanesOrNeighbours)
{
    G3dWriter w;
    w.header();
    w.newObject();
    // Two faces sharing the edge 1-2, without a castShadow() call. The largest coordinate is 1, so
    // scaling changes nothing.
    w.vertices({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
    w.faces({0, 1, 2, 2, 1, 3});
    EXPECT_TRUE(load(w));
    const CiObject* o = scene.m_pFirstObject;
    EXPECT_EQ(o->m_pVertices[0].m_normal.z, 1.0f);
    // Normals and radius are worked out with or without a shadow; the farthest vertex is (1, 1,
    // 0).
    EXPECT_FLOAT_EQ(o->m_radius, std::sqrt(2.0f));
    EXPECT_EQ(o->m_pFaces[0].m_plane.c, 0.0f);
    // With connectivity set, this would be 2, as in the full scene.
    EXPECT_EQ(o->m_pFaces[0].m_neighbour[1], 0);
    EXPECT_FALSE(logged("LG3D: calculating planes"));
}

// Bad files: each stops or skips with a line of its own, and what came before
// stays in the scene, prepared.
TEST_F(G3dReader, BadInputIsReportedAndEarlierContentKept)
{
    // One fault, written behind a complete object. write is a plain function pointer, so its
    // lambdas cannot capture anything. A null line means that no message is checked, and complete
    // is the result load() should return.
    struct Case {
        const char* what;
        void (*write)(G3dWriter&);
        const char* line;
        bool complete;
    };
    // The first six cases return false, because the reader cannot tell where the next chunk would
    // start or has a count that cannot be met. Counts are checked against the bytes left: 3
    // vertices need 36 bytes, but only 4 follow. In the other cases the chunk's length is known,
    // so the bad part is dropped or replaced and reading goes on to the end.
    const Case cases[] = {
        {"ends inside a payload", [](G3dWriter& w) { w.id(0x3105); w.rawFloat(1); w.rawFloat(2); },
         "LG3D: 'data/test.g3d' ends inside chunk 3105; reading stops", false},
        {"vertex count beyond the file", [](G3dWriter& w) { w.newObject(); w.id(0x3101); w.rawInt(3); w.rawFloat(1); },
         "LG3D: chunk 3101: count 3 does not fit the 4 bytes left of 'data/test.g3d'; reading stops", false},
        {"negative face count", [](G3dWriter& w) { w.newObject(); w.id(0x3102); w.rawInt(-2); },
         "LG3D: chunk 3102: count -2 does not fit the 0 bytes left of 'data/test.g3d'; reading stops", false},
        {"huge sample count", [](G3dWriter& w) { w.id(0x3800); w.rawInt(0x7fffffff); w.rawInt(0); },
         "LG3D: chunk 3800: count 2147483647 does not fit the 4 bytes left of 'data/test.g3d'; reading stops", false},
        {"camera count beyond the file", [](G3dWriter& w) { w.cameraCount(50000000); },
         "LG3D: chunk 1001: count 50000000 does not fit the 0 bytes left of 'data/test.g3d'; reading stops", false},
        {"material count beyond the file", [](G3dWriter& w) { w.materialCount(-3); },
         "LG3D: chunk 1002: count -3 does not fit the 0 bytes left of 'data/test.g3d'; reading stops", false},
        {"samples before any camera",
         [](G3dWriter& w) { w.samples({{0, 1, 1, 1}}); w.newObject(); },
         "LG3D: chunk 3800: samples without a camera eye or target; dropped", true},
        {"more cameras than announced",
         [](G3dWriter& w) { w.cameraCount(0); w.newCamera(); w.cameraEye(1, 1, 1); w.samples({{0, 1, 1, 1}}); },
         "LG3D: chunk 3201: camera 0 does not exist; dropped", true},
        {"material before the material count",
         [](G3dWriter& w) { w.newMaterial(); w.materialName("early"); w.diffuseMap(); w.mapFileName("a.jpg"); },
         "LG3D: material 0 does not exist (0 announced); its chunks are dropped", true},
        {"faces naming missing vertices",
         [](G3dWriter& w) { w.newObject(); w.vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}); w.faces({0, 1, 2, 0, 1, 7}); },
         "LG3D: chunk 3102: 1 faces name vertices outside the 3 vertices; they are not drawn", true},
        {"texture faces naming missing pairs",
         [](G3dWriter& w) {
             // The faces must come first, as they set how many texture triples are read. With one
             // pair only index 0 is valid, so the corner with -4 is the bad one.
             w.newObject(); w.vertices({0, 0, 0, 1, 0, 0, 0, 1, 0}); w.faces({0, 1, 2});
             w.texCoords({0, 0}); w.textureFaces({0, 0, -4});
         },
         "LG3D: chunk 3104: 1 faces name texture coordinates outside the 1 pairs; those corners get (0, 0)", true},
        {"material id outside the materials", [](G3dWriter& w) { w.newObject(); w.objectMaterial(5); },
         "LG3D: chunk 3106: material 5 does not exist; the object draws with default settings", true},
        {"a few stray bytes at the end", [](G3dWriter& w) { w.rawBytes("\x01\x02", 2); }, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene and reader for each case, so that neither an earlier "kept" object nor an
        // old material or camera index can hide a failure.
        CiScene fresh;
        CpLoader_g3d reader;
        reader.m_pLog = &capture.log;
        G3dWriter w;
        w.header();
        // Read before the fault: one complete object.
        w.newObject();
        w.objectName("kept");
        w.vertices({0, 0, 0, 2, 0, 0, 0, 2, 0});
        w.faces({0, 1, 2});
        // Added last, so the fault meets a reader that has already taken in the complete object.
        c.write(w);
        ASSERT_TRUE(w.save("data/test.g3d"));
        capture.clear();
        EXPECT_EQ(reader.load("data/test.g3d", &fresh), c.complete);
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << c.line;
        }
        // An ASSERT, because the checks below follow this pointer.
        ASSERT_NE(fresh.m_pFirstObject, nullptr);
        EXPECT_STREQ(fresh.m_pFirstObject->m_name, "kept");
        // Holds only while no case adds a vertex coordinate above 2, which would change the
        // divisor for the whole scene.
        EXPECT_EQ(fresh.m_pFirstObject->m_pVertices[1].m_position.x, 1.0f);  // scaled by 2
        EXPECT_EQ(fresh.m_pFirstObject->m_pVertices[0].m_normal.z, 1.0f);    // prepared
        // OpenGL does not use 0 as a display list name, so any other value shows that a list was
        // assigned.
        EXPECT_NE(fresh.m_pFirstObject->m_displayList, 0u);
    }
}

TEST_F(G3dReader, SceneWithoutAPositiveLargestCoordinateStaysUnscaled)
{
    struct Case {
        std::vector<float> vertices;
        const char* line;
    };
    // The largest coordinate is the largest signed value, not the largest magnitude: the second
    // case gives -2 although -7 lies farther out. Dividing by it would mirror the scene, and
    // dividing by 0 would give no finite positions. An object without vertices counts as 0.
    const Case cases[] = {
        {{0, 0, 0, -1, 0, 0, 0, -1, 0}, "LG3D: largest coordinate 0.000000 is no usable divisor; the scene is left unscaled"},
        {{-2, -3, -4, -5, -6, -7, -3, -3, -3}, "LG3D: largest coordinate -2.000000 is no usable divisor; the scene is left unscaled"},
        {{}, "LG3D: largest coordinate 0.000000 is no usable divisor; the scene is left unscaled"},
    };
    for (const Case& c : cases) {
        CiScene fresh;
        CpLoader_g3d reader;
        reader.m_pLog = &capture.log;
        G3dWriter w;
        w.header();
        w.newObject();
        // The third case leaves out the vertex chunk altogether instead of writing one with a
        // count of 0.
        if (!c.vertices.empty())
            w.vertices(c.vertices);
        ASSERT_TRUE(w.save("data/test.g3d"));
        capture.clear();
        EXPECT_TRUE(reader.load("data/test.g3d", &fresh));
        EXPECT_TRUE(logged(c.line)) << c.line;
        if (!c.vertices.empty()) {
            // Element 3 is the x of the second vertex, which must come back as written: -1 and -5.
            EXPECT_EQ(fresh.m_pFirstObject->m_pVertices[1].m_position.x, c.vertices[3]);
        }
    }
}

TEST_F(G3dReader, ObjectChunksBeforeAnyObject)
{
    G3dWriter named;
    named.header();
    // Name and transform can be read to their end without an object, so they are reported and
    // skipped, and the load still succeeds.
    named.objectName("lost");
    named.objectTransform(1, 1, 1);
    named.newObject();
    EXPECT_TRUE(load(named));
    EXPECT_TRUE(logged("LG3D: chunk 3107 before any object; dropped"));
    EXPECT_TRUE(logged("LG3D: chunk 3105 before any object; dropped"));
    ASSERT_EQ(scene.m_objectCount, 1);
    // The dropped name must not turn up on the object that follows; it keeps the default.
    EXPECT_STREQ(scene.m_pFirstObject->m_name, "Nameless Object");

    // Texture faces have one triple per face of the current object: without
    // one their length is unknown, so the reading stops there.
    CiScene other;
    CpLoader_g3d reader;
    reader.m_pLog = &capture.log;
    G3dWriter w;
    w.header();
    w.textureFaces({0, 1, 2});
    w.newObject();
    ASSERT_TRUE(w.save("data/test.g3d"));
    capture.clear();
    EXPECT_FALSE(reader.load("data/test.g3d", &other));
    EXPECT_TRUE(logged("LG3D: chunk 3104 before any object: its length is unknown; reading stops"));
    // The object written after the texture faces is not reached.
    EXPECT_EQ(other.m_objectCount, 0);
}

TEST_F(G3dReader, LongNamesAreCut)
{
    // 45 characters more than the 255 that are kept.
    const std::string longName(300, 'q');
    G3dWriter w;
    w.header();
    w.newObject();
    w.objectName(longName.c_str());
    // Follows the long name directly. It is recognised only if the reader also consumes the 45
    // characters it cuts off.
    w.newObject();
    EXPECT_TRUE(load(w));
    EXPECT_EQ(std::string(scene.m_pFirstObject->m_name), longName.substr(0, 255));
    EXPECT_TRUE(logged("LG3D: chunk 3107: name longer than 255 characters, cut to '" + longName.substr(0, 255) + "'"));
    EXPECT_EQ(scene.m_objectCount, 2);  // reading went on after the long name
}

// One-key tracks and keys that share a frame are stored as read; what they
// mean is the track evaluation's business. A second sample chunk replaces
// the keys of the same track.
TEST_F(G3dReader, SamplesAreStoredAsRead)
{
    G3dWriter w;
    w.header();
    w.cameraCount(1);
    w.newCamera();
    // Each eye or target chunk selects the track that the next samples fill, so this test goes
    // from the eye to the target and back to the eye.
    w.cameraEye(0, 0, 1);
    w.samples({{10, 1, 0, 0}});
    w.cameraTarget(0, 0, 0);
    // Two keys on frame 0: neither is merged or dropped, and they keep their order, so the one
    // with x 0.5 stays second.
    w.samples({{0, 0, 0, 0}, {0, 0.5f, 0, 0}, {20, 1, 0, 0}});
    w.cameraEye(0, 0, 1);
    w.samples({{5, 0.25f, 0, 0}});
    EXPECT_TRUE(load(w));
    const CiCamera& cam = scene.m_pCameras[0];
    // One key, not two: frame 5 has replaced frame 10 instead of joining it. The target track,
    // filled in between, keeps its three keys.
    ASSERT_EQ(cam.m_positionTrack.m_keyCount, 1);
    EXPECT_EQ(cam.m_positionTrack.m_pKeys[0].frame, 5);
    ASSERT_EQ(cam.m_targetTrack.m_keyCount, 3);
    EXPECT_EQ(cam.m_targetTrack.m_pKeys[0].frame, 0);
    EXPECT_EQ(cam.m_targetTrack.m_pKeys[1].frame, 0);
    EXPECT_EQ(cam.m_targetTrack.m_pKeys[1].x, 0.5f);
    EXPECT_EQ(cam.m_targetTrack.m_pKeys[2].frame, 20);
}
