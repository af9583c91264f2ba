// SPDX-License-Identifier: MIT
// Reads the generated scenes back with the program's own G3D reader and
// texture manager: every scene loads without unknown chunks, its faces index
// real vertices, every material texture loads, cameras move along their
// tracks, the loading scene fits the loading frames, and the set as a whole
// uses every material kind and object naming the drawing gives a meaning.
#include "assets/CpLoader_g3d.h"
#include "render/CiTexManagerGL.h"
#include "scene/CiScene.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path dataDir()
{
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    return (n > 0 ? fs::path(exe).parent_path().parent_path() : fs::path(".")) / "data";
}

// Slot and name, in load order.
const struct {
    int slot;
    const char* name;
} kScenes[] = {{0, "loading"}, {6, "boxen"}, {1, "ziravav"}, {2, "kamera"}, {3, "sunstar"},
               {4, "lorn1"}, {5, "kind"}, {7, "headphone"}, {8, "greetings"}, {9, "vigil"},
               {10, "quadshit"}, {11, "a"}, {12, "credits"}, {13, "frauheadphone"}, {14, "ende"}};

bool celShaded(int slot) { return slot == 5 || slot == 7 || slot == 8 || slot == 9 || slot == 10 || slot == 13 || slot == 14; }

bool moves(const CiCameraTrack& t)
{
    for (int k = 1; k < t.m_keyCount; ++k)
        if (t.m_pKeys[k].x != t.m_pKeys[0].x || t.m_pKeys[k].y != t.m_pKeys[0].y || t.m_pKeys[k].z != t.m_pKeys[0].z)
            return true;
    return false;
}

bool framesAscendFromZero(const CiCameraTrack& t)
{
    if (t.m_keyCount < 2 || t.m_pKeys[0].frame != 0)
        return false;
    for (int k = 1; k < t.m_keyCount; ++k)
        if (t.m_pKeys[k].frame <= t.m_pKeys[k - 1].frame)
            return false;
    return true;
}

class DatagenScenesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext());
        ASSERT_TRUE(fs::is_directory(dataDir())) << dataDir() << " is missing; build the 'data' target";
        textures.m_pLog = &capture.log;
        std::snprintf(textures.m_dataDir, sizeof(textures.m_dataDir), "%s/", dataDir().c_str());
        textures.init();
    }

    // Loads one scene into its slot; the caller owns the result.
    CiScene* load(int slot, const char* name)
    {
        CiScene* scene = new CiScene;
        scene->m_pLog = &capture.log;
        scene->m_pTexManager = &textures;
        scene->init();
        scene->setIndex(slot);
        CpLoader_g3d loader;
        loader.m_pLog = &capture.log;
        loader.init();
        capture.clear();
        const std::string path = (dataDir() / (std::string(name) + ".g3d")).string();
        EXPECT_TRUE(loader.load(path.c_str(), scene)) << name;
        for (const std::string& line : capture.lines())
            EXPECT_EQ(line.find("UNIDENTIFIED"), std::string::npos) << name << ": " << line;
        return scene;
    }

    LogCapture capture;
    CiTexManagerGL textures;
};

