// One 3D scene: a list of objects, materials, eight lights, cameras with their
// tracks. Filled by a scene reader through the setters, then prepared for drawing.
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
    void setMaterialCount(int n);
    void setMaterialName(const char* name);
    void setMaterialColour(float r, float g, float b);
    void setMaterialTransparency(float t);
    void setMaterialSpecular(float s);
    void setMaterialTexture(const char* name);
    void setMaterialTiling(float u, float v);
    void setMaterialEnvironment();
    void setLightName(const char* name);
    void setLightPosition(float x, float y, float z);
    void setLightColour(float r, float g, float b);
    void setCameraCount(int n);
    void setCameraNames(int index, const char* name, const char* targetName);
    void setCameraEye(int index, float x, float y, float z);
    void setCameraTarget(int index, float x, float y, float z);
    void setCameraKeyCount(int n);
    void setCameraKey(int i, float a, float b, float c, float d);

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
