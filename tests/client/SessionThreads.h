#pragma once
// The client library's session threads in this process now (named
// "plexor-session"; the process's other threads, the sanitizers' and the
// test's, may come and go).

#include <dirent.h>

#include <fstream>
#include <string>

namespace clienttest {

inline int sessionThreads()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == "plexor-session") ++n;
        }
        closedir(d);
    }
    return n;
}

}  // namespace clienttest
