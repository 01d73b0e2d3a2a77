#pragma once
// Name resolution on threads of its own: requests for process number 5
// ("SdlResolverService") come from the router into one queue; each answer
// goes back to the requester as a signal at high priority.

#include <netinet/in.h>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"

class SdlResolverService : public SdlResolverServiceInterface {
public:
    SdlResolverService() = default;
    // Stops the threads and waits for them; queued requests are dropped.
    ~SdlResolverService() override;

    // Starts the resolver threads; false as soon as one cannot start.
    bool init(int threads) override;
    // Stops the threads and waits for them; a request queued after waits
    // for the deletion.
    void stop() override;
    void enqueueSignal(SdlSignal* signal) override;

    // DNS record queries go to this server instead of the platform's
    // configured ones (set before init; the machine's settings are untouched).
    void setNameServer(const sockaddr_in& server);

    static void* resolveThreadInit(void* service);
    void resolveThreadReader();

private:
    void handle(SdlSignal& request, struct __res_state& state);

    std::deque<SdlSignal*> mThreadQueue;
    SdlCondition mCond;
    std::atomic<bool> running{false};
    std::vector<std::unique_ptr<SdlThread>> mThreads;
    bool mHaveNameServer = false;
    sockaddr_in mNameServer{};
};
