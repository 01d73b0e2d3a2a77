/*
 * Turns signals that arrive on their own time into blocking calls for the bench thread. SimNode
 * sends its requests through its SimListener, whose state machine stores what comes back under a
 * mutex and wakes the waiter, which gives up at a deadline. The constructor puts the runtime
 * services in place, link() has to succeed before a request is worth sending, and takeStates()
 * then hands over the call states gathered so far. Answers are told apart by the growth of a list
 * and not by an id, so requests of one kind go out one at a time.
 */
#pragma once
// This bench program as a node of its own (1, 200), linked to a stand-in
// node: it starts and stops the stand-in's load mode and reads its figures,
// and opens lines at the stand-in's registrar to hear their call states
// straight from it, each with the time it arrived.

#include <ace/INET_Addr.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Sdl/SdlNetServiceFactories.h"
#include "Sdl/link/SdlLinkCompletor.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlTimers.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"
#include "sim/SimSignals.h"
#include "support/InstalledRuntime.h"
#include "support/net/HeldPort.h"

namespace plexor::bench {

using SteadyTime = std::chrono::steady_clock::time_point;

// A call state as one end heard it, on the line of its handle.
struct HeardState {
    uint32_t state;
    SteadyTime at;
    uint32_t line = 0;
};

// What the node hears, kept for the bench thread.
class SimListener : public SdlProcess {
public:
    // Calling fsm() here builds the table of handlers before the process is started, not while a
    // first signal waits.
    SimListener() : SdlProcess(type(), SdlProcessId()) { fsm(); }
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("BenchSimListener", sizeof(SimListener));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    // Only the start signal has a row in the start state; the link signals and answers are handled
    // from "ready" on.
    void start_Start(SdlSignal&) { nextState(SdlState("ready")); }
    void ready_Up(SdlSignal&) { note([&] { mUp = true; }); }
    void ready_Down(SdlSignal&) { note([&] { mUp = false; }); }
    // Stores a copy, so the figures outlast the delivery of the signal.
    void ready_Figures(SdlSignal& s) { note([&] { mFigures.push_back(static_cast<SimLoadRes&>(s)); }); }
    void ready_Opened(SdlSignal& s)
    {
        note([&] { mOpenResults.push_back(static_cast<CtiLineOpenLineRes&>(s).mResult); });
    }
    void ready_State(SdlSignal& s)
    {
        // Read before note() takes the mutex, so time spent waiting for a bench thread that holds
        // the lock is not added to the arrival time.
        const auto now = std::chrono::steady_clock::now();
        const auto& e = static_cast<CtiCallStateNotify&>(s).mCallStateEvent;
        note([&] { mStates.push_back({e->callState, now, e.lineHandle().lineId()}); });
    }

    // Waits for the condition over what was heard, with a deadline.
    template <class F>
    bool await(F f, int ms)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // The condition is tested under the lock before the first wait, so something already heard
        // returns at once. False means the deadline passed with the condition still unmet. The
        // condition must not call with() or await(), since the mutex is not recursive.
        return mChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return f(*this); });
    }
    // The plain auto return yields a value, not a reference, so no reference to a guarded list
    // slips out of the lock this way.
    template <class F>
    auto with(F f)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return f(*this);
    }

    // Written by the handlers under mMutex, so read these four through await() or with(). SimNode
    // compares the sizes of mFigures and mOpenResults before and after a request, so clearing
    // either during a wait would hide the answer.
    bool mUp = false;
    std::vector<SimLoadRes> mFigures;
    std::vector<uint32_t> mOpenResults;
    std::vector<HeardState> mStates;

private:
    template <class F>
    void note(F f)
    {
        {
            // The change is made under the lock so that a waiter cannot test its condition, miss
            // the change and then sleep through the wake-up. Notifying after the unlock lets the
            // woken thread take the mutex at once.
            std::lock_guard<std::mutex> lock(mMutex);
            f();
        }
        mChanged.notify_all();
    }
    static SdlStateMachine<SimListener>& fsm()
    {
        static SdlStateMachine<SimListener>* m = [] {
            auto* f = new SdlStateMachine<SimListener>("BenchSimListener", type()->sdlProcessNumber);
            const SdlState ready("ready");
            // The last row discards signals that the rows above do not name.
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &SimListener::start_Start},
                {ready, SdlLinkISV::myType.id, &SimListener::ready_Up},
                {ready, SdlLinkOOS::myType.id, &SimListener::ready_Down},
                {ready, SimLoadRes::myType.id, &SimListener::ready_Figures},
                {ready, CtiLineOpenLineRes::myType.id, &SimListener::ready_Opened},
                {ready, CtiCallStateNotify::myType.id, &SimListener::ready_State},
                {ready, kAllSignals, SdlSignalFate::discard},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
    std::mutex mMutex;
    std::condition_variable mChanged;
};

// The runtime is given plain pointers to members of this object, so it has to outlive their use
// there.
class SimNode {
public:
    static constexpr unsigned kNodeId = 1;
    static constexpr unsigned kSimApp = 100;

