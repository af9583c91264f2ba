// SPDX-License-Identifier: MIT
// The process runner: programs started from an argument vector (never a
// shell), piped streams, the time limit, exit status and failure reasons.
#include "platform/PlatProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <csignal>
#include <unistd.h>
#include <vector>

// Starts real programs (sh, printf, false, head, sleep) and checks what the platform layer reports
// about them: whether a name is found on PATH, the captured output, the exit status and the reason
// for a failure. Two tests split the run in two: startChild fills a ChildProcess with the process
// id and any pipe end, then finishChild waits up to its limit and fills a ChildOutcome.
TEST(PlatformProcess, ProgramOnPathFindsWhatStartingWouldFind)
{
    EXPECT_TRUE(plat::programOnPath("sh"));
    EXPECT_FALSE(plat::programOnPath("no-such-program-here"));
    // Only PATH's folders count, and only executable files in them.
    const std::string oldPath = std::getenv("PATH");
    // PATH belongs to the whole process, so it has to be put back before the test ends. oldPath is
    // a string copy because setenv may invalidate the pointer that getenv returned.
    setenv("PATH", "/nonexistent:/etc", 1);
    EXPECT_FALSE(plat::programOnPath("sh"));
    EXPECT_FALSE(plat::programOnPath("passwd"));  // /etc/passwd is no program
    setenv("PATH", oldPath.c_str(), 1);
}

TEST(PlatformProcess, RunForOutputReportsEachOutcome)
{
    struct {
        std::vector<std::string> args;
        size_t maxBytes;
        int timeoutMs;
        bool ok;
        // Null leaves the captured text unchecked, as for head, which is cut off at 100 of its
        // 5000 bytes.
        const char* output;
        const char* why;
    } cases[] = {
        {{"printf", "%s|%s", "a b", "$(echo no shell)"}, 1024, 5000, true, "a b|$(echo no shell)", ""},
        {{"false"}, 1024, 5000, false, "", "false failed"},
        {{"no-such-program-here"}, 1024, 5000, false, "", "cannot start no-such-program-here"},
        {{"head", "-c", "5000", "/dev/zero"}, 100, 5000, false, nullptr, "head wrote more than expected"},
        {{"sleep", "5"}, 1024, 200, false, "", "sleep took too long"},
    };
    for (const auto& c : cases) {
        std::string out;
        std::string why;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(plat::runChildForOutput(c.args, c.maxBytes, c.timeoutMs, &out, &why), c.ok) << c.args[0];
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (c.output) {
            EXPECT_EQ(out, c.output) << c.args[0];
        }
        if (!c.ok) {
            EXPECT_EQ(why, c.why) << c.args[0];
        }
        // The limit ends a hung child: well before its own 5 s.
        EXPECT_LT(ms.count(), 4000) << c.args[0];
    }
}

TEST(PlatformProcess, PipedInputReachesTheChildAndTheStatusComesBack)
{
    plat::ChildProcess child;
    std::string why;
    // The shell exits with 3 only if the line it read is hello; otherwise test's own status 1
    // comes back. Status 3 therefore proves that the input arrived.
    ASSERT_TRUE(plat::startChild({"sh", "-c", "read line; test \"$line\" = hello && exit 3"}, plat::ChildStream::Pipe,
                                 plat::ChildStream::Null, plat::ChildStream::Null, &child, &why));
    ASSERT_GE(child.input, 0);
    ASSERT_EQ(::write(child.input, "hello\n", 6), 6);
    plat::ChildOutcome outcome;
    // A non-zero exit counts as failure even though the child ended by itself in time.
    EXPECT_FALSE(plat::finishChild(&child, 5000, &outcome));
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitStatus, 3);
    EXPECT_EQ(outcome.why, "exited with status 3");
    EXPECT_EQ(child.pid, -1);
    EXPECT_EQ(child.input, -1);
}

TEST(PlatformProcess, FinishKillsAChildPastItsLimit)
{
    plat::ChildProcess child;
    std::string why;
    ASSERT_TRUE(plat::startChild({"sleep", "30"}, plat::ChildStream::Null, plat::ChildStream::Null,
                                 plat::ChildStream::Null, &child, &why));
    // Keep a copy, since finishChild sets child.pid to -1, and kill with -1 addresses every
    // process it may signal.
    const pid_t pid = child.pid;
    plat::ChildOutcome outcome;
    EXPECT_FALSE(plat::finishChild(&child, 100, &outcome));
    EXPECT_TRUE(outcome.timedOut);
    EXPECT_EQ(outcome.why, "took too long");
    // Reaped: the process id no longer exists.
    EXPECT_NE(::kill(pid, 0), 0);
}
