// SPDX-License-Identifier: MIT
#include "inspector/SceneInspector.h"

#include "show/Demo.h"
#include "assets/CiLoaderMaster.h"
#include "platform/PlatGl.h"
#include "render/CiTexManagerGL.h"
#include "scene/CiScene.h"
#include "services/CiLog.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
bool isFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the files the load reads are there at all; when not, the one line
// that says which, written to `why`. A T3D scene may come out of the archive.
bool sceneFilesThere(const InspectorOptions& options, const char* dataDir, std::string* why)
{
    const std::string base = std::string(dataDir) + options.name;
    const std::string scene = base + (options.format == SCENE_FORMAT_T3D ? ".t3d" : ".g3d");
    const std::string archive = base + ".rar";
    if (options.extract) {
        *why = "no archive '" + std::string(options.name) + "': " + archive + " is not there";
        return isFile(archive);
    }
    if (options.format == SCENE_FORMAT_T3D) {
        *why = "no scene '" + std::string(options.name) + "': neither " + scene + " nor " + archive + " is there";
        return isFile(scene) || isFile(archive);
    }
    *why = "no scene '" + std::string(options.name) + "': " + scene + " is not there";
    return isFile(scene);
}

// The show's texture slots are s x 256 + m for scene slot s: a scene of the
// show keeps its own slot, so its log lines match the show's.
int showSlot(const char* name)
{
    for (const DemoSceneLoad& load : g_sceneLoads)
        if (std::strcmp(load.m_name, name) == 0)
            return load.m_slot;
    return 0;
}
}

void printSceneSummary(const CiScene* scene, FILE* out)
{
    std::fprintf(out, "scene '%s': %d objects, %d materials, %d cameras\n", scene->m_name, scene->m_objectCount,
                 scene->m_materialCount, scene->m_cameraCount);
    for (const CiObject* object = scene->m_pFirstObject; object; object = object->m_pNext)
        std::fprintf(out, "object '%s' vertices=%d faces=%d radius=%g\n", object->m_name, object->m_vertexCount,
                     object->m_faceCount, static_cast<double>(object->m_radius));
    for (int i = 0; i < scene->m_materialCount; ++i) {
        const CiMaterial& material = scene->m_pMaterials[i];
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
    if (!plat::openHiddenGlContext(64, 64))
        return 1;

    CiLog* log = new CiLog();
    log->m_enabled = options.log;
    log->open();

    // The texture manager's init is left out: it only prepares the screenshot
    // folder, which the inspector never writes to.
    CiTexManagerGL* texManager = new CiTexManagerGL();
    texManager->m_screenWidth = 64;
    texManager->m_screenHeight = 64;

    CiScene* scene = new CiScene();
    scene->m_pTexManager = texManager;
    scene->init();
    scene->setIndex(showSlot(options.name));

    // Only the load writes to the log, so that the file holds the very lines
    // the show writes for this scene.
    texManager->m_pLog = log;
    scene->m_pLog = log;
    CiLoaderMaster* loader = new CiLoaderMaster();
    loader->m_pLog = log;
    loader->create();
    std::string missing;
    const bool there = sceneFilesThere(options, loader->m_dataDir, &missing);
    // Loaded all the same, so that --log holds the reader's own lines.
    loader->loadScene(scene, options.name, options.format, options.extract);
    const bool loaded = loader->m_loaded;
    delete loader;
    texManager->m_pLog = nullptr;
    scene->m_pLog = nullptr;

    // A scene that is not there has nothing to sum up.
    if (!there)
        std::fprintf(stderr, "ostravelle-scene: %s\n", missing.c_str());
    else
        printSceneSummary(scene, out);
    if (there && !loaded)
        std::fprintf(stderr, "ostravelle-scene: '%s' did not %s; --log shows why\n", options.name,
                     options.extract ? "unpack" : "load completely");

    // The show's shutdown order: texture manager, scenes, log writer.
    delete texManager;
    delete scene;
    log->close();
    delete log;
    plat::closeHiddenGlContext();
    return loaded ? 0 : 1;
}
