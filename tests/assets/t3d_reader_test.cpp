// SPDX-License-Identifier: MIT
// The T3D reader: its extract-read cycle (a file it unpacked is deleted, one it did not is kept, a failed
// write leaves nothing), signature check, chunk log lines, and bad files.
#include "assets/Archive.h"
#include "assets/CiLoader_t3d.h"
#include "formats/T3dWriter.h"
#include "scene/CiScene.h"
#include "support/TestSupport.h"
#include "SceneReaderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// Adds to the shared reader fixture a load() that takes a scene from writer to reader in one call.
// With no data/scene.rar present, the reader's extraction fails and it falls back to the plain
// file.
class T3dReader : public SceneReaderFixture<CiLoader_t3d> {
protected:
    // The scene's file as left in the data folder (no archive: the reader
    // then reads a file left from elsewhere).
    bool load(const T3dWriter& w)
    {
        // EXPECT_TRUE rather than ASSERT_TRUE, which can't be used in a function that returns a
        // value. The log is cleared after saving, so a test sees just the lines of the load
        // itself.
        EXPECT_TRUE(w.save("data/scene.t3d"));
        capture.clear();
        return loader.load("scene", &scene);
    }
};

// The lines that start a load without an archive but with a plain file: the extraction is tried
// first, then the file is opened. The verdict on the signature follows, so tests append their own
// lines from there.
const std::vector<std::string> kOpening = {
    "LT3D: try to extract 'scene.t3d' from 'data/scene.rar'",
    "XRAR: cannot unpack 'scene.t3d' from 'data/scene.rar': no such archive",
    "LT3D: failed to extract 'scene.t3d'",
    "LT3D: try to open 'data/scene.t3d'",
    "LT3D: success to open 'data/scene.t3d'",
    "LT3D: check if 'data/scene.t3d' is a 'Tessaron3D v0.1' file",
};

} // namespace

TEST_F(T3dReader, SignatureAndEndOnly)
{
    T3dWriter w;
    w.signature();
    w.end();
    EXPECT_TRUE(load(w));
    std::vector<std::string> expected = kOpening;
    expected.push_back("LT3D: 'data/scene.t3d' is a valid 'Tessaron3D v0.1' file");
    expected.push_back("LT3D: found T3D_SCENE_END 'data/scene.t3d'");
    EXPECT_EQ(capture.lines(), expected);
    // Not unpacked by this load: the file belongs to whoever put it there.
    EXPECT_TRUE(fs::exists("data/scene.t3d"));
    EXPECT_EQ(scene.m_objectCount, 0);
    EXPECT_EQ(scene.m_lightCount, 0);
    // Run directly, the reader leaves the whole path as the scene's name; a scene loaded through
    // CiLoaderMaster ends up with the file name alone.
    EXPECT_STREQ(scene.m_name, "data/scene.t3d");
}

TEST_F(T3dReader, WrongSignatureKeepsTheFile)
{
    const char* headers[] = {"Tessaron3D v0.1X", "Tessaron3D v0.2", "short"};
    for (const char* header : headers) {
        T3dWriter w;
        // The correct signature is 15 characters and a terminating zero, 16 bytes. The first
        // header has 16 characters, so min() cuts its zero and the X stands where the zero
        // belongs; the second fills 16 bytes with its zero; "short" gives just 6 before the end
        // chunk.
        w.rawBytes(header, std::min<size_t>(16, std::strlen(header) + 1));
        w.end();
        EXPECT_FALSE(load(w)) << header;
        EXPECT_EQ(capture.lines().back(), "LT3D: 'data/scene.t3d' is not a 'Tessaron3D v0.1' file");
        EXPECT_TRUE(fs::exists("data/scene.t3d"));
    }
}

TEST_F(T3dReader, MissingFile)
{
    capture.clear();
    // Nothing was saved, so both the extraction and the fallback to a plain file fail, and load()
    // returns false.
    EXPECT_FALSE(loader.load("scene", &scene));
    EXPECT_EQ(capture.lines().back(), "LT3D: failed to open 'data/scene.t3d'");
}

