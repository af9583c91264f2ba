// SPDX-License-Identifier: MIT
// The scene inspector: its command line, the summary it prints for a G3D and a
// T3D scene made with the project's writers, its exit status, and the log it
// writes with --log (the load's own lines between START and END).
#include "inspector/SceneInspector.h"
#include "shell/InspectorOptions.h"
#include "assets/CiLoaderMaster.h"
#include "formats/G3dWriter.h"
#include "formats/T3dWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the inspector inside the test process and compares its exit status, printed summary and log
// with exact expected text. The scene tests create a TempDir first, write a small scene below
// data/ or leave it out, call inspect() and then read LogFile.txt back through logLines(). Both
// paths are relative to the working directory. The command line parser is tested on its own, so
// the scene tests fill InspectorOptions directly.
struct Inspection {
    int status;
    std::string out;
};

// Collects the summary in a temporary stream and returns it as a string. Text written to stderr
// does not end up in out; the test for a scene that is not there captures it separately.
Inspection inspect(InspectorOptions options)
{
    FILE* out = std::tmpfile();
    Inspection run;
    run.status = runSceneInspector(options, out);
    // The stream stands at its end after the run, and C requires a repositioning call between
    // writing and reading the same stream.
    std::rewind(out);
    char buffer[4096];
    size_t n;
    // The block is not zero-terminated, so exactly n bytes are appended. A count of 0 ends the
    // loop.
    while ((n = std::fread(buffer, 1, sizeof(buffer), out)) > 0)
        run.out.append(buffer, n);
    std::fclose(out);
    return run;
}

// LogFile.txt without the time stamps ("[dd.mm.yyyy - hh:mm:ss] ").
std::vector<std::string> logLines()
{
    std::ifstream file("LogFile.txt");
    std::vector<std::string> lines;
    std::string line;
    // The stamp is 24 characters long: 23 up to the closing bracket and one space. Shorter lines
    // and lines that do not start with a bracket are kept whole. If the file cannot be opened, the
    // result is an empty list.
    while (std::getline(file, line))
        lines.push_back(line.size() > 24 && line[0] == '[' ? line.substr(24) : line);
    return lines;
}

// Compares whole lines, so the expected text must be complete except for the time stamp.
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

// The order matters here and in the closing list: the master's lines enclose those of its two
// loaders, and the START and END marks enclose everything.
const std::vector<std::string> kMasterOpening = {
    "***** START *****",
    "LMST: +++ creating 'CiLoaderMaster'",
    "LG3D: creating 'CpLoader_g3d'",
    "LT3D: creating 'CiLoader_t3d'",
    "LMST: --- created 'CiLoaderMaster'",
};
const std::vector<std::string> kMasterClosing = {
    "LMST: +++ deleting 'CiLoaderMaster'",
    "LG3D: deleting 'CpLoader_g3d'",
    "LT3D: deleting 'CiLoader_t3d'",
    "LMST: --- deleted 'CiLoaderMaster'",
    "***** END *****",
};

// Checks the first and last five lines of a log, whatever the load wrote in between. The function
// returns void because the ASSERT macros need that; a failure in one leaves this function but not
// the calling test.
void expectFramedByTheLoad(const std::vector<std::string>& lines)
{
    // Guards the iterator arithmetic below, which would step outside a log of fewer than five
    // lines. Asking for ten also keeps opening and closing from overlapping.
    ASSERT_GE(lines.size(), kMasterOpening.size() + kMasterClosing.size());
    // The 5 here and in the next check is the length of the two lists and has to change with them.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), kMasterOpening);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()), kMasterClosing);
    // The inspector's own set-up and tear-down stay out of the file.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("CiTexManagerGL"), std::string::npos) << line;
        EXPECT_EQ(line.find("creating 'CiScene'"), std::string::npos) << line;
        EXPECT_EQ(line.find("deleting 'CiScene'"), std::string::npos) << line;
    }
}

} // namespace

