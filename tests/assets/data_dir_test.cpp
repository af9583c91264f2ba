// SPDX-License-Identifier: MIT
// The show's folder: which folder is chosen (--data, data/ here, the set
// installed beside the program), the line that says why none was, and that
// every object that reads the show's files starts from the chosen folder.
#include "assets/CiLoaderMaster.h"
#include "assets/CiLoader_t3d.h"
#include "assets/DataPath.h"
#include "render/CiTexManagerGL.h"
#include "services/CiSound.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The file names chooseDataDir looks for to tell whether a folder holds a show. The cases below
// need just one of them: loading.g3d alone qualifies a folder, while kind_ol.jpg and font.jpg do
// not count.
const char* const kShowFiles[] = {"vigildnb.mp3", "loading.g3d", "ende.g3d"};
// Has to match the number of entries in kShowFiles, because the array is passed as a bare pointer;
// a larger value would send the search past its end.
const int kShowFileCount = 3;

// Returns void because ASSERT_TRUE leaves the function with a plain return. That return ends only
// this helper: the caller goes on, with the failure recorded. An empty file list still creates the
// folder.
void makeFolder(const std::string& dir, const std::vector<std::string>& files)
{
    fs::create_directories(dir);
    for (const std::string& file : files)
        ASSERT_TRUE(writeBytes(dir + "/" + file, {1}));
}

} // namespace

TEST(DataDir, ChoosesTheFirstFolderThatHoldsAShow)
{
    TempDir temp;
    const std::string installed = temp.path() + "/prefix/share/ostravelle/";
    // One set of folders and the result expected from it. A null given stands for a run without
    // --data, and installedKnown false passes a null installed path even though the folder exists
    // on disk.
    struct Case {
        const char* what;
        const char* given;
        std::vector<std::string> givenFiles;
        std::vector<std::string> localFiles;
        std::vector<std::string> installedFiles;
        bool installedKnown;
        std::string expected;  // empty: no folder qualifies
    };
    const Case cases[] = {
        {"--data wins over data/", "given", {"loading.g3d"}, {"vigildnb.mp3"}, {"vigildnb.mp3"}, true, "given/"},
        {"--data is taken as written", "given/", {"vigildnb.mp3"}, {}, {}, true, "given/"},
        {"--data without a show does not fall back", "given", {"kind_ol.jpg"}, {"vigildnb.mp3"}, {"vigildnb.mp3"},
         true, ""},
        {"data/ with one scene file", nullptr, {}, {"ende.g3d"}, {"vigildnb.mp3"}, true, "local/"},
        {"only the installed set", nullptr, {}, {"kind_ol.jpg", "font.jpg"}, {"vigildnb.mp3"}, true, installed},
        {"neither", nullptr, {}, {"kind_ol.jpg"}, {"font.jpg"}, true, ""},
        {"neither, installed place unknown", nullptr, {}, {}, {"vigildnb.mp3"}, false, ""},
    };
    for (const Case& c : cases) {
        // makeFolder only adds files, so leftovers would change the next case: ende.g3d from
        // "data/ with one scene file" would make local/ win where only the installed set should.
        fs::remove_all("given");
        fs::remove_all("local");
        fs::remove_all("prefix");
        makeFolder("given", c.givenFiles);
        makeFolder("local", c.localFiles);
        makeFolder(installed, c.installedFiles);
        // Filled with a marker so that a true result without a written path fails the comparison
        // below.
        char out[256] = "untouched";
        char error[1024] = "";
        const bool chosen = chooseDataDir(c.given, "local/", c.installedKnown ? installed.c_str() : nullptr,
                                          kShowFiles, kShowFileCount, out, sizeof(out), error, sizeof(error));
        EXPECT_EQ(chosen, !c.expected.empty()) << c.what;
        if (chosen) {
            EXPECT_EQ(std::string(out), c.expected) << c.what;
            EXPECT_STREQ(error, "") << c.what;
            continue;
        }
        // The one line names where it looked and how to point it at a show.
        const std::string line(error);
        EXPECT_EQ(line.find('\n'), std::string::npos) << c.what;
        EXPECT_NE(line.find("vigildnb.mp3"), std::string::npos) << c.what << ": " << line;
        EXPECT_NE(line.find("--data"), std::string::npos) << c.what << ": " << line;
        // A folder given with --data is the only one searched, so the line must name it, with the
        // slash added to "given", and must not mention the installed set.
        if (c.given) {
            EXPECT_NE(line.find("'given/'"), std::string::npos) << c.what << ": " << line;
            EXPECT_EQ(line.find(installed), std::string::npos) << c.what << ": " << line;
        } else {
            // The search gets the relative "local/", but the message has to show the full path.
            EXPECT_NE(line.find(temp.path() + "/local/"), std::string::npos) << c.what << ": " << line;
            // Compares two booleans: the installed folder is named exactly when its place was
            // known.
            EXPECT_EQ(line.find(installed) != std::string::npos, c.installedKnown) << c.what << ": " << line;
            EXPECT_NE(line.find("cd build"), std::string::npos) << c.what << ": " << line;
        }
    }
}

