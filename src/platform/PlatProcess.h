// SPDX-License-Identifier: MIT
// Child processes: the one place that starts another program. A program is
// started from an argument vector (argv[0] looked up in PATH), never through
// a shell, so no name or path can become a command. Each standard stream is
// /dev/null, inherited, or a pipe to this process; the wait can have a time
// limit after which the child is killed; every child is reaped.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace plat {

enum class ChildStream { Null, Inherit, Pipe };

struct ChildProcess {
    pid_t pid = -1;
    int input = -1;   // write end of its standard input, when piped
    int output = -1;  // read end of its standard output, when piped
};

struct ChildOutcome {
    bool exited = false;     // it ended by itself
    int exitStatus = -1;     // its status, when it exited
    bool timedOut = false;   // killed at the time limit
    std::string why;         // empty when it exited with status 0
};

// Starts args[0] with the given streams. False, with the reason in `why`,
// when it cannot be started. A piped input gets `inputPipeBytes` of pipe
// buffer where the system allows (0: the default).
bool startChild(const std::vector<std::string>& args, ChildStream in, ChildStream out, ChildStream err,
                ChildProcess* child, std::string* why, int inputPipeBytes = 0);

// Closes the pipes still open, waits for the child (killing it once
// `timeoutMs` has passed; negative: no limit) and reaps it. True when it
// exited with status 0.
bool finishChild(ChildProcess* child, int timeoutMs, ChildOutcome* outcome);

// True when `name` is an executable file in one of PATH's folders: what
// startChild would find. Lets a caller tell "not installed" from other
// failures.
bool programOnPath(const char* name);

// Kills and reaps a child that is no longer wanted.
void killChild(ChildProcess* child);

// Runs a program with its input and error on /dev/null and collects its
// output. False, with the reason in `why`, when it cannot be started, writes
// more than maxBytes, runs longer than timeoutMs or does not exit with
// status 0.
bool runChildForOutput(const std::vector<std::string>& args, size_t maxBytes, int timeoutMs, std::string* out,
                       std::string* why);

} // namespace plat