TEST(SceneInspector, CommandLine)
{
    // The fields name, format, extract and log are compared for Run rows, while errorPart serves
    // both Run and Error rows. Help and Version rows check the result alone.
    struct Case {
        std::vector<std::string> words;
        OptionsResult result;
        const char* name;
        int format;
        bool extract, log;
        const char* errorPart;  // for Run: the --data folder ("" for none)
    } cases[] = {
        {{"boxen"}, OptionsResult::Run, "boxen", SCENE_FORMAT_G3D, false, false, ""},
        {{"--t3d", "kind", "--extract", "--log"}, OptionsResult::Run, "kind", SCENE_FORMAT_T3D, true, true, ""},
        {{"--data", "/opt/scenes", "mine"}, OptionsResult::Run, "mine", SCENE_FORMAT_G3D, false, false, "/opt/scenes"},
        {{"mine", "--data"}, OptionsResult::Error, nullptr, 0, false, false, "--data needs a folder"},
        {{"mine", "--data", ""}, OptionsResult::Error, nullptr, 0, false, false, "--data needs a folder"},
        {{"--help"}, OptionsResult::Help, nullptr, 0, false, false, ""},
        {{"boxen", "--version"}, OptionsResult::Version, nullptr, 0, false, false, ""},
        {{}, OptionsResult::Error, nullptr, 0, false, false, "no scene name"},
        {{"--log"}, OptionsResult::Error, nullptr, 0, false, false, "no scene name"},
        {{"a", "b"}, OptionsResult::Error, nullptr, 0, false, false, "one scene name only"},
        {{"boxen", "--g3d"}, OptionsResult::Error, nullptr, 0, false, false, "unknown option '--g3d'"},
        {{"../boxen"}, OptionsResult::Error, nullptr, 0, false, false, "not a bare scene name"},
        {{"sub/boxen"}, OptionsResult::Error, nullptr, 0, false, false, "not a bare scene name"},
        {{""}, OptionsResult::Error, nullptr, 0, false, false, "not a bare scene name"},
    };
    for (Case& c : cases) {
        std::vector<std::string> words = c.words;
        // The first argument is the program name by convention, so the words of each row start at
        // index 1.
        words.insert(words.begin(), "ostravelle-scene");
        // The pointers lead into the strings of words, which must not be changed or resized from
        // here on. No null pointer follows the last argument, so the count alone marks the end.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(&w[0]);
        InspectorOptions options;
        char error[256];
        const OptionsResult result =
            parseInspectorOptions(static_cast<int>(argv.size()), argv.data(), &options, error, sizeof(error));
        const std::string line = words.size() > 1 ? words[1] : "(none)";
        // A wrong result ends the test at once, because the checks below depend on which of
        // options and error was filled.
        ASSERT_EQ(result, c.result) << line;
        if (result == OptionsResult::Run) {
            EXPECT_STREQ(options.name, c.name) << line;
            EXPECT_EQ(options.format, c.format) << line;
            EXPECT_EQ(options.extract, c.extract) << line;
            EXPECT_EQ(options.log, c.log) << line;
            // A row without --data leaves dataDir null, which is compared as an empty string.
            EXPECT_STREQ(options.dataDir ? options.dataDir : "", c.errorPart) << line;
        } else if (result == OptionsResult::Error) {
            // A part of the message is enough, so its wording around that part may change.
            EXPECT_NE(std::string(error).find(c.errorPart), std::string::npos) << line << " -> " << error;
        }
    }
}

TEST(SceneInspector, G3dSceneSummaryAndLog)
{
    TempDir dir;
    fs::create_directories("data");
    // The counts written first match what follows: one object, two materials and one camera. The
    // pyramid has 12 numbers for 4 vertices and 12 indices for 4 triangles.
    G3dWriter w;
    w.header();
    w.objectCount(1);
    w.cameraCount(1);
    w.materialCount(2);
    w.newObject();
    w.objectName("pyramid");
    w.vertices({0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2});
    w.faces({0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3});
    w.newMaterial();
    w.materialName("stone");
    w.diffuseMap();
    w.mapFileName("stone.jpg");
    // The second material gets no diffuse map, which leads to texture=none in the summary.
    w.newMaterial();
    w.materialName("glass");
    w.newCamera();
    w.cameraEye(4, 4, 4);
    // The samples belong to the camera part named just before them: three for the eye and two for
    // the target, reported as eye_track=3 and target_track=2. The last eye sample holds the 6 that
    // sets the scale of the scene.
    w.samples({{0, 4, 4, 4}, {30, 4, 4, 5}, {60, 4, 4, 6}});
    w.cameraTarget(0, 0, 0);
    w.samples({{0, 0, 0, 0}, {60, 1, 0, 0}});
    w.end();
    ASSERT_TRUE(w.save("data/pyramid.g3d"));

    const Inspection run = inspect({"pyramid", SCENE_FORMAT_G3D, false, true, nullptr});
    // The run succeeds although stone.jpg was never written. A texture that cannot be loaded is
    // logged, and the summary still shows its name.
    EXPECT_EQ(run.status, 0) << run.out;
    // Coordinates are divided by the largest one, the camera's 6: the corner
    // (2, 0, 0) ends up 1/3 from the origin.
    EXPECT_EQ(run.out, "scene 'pyramid.g3d': 1 objects, 2 materials, 1 cameras\n"
                       "object 'pyramid' vertices=4 faces=4 radius=0.333333\n"
                       "material 'stone' texture='stone.jpg'\n"
                       "material 'glass' texture=none\n"
                       "camera 'Nameless Camera' keys=0 eye_track=3 target_track=2\n");

    const std::vector<std::string> lines = logLines();
    expectFramedByTheLoad(lines);
    EXPECT_TRUE(contains(lines, "G3DLOAD: number of objects: 1")) << "the reader's own lines are there";
    EXPECT_TRUE(contains(lines, "TXGL: try to load 'data/stone.jpg'"));
    EXPECT_TRUE(contains(lines, "TXGL: failed to load 'data/stone.jpg'"));
}

