#pragma once
// One WebSocket's client-library session: the login, the user's lines and
// their handles, the calls it tracks, and the operations as requests on the
// session. The session runs in the library's event-loop mode on one of the
// gateway's session loops; the operations run on the gateway's workers and
// wait (for at most the session's time-out) for the answers the loop hands
// over. Events arrive on the loop's thread, in order, turned into the JSON
// text the socket sends.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/PlexorClient.h"
#include "tools/gateway/Protocol.h"

namespace gateway {

class SessionLoop;

class Link {
public:
    // The event's JSON text, in arrival order, on the loop's thread.
    using EventOut = std::function<void(std::string)>;

    Link(SessionLoop& loop, std::shared_ptr<const plexorclient::Options> options, EventOut out);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Logs in and lists the user's lines; a refusal carries the server's code.
    Outcome login(const std::string& user, std::string password);
    Outcome run(const Request& request);
    // Closes the session (answered within the time-out).
    void close();
    // Why the session ended; none while it runs.
    std::optional<std::string> ended() const;

private:
    struct LineEntry {
        std::string device;
        std::string number;
        bool open = false;
        bool inService = false;
        CCtiApiLineHandle handle;
    };
    using Key = std::pair<uint64_t, uint64_t>;   // line, call

    // The request sent on the loop and its answer awaited (never on the loop's thread).
    plexorclient::Result<CCtiApiObject> ask(CCtiApiObject_Request& request);
    template <class R>
    plexorclient::Result<R> call(CCtiApiObject_Request& request)
    {
        return plexorclient::Session::typed<R>(ask(request));
    }
    Outcome operation(const Request& request);
    Outcome wire(const Request& request);
    Outcome directory();
    Outcome openLine(const std::string& name);
    Outcome closeLine(const std::string& name);
    Outcome dial(const std::string& line, const std::string& to);
    Outcome consult(const Request& request, bool transfer);
    Outcome callRequest(CCtiApiObject_LineCallRequest& r, const nlohmann::json& body);
    // A request on a call that carries nothing but the call.
    template <class R>
    Outcome plain(const nlohmann::json& body)
    {
        R r;
        return callRequest(r, body);
    }
    Outcome calls(const std::string* line) const;
    std::optional<CCtiApiGlobalCallHandle> globalCallHandle(Error& error);
    // The line entry a name means, or why none.
    std::optional<LineEntry> lineNamed(const std::string& name, Error& error) const;
    std::optional<CCtiApiLineHandle> openHandle(const std::string& name, Error& error) const;
    nlohmann::json linesJson() const;
    void event(plexorclient::Envelope envelope);
    static Error failureError(const plexorclient::Failure& f);

    SessionLoop& mLoop;
    std::shared_ptr<const plexorclient::Options> mOptions;
    EventOut mOut;
    plexorclient::Session mSession;
    std::string mUser;

    mutable std::mutex mMutex;
    std::vector<LineEntry> mLines;
    std::map<Key, uint32_t> mCalls;
    // Events before the login's answer is out wait here, in order.
    bool mReleased = false;
    std::vector<std::string> mHeld;

};

// "DORVANEID:LEGID".
std::string handleText(uint32_t first, uint32_t second);

}  // namespace gateway
