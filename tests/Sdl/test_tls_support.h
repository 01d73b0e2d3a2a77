#pragma once
// An owner of sockets for the TLS, UDP and TFTP tests: it records every
// answer of the socket services, and the tests read them back.

#include <memory>
#include <vector>

#include "Sdl/SdlConnectionRateGuard.h"
#include "Sdl/SdlNetDataSignals.h"
#include "tests/Sdl/NetTestOwner.h"

class SockOwner : public SdlProcess {
public:
    SockOwner() : SdlProcess(type(), SdlProcessId()) { fsm(); }
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("SockOwner", sizeof(SockOwner));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&) { nextState(SdlState("ready")); }
    void record(SdlSignal& s)
    {
        SdlMutexGuard g(mLock);
        got.emplace_back(s.createCopy());
    }
    template <class S>
    S* take()
    {
        SdlMutexGuard g(mLock);
        for (auto it = got.begin(); it != got.end(); ++it)
            if ((*it)->mSignalId == S::myType.id) {
                taken.push_back(std::move(*it));
                got.erase(it);
                return static_cast<S*>(taken.back().get());
            }
        return nullptr;
    }
    size_t pending()
    {
        SdlMutexGuard g(mLock);
        return got.size();
    }

    std::vector<std::unique_ptr<SdlSignal>> got;
    std::vector<std::unique_ptr<SdlSignal>> taken;

private:
    SdlMutex mLock;
    static SdlStateMachine<SockOwner>& fsm()
    {
        static SdlStateMachine<SockOwner>* m = [] {
            auto* f = new SdlStateMachine<SockOwner>("SockOwner", type()->sdlProcessNumber);
            f->state(SdlState::start);
            f->input(SdlStartSig::myType.id);
            f->transition(&SockOwner::start_Start);
            f->state(SdlState("ready"));
            const SdlSignalType* types[] = {
                &SdlListenRsp::myType,    &SdlListenErrRsp::myType,   &SdlConnectRsp::myType,
                &SdlConnectErrRsp::myType, &SdlConnectionInd::myType, &SdlConnectionErrInd::myType,
                &SdlCloseInd::myType,     &SdlCloseRsp::myType,       &SdlReadRsp::myType,
                &SdlDataInd::myType,      &SdlSendfileRsp::myType,    &SdlSendfileErrRsp::myType,
                &SdlTFTPWriteRsp::myType, &SdlProcessNE::myType,      &SdlDoSInd::myType};
            for (const SdlSignalType* t : types) {
                f->input(t->signalId());
                f->transition(&SockOwner::record);
            }
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};

template <class S>
S* awaitFrom(TestRuntime& rt, SockOwner& owner, int ms = 10000)
{
    S* s = nullptr;
    eventually([&] {
        rt.drain();
        s = owner.take<S>();
        return s != nullptr;
    }, ms);
    return s;
}

inline bool processGone(TestRuntime& rt, const SdlProcessId& id, int ms = 10000)
{
    return eventually([&] {
        rt.drain();
        return SdlProcessControl::getProcessInstance(id) == nullptr;
    }, ms);
}

inline std::string bytesOf(const SdlDataBuffer& b) { return std::string(b.data() ? b.data() : "", b.length()); }