TEST_F(T3dReader, FullSceneLogAndContents)
{
    T3dWriter w;
    w.signature();
    w.objectCount(1);
    w.lightCount(3);
    w.materialCount(1);
    w.cameraCount(1);
    w.newObject();
    w.objectName("tri");
    // A unit square of two triangles, (0, 1, 2) and (2, 1, 3), which share the edge between
    // vertices 1 and 2. The farthest vertex, (1, 1, 0), gives the radius in the log: the square
    // root of 2, 1.414214.
    w.vertices({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
    w.faces({0, 1, 2, 2, 1, 3});
    // Six pairs, one for each corner of the two faces, so face 0 uses pairs 0 to 2 and face 1
    // pairs 3 to 5.
    w.texCoordsByFace({0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1});
    w.materialId(0);
    w.position(1, 2, 3);
    w.rotation(0.5f, 0, 0);
    w.scaling(2, 2, 2);
    w.positionKeys({{0, 1, 2, 3}});
    w.rotationKeys({{1, 0, 0, 1}, {2, 0, 1, 0}});
    w.newMaterial();
    w.materialName("glass");
    w.colour(0.5f, 0.25f, 1);
    // The file holds transparency, the material holds opacity: 0.3 is logged as 0.70 and stored as
    // m_alpha 0.7.
    w.transparency(0.3f);
    w.texture("glass.jpg");
    w.environment();
    w.specular(0.75f);
    w.light("sun", 1, 2, 3, 1, 1, 0.5f);
    w.light("moon", 0, 0, 0, 0, 0, 1);
    w.light("lamp", 0, 1, 0, 1, 0, 0);
    w.camera("cam", "target", 4, 5, 6);
    w.cameraKeys({{0, 4, 5, 6}, {30, 7, 8, 9}});
    // Two ids that the reader doesn't know as scene content: 0 is skipped without a log line,
    // 0x7000 is logged as an unknown chunk. Reading goes on after both, as the end chunk's line
    // shows.
    w.id(0);
    w.id(0x7000);
    w.end();
    EXPECT_TRUE(load(w));

    std::vector<std::string> expected = kOpening;
    // Key values are logged as they are read, without the "LT3D:" prefix and ahead of the "found"
    // line that gives their count. Normals, radius, planes and connectivity are worked out inside
    // the face chunk, so their "done" lines come before the one that closes "reading faces".
    const std::vector<std::string> rest = {
        "LT3D: 'data/scene.t3d' is a valid 'Tessaron3D v0.1' file",
        "LT3D: found T3D_SCENE_OBJECTNUM: 1",
        "LT3D: found T3D_SCENE_LIGHTNUM: 3",
        "LT3D: found T3D_SCENE_MATERIALNUM: 1",
        "LT3D: found T3D_SCENE_CAMERANUM: 1",
        "LT3D: found T3D_OBJECT",
        "LT3D: found T3D_OBJECT_NAME: tri",
        "LT3D: found T3D_OBJECT_VERTEXNUM: 4",
        "LT3D: reading vertices",
        "LT3D: done",
        "LT3D: found T3D_OBJECT_FACENUM: 2",
        "LT3D: reading faces",
        "LT3D: calculating normals",
        "LT3D: done",
        "LT3D: calculating radius",
        "LT3D: done: 1.414214",
        "LT3D: calculating planes",
        "LT3D: done",
        "LT3D: set connectivity",
        "LT3D: done",
        "LT3D: done",
        "LT3D: found T3D_OBJECT_TVERTEXNUM: 6",
        "LT3D: reading uv coordinates",
        "LT3D: done",
        "LT3D: found T3D_OBJECT_MATERIALID: 0",
        "LT3D: found T3D_OBJECT_POSITION: 1.00, 2.00, 3.00",
        "LT3D: found T3D_OBJECT_ROTATION: 0.50, 0.00, 0.00",
        "LT3D: found T3D_OBJECT_SCALING: 2.00, 2.00, 2.00",
        "0.000000, 1.000000, 2.000000, 3.000000",
        "LT3D: found T3D_KEY_POSITION: 1",
        "1.000000, 0.000000, 0.000000, 1.000000",
        "2.000000, 0.000000, 1.000000, 0.000000",
        "LT3D: found T3D_KEY_ROTATION: 2",
        "LT3D: found T3D_MATERIAL: 0",
        "LT3D: found T3D_MATERIAL_NAME: glass",
        "LT3D: found T3D_MATERIAL_COLOR: 0.50 0.25 1.00",
        "LT3D: found T3D_MATERIAL_TRANSPARENT: 0.70",
        "LT3D: found T3D_MATERIAL_TEXTURE: glass.jpg",
        "LT3D: found T3D_MATERIAL_ENVIRONMENT",
        "LT3D: found T3D_MATERIAL_SPECULAR: 0.75",
        "LT3D: found T3D_LIGHT: sun, pos:1.00, 2.00, 3.00, col:1.00, 1.00, 0.50",
        "LT3D: found T3D_LIGHT: moon, pos:0.00, 0.00, 0.00, col:0.00, 0.00, 1.00",
        "LT3D: found T3D_LIGHT: lamp, pos:0.00, 1.00, 0.00, col:1.00, 0.00, 0.00",
        "LT3D: found T3D_CAMERA: cam (4.00, 5.00, 6.00) -> target",
        "0.000000, 4.000000, 5.000000, 6.000000",
        "30.000000, 7.000000, 8.000000, 9.000000",
        "LT3D: found T3D_CAMERA_KEY_POSITION: 2",
        "LT3D: 00007000 unknown chunk",
        "LT3D: found T3D_SCENE_END 'data/scene.t3d'",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    // The texture manager is absent, so no texture lines; the display list line comes last.
    auto lines = capture.lines();
    ASSERT_FALSE(lines.empty());
    // The list number comes from GL and can differ between runs, so the expected line is built
    // from the scene. It is then removed to leave the reader's lines for the comparison.
    EXPECT_EQ(lines.back(), "SCEN: display list " + std::to_string(scene.m_displayListBase) + " for object 'tri'");
    lines.pop_back();
    EXPECT_EQ(lines, expected);
    // The comparison above already fails on a difference; this loop names the first differing
    // line, which is hard to find in two long lists. A difference in length alone isn't reported
    // here.
    for (size_t i = 0; i < std::min(lines.size(), expected.size()); ++i)
        if (lines[i] != expected[i]) {
            ADD_FAILURE() << "line " << i << ": '" << lines[i] << "' instead of '" << expected[i] << "'";
            break;
        }

    const CiObject* tri = scene.m_pFirstObject;
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->m_texCoordCount, 6);
    EXPECT_EQ(tri->m_pFaces[1].m_texCoord[0], 3);
    EXPECT_EQ(tri->m_pFaces[1].m_texCoord[2], 5);
    // Edge 1 of face 0 runs between its corners 1 and 2, the edge shared with face 1. Neighbours
    // are stored as the face index plus one, hence 2.
    EXPECT_EQ(tri->m_pFaces[0].m_neighbour[1], 2);  // planes and neighbours for every object
    // The square lies in the plane z = 0, so its normal points along z and c can't be zero.
    EXPECT_NE(tri->m_pFaces[0].m_plane.c, 0.0f);
    EXPECT_EQ(tri->m_pVertices[1].m_position.x, 1.0f);  // not scaled
    EXPECT_EQ(tri->m_scaling.x, 2.0f);
    EXPECT_TRUE(tri->m_hasRotationKeys);
    // m_values keeps the four numbers of a key in file order: the second key is (2, 0, 1, 0), so
    // index 2 holds 1.
    EXPECT_EQ(tri->m_pRotationKeys[1].m_values[2], 1.0f);
    EXPECT_EQ(scene.m_lightCount, 3);
    EXPECT_STREQ(scene.m_lights[2].m_name, "lamp");
    const CiMaterial& glass = scene.m_pMaterials[0];
    EXPECT_FLOAT_EQ(glass.m_alpha, 0.7f);
    EXPECT_TRUE(glass.m_environment);
    EXPECT_TRUE(glass.m_hasSpecular);
    const CiCamera& cam = scene.m_pCameras[0];
    EXPECT_EQ(cam.m_fixedEye.y, 5.0f);
    // The camera chunk gives its target by name, without a position, so the fixed target stays at
    // 0.
    EXPECT_EQ(cam.m_fixedTarget.y, 0.0f);
    EXPECT_STREQ(cam.m_targetName, "target");
    EXPECT_EQ(cam.m_keyCount, 2);
    EXPECT_EQ(cam.m_positionTrack.m_keyCount, 0);  // the key path does not move the camera
}

TEST_F(T3dReader, BadInputIsReportedAndEarlierContentKept)
{
    // `write` appends its chunks to a file that already holds one good object, `line` must appear
    // in the log, and `complete` is the result expected from load(). The lambdas capture nothing,
    // which lets them convert to plain function pointers.
    struct Case {
        const char* what;
        void (*write)(T3dWriter&);
        const char* line;
        bool complete;
    };
    // Two kinds of fault. Where a payload or a count runs past the end of the file, the next chunk
    // can't be found, so reading stops and load() returns false. Where the chunks are whole but
    // their content doesn't fit the scene, that content is dropped or defaulted and load() returns
    // true. The last three cases have no end chunk, so a file that stops between two chunks counts
    // as complete. The tripled count shows the overflow: 1431655766 * 3 is 4294967298, which wraps
    // to 2 in 32 bits.
    const Case cases[] = {
        {"ends inside a payload", [](T3dWriter& w) { w.id(T3dWriter::POSITION); w.rawFloat(1); },
         "LT3D: 'data/scene.t3d' ends inside chunk 00002006; reading stops", false},
        {"vertex count beyond the file", [](T3dWriter& w) { w.id(T3dWriter::VERTICES); w.rawInt(1000); },
         "LT3D: chunk 00002002: count 1000 does not fit the 0 bytes left of 'data/scene.t3d'; reading stops", false},
        {"negative uv count", [](T3dWriter& w) { w.id(T3dWriter::TEXCOORDS); w.rawInt(-1); },
         "LT3D: chunk 00002004: count -1 does not fit the 0 bytes left of 'data/scene.t3d'; reading stops", false},
        {"uv count that overflows when tripled",
         [](T3dWriter& w) { w.id(T3dWriter::TEXCOORDS); w.rawInt(0x55555556); },
         "LT3D: chunk 00002004: count 1431655766 does not fit the 0 bytes left of 'data/scene.t3d'; reading stops",
         false},
        {"material count beyond the file", [](T3dWriter& w) { w.materialCount(100000000); },
         "LT3D: chunk 00001002: count 100000000 does not fit the 0 bytes left of 'data/scene.t3d'; reading stops",
         false},
        {"material before the count", [](T3dWriter& w) { w.newMaterial(); w.materialName("early"); w.end(); },
         "LT3D: material 0 does not exist (0 announced); its chunks are dropped", true},
        {"camera beyond the count", [](T3dWriter& w) { w.camera("c", "t", 1, 2, 3); w.cameraKeys({{0, 1, 1, 1}}); },
         "LT3D: camera 0 does not exist (0 announced); dropped", true},
        {"uv pairs for a different face count", [](T3dWriter& w) { w.texCoordsByFace({0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1}); },
         "LT3D: texture coordinates for 2 faces on an object with 1 faces; corners without a pair get (0, 0)", true},
        {"faces naming missing vertices", [](T3dWriter& w) { w.newObject(); w.vertices({0, 0, 0}); w.faces({0, 0, 5}); },
         "LT3D: 1 faces name vertices outside the 1 vertices; they are not drawn", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene and reader for each case, so that objects, announced counts or reader state
        // from one fault can't affect the next.
        CiScene fresh;
        CiLoader_t3d reader;
        reader.m_pLog = &capture.log;
        T3dWriter w;
        w.signature();
        w.newObject();
        w.objectName("kept");
        w.vertices({0, 0, 0, 1, 0, 0, 0, 1, 0});
        w.faces({0, 1, 2});
        c.write(w);
        ASSERT_TRUE(w.save("data/scene.t3d"));
        capture.clear();
        EXPECT_EQ(reader.load("scene", &fresh), c.complete);
        EXPECT_TRUE(logged(c.line)) << c.line;
        ASSERT_NE(fresh.m_pFirstObject, nullptr);
        EXPECT_STREQ(fresh.m_pFirstObject->m_name, "kept");
        // The normals of the good triangle are worked out when its faces are read, so they're in
        // place even if a later chunk stops the reading. Its corners run counter-clockwise in the
        // plane z = 0, which gives (0, 0, 1).
        EXPECT_EQ(fresh.m_pFirstObject->m_pVertices[0].m_normal.z, 1.0f);
        EXPECT_TRUE(fs::exists("data/scene.t3d"));  // not unpacked here: kept after a fault as well
    }
}

TEST_F(T3dReader, MoreThanEightLights)
{
    T3dWriter w;
    w.signature();
    // Nine lights, l0 to l8, for eight slots. The first eight are kept, so slot 7 holds l7; l8 is
    // dropped and reported as light 9, counted from one. The load still reaches the end chunk and
    // succeeds.
    for (int i = 0; i < 9; ++i)
        w.light(("l" + std::to_string(i)).c_str(), 0, 0, 0, 1, 1, 1);
    w.end();
    EXPECT_TRUE(load(w));
    EXPECT_EQ(scene.m_lightCount, 8);
    EXPECT_STREQ(scene.m_lights[7].m_name, "l7");
    EXPECT_TRUE(logged("LT3D: light 9 is beyond the 8 light slots; dropped"));
    EXPECT_TRUE(logged("LT3D: found T3D_SCENE_END 'data/scene.t3d'"));
}

TEST_F(T3dReader, CreationDeletionAndWriteFile)
{
    // A separate log, declared outside the block so that it still exists when the reader's
    // destructor writes its deletion line.
    LogCapture own;
    {
        CiLoader_t3d other;
        other.m_pLog = &own.log;
        // init() logs the creation line, so m_pLog has to be set first.
        other.init();
        EXPECT_TRUE(other.writeFile("data/out.bin", "abc", 3));
        // Folders on the way are not created. The failed call logs its attempt and its failure,
        // without the "writing" line of a successful one.
        EXPECT_FALSE(other.writeFile("data/no/such/dir/out.bin", "abc", 3));
    }
    EXPECT_EQ(readBytes("data/out.bin"), (std::vector<unsigned char>{'a', 'b', 'c'}));
    const std::vector<std::string> expected = {
        "LT3D: creating 'CiLoader_t3d'",
        "LT3D: try to write 'data/out.bin'",
        "LT3D: writing 3 to 'data/out.bin'",
        "LT3D: success to write 'data/out.bin'",
        "LT3D: try to write 'data/no/such/dir/out.bin'",
        "LT3D: failed to write 'data/no/such/dir/out.bin'",
        "LT3D: deleting 'CiLoader_t3d'",
    };
    EXPECT_EQ(own.lines(), expected);
}

// ---------------------------------------------------------------- unpacking
// The unpack-read-delete cycle, with stand-ins for lsar and unar first in PATH
// (no RAR maker is at hand to build an archive holding a scene): lsar lists
// one entry scene.t3d with the size and CRC-32 of the payload, unar prints it.

namespace {

// Runs the reader against a data/scene.rar whose listing and content the test chooses through
// archive(). SetUp puts the two scripts in place and changes PATH for the whole process, which is
// why TearDown has to put it back.
class T3dUnpack : public T3dReader {
protected:
    void SetUp() override
    {
        // First, so that TearDown restores it whatever stops the set-up.
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        T3dReader::SetUp();
        const std::string tools = dir.path() + "/tools";
        fs::create_directories(tools);
        for (const char* name : {"lsar", "unar"}) {
            const std::string file = name == std::string("lsar") ? "listing.json" : "payload";
            // Both scripts ignore their arguments and print one fixed file, so a test changes what
            // is "unpacked" by rewriting that file.
            const std::string script = "#!/bin/sh\nexec cat '" + tools + "/" + file + "'\n";
            ASSERT_TRUE(writeBytes(tools + "/" + name, std::vector<unsigned char>(script.begin(), script.end())));
            // A program found through PATH must be executable, which a newly written file is not.
            fs::permissions(tools + "/" + name, fs::perms(0755));
        }
        // The old PATH stays behind the tools folder because the scripts themselves need it to
        // find cat.
        setenv("PATH", (tools + ":" + m_oldPath).c_str(), 1);
        // The scripts don't look at the archive, but it has to exist: without it the extraction
        // ends with "no such archive".
        ASSERT_TRUE(writeBytes("data/scene.rar", {'R', 'a', 'r', '!'}));
    }

    void TearDown() override { setenv("PATH", m_oldPath.c_str(), 1); }

    // Call it before each load. Size and checksum are computed from the payload itself, so the
    // listing agrees with the bytes that unar prints.
    void archive(const std::vector<unsigned char>& payload)
    {
        const std::string listing = R"({"lsarFormatVersion": 2, "lsarContents": [{"XADFileName": "scene.t3d", )"
                                    R"("XADIndex": 0, "XADFileSize": )" + std::to_string(payload.size()) +
                                    R"(, "RARCRC32": )" + std::to_string(crc32Of(payload.data(), payload.size())) + "}]}";
        ASSERT_TRUE(writeBytes("tools/listing.json", std::vector<unsigned char>(listing.begin(), listing.end())));
        ASSERT_TRUE(writeBytes("tools/payload", payload));
    }

    // Lists the whole folder, so a comparison also catches a partly written or temporary file left
    // behind. Sorted because directory_iterator gives no fixed order.
    static std::vector<std::string> dataFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("data"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_oldPath;
};

// A file may grow to at most `bytes` while it lives; SIGXFSZ is ignored, so a
// write past the limit fails (a short write) instead of ending the process.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so keep the object's scope down to the call under
    // test; files written by the test itself would be cut as well.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Ignored before the limit is set, and restored by the destructor after the limit is
        // lifted, so the signal can't end the process in between.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Lowers just the soft limit. The hard limit stays as it was, which lets the destructor
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A constructor can't return a result, so the test has to ask here whether the limit took
    // effect; without it the write would succeed and the test would check nothing.
    bool set() const { return m_set; }

private:
    rlimit m_old;
    void (*m_oldHandler)(int);
    bool m_set;
};

// A minimal valid scene: one object without geometry, recognised by its name after the load.
T3dWriter cubeScene(const char* name)
{
    T3dWriter w;
    w.signature();
    w.newObject();
    w.objectName(name);
    w.end();
    return w;
}

} // namespace

TEST_F(T3dUnpack, UnpackedFileIsDeletedAfterTheLoadReadOrNot)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> payload;
        bool loaded;
        const char* lastReadLine;
    };
    T3dWriter wrong;
    // 15 characters and the terminating zero: a signature of the right length with the wrong
    // version.
    wrong.rawBytes("Tessaron3D v0.2", 16);
    wrong.end();
    const Case cases[] = {
        {"a T3D file", cubeScene("cube").bytes(), true, "LT3D: found T3D_SCENE_END 'data/scene.t3d'"},
        {"no T3D file", wrong.bytes(), false, "LT3D: 'data/scene.t3d' is not a 'Tessaron3D v0.1' file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        archive(c.payload);
        CiScene fresh;
        CiLoader_t3d reader;
        reader.m_pLog = &capture.log;
        capture.clear();
        EXPECT_EQ(reader.load("scene", &fresh), c.loaded);
        // Copied while the reader still exists, so its own deletion line is not among them.
        const std::vector<std::string> lines = capture.lines();
        const auto at = std::find(lines.begin(), lines.end(), c.lastReadLine);
        ASSERT_NE(at, lines.end()) << c.lastReadLine;
        // The file must be deleted directly after the last line of the reading, whether that was
        // the end chunk or the rejected signature. The test for end() keeps at[1] from reading
        // past the list.
        EXPECT_EQ(at + 1 == lines.end() ? std::string("(no line)") : at[1], "LT3D: deleting 'data/scene.t3d'");
        EXPECT_TRUE(logged("LT3D: writing " + std::to_string(c.payload.size()) + " to 'data/scene.t3d'"));
        EXPECT_TRUE(logged("LT3D: success to write 'data/scene.t3d'"));
        // The archive stays and the unpacked file is gone, also when it turned out not to be a T3D
        // file.
        EXPECT_EQ(dataFiles(), std::vector<std::string>{"scene.rar"});
        EXPECT_EQ(fresh.m_objectCount, c.loaded ? 1 : 0);
    }
}

TEST_F(T3dUnpack, ShortWriteLeavesNothingAndKeepsAPlainFile)
{
    T3dWriter big = cubeScene("unpacked");
    for (int i = 0; i < 8192; ++i)
        big.id(0);  // skipped chunks: 32 KB that the file size limit cuts
    // Has to come before the limit is set: the payload is over 32 KB and would itself be cut at
    // 16384 bytes.
    archive(big.bytes());
    struct Case {
        const char* what;
        bool plainFile;
    };
    for (const Case& c : {Case{"nothing there before", false}, Case{"a plain file there before", true}}) {
        SCOPED_TRACE(c.what);
        const T3dWriter plain = cubeScene("plain");
        if (c.plainFile) {
            ASSERT_TRUE(plain.save("data/scene.t3d"));
        }
        CiScene fresh;
        CiLoader_t3d reader;
        reader.m_pLog = &capture.log;
        capture.clear();
        bool loaded;
        {
            // 8192 ids of 4 bytes make 32768, twice the limit, so the write of the unpacked file
            // breaks off part way. The inner block lifts the limit before the checks.
            FileSizeLimit limit(16384);
            ASSERT_TRUE(limit.set());
            loaded = reader.load("scene", &fresh);
        }
        EXPECT_TRUE(logged("LT3D: failed to write 'data/scene.t3d'"));
        EXPECT_FALSE(logged("LT3D: deleting 'data/scene.t3d'"));
        // A failed write doesn't end the load: the reader goes on to open data/scene.t3d, which
        // works just when a plain file was there before.
        EXPECT_EQ(loaded, c.plainFile);
        if (c.plainFile) {
            // Read as a file left from elsewhere, untouched and kept.
            ASSERT_EQ(fresh.m_objectCount, 1);
            EXPECT_STREQ(fresh.m_pFirstObject->m_name, "plain");
            // Byte for byte the old file, so the failed write didn't truncate or overwrite it. The
            // name "plain" rather than "unpacked" shows which of the two scenes was read.
            EXPECT_EQ(readBytes("data/scene.t3d"), plain.bytes());
            EXPECT_EQ(dataFiles(), (std::vector<std::string>{"scene.rar", "scene.t3d"}));
            fs::remove("data/scene.t3d");
        } else {
            EXPECT_EQ(capture.lines().back(), "LT3D: failed to open 'data/scene.t3d'");
            EXPECT_EQ(dataFiles(), std::vector<std::string>{"scene.rar"});
        }
    }
}
