// plexor-exporter: the node's counters and status tables for Prometheus.
// Reads the counter store and the provider, device and line status tables
// of the server under PLEXOR_ROOT as a monitoring reader does, on every
// scrape of /metrics, and never writes them. prometheus-cpp's exposer
// serves the exposition (keep-alive and compression included), each client
// on a thread of its pool, so an idle client holds up no scrape.
//
//   plexor-exporter [--listen ADDR:PORT] [--labels=counts|full] [--lock-ms N]
//
// The default address is 127.0.0.1:9748; "[::1]:9748" listens on IPv6.
// "--labels=full" adds the application user and address to the providers
// connected; the default gives counts only. Once it listens it prints
// "plexor-exporter listening on ADDR:PORT". SIGTERM or SIGINT stops it.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include <prometheus/collectable.h>
#include <prometheus/exposer.h>

#include "SDITrace/ITrace.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "tools/exporter/Listen.h"
#include "tools/exporter/Scrape.h"

namespace {

// The counter library's diagnostics go nowhere: a scrape reports what it
// could not read as read errors.
class QuietTrace : public ITrace {
public:
    using ITrace::trace;
    void trace(int, const char*) override {}
};

// One scrape per collection; scrapes of several clients take turns.
class ScrapeOnCollect : public prometheus::Collectable {
public:
    explicit ScrapeOnCollect(exporter::ScrapeOptions options) : mScraper(options) {}
    std::vector<prometheus::MetricFamily> Collect() const override
    {
        std::lock_guard<std::mutex> g(mLock);
        return mScraper.collect().families();
    }

private:
    mutable std::mutex mLock;
    mutable exporter::Scraper mScraper;
};

constexpr int kServingThreads = 4;
// A client that sends nothing for this long is let go.
constexpr const char* kRequestTimeoutMs = "5000";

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

    // Every thread, the server's included, leaves SIGTERM and SIGINT to the
    // main thread's wait below.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    signal(SIGPIPE, SIG_IGN);

    QuietTrace quiet;
    CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"plexor-exporter", &quiet, false);

    auto collectable = std::make_shared<ScrapeOnCollect>(options);
    std::unique_ptr<prometheus::Exposer> exposer;
    try {
        exposer = std::make_unique<prometheus::Exposer>(std::vector<std::string>{
            "listening_ports", exporter::civetListeningPort(address), "num_threads", std::to_string(kServingThreads),
            "request_timeout_ms", kRequestTimeoutMs});
    } catch (const std::exception& e) {
        const bool v6 = address.host.find(':') != std::string::npos;
        std::fprintf(stderr, "plexor-exporter: cannot listen on %s: %s\n", listen.c_str(),
                     v6 && !exporter::httpHasIpv6() ? "the HTTP library (civetweb) was built without IPv6" : e.what());
        return 1;
    }
    exposer->RegisterCollectable(collectable);
    const auto ports = exposer->GetListeningPorts();
    const std::string host = address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
    std::printf("plexor-exporter listening on %s:%d\n", host.c_str(), ports.empty() ? 0 : ports.front());
    std::fflush(stdout);
    int taken = 0;
    sigwait(&stops, &taken);
    exposer.reset();
    return 0;
}
