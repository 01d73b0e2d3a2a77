// Preloaded into a server under test: a select() (or a fortified FD_SET)
// given a descriptor past the 1,024 an fd_set holds writes a line to the
// file PLEXOR_SELECT_GUARD_LOG names and ends the process, where the real
// call would have written past the caller's fd_set. Every other call goes
// on to the real one.
//
// It also holds descriptors for the sanitizers' memory probe, which opens a
// pipe (each probe of a type not checked before): a process out of
// descriptors, as a test drives it, would otherwise have the type check
// take every object it looks at for one of another type.

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/select.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
[[noreturn]] void refuse(const char* call, long fd)
{
    if (const char* path = std::getenv("PLEXOR_SELECT_GUARD_LOG")) {
        const int out = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (out >= 0) {
            char line[128];
            const int n = std::snprintf(line, sizeof line, "%s with descriptor %ld\n", call, fd);
            if (n > 0 && write(out, line, static_cast<size_t>(n)) < 0) {
            }
            close(out);
        }
    }
    abort();
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

pthread_mutex_t gSpareLock = PTHREAD_MUTEX_INITIALIZER;
// Room for this many probes while no descriptor is free.
constexpr int kSpares = 64;
int gSpare[kSpares];
int gHeld = 0;

void holdSpares()
{
    for (int fd; gHeld < kSpares && (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) gSpare[gHeld++] = fd;
}

__attribute__((constructor)) void holdSparesAtStart() { holdSpares(); }
}  // namespace

extern "C" {

int pipe(int fds[2])
{
    static auto real = next<int (*)(int*)>("pipe");
    pthread_mutex_lock(&gSpareLock);
    holdSpares();
    int rc = real(fds);
    // Another thread can take the two given up before the pipe does: two
    // more each time, while any are held.
    while (rc != 0 && errno == EMFILE && gHeld >= 2) {
        close(gSpare[--gHeld]);
        close(gSpare[--gHeld]);
        rc = real(fds);
    }
    pthread_mutex_unlock(&gSpareLock);
    return rc;
}

int select(int nfds, fd_set* r, fd_set* w, fd_set* e, timeval* t)
{
    if (nfds > FD_SETSIZE) refuse("select", nfds - 1);
    static auto real = next<int (*)(int, fd_set*, fd_set*, fd_set*, timeval*)>("select");
    return real(nfds, r, w, e, t);
}

int pselect(int nfds, fd_set* r, fd_set* w, fd_set* e, const timespec* t, const sigset_t* m)
{
    if (nfds > FD_SETSIZE) refuse("pselect", nfds - 1);
    static auto real = next<int (*)(int, fd_set*, fd_set*, fd_set*, const timespec*, const sigset_t*)>("pselect");
    return real(nfds, r, w, e, t, m);
}

long __fdelt_chk(long fd)
{
    if (fd < 0 || fd >= FD_SETSIZE) refuse("FD_SET", fd);
    return fd / __NFDBITS;
}
}
