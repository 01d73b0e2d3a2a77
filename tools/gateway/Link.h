#pragma once
// One WebSocket's client-library session, as the library's call model: the
// provider of the logged-in user with its devices and lines, the lines the
// socket opens with their calls, and the operations on them. The session
// runs in the library's event-loop mode on the socket's own io thread (its
// descriptor waited on by the gateway's io threads, see SessionPort); every
// call here, every answer and every event is on that thread, and nothing
// waits: an operation's outcome goes to its callback when the step that
// reads the answer runs. Events leave as the JSON text the socket sends, in
// arrival order, from the thread that read them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <nlohmann/json.hpp>

#include "client/CallModel.h"
#include "tools/gateway/Protocol.h"

namespace gateway {

class SessionPort;

class Link : public std::enable_shared_from_this<Link> {
public:
    // The event's JSON text, in arrival order, on the socket's thread.
    using EventOut = std::function<void(std::string)>;
    using Reply = std::function<void(Outcome)>;

    Link(boost::asio::any_io_executor executor, std::shared_ptr<const plexorclient::Options> options, EventOut out);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Logs in and lists the user's lines; a refusal carries the server's code.
    void login(const std::string& user, std::string password, Reply reply);
    // The request (kept by the caller until its reply) run on the model.
    void run(const Request& request, Reply reply);
    // Closes the session without a wait.
    void close();
    // Why the session ended; none while it runs.
    std::optional<std::string> ended() const;

private:
    struct Named {
        std::string device;
        std::string number;
    };
    using Attempt = std::function<void(std::function<void(plexorclient::Failure)>)>;
    using Retry = std::function<bool(const plexorclient::Failure&)>;
    // Runs the attempt again after a pause while retry says so and the
    // time-out has not passed; the last failure (or none) to done.
    void retrying(Attempt attempt, Retry retry, std::function<void(plexorclient::Failure)> done);
    void retryFrom(std::shared_ptr<Attempt> attempt, Retry retry, std::function<void(plexorclient::Failure)> done,
                   std::chrono::steady_clock::time_point until);
    // The user's devices listed again until the server has listed the lines
    // of each (a device still registering is refused for a while).
    void listAll(std::function<void()> done);
    void operation(const Request& request, Reply reply);
    void wire(const Request& request, Reply reply);
    void openLine(const std::string& name, Reply reply);
    void closeLine(const std::string& name, Reply reply);
    void dial(const std::string& line, const std::string& to, Reply reply);
    void consult(const Request& request, bool transfer, Reply reply);
    void complete(const Request& request, bool transfer, Reply reply);
    // An operation on a call that takes nothing but the call.
    void onCall(const Request& request, void (plexorclient::Call::*op)(plexorclient::Done<>), Reply reply);
    void unknownCall(const Request& request, const plexorclient::Line& line, Reply reply);
    Outcome calls(const std::string* line) const;
    // The device and number a name means among the user's lines, or why none.
    std::optional<Named> lineNamed(const std::string& name, Error& error) const;
    // The opened line a name means, or why none.
    std::shared_ptr<plexorclient::Line> openLineNamed(const std::string& name, Error& error) const;
    // The line's call a handle names ("DORVANEID:LEGID" or [a, b]), or why none.
    std::shared_ptr<plexorclient::Call> callNamed(const plexorclient::Line& line, const nlohmann::json& handle,
                                                  Error& error) const;
    nlohmann::json linesJson() const;
    void event(const plexorclient::EventInfo& info, const CCtiApiObject& event);
    // The session suspended or resumed (the provider's own model event).
    void sessionEvent(const plexorclient::ModelEvent& m);
    // The session stepped now: what the last call queued goes out.
    void kick();
    static Error failureError(const plexorclient::Failure& f);

    boost::asio::any_io_executor mExecutor;
    std::shared_ptr<const plexorclient::Options> mOptions;
    EventOut mOut;
    std::shared_ptr<plexorclient::Provider> mProvider;
    std::shared_ptr<SessionPort> mPort;
    // Events before the login's answer is out wait here, in order.
    bool mReleased = false;
    std::vector<std::string> mHeld;
};

// "DORVANEID:LEGID".
std::string handleText(uint32_t first, uint32_t second);

}  // namespace gateway
