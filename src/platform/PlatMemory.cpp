// SPDX-License-Identifier: MIT
#include "platform/PlatMemory.h"

#include <malloc.h>

namespace plat {

void releaseFreedMemory()
{
    // glibc: trims the top of the heap and unmaps whole free pages inside it.
    malloc_trim(0);
}

} // namespace plat
