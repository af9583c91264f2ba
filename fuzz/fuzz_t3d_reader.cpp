// SPDX-License-Identifier: MIT
// Fuzz target: the T3D scene reader, fed a whole scene file the way the
// loader master hands one over (T3D format, no extraction). No archive exists
// in the working folder, so the reader's own unpacking step fails at once and
// it reads the file already in place, as it does for a file left there.
#include "FuzzSupport.h"

#include "assets/CiLoaderMaster.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpSceneLoading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::loadSceneFile(SCENE_FORMAT_T3D, data, size);
    return 0;
}
