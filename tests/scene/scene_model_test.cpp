// SPDX-License-Identifier: MIT
// The scene records: initial values, setters, list order, and the deletion log.
#include "scene/CiScene.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

// Exercises CiScene and the records it holds without a GL context: first their initial values,
// then the setters, the object list and the log written on destruction. Material, light and key
// setters work through a current index kept in the scene, so the tests set that index between
// allocating an array and writing to it. Setters report success as a bool, and the tests check
// both the result and the state left behind.
TEST(SceneModel, NewSceneHasItsInitialValues)
{
    CiScene scene;
    EXPECT_STREQ(scene.m_name, "Nameless Scene");
    EXPECT_STREQ(scene.m_tag, "SCEN:");
    EXPECT_EQ(scene.m_objectCount, 0);
    EXPECT_EQ(scene.m_pFirstObject, nullptr);
    EXPECT_EQ(scene.m_pLastObject, nullptr);
    // Material, light and load-camera indices start at -1, meaning nothing is selected, while the
    // current camera starts at 0 although no camera exists yet.
    EXPECT_EQ(scene.m_currentMaterial, -1);
    EXPECT_EQ(scene.m_currentLight, -1);
    EXPECT_EQ(scene.m_loadCamera, -1);
    EXPECT_EQ(scene.m_currentCamera, 0);
    EXPECT_EQ(scene.m_pMaterials, nullptr);
    EXPECT_EQ(scene.m_pCameras, nullptr);
    EXPECT_EQ(scene.m_lightCount, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_STREQ(scene.m_lights[i].m_name, "Nameless Light");
        EXPECT_EQ(scene.m_lights[i].m_colour.r, 0.0f);
    }
}

TEST(SceneModel, NewObjectMaterialAndCameraHaveTheirInitialValues)
{
    CiScene scene;
    CiObject* object = scene.addObject();
    EXPECT_STREQ(object->m_name, "Nameless Object");
    EXPECT_EQ(object->m_scaling.x, 1.0f);
    EXPECT_EQ(object->m_scaling.z, 1.0f);
    EXPECT_EQ(object->m_materialId, 0);
    EXPECT_FALSE(object->m_castShadow);

    ASSERT_TRUE(scene.setMaterialCount(2));
    // Looking at the last of the two materials shows that the initial values reach beyond the
    // first array element.
    const CiMaterial& m = scene.m_pMaterials[1];
    EXPECT_STREQ(m.m_name, "Nameless Material");
    EXPECT_STREQ(m.m_textureName, "Nameless Texture");
    EXPECT_FALSE(m.m_transparent);
    EXPECT_FALSE(m.m_textured);
    EXPECT_EQ(m.m_uTiling, 1.0f);
    EXPECT_EQ(m.m_vTiling, 1.0f);

    ASSERT_TRUE(scene.setCameraCount(1));
    const CiCamera& c = scene.m_pCameras[0];
    EXPECT_STREQ(c.m_name, "Nameless Camera");
    EXPECT_STREQ(c.m_targetName, "Nameless Target");
    EXPECT_EQ(c.m_fieldOfView, 45.0f);
    EXPECT_EQ(c.m_fixedEye.x, 0.0f);
    // The position and target tracks start alike: no keys, a pending restart and 30 frames per
    // second.
    for (const CiCameraTrack* t : {&c.m_positionTrack, &c.m_targetTrack}) {
        EXPECT_EQ(t->m_keyCount, 0);
        EXPECT_TRUE(t->m_restart);
        EXPECT_EQ(t->m_framesPerSecond, 30.0f);
    }
}

TEST(SceneModel, ObjectsStayInCallOrder)
{
    CiScene scene;
    CiObject* a = scene.addObject();
    CiObject* b = scene.addObject();
    CiObject* c = scene.addObject();
    EXPECT_EQ(scene.m_objectCount, 3);
    EXPECT_EQ(scene.m_pFirstObject, a);
    // Following the links from a to the null after c shows that new objects are appended, not put
    // at the front.
    EXPECT_EQ(a->m_pNext, b);
    EXPECT_EQ(b->m_pNext, c);
    EXPECT_EQ(c->m_pNext, nullptr);
    EXPECT_EQ(scene.m_pLastObject, c);
}

