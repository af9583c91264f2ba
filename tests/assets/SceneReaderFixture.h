// SPDX-License-Identifier: MIT
// The fixture both scene-file reader tests build on: a hidden GL context, a
// temporary working folder with its data folder, a scene and a loader that
// log into one capture.
#pragma once

#include "scene/CiScene.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

template <typename Loader>
class SceneReaderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext());
        std::filesystem::create_directories("data");
        scene.m_pLog = &capture.log;
        loader.m_pLog = &capture.log;
    }

    bool logged(const std::string& line) const
    {
        const auto lines = capture.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TempDir dir;
    LogCapture capture;
    CiScene scene;
    Loader loader;
};