TEST(DataDir, RefusesAFolderNameWithNoRoomForTheFiles)
{
    TempDir temp;
    // 120 + 1 + 90 gives 211 characters, 212 with a closing slash. That fits in out, and the
    // folder does hold a show file, so the refusal can come only from the room kept for file names
    // behind it.
    const std::string deep = std::string(120, 'a') + "/" + std::string(90, 'b');
    makeFolder(deep, {"vigildnb.mp3"});
    char out[256];
    char error[1024];
    EXPECT_FALSE(chooseDataDir(deep.c_str(), "data/", nullptr, kShowFiles, kShowFileCount, out, sizeof(out), error,
                               sizeof(error)));
    EXPECT_NE(std::string(error).find("too long"), std::string::npos) << error;
}

TEST(DataDir, InstalledSetSitsBesideTheProgramsFolder)
{
    struct Case {
        const char* program;
        const char* expected;  // null: no place
    };
    // The program's name and the folder it sits in are dropped, then share/ostravelle/ is added:
    // /usr/bin/ostravelle gives /usr and so /usr/share/ostravelle/. For a program in the root the
    // parent is the root again. A bare name has no folder to start from.
    const Case cases[] = {
        {"/usr/bin/ostravelle", "/usr/share/ostravelle/"},
        {"/tmp/moved tree/opt/bin/ostravelle", "/tmp/moved tree/opt/share/ostravelle/"},
        {"/ostravelle", "/share/ostravelle/"},
        {"ostravelle", nullptr},
    };
    for (const Case& c : cases) {
        char out[256] = "";
        const bool found = installedDataDir(c.program, out, sizeof(out));
        EXPECT_EQ(found, c.expected != nullptr) << c.program;
        if (c.expected) {
            EXPECT_STREQ(out, c.expected) << c.program;
        }
    }
}

// Whatever reads the show's files starts from the folder main chose.
TEST(DataDir, ObjectsStartFromTheChosenFolder)
{
    ASSERT_TRUE(ensureGlContext());  // the texture manager's destructor frees GL names
    // g_dataDir is shared by the whole test program, so its value is kept here and put back at the
    // end. sizeof gives the full length only because g_dataDir is an array.
    char saved[sizeof(g_dataDir)];
    std::snprintf(saved, sizeof(saved), "%s", g_dataDir);
    // Set before the objects below are built, so that their constructors already find the new
    // folder.
    std::snprintf(g_dataDir, sizeof(g_dataDir), "%s", "/opt/show/share/ostravelle/");
    CiSound sound;
    CiLoaderMaster master;
    CiLoader_t3d t3d;
    std::unique_ptr<CiTexManagerGL> textures(new CiTexManagerGL());
    EXPECT_STREQ(sound.m_dataDir, g_dataDir);
    EXPECT_STREQ(master.m_dataDir, g_dataDir);
    EXPECT_STREQ(t3d.m_dataDir, g_dataDir);
    EXPECT_STREQ(textures->m_dataDir, g_dataDir);
    EXPECT_STREQ(textures->m_shotDir, "/opt/show/share/ostravelle/shots");
    // The checks above are EXPECTs, which do not leave the test on failure, so this line is still
    // reached. An ASSERT among them would leave the changed folder to later tests.
    std::snprintf(g_dataDir, sizeof(g_dataDir), "%s", saved);
}
