#pragma once
// Test helpers of the socket services: the one network service of the test
// program, and an owner process that records every signal it receives.

#include <memory>
#include <string>
#include <vector>

#include "Sdl/SdlNetworkService.h"
#include "Sdl/SdlTCP.h"
#include "tests/Sdl/SdlTestRuntime.h"

// Started once: its threads live for the test program.
SdlNetworkService& netTestService();

// The runtime the socket tests share with the network service's threads, so
// that its log and router outlive every line those threads write; each call
// points the runtime's globals at it again.
TestRuntime& netTestRuntime();

// Lines of the shared log written since a mark.
struct NetLogMark {
    explicit NetLogMark(TestRuntime& rt) : rt(rt), from(rt.log.lines().size()) {}
    int count(const std::string& part)
    {
        int n = 0;
        auto lines = rt.log.lines();
        for (size_t i = from; i < lines.size(); ++i) n += lines[i].find(part) != std::string::npos;
        return n;
    }
    TestRuntime& rt;
    size_t from;
};

class NetOwner : public SdlProcess {
public:
    NetOwner();
    static const SdlProcessType& type();
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&);
    void record(SdlSignal& s) { got.emplace_back(s.createCopy()); }

    // The first received signal of the type not yet taken, or null.
    template <class S>
    S* take()
    {
        for (auto it = got.begin(); it != got.end(); ++it)
            if ((*it)->mSignalId == S::myType.id) {
                taken.push_back(std::move(*it));
                got.erase(it);
                return static_cast<S*>(taken.back().get());
            }
        return nullptr;
    }
    template <class S>
    int count() const
    {
        int n = 0;
        for (auto& s : got) n += s->mSignalId == S::myType.id;
        return n;
    }

    std::vector<std::unique_ptr<SdlSignal>> got;
    std::vector<std::unique_ptr<SdlSignal>> taken;

private:
    static SdlStateMachine<NetOwner>& fsm();
};

// Drains the router until the owner received an S (bounded); null if none came.
template <class S>
S* awaitSignal(TestRuntime& rt, NetOwner& owner, int ms = 5000)
{
    S* s = nullptr;
    eventually([&] {
        rt.drain();
        s = owner.take<S>();
        return s != nullptr;
    }, ms);
    return s;
}
