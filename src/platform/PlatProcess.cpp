// SPDX-License-Identifier: MIT
#include "platform/PlatProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Starts programs with posix_spawnp and hands back the pid and this process's pipe ends in a
// ChildProcess. Each started child must then go through finishChild or killChild, which close the
// pipes, reap the pid and set it to -1, so that a repeated call finds nothing to wait for.
// runChildForOutput joins these steps: it starts the program, reads until end of file and then
// waits, with one monotonic deadline covering both the reading and the wait.
extern char** environ;

namespace plat {

namespace {

// Monotonic time, so that setting the system's date neither stretches nor cuts short a deadline.
long long nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The -1 left behind makes a second close do nothing; closing the old number again could hit a
// descriptor opened since.
void closeFd(int* fd)
{
    if (*fd >= 0)
        ::close(*fd);
    *fd = -1;
}

// Sets one of the child's standard streams; `pipeFds` is used when piped,
// `childEnd` being the index the child keeps (0 for its input, 1 for output).
void streamAction(posix_spawn_file_actions_t* actions, int target, ChildStream mode, const int pipeFds[2],
                  int childEnd)
{
    switch (mode) {
    case ChildStream::Null:
        posix_spawn_file_actions_addopen(actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
        break;
    case ChildStream::Pipe:
        // The duplicate does not inherit close-on-exec, so the child keeps its standard stream
        // while the O_CLOEXEC originals vanish at exec.
        posix_spawn_file_actions_adddup2(actions, pipeFds[childEnd], target);
        break;
    case ChildStream::Inherit:
        break;
    }
}

// Reaps the child, waiting at most until `deadline` (0: no limit); kills it
// when the deadline passes. True when it ended in time.
bool reap(pid_t pid, long long deadline, int* status)
{
    for (;;) {
        // With a deadline this only looks (0 means still running); without one it blocks until the
        // child ends.
        const pid_t done = waitpid(pid, status, deadline > 0 ? WNOHANG : 0);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return true;
        // Tested after waitpid, so a child that has already ended counts as in time even when the
        // deadline is past.
        if (deadline > 0 && nowMs() >= deadline) {
            ::kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so a wait without limit is enough here; skipping it would
            // leave a zombie.
            while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        if (deadline > 0) {
            timespec pause{0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
}

} // namespace

bool startChild(const std::vector<std::string>& args, ChildStream in, ChildStream out, ChildStream err,
                ChildProcess* child, std::string* why, int inputPipeBytes)
{
    *child = ChildProcess();
    if (args.empty()) {
        *why = "nothing to start";
        return false;
    }
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    // If the first pipe fails the second is never made and its ends stay -1, which closeFd skips.
    // O_CLOEXEC keeps these ends out of other children, where a stray write end would hold back
    // the end of file.
    if ((in == ChildStream::Pipe && pipe2(inPipe, O_CLOEXEC) != 0) ||
        (out == ChildStream::Pipe && pipe2(outPipe, O_CLOEXEC) != 0)) {
        closeFd(&inPipe[0]);
        closeFd(&inPipe[1]);
        *why = "no pipe";
        return false;
    }
    // A bigger pipe means fewer hand-overs per write; the default is fine too.
    if (in == ChildStream::Pipe && inputPipeBytes > 0)
        fcntl(inPipe[1], F_SETPIPE_SZ, inputPipeBytes);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    streamAction(&actions, 0, in, inPipe, 0);
    streamAction(&actions, 1, out, outPipe, 1);
    // When output and error are both piped they share one pipe, so child->output delivers them
    // mixed in the order written.
    streamAction(&actions, 2, err, outPipe, 1);

    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the vector by this null; the other pointers lead into `args`,
    // which outlives the call.
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies of these ends. Were the write end of the output kept open here,
    // reading child->output would never reach end of file.
    closeFd(&inPipe[0]);
    closeFd(&outPipe[1]);
    if (rc != 0) {
        closeFd(&inPipe[1]);
        closeFd(&outPipe[0]);
        *why = "cannot start " + args[0];
        return false;
    }
    child->pid = pid;
    child->input = inPipe[1];
    child->output = outPipe[0];
    return true;
}

bool programOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        path = "/usr/local/bin:/usr/bin:/bin";
    std::string dirs(path);
    size_t start = 0;
    // `<=` lets an empty last entry count: for "/bin:" start goes from 0 to 5, equal to the size,
    // and the second pass looks in ".".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        // An empty entry is the current folder, as for execvp.
        std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        if (access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool finishChild(ChildProcess* child, int timeoutMs, ChildOutcome* outcome)
{
    *outcome = ChildOutcome();
    // Closed before the wait, so a child that reads its input to the end sees that end and can
    // exit instead of waiting for more.
    closeFd(&child->input);
    closeFd(&child->output);
    if (child->pid <= 0) {
        outcome->why = "not started";
        return false;
    }
    int status = 0;
    // A negative limit becomes deadline 0, which reap takes as none; a limit of 0 becomes the
    // present moment, so the child is looked at once and killed if still running.
    const bool inTime = reap(child->pid, timeoutMs >= 0 ? nowMs() + timeoutMs : 0, &status);
    child->pid = -1;
    if (!inTime) {
        outcome->timedOut = true;
        outcome->why = "took too long";
        return false;
    }
    if (WIFEXITED(status)) {
        outcome->exited = true;
        outcome->exitStatus = WEXITSTATUS(status);
        if (outcome->exitStatus == 0)
            return true;
        outcome->why = "exited with status " + std::to_string(outcome->exitStatus);
    } else if (WIFSIGNALED(status)) {
        outcome->why = "ended by signal " + std::to_string(WTERMSIG(status));
    } else {
        outcome->why = "ended abnormally";
    }
    return false;
}

void killChild(ChildProcess* child)
{
    closeFd(&child->input);
    closeFd(&child->output);
    if (child->pid <= 0)
        return;
    ::kill(child->pid, SIGKILL);
    int status = 0;
    while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
    }
    child->pid = -1;
}

bool runChildForOutput(const std::vector<std::string>& args, size_t maxBytes, int timeoutMs, std::string* out,
                       std::string* why)
{
    out->clear();
    ChildProcess child;
    if (!startChild(args, ChildStream::Null, ChildStream::Pipe, ChildStream::Null, &child, why))
        return false;

    bool ok = true;
    const long long deadline = nowMs() + timeoutMs;
    char buffer[65536];
    for (;;) {
        const long long left = deadline - nowMs();
        if (left <= 0) {
            *why = args[0] + " took too long";
            ok = false;
            break;
        }
        pollfd pfd{child.output, POLLIN, 0};
        // Waits no longer than the time left, so a silent child cannot hold the loop past the
        // deadline.
        const int ready = poll(&pfd, 1, static_cast<int>(left));
        if (ready <= 0)
            continue;  // interrupted, or the deadline check above ends the wait
        const ssize_t n = ::read(child.output, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is the end of the output: every write end is closed. Whether the run succeeded is
        // decided by the exit status below.
        if (n <= 0)
            break;
        // Checked before appending, so `out` never grows beyond maxBytes; exactly maxBytes is
        // still accepted.
        if (out->size() + static_cast<size_t>(n) > maxBytes) {
            *why = args[0] + " wrote more than expected";
            ok = false;
            break;
        }
        out->append(buffer, static_cast<size_t>(n));
    }
    if (!ok) {
        killChild(&child);
        return false;
    }
    ChildOutcome outcome;
    // Its output has ended: what is left is its exit, within the same limit.
    const long long left = deadline - nowMs();
    if (!finishChild(&child, left > 0 ? static_cast<int>(left) : 0, &outcome)) {
        *why = outcome.timedOut ? args[0] + " took too long" : args[0] + " failed";
        return false;
    }
    return true;
}

} // namespace plat
