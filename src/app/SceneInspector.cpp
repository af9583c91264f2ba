/*
 * Loads or unpacks a single scene outside the show and prints what it contains.
 * parseInspectorOptions reduces the command line to one bare scene name and a few switches;
 * runSceneInspector then opens a small hidden GL context, builds the log, texture manager, scene
 * and loader by hand, and joins them through their pointers. The scene gets its slot before the
 * load, and the log is attached for the load alone. After the summary the objects are torn down in
 * a fixed order, with the GL context closed last.
 */
#include "app/SceneInspector.h"

#include "app/Demo.h"
#include "assets/CiLoaderMaster.h"
#include "platform/PlatGl.h"
#include "render/CiTexManagerGL.h"
#include "scene/CiScene.h"
#include "services/CiLog.h"

#include <cstring>

// The folder and file endings here describe what the loader builds from the bare name.
const char kInspectorUsage[] =
    "usage: ostravelle-scene NAME [--t3d] [--extract] [--log]\n"
    "  NAME        the scene's bare name: data/NAME.g3d (or data/NAME.t3d) below the\n"
    "              current folder\n"
    "  --t3d       read the own chunked format (NAME.t3d, unpacked from NAME.rar)\n"
    "  --extract   unpack NAME.g3d (or NAME.t3d) from data/NAME.rar into data/\n"
    "              instead of reading it\n"
    "  --log       write the load's log lines to LogFile.txt\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

namespace {
// The show's texture slots are s x 256 + m for scene slot s: a scene of the
// show keeps its own slot, so its log lines match the show's.
int showSlot(const char* name)
{
    // The first entry with this exact name decides. A scene that the show does not load falls
    // through to slot 0.
    for (const DemoSceneLoad& load : g_sceneLoads)
        if (std::strcmp(load.m_name, name) == 0)
            return load.m_slot;
    return 0;
}
}

// Options and the name may come in any order, so a missing name is only noticed after the loop.
// `options->name` points into argv and is not copied.
OptionsResult parseInspectorOptions(int argc, char** argv, InspectorOptions* options, char* error,
                                    size_t errorSize)
{
    *options = InspectorOptions{nullptr, SCENE_FORMAT_G3D, false, false};
    error[0] = '\0';
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0)
            return OptionsResult::Help;
        if (std::strcmp(arg, "--version") == 0)
            return OptionsResult::Version;
        if (std::strcmp(arg, "--t3d") == 0) {
            options->format = SCENE_FORMAT_T3D;
        } else if (std::strcmp(arg, "--extract") == 0) {
            options->extract = true;
        } else if (std::strcmp(arg, "--log") == 0) {
            // Anything else that starts with '-' is treated as a misspelt option, so a scene name
            // cannot begin with a dash.
            options->log = true;
        } else if (arg[0] == '-') {
            std::snprintf(error, errorSize, "unknown option '%s'", arg);
            return OptionsResult::Error;
        } else if (options->name) {
            std::snprintf(error, errorSize, "one scene name only ('%s' and '%s')", options->name, arg);
            return OptionsResult::Error;
        } else {
            options->name = arg;
        }
    }
    if (!options->name) {
        std::snprintf(error, errorSize, "no scene name");
        return OptionsResult::Error;
    }
    // A bare name: the loader builds data/<name>.g3d from it, so a folder part
    // would reach outside the data folder.
    if (!*options->name || std::strchr(options->name, '/') || std::strcmp(options->name, "..") == 0) {
        std::snprintf(error, errorSize, "'%s' is not a bare scene name (such as boxen)", options->name);
        return OptionsResult::Error;
    }
    return OptionsResult::Run;
}

// Reads the scene without changing it. Objects form a linked list and are followed to its end,
// while materials and cameras are arrays walked by their counts.
void printSceneSummary(const CiScene* scene, FILE* out)
{
    std::fprintf(out, "scene '%s': %d objects, %d materials, %d cameras\n", scene->m_name, scene->m_objectCount,
                 scene->m_materialCount, scene->m_cameraCount);
    for (const CiObject* object = scene->m_pFirstObject; object; object = object->m_pNext)
        std::fprintf(out, "object '%s' vertices=%d faces=%d radius=%g\n", object->m_name, object->m_vertexCount,
                     object->m_faceCount, static_cast<double>(object->m_radius));
    for (int i = 0; i < scene->m_materialCount; ++i) {
        const CiMaterial& material = scene->m_pMaterials[i];
        // The quotes are printed only around a real texture name, so a texture that happens to be
        // called none shows as 'none' and differs from an untextured material.
        std::fprintf(out, "material '%s' texture=%s%s%s\n", material.m_name, material.m_textured ? "'" : "",
                     material.m_textured ? material.m_textureName : "none", material.m_textured ? "'" : "");
    }
    for (int i = 0; i < scene->m_cameraCount; ++i) {
        const CiCamera& camera = scene->m_pCameras[i];
        std::fprintf(out, "camera '%s' keys=%d eye_track=%d target_track=%d\n", camera.m_name, camera.m_keyCount,
                     camera.m_positionTrack.m_keyCount, camera.m_targetTrack.m_keyCount);
    }
}

int runSceneInspector(const InspectorOptions& options, FILE* out)
{
    // Nothing has been allocated yet, so a failure can return without any clean-up.
    if (!plat::openHiddenGlContext(64, 64))
        return 1;

    CiLog* log = new CiLog();
    log->m_enabled = options.log;
    log->open();

    // The texture manager's init is left out: it only prepares the screenshot
    // folder, which the inspector never writes to.
    CiTexManagerGL* texManager = new CiTexManagerGL();
    // The same 64 x 64 as the hidden context, since no window sets a screen size here.
    texManager->m_screenWidth = 64;
    texManager->m_screenHeight = 64;

    CiScene* scene = new CiScene();
    scene->m_pTexManager = texManager;
    scene->init();
    // The slot has to be known before the load, because the texture slots are counted from it.
    scene->setIndex(showSlot(options.name));

    // Only the load writes to the log, so that the file holds the very lines
    // the show writes for this scene.
    texManager->m_pLog = log;
    scene->m_pLog = log;
    CiLoaderMaster* loader = new CiLoaderMaster();
    loader->m_pLog = log;
    loader->create();
    loader->loadScene(scene, options.name, options.format, options.extract);
    // Copied out because the loader is deleted before the result is used for the message and the
    // exit status.
    const bool loaded = loader->m_loaded;
    delete loader;
    texManager->m_pLog = nullptr;
    scene->m_pLog = nullptr;

    // Printed after a failed load too, which shows how far the scene got. The failure message goes
    // to stderr and so stays out of `out`.
    printSceneSummary(scene, out);
    if (!loaded)
        std::fprintf(stderr, "ostravelle-scene: '%s' did not %s; --log shows why\n", options.name,
                     options.extract ? "unpack" : "load completely");

    // The show's shutdown order: texture manager, scenes, log writer.
    delete texManager;
    delete scene;
    // The log goes after the texture manager and the scene, which held pointers to it.
    log->close();
    delete log;
    plat::closeHiddenGlContext();
    // An exit status of 1 stands for a failed load or unpacking as well as for a missing GL
    // context.
    return loaded ? 0 : 1;
}
