// SPDX-License-Identifier: MIT
#include "assets/CpLoader_g3d.h"

#include "scene/CiScene.h"
#include "services/CiLog.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Loads one G3D file into a scene and then makes that scene ready to draw. load checks the header,
// lets readChunks call readChunk until the data ends or a reader returns false, and then loads
// textures, scales and prepares the objects. While chunks are read, noteCoordinate gathers the
// divisor that the scaling needs, so scaling has to wait for the last chunk. The running indexes
// and the maximum are set only in this constructor, so each scene needs a fresh loader.
CpLoader_g3d::CpLoader_g3d()
    : m_pLog(nullptr), m_pScene(nullptr), m_pTrack(nullptr), m_pObject(nullptr), m_materialIndex(-1),
      m_maxCoordinate(-FLT_MAX), m_reflectionActive(false), m_diffuseActive(false), m_cameraIndex(-1)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "LG3D:");
}

CpLoader_g3d::~CpLoader_g3d()
{
    ciLogLine(m_pLog, "%s deleting 'CpLoader_g3d'", m_tag);
}

void CpLoader_g3d::init()
{
    ciLogLine(m_pLog, "%s creating 'CpLoader_g3d'", m_tag);
}

// Compares signed values, not magnitudes: -8, 2 and 4 give 4. A NaN fails the comparison and is
// passed over, while an infinity is kept and later makes load skip the scaling.
void CpLoader_g3d::noteCoordinate(float v)
{
    if (v > m_maxCoordinate)
        m_maxCoordinate = v;
}

// Consumes ten floats but hands on only values 4 to 6; the others must still be read to reach the
// next chunk id.
bool CpLoader_g3d::readTransform(uint32_t id, float position[3])
{
    float values[10];
    if (!m_file.readFloats(id, values, 10))
        return false;
    for (int i = 0; i < 3; ++i) {
        position[i] = values[4 + i];
        noteCoordinate(position[i]);
    }
    return true;
}

bool CpLoader_g3d::haveObject(uint32_t id)
{
    if (m_pObject)
        return true;
    ciLogLine(m_pLog, "%s chunk %x before any object; dropped", m_tag, id);
    return false;
}

bool CpLoader_g3d::load(const char* path, CiScene* scene)
{
    m_pScene = scene;
    m_file.report(m_pLog, m_tag, 1);
    if (!m_file.open(path)) {
        ciLogLine(m_pLog, "g3dfile not found: %s", path);
        return false;
    }
    bool complete = true;
    char header[24];
    if (m_file.readBytes(header, 24)) {
        // The header may fill its 24 bytes without a terminator, so the length is bounded before
        // printing.
        ciLogLine(m_pLog, "version string: (%.*s)", static_cast<int>(strnlen(header, 24)), header);
        complete = m_file.readChunks(this, &CpLoader_g3d::readChunk);
    } else {
        ciLogLine(m_pLog, "%s '%s' is shorter than its 24-byte header", m_tag, path);
        complete = false;
    }
    m_file.close();

    scene->loadTextures();
    // A divisor that is not a positive finite number would turn the scene into
    // zeros, infinities or a mirror image: such a scene stays as read.
    if (m_maxCoordinate > 0.0f && std::isfinite(m_maxCoordinate))
        scene->scale(m_maxCoordinate);
    else if (scene->m_objectCount > 0 || scene->m_cameraCount > 0)
        ciLogLine(m_pLog, "%s largest coordinate %f is no usable divisor; the scene is left unscaled", m_tag,
             m_maxCoordinate == -FLT_MAX ? 0.0 : static_cast<double>(m_maxCoordinate));
    // Comes after the scaling so that the radius is measured on the final coordinates.
    for (CiObject* object = scene->m_pFirstObject; object; object = object->m_pNext) {
        ciLogLine(m_pLog, "%s calculating normals", m_tag);
        object->computeNormals();
        ciLogLine(m_pLog, "%s done", m_tag);
        ciLogLine(m_pLog, "%s calculating radius", m_tag);
        object->computeRadius();
        ciLogLine(m_pLog, "%s done: %f", m_tag, static_cast<double>(object->m_radius));
        if (object->m_castShadow) {
            ciLogLine(m_pLog, "%s calculating planes", m_tag);
            object->computePlanes();
            ciLogLine(m_pLog, "%s done", m_tag);
            ciLogLine(m_pLog, "%s set connectivity", m_tag);
            object->computeConnectivity();
            ciLogLine(m_pLog, "%s done", m_tag);
        }
    }
    scene->buildDisplayLists();
    return complete;
}
