// SPDX-License-Identifier: MIT
// Process memory: handing heap memory the program has freed back to the
// system. The C library keeps freed heap blocks for reuse; after a whole show
// has been torn down they stay resident, and the next show, whose blocks fall
// elsewhere, adds to them.
#pragma once

namespace plat {

// Returns free heap pages to the system; cheap enough to call once per restart.
void releaseFreedMemory();

} // namespace plat
