#pragma once
// A link control for tests of processes that talk to call-control nodes:
// keeps every signal the router hands it for a remote process, and the
// link-status registrations asked of it.

#include <cstring>
#include <memory>
#include <vector>

#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlSignal.h"

namespace servertest {

class RecordingLinks : public SdlLinkControlInterface {
public:
    int32_t send(SdlSignal* s) override
    {
        sent.emplace_back(s);
        return 0;
    }
    void enqueueSignal(SdlSignal* s) override { delete s; }
    int32_t registerLinkStatus(const SdlProcessId& pid, const SdlLinkId& link) override
    {
        registrations.push_back({pid, link});
        return 0;
    }
    int32_t unregisterLinkStatus(const SdlProcessId&, const SdlLinkId&) override { return 0; }
    void processStopped(const SdlProcessId&) override {}
    int32_t getLinkServiceState(uint32_t, uint32_t, uint32_t) override { return ServiceStateUnknown; }

    // The signals of that name sent to that node, in order.
    template <class S>
    std::vector<const S*> to(uint32_t node) const
    {
        std::vector<const S*> out;
        for (const auto& s : sent)
            if (s->mDestinationPid.nodeId() == node && std::strcmp(s->mSignalName, S::myType.name()) == 0)
                out.push_back(static_cast<const S*>(s.get()));
        return out;
    }
    template <class S>
    std::vector<const S*> toProcess(const SdlProcessId& pid) const
    {
        std::vector<const S*> out;
        for (const auto& s : sent)
            if (s->mDestinationPid == pid && std::strcmp(s->mSignalName, S::myType.name()) == 0)
                out.push_back(static_cast<const S*>(s.get()));
        return out;
    }

    struct Registration {
        SdlProcessId pid;
        SdlLinkId link;
    };
    std::vector<std::unique_ptr<SdlSignal>> sent;
    std::vector<Registration> registrations;
};

}  // namespace servertest
