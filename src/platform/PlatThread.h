// SPDX-License-Identifier: MIT
// The scheduling priority of the calling thread.
#pragma once

namespace plat {

// Asks for a raised priority (nice -10) for the calling thread: directly
// where the user may raise it (root, RLIMIT_NICE), and then the threads it
// starts afterwards inherit it; else through the desktop's RealtimeKit on the
// system bus (SDL asks it, over the session bus its video start opened),
// which grants the calling thread alone. False, silently, where neither
// allows it: the thread then runs as before.
bool raiseThreadPriority();

} // namespace plat
