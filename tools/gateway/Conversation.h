#pragma once
// What one WebSocket says and hears, apart from its bytes: the login first,
// then requests answered under their ids and events passed on in order;
// bounds on size, rate, pending requests and unsent messages; the close
// code and reason when the session or a bound ends it. Every call, and
// every answer and event of the socket's session, runs on the socket's own
// thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/PlexorClient.h"
#include "tools/gateway/Protocol.h"

namespace gateway {

class Link;

// The socket as the conversation sees it.
class Outlet {
public:
    virtual ~Outlet() = default;
    // A text message, after those queued before it.
    virtual void send(std::string text) = 0;
    // Closes after the messages queued so far (all of them dropped when
    // `now`), with the code and reason.
    virtual void close(uint16_t code, std::string reason, bool now) = 0;
    // Runs f on the socket's thread, unless the socket is gone.
    virtual void post(std::function<void()> f) = 0;
    // Messages queued and not yet written.
    virtual size_t unsent() const = 0;
};

struct Limits {
    size_t maxMessageBytes = 64 * 1024;   // larger: an error answer (the socket closes at 4 times)
    unsigned messagesPerSecond = 50;      // more: an error answer each
    unsigned closePerSecond = 200;        // more: the socket is closed
    size_t maxUnsent = 4096;              // queued messages; more: the socket is closed, the others go on
    unsigned maxPending = 16;             // requests running at once
    std::chrono::milliseconds loginWithin{30000};
};

// The socket's session, on its thread, its events' texts to the callback.
using LinkMaker = std::function<std::shared_ptr<Link>(std::function<void(std::string)>)>;

class Conversation : public std::enable_shared_from_this<Conversation> {
public:
    Conversation(std::weak_ptr<Outlet> outlet, LinkMaker makeLink, Limits limits, std::string peer);
    ~Conversation();

    void onMessage(std::string_view text);
    // Once a second: a session that ended closes the socket, as does a
    // login that did not come in time.
    void tick();
    // The socket is gone: the session is closed.
    void onClosed();
    // An event's text from the session, in order; past the bound on unsent
    // messages the socket is closed with the reason, at once.
    void onEvent(std::string text);

private:
    enum class Stage { AwaitLogin, LoggingIn, Ready, Closing };
    void answer(const nlohmann::json& id, const Outcome& outcome);
    void error(const nlohmann::json& id, const Error& e);
    void login(Request request);
    void perform(Request request);
    void closeWith(uint16_t code, const std::string& reason, bool now);
    // Past the bound on unsent messages: closed at once, true.
    bool backlogged(Outlet& out);

    std::weak_ptr<Outlet> mOutlet;
    LinkMaker mMakeLink;
    Limits mLimits;
    std::string mPeer;
    std::shared_ptr<Link> mLink;
    Stage mStage = Stage::AwaitLogin;
    unsigned mPending = 0;
    std::chrono::steady_clock::time_point mOpened = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point mWindow = std::chrono::steady_clock::now();
    unsigned mInWindow = 0;
};

// "" once the text is valid UTF-8, else it with each bad byte as U+FFFD.
std::string validUtf8(std::string text);

}  // namespace gateway
