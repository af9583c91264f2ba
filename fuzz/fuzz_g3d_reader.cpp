// SPDX-License-Identifier: MIT
// Fuzz target: the G3D scene reader, fed a whole scene file the way the
// start-up sequence loads one (loader master, G3D format, no extraction),
// including the preparation on a hidden GL context and the texture requests.
#include "FuzzSupport.h"

#include "assets/CiLoaderMaster.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpSceneLoading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::loadSceneFile(SCENE_FORMAT_G3D, data, size);
    return 0;
}
