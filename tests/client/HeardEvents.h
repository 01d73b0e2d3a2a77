#pragma once
// What an application heard of the call model, for the failover tests: the
// events in order, waits on them, and one line's told as text.

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "client/CallModel.h"
#include "client/ClientObjects.h"
#include "tests/client/ClientCluster.h"

namespace clienttest {

// The model's events as the application hears them, in order.
class Heard {
public:
    void operator()(const plexorclient::ModelEvent& e)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.push_back(e);
        mChanged.notify_all();
    }
    bool waitFor(const std::function<bool(const plexorclient::ModelEvent&)>& match)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, kWait, [&] { return std::any_of(mEvents.begin(), mEvents.end(), match); });
    }
    // One that matches at or after the first that matches from.
    bool waitFor(const std::function<bool(const plexorclient::ModelEvent&)>& from,
                 const std::function<bool(const plexorclient::ModelEvent&)>& match)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, kWait, [&] {
            return std::any_of(std::find_if(mEvents.begin(), mEvents.end(), from), mEvents.end(), match);
        });
    }
    bool waitFor(plexorclient::ModelEvent::Kind kind)
    {
        return waitFor([&](const plexorclient::ModelEvent& e) { return e.kind == kind && !e.line && !e.call; });
    }
    // From the first that matches on (from the provider's suspension when
    // none is given): what the steps before left queued reaches the
    // observer first, and is not the fault's.
    std::vector<plexorclient::ModelEvent> events(std::function<bool(const plexorclient::ModelEvent&)> from = {}) const
    {
        if (!from) from = [](const plexorclient::ModelEvent& e) {
            return e.kind == plexorclient::ModelEvent::Kind::Suspended && !e.line && !e.call;
        };
        std::lock_guard<std::mutex> lock(mMutex);
        const auto first = std::find_if(mEvents.begin(), mEvents.end(), from);
        return first == mEvents.end() ? mEvents : std::vector<plexorclient::ModelEvent>(first, mEvents.end());
    }

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<plexorclient::ModelEvent> mEvents;
};

// The events of one line (none: the provider's, but for its devices'
// registrations), one after the other.
inline std::string toldOf(const std::vector<plexorclient::ModelEvent>& events,
                          const std::shared_ptr<plexorclient::Line>& line)
{
    using Kind = plexorclient::ModelEvent::Kind;
    std::string said;
    for (const auto& e : events) {
        if (e.line != line || e.kind == Kind::DeviceService) continue;
        said += std::string(plexorclient::modelEventName(e.kind)) +
                (e.call ? std::string(" ") + plexorclient::callStateName(e.state) : "") +
                (e.kind == Kind::LineService ? (e.inService ? " in" : " out") : "") + "; ";
    }
    return said;
}

}  // namespace clienttest
