// SPDX-License-Identifier: MIT
#include "assets/CiLoaderMaster.h"

#include "assets/Archive.h"
#include "assets/ChunkFile.h"
#include "assets/DataPath.h"
#include "assets/CiLoader_t3d.h"
#include "assets/CpLoader_g3d.h"
#include "scene/CiScene.h"
#include "services/CiLog.h"

#include <cstdio>
#include <cstdlib>

// Both readers stay null until create runs; loadScene checks for that and then leaves m_loaded
// false.
CiLoaderMaster::CiLoaderMaster() : m_pG3dLoader(nullptr), m_pT3dLoader(nullptr), m_pLog(nullptr), m_loaded(false)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "LMST:");
    std::snprintf(m_dataDir, sizeof(m_dataDir), "%s", g_dataDir);
}

CiLoaderMaster::~CiLoaderMaster()
{
    ciLogLine(m_pLog, "%s +++ deleting 'CiLoaderMaster'", m_tag);
    if (m_pG3dLoader) {
        delete m_pG3dLoader;
        m_pG3dLoader = nullptr;
    }
    if (m_pT3dLoader) {
        delete m_pT3dLoader;
        m_pT3dLoader = nullptr;
    }
    ciLogLine(m_pLog, "%s --- deleted 'CiLoaderMaster'", m_tag);
}

// Call this after m_pLog is set: each reader is handed the pointer here, before its init, and a
// log set on the master later would not reach them.
void CiLoaderMaster::create()
{
    ciLogLine(m_pLog, "%s +++ creating 'CiLoaderMaster'", m_tag);
    m_pG3dLoader = new CpLoader_g3d();
    m_pG3dLoader->m_pLog = m_pLog;
    m_pG3dLoader->init();
    m_pT3dLoader = new CiLoader_t3d();
    m_pT3dLoader->m_pLog = m_pLog;
    m_pT3dLoader->init();
    ciLogLine(m_pLog, "%s --- created 'CiLoaderMaster'", m_tag);
}

bool CiLoaderMaster::writeFile(const char* path, const void* data, unsigned int count)
{
    return ciWriteSceneFile(m_pLog, m_tag, path, data, count);
}

// For "boxen" in G3D format the names are boxen.g3d, and boxen.rar for the archive, both in
// m_dataDir. An unknown format or a name that is too long returns before the scene is touched.
bool CiLoaderMaster::loadScene(CiScene* scene, const char* name, int format, bool extract)
{
    m_loaded = false;
    char fileName[256];
    bool fits = true;
    if (format == SCENE_FORMAT_G3D) {
        fits = formatPath(fileName, sizeof(fileName), "%s.g3d", name);
    } else if (format == SCENE_FORMAT_T3D) {
        fits = formatPath(fileName, sizeof(fileName), "%s.t3d", name);
    } else {
        ciLogLine(m_pLog, "%s unknown scene format %i for '%s'", m_tag, format, name);
        return true;
    }

    char path[256];
    char archivePath[256];
    // The && chain stops at the first name that does not fit, so path and archivePath may be unset
    // until fits has been checked.
    fits = fits && formatPath(path, sizeof(path), "%s%s", m_dataDir, fileName) &&
           formatPath(archivePath, sizeof(archivePath), "%s%s.rar", m_dataDir, name);
    if (!fits) {
        ciLogLine(m_pLog, "%s scene name '%s' is too long for a path", m_tag, name);
        return true;
    }
    if (m_pLog)
        formatPath(m_pLog->m_text, sizeof(m_pLog->m_text), "%s", path);
    if (extract) {
        scene->setName(path);
        ciLogLine(m_pLog, "%s try to extract '%s' from '%s'", m_tag, fileName, archivePath);
        unsigned char* data = nullptr;
        unsigned int count = 0;
        // On success the buffer belongs to this function and is freed whether or not the write
        // worked.
        if (extractArchiveEntry(&data, &count, fileName, archivePath, archivePassphrase(), m_pLog)) {
            ciLogLine(m_pLog, "%s success to extract '%s'", m_tag, fileName);
            m_loaded = writeFile(path, data, count);
            std::free(data);
        } else if (m_pLog) {
            m_pLog->write("%s failed to extract '%s'", m_tag, fileName);
        }
    } else {
        // The G3D reader takes the finished path, but the T3D reader takes the bare name, because
        // it builds the file and archive names itself.
        if (format == SCENE_FORMAT_G3D && m_pG3dLoader)
            m_loaded = m_pG3dLoader->load(path, scene);
        else if (format == SCENE_FORMAT_T3D && m_pT3dLoader)
            m_loaded = m_pT3dLoader->load(name, scene);
    }
    // Replaces the full path that was set as the scene's name during the load with the plain file
    // name.
    scene->setName(fileName);
    return true;
}
