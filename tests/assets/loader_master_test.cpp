// SPDX-License-Identifier: MIT
// The loader master: creation and deletion of the readers, file names per
// format, the extraction mode, and writeFile.
#include "assets/CiLoaderMaster.h"
#include "formats/G3dWriter.h"
#include "formats/T3dWriter.h"
#include "scene/CiScene.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path fixtureDir()
{
    return fs::path(OSTRAVELLE_TEST_FIXTURES) / "rar";
}

// Every test gets its own folder, log, scene and master, with the scene and the master writing to
// the same capture. The relative "data/" paths rely on `dir` having made its folder the working
// directory before SetUp creates "data" in it.
class LoaderMaster : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no load is tried
        // without a GL context.
        ASSERT_TRUE(ensureGlContext());
        fs::create_directories("data");
        scene.m_pLog = &capture.log;
        master.m_pLog = &capture.log;
        master.create();
        // Drops the lines that create() logged, so tests that compare the whole log start at their
        // own first call.
        capture.clear();
    }

    TempDir dir;
    // Declared before the scene and the master and so destroyed after them: the master still logs
    // through m_pLog while it is being deleted.
    LogCapture capture;
    CiScene scene;
    CiLoaderMaster master;
};

void writeBoxen()
{
    G3dWriter w;
    w.header();
    w.newObject();
    w.objectName("lid");
    w.vertices({0, 0, 0, 1, 0, 0, 0, 1, 0});
    w.faces({0, 1, 2});
    // On failure ASSERT_TRUE returns from this helper, not from the calling test, which runs on
    // but is marked as failed.
    ASSERT_TRUE(w.save("data/boxen.g3d"));
}

} // namespace

TEST(LoaderMasterLife, CreatesAndDeletesBothReaders)
{
    // Must outlive the inner block, whose end runs the master's destructor and logs the deletion
    // lines.
    LogCapture capture;
    {
        CiLoaderMaster master;
        EXPECT_STREQ(master.m_tag, "LMST:");
        EXPECT_STREQ(master.m_dataDir, "data/");
        master.m_pLog = &capture.log;
        master.create();
        EXPECT_NE(master.m_pG3dLoader, nullptr);
        EXPECT_NE(master.m_pT3dLoader, nullptr);
    }
    // The master's +++ and --- lines enclose those of its readers. The G3D reader comes first both
    // times: deletion does not reverse the order of creation.
    const std::vector<std::string> expected = {
        "LMST: +++ creating 'CiLoaderMaster'", "LG3D: creating 'CpLoader_g3d'", "LT3D: creating 'CiLoader_t3d'",
        "LMST: --- created 'CiLoaderMaster'",  "LMST: +++ deleting 'CiLoaderMaster'", "LG3D: deleting 'CpLoader_g3d'",
        "LT3D: deleting 'CiLoader_t3d'",       "LMST: --- deleted 'CiLoaderMaster'",
    };
    EXPECT_EQ(capture.lines(), expected);
}

TEST_F(LoaderMaster, ReadsTheG3dFileAndNamesTheScene)
{
    writeBoxen();
    // The caller passes a bare name; folder and extension are added from the format, so "boxen"
    // becomes "data/boxen.g3d".
    EXPECT_TRUE(master.loadScene(&scene, "boxen", SCENE_FORMAT_G3D, false));
    EXPECT_TRUE(master.m_loaded);
    EXPECT_STREQ(scene.m_name, "boxen.g3d");
    EXPECT_STREQ(capture.log.m_text, "data/boxen.g3d");

    // The start-up counts a scene whose file could not be read.
    EXPECT_TRUE(master.loadScene(&scene, "nothere", SCENE_FORMAT_G3D, false));
    EXPECT_FALSE(master.m_loaded);
    // The failed second load neither clears the scene nor adds to it: "lid" from the first load is
    // still its one object.
    ASSERT_EQ(scene.m_objectCount, 1);
    EXPECT_STREQ(scene.m_pFirstObject->m_name, "lid");
}

TEST_F(LoaderMaster, ReadsTheT3dFileByName)
{
    T3dWriter w;
    w.signature();
    w.newObject();
    w.objectName("cube");
    w.end();
    ASSERT_TRUE(w.save("data/boxen.t3d"));
    EXPECT_TRUE(master.loadScene(&scene, "boxen", SCENE_FORMAT_T3D, false));
    EXPECT_STREQ(scene.m_name, "boxen.t3d");
    ASSERT_EQ(scene.m_objectCount, 1);
    EXPECT_STREQ(scene.m_pFirstObject->m_name, "cube");
    EXPECT_TRUE(fs::exists("data/boxen.t3d"));  // not unpacked by this load: kept
}

