// plexor-ipprefs: the firewall service stand-in for `make run`. It answers
// the server's port requests with success, under the installation root,
// until SIGTERM or SIGINT; it changes no firewall rule.

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>

#include "Sdl/runtime/PlexorRoot.h"
#include "platform/IpPrefsService.h"

int main()
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    const std::string path = plexorPath("/tmp/ipprefs.socket");
    IpPrefsService service(path);
    if (!service.listening()) {
        std::fprintf(stderr, "plexor-ipprefs: cannot listen on %s\n", path.c_str());
        return 1;
    }
    // Every service of the node may ask, as of the platform's own service.
    chmod(path.c_str(), 0666);
    int received = 0;
    sigwait(&stop, &received);
    return 0;
}
