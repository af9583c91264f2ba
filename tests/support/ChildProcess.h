// SPDX-License-Identifier: MIT
// Runs a piece of a test in a forked child, for checks that must not touch
// the test process: a capped address space, a peak resident size of its own.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

// True in a build with AddressSanitizer (gcc and clang say so differently).
// Its shadow memory and redzones add to every block, and its allocator needs
// address space at will: memory checks made in a child must allow for that.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Calls `body` in a child process and hands back the plain struct it returns
// through a pipe. False when the child did not come back on its own (it died
// of a signal, or called _exit with a status other than 0).
template <typename Outcome, typename Body>
bool runInChild(Body body, Outcome* outcome)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Outcome o = body();
        const bool sent = write(fds[1], &o, sizeof(o)) == static_cast<ssize_t>(sizeof(o));
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    const bool received = pid > 0 && read(fds[0], outcome, sizeof(*outcome)) == static_cast<ssize_t>(sizeof(*outcome));
    close(fds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return received && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