TEST(SceneInspector, T3dSceneIsReadAndKept)
{
    TempDir dir;
    fs::create_directories("data");
    T3dWriter w;
    w.signature();
    w.materialCount(1);
    w.cameraCount(1);
    w.newObject();
    w.objectName("tri");
    w.vertices({0, 0, 0, 1, 0, 0, 0, 1, 0});
    w.faces({0, 1, 2});
    w.newMaterial();
    w.materialName("paint");
    w.camera("cam", "target", 1, 2, 3);
    // These two entries are reported as keys=2 with both tracks at 0, the reverse of the G3D
    // camera, which has tracks and no keys.
    w.cameraKeys({{0, 1, 2, 3}, {30, 1, 2, 4}});
    w.end();
    ASSERT_TRUE(w.save("data/tri.t3d"));

    const Inspection run = inspect({"tri", SCENE_FORMAT_T3D, false, true, nullptr});
    EXPECT_EQ(run.status, 0) << run.out;
    // The radius stays 1, the distance of (1, 0, 0) from the origin, although the camera has
    // coordinates up to 4. Unlike the G3D scene above, this one is not scaled down.
    EXPECT_EQ(run.out, "scene 'tri.t3d': 1 objects, 1 materials, 1 cameras\n"
                       "object 'tri' vertices=3 faces=1 radius=1\n"
                       "material 'paint' texture=none\n"
                       "camera 'cam' keys=2 eye_track=0 target_track=0\n");
    const std::vector<std::string> lines = logLines();
    expectFramedByTheLoad(lines);
    EXPECT_TRUE(contains(lines, "LT3D: found T3D_SCENE_END 'data/tri.t3d'"));
    EXPECT_TRUE(fs::exists("data/tri.t3d")) << "a scene maker's own file is not deleted";
}

TEST(SceneInspector, MissingSceneFailsWithOneLineAndTheReadersLog)
{
    TempDir dir;
    fs::create_directories("data");
    // Each way of naming a scene that is not there: one line on stderr that
    // names what was looked for, no summary, status 1.
    const struct {
        int format;
        bool extract;
        const char* line;
    } cases[] = {
        {SCENE_FORMAT_G3D, false, "ostravelle-scene: no scene 'nothing': data/nothing.g3d is not there\n"},
        {SCENE_FORMAT_T3D, false,
         "ostravelle-scene: no scene 'nothing': neither data/nothing.t3d nor data/nothing.rar is there\n"},
        {SCENE_FORMAT_G3D, true, "ostravelle-scene: no archive 'nothing': data/nothing.rar is not there\n"},
    };
    for (const auto& c : cases) {
        // The capture has to start before the run and ends when the text is fetched, so each row
        // sees its own message.
        testing::internal::CaptureStderr();
        const Inspection run = inspect({"nothing", c.format, c.extract, false, nullptr});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(run.status, 1) << c.line;
        EXPECT_EQ(run.out, "") << c.line;
    }

    // The same failure with logging on: the log must still be complete, with the tear-down lines
    // and the END mark after the failed load.
    const Inspection run = inspect({"nothing", SCENE_FORMAT_G3D, false, true, nullptr});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = logLines();
    expectFramedByTheLoad(lines);
    EXPECT_TRUE(contains(lines, "g3dfile not found: data/nothing.g3d"));

    // Without --log no file is written.
    fs::remove("LogFile.txt");
    EXPECT_EQ(inspect({"nothing", SCENE_FORMAT_G3D, false, false, nullptr}).status, 1);
    EXPECT_FALSE(fs::exists("LogFile.txt"));
}
