// plexor-exporter: the node's counters and status tables for Prometheus.
// Reads the counter store and the provider, device and line status tables
// of the server under PLEXOR_ROOT as a monitoring reader does, on every
// scrape of /metrics, and never writes them.
//
//   plexor-exporter [--listen ADDR:PORT] [--labels=counts|full] [--lock-ms N]
//
// The default address is 127.0.0.1:9748; "[::1]:9748" listens on IPv6.
// "--labels=full" adds the application user and address to the providers
// connected; the default gives counts only. Once it listens it prints
// "plexor-exporter listening on ADDR:PORT". SIGTERM or SIGINT stops it.

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SDITrace/ITrace.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "tools/exporter/HttpServer.h"
#include "tools/exporter/Scrape.h"

namespace {

std::atomic<bool> gStop{false};

void onStop(int) { gStop.store(true); }

// The counter library's diagnostics go nowhere: a scrape reports what it
// could not read as read errors.
class QuietTrace : public ITrace {
public:
    using ITrace::trace;
    void trace(int, const char*) override {}
};

int usage()
{
    std::fprintf(stderr, "usage: plexor-exporter [--listen ADDR:PORT] [--labels=counts|full] [--lock-ms N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string listen = "127.0.0.1:9748";
    exporter::ScrapeOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--listen" && i + 1 < argc)
            listen = argv[++i];
        else if (a.rfind("--listen=", 0) == 0)
            listen = a.substr(9);
        else if (a == "--labels=full")
            options.fullLabels = true;
        else if (a == "--labels=counts")
            options.fullLabels = false;
        else if (a == "--lock-ms" && i + 1 < argc) {
            char* end = nullptr;
            const long ms = std::strtol(argv[++i], &end, 10);
            if (end == nullptr || *end != '\0' || ms < 1 || ms > 60000) return usage();
            options.lockBound = std::chrono::milliseconds(ms);
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else
            return usage();
    }
    exporter::ListenAddress address;
    std::string reason;
    if (!exporter::parseListenAddress(listen, address, reason)) {
        std::fprintf(stderr, "plexor-exporter: --listen %s: %s\n", listen.c_str(), reason.c_str());
        return 2;
    }

    // SIGTERM and SIGINT are let in only while the server waits for a
    // connection; a scrape in progress ends first.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    QuietTrace quiet;
    CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"plexor-exporter", &quiet, false);

    exporter::HttpServer server;
    if (!server.listen(address, reason)) {
        std::fprintf(stderr, "plexor-exporter: cannot listen on %s: %s\n", listen.c_str(), reason.c_str());
        return 1;
    }
    std::printf("plexor-exporter listening on %s\n", server.boundAddress().c_str());
    std::fflush(stdout);
    exporter::Scraper scraper(options);
    server.serve([&] { return scraper.scrape(); }, gStop);
    return 0;
}
