// SPDX-License-Identifier: MIT
// One 3D scene: a list of objects, materials, eight lights, cameras with their
// tracks. Filled by a scene reader through the setters, then prepared for drawing.
//
// Setters return false and change nothing when the current material, light or
// camera index is outside its array (a file that breaks the chunk order);
// count setters return false for a negative count or failed allocation.
#pragma once

#include "scene/CiCamera.h"
#include "scene/CiObject.h"
#include "scene/CiSceneTypes.h"

class CiLog;
class CiTexManagerGL;

class CiScene {
public:
    CiScene();
    ~CiScene();

    void init();
    void setName(const char* name);
    void setIndex(int index);

    CiObject* addObject();
    bool setMaterialCount(int n);
    bool setMaterialName(const char* name);
    bool setMaterialColour(float r, float g, float b);
    bool setMaterialTransparency(float t);
    bool setMaterialSpecular(float s);
    bool setMaterialTexture(const char* name);
    bool setMaterialTiling(float u, float v);
    bool setMaterialEnvironment();
    bool setLightName(const char* name);
    bool setLightPosition(float x, float y, float z);
    bool setLightColour(float r, float g, float b);
    bool setCameraCount(int n);
    bool setCameraNames(int index, const char* name, const char* targetName);
    bool setCameraEye(int index, float x, float y, float z);
    bool setCameraTarget(int index, float x, float y, float z);
    bool setCameraKeyCount(int n);
    bool setCameraKey(int i, float a, float b, float c, float d);

    // The material an object names, or null when its id is outside the array.
    CiMaterial* materialFor(const CiObject* object) const;
    // The camera at index, or null when outside the array.
    CiCamera* camera(int index) const;

    static const int LIGHT_SLOTS = 8;

    void loadTextures();
    void scale(float divisor);
    void buildDisplayLists();

    char m_name[256];
    int m_index;
    int m_objectCount;
    CiObject* m_pFirstObject;
    CiObject* m_pLastObject;
    int m_materialCount;
    int m_currentMaterial;
    CiMaterial* m_pMaterials;
    int m_lightCount;
    int m_currentLight;
    CiLight* m_lights;  // always eight entries
    int m_staticLightCount;
    CiStaticLight* m_pStaticLights;
    int m_dynamicLightCount;
    CiDynamicLight* m_pDynamicLights;
    int m_fogSphereCount;
    CiFogSphere* m_pFogSpheres;
    int m_cameraCount;
    int m_currentCamera;
    int m_loadCamera;
    CiCamera* m_pCameras;
    unsigned int m_displayListBase;
    CiTexManagerGL* m_pTexManager;
    CiLog* m_pLog;
    char m_tag[8];
};
