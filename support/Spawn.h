#pragma once

// Starts a program from a process that may run threads. Everything the child
// needs (arguments, environment, output file) is made before it starts, and
// posix_spawn does the rest: a forked child that allocates can hang for good
// on a lock another thread held at the fork.

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace plexor::test {

struct SpawnSpec {
    std::string program;
    std::vector<std::string> args;  // after argv[0], which is the program
    std::vector<std::pair<std::string, std::string>> setEnv;
    std::vector<std::string> unsetEnv;
    std::string output;  // stdout (and stderr with outputStderr) goes here when named
    bool outputStderr = false;
    bool searchPath = false;
    // In a process group of its own: a child the caller stops (SIGSTOP) is
    // then not hung up by the kernel with the caller's group.
    bool ownGroup = false;
};

// The child's id, or -1 when it could not be started.
inline pid_t spawnProcess(const SpawnSpec& spec)
{
    auto named = [](const std::string& entry, const std::string& name) {
        return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
    };
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        bool dropped = false;
        for (const std::string& name : spec.unsetEnv) dropped = dropped || named(entry, name);
        for (const auto& [name, value] : spec.setEnv) dropped = dropped || named(entry, name);
        if (!dropped) env.push_back(entry);
    }
    for (const auto& [name, value] : spec.setEnv) env.push_back(name + "=" + value);

    std::vector<char*> argv{const_cast<char*>(spec.program.c_str())}, envp;
    for (const std::string& a : spec.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!spec.output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, spec.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (spec.outputStderr) posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (spec.ownGroup) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
    }
    pid_t pid = -1;
    const int rc = spec.searchPath ? posix_spawnp(&pid, spec.program.c_str(), &actions, &attr, argv.data(), envp.data())
                                   : posix_spawn(&pid, spec.program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace plexor::test