    // The node listens at once; link() starts a link to a stand-in that
    // knows this node as a CTI peer.
    explicit SimNode(const std::string& protocol) : mCompletor(protocol.c_str())
    {
        SdlIdentity id = plexor::test::testIdentity("", "bench");
        id.protocolVersion = protocol;
        sdlRuntime().setIdentity(id);
        plexor::test::useService(&SdlRuntimeServices::linkCompletor, &mCompletor);
        mLog = std::make_unique<SdlSystemLog>(1000, 5000);
        mLog->disableFileWrites();
        mLog->init();
        plexor::test::useService(&SdlRuntimeServices::systemLog, mLog.get());
        plexor::test::useService(&SdlRuntimeServices::router, &mRouter);
        plexor::test::useService(&SdlRuntimeServices::timers, &mTimers);
        sdlRuntime().trace().on = false;
        simAllowTestFamily();
        SignalsZQStationInit();
        SdlNetServiceFactories::plugInSocketLayers();
        mNet = new SdlNetworkService(kMsgQueueCirc);
        plexor::test::useService(&SdlRuntimeServices::networkService, mNet);
        // After this return or the one below, mListening stays false and listener null. link()
        // then reports false, and the calls that go through listener must not be made.
        if (!mNet->init()) return;
        SdlLinkControl::setListenPortTag("IGNORE");
        ACE_INET_Addr a;
        // The 1 has ACE convert the port to network byte order.
        a.set(static_cast<u_short>(mPort.number()), "127.0.0.1", 1, AF_INET);
        SdlProcessId pid;
        mLinks = SdlLinkControl::create(SdlProcessId(), pid, a);
        if (!mLinks) return;
        plexor::test::useService(&SdlRuntimeServices::linkControl, mLinks);
        listener = new SimListener();
        listener->startProcess();
        // Each start runs only if the one before it succeeded. The acceptor comes last, so no peer
        // is let in before timers and scheduler run.
        mListening = mTimers.start() && mRouter.startScheduler() && mLinks->startAcceptor();
    }
    // The stand-in's --cti entry for this node.
    std::string peerEntry() const { return std::to_string(kNodeId) + ",127.0.0.1," + std::to_string(mPort.number()) + ",200"; }
    // Links to the stand-in node and waits until the link is in service.
    bool link(unsigned simNode, const std::string& address, unsigned port, int ms)
    {
        if (!mListening) return false;
        // Cleared first, so that an earlier link's state is not taken for this one's.
        listener->with([](SimListener& l) { return l.mUp = false; });
        mLinks->add(simNode, kSimApp, address.c_str(), static_cast<int>(port));
        // Registered before the links start, so the listener is already known when the link comes
        // into service.
        mLinks->registerLinkStatus(listener->processId(), SdlLinkId{simNode, kSimApp});
        mLinks->startAllLinks();
        return listener->await([](SimListener& l) { return l.mUp; }, ms);
    }
    static SdlProcessId at(unsigned simNode, const char* name) { return SdlProcessId(simNode, kSimApp, name, 0, 1); }

    // Asks for a load (rate 0 stops it); the figures it answers with.
    std::optional<SimLoadRes> load(unsigned simNode, uint32_t pairs, uint32_t rate, uint32_t talkMs, int ms = 30000)
    {
        return ask(simNode, SimLoadReq(pairs, rate, talkMs), ms);
    }
    std::optional<SimLoadRes> figures(unsigned simNode, int ms = 30000) { return ask(simNode, SimLoadFiguresReq(), ms); }

    // Opens a line at the stand-in's registrar for this node, so that its
    // call states come here too; its result.
    std::optional<uint32_t> openLine(unsigned simNode, const std::string& device, const std::string& number, uint32_t handle, int ms)
    {
        // Counted before the request goes out, or a quick answer would pass for an old one. With 2
        // results held, the wait ends when the third arrives.
        const size_t before = listener->with([](SimListener& l) { return l.mOpenResults.size(); });
        CtiLineOpenLineReq req;
        req.mAsyncResp = handle;
        req.mDeviceName = device.c_str();
        req.mLinePatt = number.c_str();
        req.mLineHandle = CCtiApiLineHandle(kNodeId, handle);
        listener->output(req, at(simNode, "CTIRegistrar"));
        std::optional<uint32_t> result;
        // The outcome of the wait is left in result: empty means no answer by the deadline, which
        // keeps a timeout apart from any result code.
        listener->await([&](SimListener& l) {
            if (l.mOpenResults.size() > before) result = l.mOpenResults.back();
            return result.has_value();
        }, ms);
        return result;
    }
    std::vector<HeardState> takeStates()
    {
        // The swap empties the list under the same lock, so a state is neither lost nor returned
        // twice.
        return listener->with([](SimListener& l) {
            std::vector<HeardState> out;
            out.swap(l.mStates);
            return out;
        });
    }

    SimListener* listener = nullptr;

private:
    template <class Req>
    std::optional<SimLoadRes> ask(unsigned simNode, const Req& req, int ms)
    {
        // Load and figures requests are both answered by a SimLoadRes in this one list, so the two
        // must not overlap.
        const size_t before = listener->with([](SimListener& l) { return l.mFigures.size(); });
        listener->output(req, at(simNode, "SimLoad"));
        std::optional<SimLoadRes> got;
        listener->await([&](SimListener& l) {
            if (l.mFigures.size() > before) got = l.mFigures.back();
            return got.has_value();
        }, ms);
        return got;
    }

    SdlLinkCompletorImpl mCompletor;
    std::unique_ptr<SdlSystemLog> mLog;
    SdlRouter mRouter{kMsgQueueCirc, nullptr};
    SdlTimers mTimers;
    // Neither this pointer, mLinks nor listener is deleted by this class.
    SdlNetworkService* mNet = nullptr;
    SdlLinkControl* mLinks = nullptr;
    // Constructed before the constructor's body runs, so its number is ready for the listening
    // address.
    HeldPort mPort;
    bool mListening = false;
};

}  // namespace plexor::bench
