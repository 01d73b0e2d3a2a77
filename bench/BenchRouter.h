#pragma once
// A runtime of the bench's own whose router the bench thread turns, the
// processes that stand in for a measured process's neighbours, and the
// call-control nodes as a link control that answers nothing by itself.

#include <functional>
#include <memory>
#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlTimers.h"
#include "support/InstalledRuntime.h"

namespace plexor::bench {

// Counts what it is given and shows each signal to the bench's hook.
class BenchSink : public SdlProcess {
public:
    explicit BenchSink(const SdlProcessType& t) : SdlProcess(t, SdlProcessId()) { fsm(); }
    // Started as instance 1, so a send by the name reaches it.
    static BenchSink* named(const char* name)
    {
        SdlProcessType t = SdlProcessControl::createProcessType(name, sizeof(BenchSink));
        SdlProcessControl::setNextInstanceId(t->sdlProcessNumber, 1);
        return started(t);
    }
    static BenchSink* started(const SdlProcessType& t)
    {
        auto* s = new BenchSink(t);
        s->startProcess();
        return s;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&) {}
    void any(SdlSignal& s)
    {
        ++received;
        if (onSignal) onSignal(*this, s);
    }

    std::function<void(BenchSink&, const SdlSignal&)> onSignal;
    long received = 0;
    // A word the hook keeps of what it saw (a request id, a handle).
    uint32_t kept = 0;

private:
    static SdlStateMachine<BenchSink>& fsm()
    {
        static SdlStateMachine<BenchSink>* m = [] {
            auto* f = new SdlStateMachine<BenchSink>("BenchSink", 0);
            f->rows({{SdlState::start, SdlStartSig::myType.id, &BenchSink::start_Start},
                     {SdlState::start, kAllSignals, &BenchSink::any}});
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};

// The nodes: every signal sent to them is taken and dropped, or kept for
// the bench to answer when `keep` says so.
class BenchNodes : public SdlLinkControlInterface {
public:
    int32_t send(SdlSignal* s) override
    {
        if (keep && keep(*s)) kept.emplace_back(s);
        else delete s;
        return 0;
    }
    void enqueueSignal(SdlSignal* s) override { delete s; }
    int32_t registerLinkStatus(const SdlProcessId&, const SdlLinkId&) override { return 0; }
    int32_t unregisterLinkStatus(const SdlProcessId&, const SdlLinkId&) override { return 0; }
    void processStopped(const SdlProcessId&) override {}
    int32_t getLinkServiceState(uint32_t, uint32_t, uint32_t) override { return ServiceStateUnknown; }

    std::function<bool(const SdlSignal&)> keep;
    std::vector<std::unique_ptr<SdlSignal>> kept;
};

// Log, router and timers installed as the runtime's, tracing off; nothing
// runs until the bench delivers.
struct DrivenRuntime {
    SdlSystemLog log{1000, 5000};
    SdlRouter router{kMsgQueueCirc, nullptr};
    SdlTimers timers;

    explicit DrivenRuntime(SdlLinkControlInterface* links = nullptr)
    {
        sdlRuntime().setIdentity(plexor::test::testIdentity());
        // No file behind the log, so a traced line never waits for a free slot.
        log.disableFileWrites();
        log.init();
        plexor::test::useService(&SdlRuntimeServices::systemLog, &log);
        plexor::test::useService(&SdlRuntimeServices::router, &router);
        plexor::test::useService(&SdlRuntimeServices::timers, &timers);
        if (links) plexor::test::useService(&SdlRuntimeServices::linkControl, links);
        sdlRuntime().trace().on = false;
        timers.startWheel();
    }
    int32_t queued()
    {
        int32_t n = 0;
        for (int p = 0; p < kNumPriorities; ++p) n += router.queue().size(p);
        return n;
    }
    // Delivers on this thread until the queues are empty.
    void drain()
    {
        while (queued() > 0) router.deliverOne();
    }
    // A copy of the signal queued as if the sender had sent it.
    void inject(const SdlProcessId& sender, const SdlSignal& s, const SdlProcessId& to)
    {
        SdlSignal* c = s.createCopy();
        c->mSenderPid = sender;
        c->mDestinationPid = to;
        c->mPriority = kNormalPriority;
        router.enqueueSignal(c);
    }
};

}  // namespace plexor::bench
