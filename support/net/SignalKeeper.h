#pragma once
// A process of the tests that goes to "ready" on its start signal and there
// keeps a copy of every signal of the listed types, in arrival order; the
// test reads them back on its own thread while the router delivers on any.

#include <memory>
#include <vector>

#include "Sdl/net/SdlSocketProcessT.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "support/runtime/SdlTestRuntime.h"

template <class Self, SdlProcessName Name, class... Kept>
class SignalKeeper : public SdlProcess {
public:
    SignalKeeper() : SdlProcess(type(), SdlProcessId()) { fsm(); }
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType(Name.text, sizeof(Self));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&) { nextState(SdlState("ready")); }
    void ready_Kept(SdlSignal& s)
    {
        SdlMutexGuard g(mLock);
        mGot.emplace_back(s.createCopy());
    }

    // The first kept signal of the type not yet taken, or null; it stays
    // readable for the keeper's life.
    template <class S>
    S* take()
    {
        SdlMutexGuard g(mLock);
        for (auto it = mGot.begin(); it != mGot.end(); ++it)
            if ((*it)->mSignalId == S::myType.id) {
                mTaken.push_back(std::move(*it));
                mGot.erase(it);
                return static_cast<S*>(mTaken.back().get());
            }
        return nullptr;
    }
    // The kept signals not yet taken, of one type or of all, in arrival order.
    template <class S>
    std::vector<const S*> all()
    {
        std::vector<const S*> out;
        for (const SdlSignal* s : all())
            if (s->mSignalId == S::myType.id) out.push_back(static_cast<const S*>(s));
        return out;
    }
    std::vector<const SdlSignal*> all()
    {
        SdlMutexGuard g(mLock);
        std::vector<const SdlSignal*> out;
        for (const auto& s : mGot) out.push_back(s.get());
        return out;
    }
    template <class S>
    int count()
    {
        return static_cast<int>(all<S>().size());
    }
    size_t pending()
    {
        SdlMutexGuard g(mLock);
        return mGot.size();
    }

private:
    static SdlStateMachine<SignalKeeper>& fsm()
    {
        static SdlStateMachine<SignalKeeper>* m = [] {
            auto* f = new SdlStateMachine<SignalKeeper>(Name.text, type()->sdlProcessNumber);
            const SdlState ready("ready");
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &SignalKeeper::start_Start},
                {ready, Kept::myType.id, &SignalKeeper::ready_Kept}...,
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }

    SdlMutex mLock;
    std::vector<std::unique_ptr<SdlSignal>> mGot;
    std::vector<std::unique_ptr<SdlSignal>> mTaken;
};

// Drains the router until the keeper has an S not yet taken (bounded) and
// takes it; null if none came.
template <class S, class Keeper>
S* awaitTaken(TestRuntime& rt, Keeper& keeper, int ms)
{
    S* s = nullptr;
    eventually([&] {
        rt.drain();
        s = keeper.template take<S>();
        return s != nullptr;
    }, ms);
    return s;
}
