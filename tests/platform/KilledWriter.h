#pragma once
// A writer in a child process that is killed (SIGKILL) as soon as its work
// is done, as a server killed right after its commits.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/Eventually.h"

namespace platformtest {

// Empty when the child did the work and was killed, else what happened.
// The work gives false when it could not be done.
inline std::string killedAfter(const std::function<bool()>& work)
{
    const pid_t child = fork();
    if (child < 0)
        return "no child";
    if (child == 0) {
        try {
            if (work())
                raise(SIGKILL);
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    if (!eventually([&] { return waitpid(child, &status, WNOHANG) == child; })) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return "the writer never ended";
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return "the writer ended with " + std::to_string(status);
    return std::string();
}

} // namespace platformtest