TEST_F(LoaderMaster, FailedExtractionWritesAndReadsNothing)
{
    writeBoxen();  // a plain file is not read in the extraction mode
    EXPECT_TRUE(master.loadScene(&scene, "boxen", SCENE_FORMAT_G3D, true));
    EXPECT_FALSE(master.m_loaded);
    const std::vector<std::string> expected = {
        "LMST: try to extract 'boxen.g3d' from 'data/boxen.rar'",
        "XRAR: cannot unpack 'boxen.g3d' from 'data/boxen.rar': no such archive",
        "LMST: failed to extract 'boxen.g3d'",
    };
    // Comparing the whole log shows that no open was tried, although data/boxen.g3d exists. The
    // scene has its new name even so.
    EXPECT_EQ(capture.lines(), expected);
    EXPECT_EQ(scene.m_objectCount, 0);
    EXPECT_STREQ(scene.m_name, "boxen.g3d");

    fs::remove("data/boxen.g3d");
    capture.clear();
    master.loadScene(&scene, "boxen", SCENE_FORMAT_T3D, true);
    // The last line is the master's own, so the T3D reader logged nothing after the failed
    // extraction.
    EXPECT_EQ(capture.lines().back(), "LMST: failed to extract 'boxen.t3d'");
    EXPECT_FALSE(fs::exists("data/boxen.t3d"));
}

TEST_F(LoaderMaster, ArchiveWithoutTheEntry)
{
    if (!fs::exists(fixtureDir() / "rar5-psw.rar"))
        GTEST_SKIP() << "test archives not found at " << fixtureDir();
    // The copy is renamed because the archive's name is derived from the scene's: "boxen" is
    // looked up in data/boxen.rar.
    fs::copy_file(fixtureDir() / "rar5-psw.rar", "data/boxen.rar");
    EXPECT_TRUE(master.loadScene(&scene, "boxen", SCENE_FORMAT_G3D, true));
    EXPECT_EQ(capture.lines().back(), "LMST: failed to extract 'boxen.g3d'");
    EXPECT_FALSE(fs::exists("data/boxen.g3d"));
}

TEST_F(LoaderMaster, UnknownFormatLoadsNothing)
{
    writeBoxen();
    // Format 2 has no reader. The call still returns true, but the scene keeps its default name
    // because no file name can be formed.
    EXPECT_TRUE(master.loadScene(&scene, "boxen", 2, false));
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"LMST: unknown scene format 2 for 'boxen'"});
    EXPECT_EQ(scene.m_objectCount, 0);
    EXPECT_STREQ(scene.m_name, "Nameless Scene");
}

TEST_F(LoaderMaster, WriteFileCreatesOrTruncates)
{
    EXPECT_TRUE(master.writeFile("data/boxen.g3d", "longer text", 11));
    // Writes 3 bytes over 11. Without truncation the file would read "abcger text".
    EXPECT_TRUE(master.writeFile("data/boxen.g3d", "abc", 3));
    EXPECT_EQ(readBytes("data/boxen.g3d"), (std::vector<unsigned char>{'a', 'b', 'c'}));
    // Null data is refused before the "writing" line, and the next call shows that a missing
    // folder is not created.
    EXPECT_FALSE(master.writeFile("data/out.bin", nullptr, 3));
    EXPECT_FALSE(master.writeFile("data/missing/out.bin", "abc", 3));
    const std::vector<std::string> expected = {
        "LMST: try to write 'data/boxen.g3d'",    "LMST: writing 11 to 'data/boxen.g3d'",
        "LMST: success to write 'data/boxen.g3d'", "LMST: try to write 'data/boxen.g3d'",
        "LMST: writing 3 to 'data/boxen.g3d'",     "LMST: success to write 'data/boxen.g3d'",
        "LMST: try to write 'data/out.bin'",       "LMST: failed to write 'data/out.bin'",
        "LMST: try to write 'data/missing/out.bin'", "LMST: failed to write 'data/missing/out.bin'",
    };
    EXPECT_EQ(capture.lines(), expected);
}
