// SPDX-License-Identifier: MIT
#include "inspector/SceneInspector.h"

#include "show/Demo.h"
#include "assets/CiLoaderMaster.h"
#include "platform/PlatGl.h"
#include "render/CiTexManagerGL.h"
#include "scene/CiScene.h"
#include "services/CiLog.h"

#include <cstring>

namespace {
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
    loader->loadScene(scene, options.name, options.format, options.extract);
    const bool loaded = loader->m_loaded;
    delete loader;
    texManager->m_pLog = nullptr;
    scene->m_pLog = nullptr;

    printSceneSummary(scene, out);
    if (!loaded)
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
