// SPDX-License-Identifier: MIT
// The fifteen scenes of the default show, built from meshes in code and
// written as G3D files (loading.g3d ... ende.g3d). Each scene fits its place
// in the show: its shapes, colours and textures suit the background and
// drawing style its program uses, and it has enough cameras, with moving eye
// and target tracks, for the cuts that fall into its stretches of music.
#pragma once

#include <string>
#include <vector>

// Scene names in the order the start-up sequence loads them.
const std::vector<std::string>& sceneLoadOrder();

// Writes every scene into dir; prints the failing file and returns false on
// a write error.
bool writeScenes(const std::string& dir);