TEST_F(DatagenScenesTest, EverySceneLoadsWithValidFacesTexturesAndMovingCameras)
{
    for (const auto& s : kScenes) {
        CiScene* scene = load(s.slot, s.name);
        EXPECT_GT(scene->m_objectCount, 0) << s.name;
        int swinging = 0;
        for (CiObject* o = scene->m_pFirstObject; o; o = o->m_pNext) {
            swinging += o->m_name[0] == 'x';
            EXPECT_GT(o->m_faceCount, 0) << s.name << "/" << o->m_name;
            ASSERT_TRUE(o->m_materialId >= 0 && o->m_materialId < scene->m_materialCount) << o->m_name;
            for (int f = 0; f < o->m_faceCount; ++f)
                for (int c = 0; c < 3; ++c) {
                    ASSERT_TRUE(o->m_pFaces[f].m_vertex[c] >= 0 && o->m_pFaces[f].m_vertex[c] < o->m_vertexCount)
                        << s.name << "/" << o->m_name << " face " << f;
                    ASSERT_TRUE(o->m_pFaces[f].m_texCoord[c] >= 0 &&
                                o->m_pFaces[f].m_texCoord[c] < o->m_texCoordCount)
                        << s.name << "/" << o->m_name << " face " << f;
                }
        }
        EXPECT_LE(swinging, 32) << s.name << ": the renderer swings at most 32 objects per scene";

        for (int m = 0; m < scene->m_materialCount; ++m) {
            const CiMaterial& mat = scene->m_pMaterials[m];
            if (mat.m_textured) {
                EXPECT_NE(textures.m_textures[s.slot * 256 + m], 0u) << s.name << ": " << mat.m_textureName;
            }
            if (mat.m_environment) {
                EXPECT_TRUE(mat.m_textured) << s.name << "/" << mat.m_name << ": sphere mapping needs a texture";
            }
            // The cel shader fills with the material colour alone.
            if (celShaded(s.slot)) {
                EXPECT_FALSE(mat.m_textured) << s.name << "/" << mat.m_name;
            }
        }

        if (s.slot == 0) {
            EXPECT_EQ(scene->m_cameraCount, 0);
        } else {
            EXPECT_GE(scene->m_cameraCount, 2) << s.name;
            for (int c = 0; c < scene->m_cameraCount; ++c) {
                const CiCamera& cam = scene->m_pCameras[c];
                EXPECT_TRUE(framesAscendFromZero(cam.m_positionTrack)) << s.name << " camera " << c;
                EXPECT_TRUE(framesAscendFromZero(cam.m_targetTrack)) << s.name << " camera " << c;
                EXPECT_TRUE(moves(cam.m_positionTrack) && moves(cam.m_targetTrack)) << s.name << " camera " << c;
            }
        }
        delete scene;
    }
}

// The loading frames draw the scene with no camera, pushed 0.05 to 0.89
// further down the view axis, under a 45-degree projection with letterbox
// bars over |y| > 0.3 at depth 1: the whole scene must stay in front of the
// eye and inside the open band at both ends of that range.
TEST_F(DatagenScenesTest, LoadingSceneFitsEveryLoadingFrame)
{
    CiScene* scene = load(0, "loading");
    const float halfWidth = std::tan(22.5f * 3.14159265f / 180.0f) * 4.0f / 3.0f;
    float widest = 0;
    for (float push : {0.05f, 0.89f})
        for (CiObject* o = scene->m_pFirstObject; o; o = o->m_pNext)
            for (int v = 0; v < o->m_vertexCount; ++v) {
                const CiVector& p = o->m_pVertices[v].m_position;
                const float x = p.x + o->m_position.x, y = p.y + o->m_position.y;
                const float depth = -(p.z + o->m_position.z - push);
                ASSERT_GT(depth, 0.5f) << o->m_name;
                EXPECT_LT(std::fabs(x), halfWidth * depth) << o->m_name;
                EXPECT_LT(std::fabs(y), 0.3f * depth) << o->m_name;
                widest = std::max(widest, std::fabs(x) / (halfWidth * depth));
            }
    // Readable: the word takes more than half of the width at the start.
    EXPECT_GT(widest, 0.5f);
    delete scene;
}

TEST_F(DatagenScenesTest, TheSetUsesEveryMaterialKindAndObjectNaming)
{
    int textured = 0, untextured = 0, environment = 0, tiled = 0, transparent = 0;
    int swinging = 0, unoutlined = 0, casters = 0;
    for (const auto& s : kScenes) {
        CiScene* scene = load(s.slot, s.name);
        for (int m = 0; m < scene->m_materialCount; ++m) {
            const CiMaterial& mat = scene->m_pMaterials[m];
            textured += mat.m_textured && !mat.m_environment;
            untextured += !mat.m_textured;
            environment += mat.m_environment;
            tiled += mat.m_textured && (mat.m_uTiling != 1.0f || mat.m_vTiling != 1.0f);
            transparent += mat.m_transparent && mat.m_alpha < 1.0f;
        }
        for (CiObject* o = scene->m_pFirstObject; o; o = o->m_pNext) {
            swinging += o->m_name[0] == 'x';
            unoutlined += o->m_name[0] == 'y';
            casters += o->m_castShadow;
        }
        delete scene;
    }
    EXPECT_GT(textured, 0);
    EXPECT_GT(untextured, 0);
    EXPECT_GT(environment, 0);
    EXPECT_GT(tiled, 0);
    EXPECT_GT(transparent, 0);
    EXPECT_GT(swinging, 0);
    EXPECT_GT(unoutlined, 0);
    EXPECT_GT(casters, 0);
}

} // namespace