TEST(SceneModel, MaterialSettersWriteTheCurrentMaterial)
{
    CiScene scene;
    scene.setMaterialCount(2);
    // The material setters below take no index; they write to the material selected here, so the
    // selection must follow the allocation.
    scene.m_currentMaterial = 1;
    scene.setMaterialTransparency(0.25f);
    scene.setMaterialTexture("wall.jpg");
    scene.setMaterialTiling(2.0f, 3.0f);
    scene.setMaterialSpecular(0.5f);
    scene.setMaterialEnvironment();
    const CiMaterial& m = scene.m_pMaterials[1];
    EXPECT_TRUE(m.m_transparent);
    // Alpha is the complement of transparency: 1 - 0.25 = 0.75.
    EXPECT_EQ(m.m_alpha, 0.75f);
    EXPECT_TRUE(m.m_textured);
    EXPECT_STREQ(m.m_textureName, "wall.jpg");
    EXPECT_EQ(m.m_uTiling, 2.0f);
    EXPECT_EQ(m.m_vTiling, 3.0f);
    EXPECT_TRUE(m.m_hasSpecular);
    EXPECT_TRUE(m.m_environment);
    // Material 0 was not selected, so it must keep its initial untextured state.
    EXPECT_FALSE(scene.m_pMaterials[0].m_textured);

    // Zero transparency still marks the material for blending.
    scene.m_currentMaterial = 0;
    scene.setMaterialTransparency(0.0f);
    EXPECT_TRUE(scene.m_pMaterials[0].m_transparent);
    EXPECT_EQ(scene.m_pMaterials[0].m_alpha, 1.0f);
}

TEST(SceneModel, NumberTexCoordsByFace)
{
    CiObject object;
    object.setFaceCount(4);
    // Each face gets three consecutive numbers of its own: face 0 takes 0, 1, 2 and face 3 takes
    // 9, 10, 11.
    object.numberTexCoordsByFace();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(object.m_pFaces[i].m_texCoord[j], 3 * i + j);
}

// Setters called before their allocation, with indices outside the arrays, or
// with negative counts change nothing and say so.
TEST(SceneModel, SettersOutsideTheirArraysChangeNothing)
{
    CiScene scene;
    EXPECT_FALSE(scene.setMaterialName("early"));       // no materials yet
    EXPECT_FALSE(scene.setCameraEye(0, 1, 2, 3));       // no cameras yet
    EXPECT_FALSE(scene.setCameraKeyCount(3));           // m_loadCamera is -1
    EXPECT_FALSE(scene.setMaterialCount(-5));
    EXPECT_EQ(scene.m_materialCount, 0);
    EXPECT_EQ(scene.m_pMaterials, nullptr);
    scene.setMaterialCount(1);
    // With one material the valid index is 0, so index 1 is the first one past the end.
    scene.m_currentMaterial = 1;
    EXPECT_FALSE(scene.setMaterialColour(1, 0, 0));
    scene.setCameraCount(1);
    EXPECT_FALSE(scene.setCameraTarget(1, 1, 1, 1));
    EXPECT_FALSE(scene.setCameraNames(-1, "a", "b"));
    scene.m_loadCamera = 0;
    EXPECT_TRUE(scene.setCameraKeyCount(2));
    // Two keys allow indices 0 and 1. Index 2 is refused, and the next call shows that the last
    // valid index is accepted.
    EXPECT_FALSE(scene.setCameraKey(2, 1, 2, 3, 4));
    EXPECT_TRUE(scene.setCameraKey(1, 1, 2, 3, 4));
    EXPECT_EQ(scene.m_pCameras[0].m_pKeys[1].m_values[3], 4.0f);

    scene.m_currentLight = 8;  // a ninth light
    EXPECT_FALSE(scene.setLightName("ninth"));
    EXPECT_FALSE(scene.setLightPosition(1, 2, 3));
    // Index 7 is the last slot of the light array, so the boundary is tested from both sides.
    scene.m_currentLight = 7;
    EXPECT_TRUE(scene.setLightName("eighth"));
    EXPECT_STREQ(scene.m_lights[7].m_name, "eighth");

    CiObject object;
    EXPECT_FALSE(object.setVertex(0, 1, 2, 3));
    EXPECT_FALSE(object.setVertexCount(-1));
    EXPECT_EQ(object.m_vertexCount, 0);
    object.setVertexCount(2);
    EXPECT_FALSE(object.setVertex(2, 1, 2, 3));
    // Vertices exist by now, but faces, texture coordinates and position keys have not been
    // allocated, so even index 0 is out of range for them.
    EXPECT_FALSE(object.setFace(0, 0, 1, 2));
    EXPECT_FALSE(object.setTexCoord(0, 0, 0));
    EXPECT_FALSE(object.setPositionKey(0, 0, 0, 0, 0));
}

TEST(SceneModel, LongNamesAreCutAt255Characters)
{
    const std::string longName(400, 'n');
    CiScene scene;
    scene.setName(longName.c_str());
    EXPECT_EQ(std::string(scene.m_name), longName.substr(0, 255));
    CiObject* object = scene.addObject();
    object->setName(longName.c_str());
    // The std::string is built by reading up to the terminator, so a size of 255 also shows that
    // the cut name is terminated.
    EXPECT_EQ(std::string(object->m_name).size(), 255u);
    scene.setMaterialCount(1);
    scene.m_currentMaterial = 0;
    scene.setMaterialTexture(longName.c_str());
    EXPECT_EQ(std::string(scene.m_pMaterials[0].m_textureName).size(), 255u);
}

TEST(SceneModel, DeletionLogsInOrder)
{
    // The capture is declared outside the inner block because the scene's destructor still writes
    // to its log. Closing the block runs that destructor before the lines are read.
    LogCapture capture;
    {
        CiScene scene;
        // The log is attached before init(), otherwise the first expected line, 'creating', would
        // be lost.
        scene.m_pLog = &capture.log;
        scene.init();
        scene.setName("boxen.g3d");
        scene.addObject()->setName("a");
        scene.addObject()->setName("b");
        scene.setMaterialCount(3);
        // The count is set directly, without naming or placing a light; the deletion line reports
        // this number.
        scene.m_lightCount = 2;
        scene.setCameraCount(0);
    }
    const std::vector<std::string> expected = {
        "SCEN: creating 'CiScene'",
        "SCEN: deleting 'CiScene' 'boxen.g3d'",
        "SCEN: deleting display lists",
        "SCEN: deleting 'CiObject' linked list",
        "SCEN: deleting 'a'",
        "SCEN: deleting 'b'",
        "SCEN: deleting 'CiMaterial' all 3 materials",
        "SCEN: deleting 'CiLight' all 2 lights",
        "SCEN: deleting 'CiStaticLight' all 0 lights",
        "SCEN: deleting 'CiDynamicLight' all 0 lights",
        "SCEN: deleting 'CiFogSphere' all 0 fog spheres",
        "SCEN: deleting 'CiCamera' 0 all cameras",
        "SCEN: deleted 'CiScene' 'boxen.g3d'",
    };
    // Comparing whole vectors checks the order and also fails on an extra or missing line.
    EXPECT_EQ(capture.lines(), expected);
}

TEST(SceneModel, NullLogDoesNotCrash)
{
    // No log is assigned here, so init() and the deletion run without one. The explicit delete
    // puts the destructor inside the test body.
    CiScene* scene = new CiScene();
    scene->init();
    scene->addObject();
    scene->setCameraCount(2);
    // Giving the second camera keys means the deletion also has to deal with an array held inside
    // a camera.
    scene->m_loadCamera = 1;
    scene->setCameraKeyCount(4);
    delete scene;
    SUCCEED();
}
