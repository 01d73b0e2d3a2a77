/*
 * Carries one socket's conversation from its first message to its close. onMessage counts each
 * message against the rate, parses it, and lets the stage decide whether it is a login, a request
 * to run or an error answer. The login creates the link; outcomes and events come back through
 * callbacks that hold the conversation weakly and are dropped once it is gone. What goes out
 * passes the backlog check first, and what did not come from the gateway's own JSON is made valid
 * UTF-8. Closing is final for messages, answers and events, while the link itself is closed by
 * onClosed or the destructor.
 */
#include "tools/gateway/Conversation.h"

#include <cstdio>
#include <cstring>

#include "tools/gateway/Link.h"

namespace gateway {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A close reason fits a control frame: at most 123 bytes.
std::string reasonOf(const std::string& text) { return validUtf8(text.substr(0, 120)); }

void note(const std::string& peer, const std::string& what)
{
    std::fprintf(stderr, "plexor-gateway: %s: %s\n", peer.c_str(), what.c_str());
}

}  // namespace

namespace {

// The length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes
// there are none (overlong, a surrogate, past U+10FFFF, or cut short).
size_t sequenceAt(const unsigned char* s, size_t n, size_t i)
{
    const unsigned char c = s[i];
    if (c < 0x80) return 1;
    // The lead byte's top bits give the length. Continuation bytes (0x80 to 0xBF) and 0xF8 upward
    // match no pattern and give 0.
    const size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > n) return 0;
    // The mask keeps the lead byte's payload bits. For E2 82 AC it is 0x0F: cp goes 0x2, 0x82,
    // 0x20AC.
    uint32_t cp = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (s[i + k] & 0x3F);
    }
    // The shortest form is required: C0 80 decodes to 0, which is below 0x80, so it is refused.
    const bool ok = !(len == 2 && cp < 0x80) && !(len == 3 && cp < 0x800) &&
                    !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) && !(cp >= 0xD800 && cp <= 0xDFFF);
    return ok ? len : 0;
}

}  // namespace

std::string validUtf8(std::string text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    // Most text is whole: kept as it is, with no copy; its ASCII runs are
    // passed over eight bytes at a time.
    size_t i = 0;
    for (;;) {
        uint64_t word;
        // memcpy reads the word at any alignment, and the mask tests the top bit of all eight
        // bytes at once, so byte order does not matter.
        while (i + sizeof word <= n && (std::memcpy(&word, s + i, sizeof word), (word & 0x8080808080808080ull) == 0))
            i += sizeof word;
        // A length of 0 means either the end or a bad byte; comparing i with n after the loop
        // tells them apart.
        const size_t len = i < n ? sequenceAt(s, n, i) : 0;
        if (len == 0) break;
        i += len;
    }
    if (i == n) return text;
    std::string out(text, 0, i);
    out.reserve(n + 8);
    while (i < n) {
        if (const size_t len = sequenceAt(s, n, i)) {
            out.append(text, i, len);
            i += len;
        } else {
            // Only one byte is skipped, so a sequence cut short gives one U+FFFD per byte: E2 82
            // followed by "x" becomes two of them and "x".
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

Conversation::Conversation(std::weak_ptr<Outlet> outlet, LinkMaker makeLink, Limits limits, std::string peer)
    : mOutlet(std::move(outlet)), mMakeLink(std::move(makeLink)), mLimits(limits), mPeer(std::move(peer))
{
}

Conversation::~Conversation() { onClosed(); }

void Conversation::onClosed()
{
    mStage = Stage::Closing;
    // Moving the link out leaves mLink null, so the destructor's call after an earlier onClosed
    // does not close it twice.
    if (auto link = std::move(mLink)) link->close();
}

void Conversation::closeWith(uint16_t code, const std::string& reason, bool now)
{
    // The first close wins: later reasons are neither logged nor sent.
    if (mStage == Stage::Closing) return;
    note(mPeer, "closed (" + std::to_string(code) + "): " + reason);
    mStage = Stage::Closing;
    if (auto out = mOutlet.lock()) out->close(code, reasonOf(reason), now);
}

bool Conversation::backlogged(Outlet& out)
{
    // Checked before each send. With a bound of 4096, a message still goes out at 4095 unsent, and
    // at 4096 the socket is closed and the queue dropped.
    if (out.unsent() < mLimits.maxUnsent) return false;
    closeWith(kCloseBacklog, "more than " + std::to_string(mLimits.maxUnsent) + " unsent messages", true);
    return true;
}

void Conversation::error(const json& id, const Error& e)
{
    auto out = mOutlet.lock();
    if (out && !backlogged(*out)) out->send(errorText(id, e));
}

void Conversation::answer(const json& id, const Outcome& outcome)
{
    auto out = mOutlet.lock();
    if (!out || backlogged(*out)) return;
    if (outcome.error) out->send(errorText(id, *outcome.error));
    else if (!outcome.wireResult.empty()) out->send(validUtf8(resultText(id, outcome.wireResult)));
    else out->send(resultText(id, outcome.result));
}

void Conversation::onMessage(std::string_view text)
{
    if (mStage == Stage::Closing) return;
    const auto now = Clock::now();
    // The count restarts with the first message that comes a second or more after the window
    // began.
    if (now - mWindow >= std::chrono::seconds(1)) {
        mWindow = now;
        mInWindow = 0;
    }
    ++mInWindow;
    // Refused messages count too, and the higher bound is tested first because passing it passes
    // the lower one as well. With the defaults, messages 1 to 50 are read, 51 to 200 get an error
    // each, and the 201st closes the socket.
    if (mInWindow > mLimits.closePerSecond)
        return closeWith(kCloseTooFast, "more than " + std::to_string(mLimits.closePerSecond) + " messages in a second",
                         false);
    if (mInWindow > mLimits.messagesPerSecond)
        return error(nullptr, refusal(Refusal::TooFast, "more than " + std::to_string(mLimits.messagesPerSecond) +
                                                            " messages in a second; this one was not read"));
    ReadOutcome read = readRequest(text, mLimits.maxMessageBytes);
    if (!read.request) return error(read.id, read.error);
    Request& request = *read.request;
    // A request whose op is null counts as no login, so once the socket is ready it goes on to
    // perform.
    const bool isLogin = request.op && request.op->op == Op::Login;
    switch (mStage) {
    case Stage::AwaitLogin:
        if (!isLogin) return error(request.id, refusal(Refusal::NotLoggedIn, "the first message is the login"));
        return login(std::move(request));
    case Stage::LoggingIn:
        return error(request.id, refusal(Refusal::LoginPending, "the login has not been answered yet"));
    case Stage::Ready:
        if (isLogin) return error(request.id, refusal(Refusal::AlreadyLoggedIn, "the socket is logged in already"));
        if (mPending >= mLimits.maxPending)
            return error(request.id, refusal(Refusal::Busy, std::to_string(mPending) +
                                                                " requests of this socket are still running"));
        return perform(std::move(request));
    case Stage::Closing:
        return;
    }
}

void Conversation::login(Request request)
{
    // Set before the link is made and asked, since the login's callback ignores an outcome that
    // finds any other stage.
    mStage = Stage::LoggingIn;
    // Events come on the socket's thread, from the step that read them.
    std::weak_ptr<Conversation> self = weak_from_this();
    // The conversation owns the link, so a strong pointer in a callback the link keeps would hold
    // both alive in a ring.
    mLink = mMakeLink([self](std::string text) {
        if (auto me = self.lock()) me->onEvent(std::move(text));
    });
    const std::string user = request.body.at("user").get<std::string>();
    std::string password = request.body.at("password").get<std::string>();
    // Overwrites the characters left in the JSON body, which must come after the copy above is
    // taken.
    std::fill(request.body["password"].get_ref<std::string&>().begin(),
              request.body["password"].get_ref<std::string&>().end(), '\0');
    mLink->login(user, std::move(password), [self, id = request.id, user](Outcome outcome) {
        auto me = self.lock();
        if (!me || me->mStage != Stage::LoggingIn) return;
        me->answer(id, outcome);
        // The error answer is already queued and the close is not immediate, so the client gets
        // the answer before the close.
        if (outcome.error) {
            note(me->mPeer, "the login of " + user + " was refused: " + outcome.error->text);
            return me->closeWith(kCloseLoginRefused, "login refused: " + outcome.error->name, false);
        }
        note(me->mPeer, "logged in as " + user);
        me->mStage = Stage::Ready;
    });
}

void Conversation::perform(Request request)
{
    ++mPending;
    const bool logout = request.op && request.op->op == Op::Logout;
    auto shared = std::make_shared<Request>(std::move(request));
    std::weak_ptr<Conversation> self = weak_from_this();
    // The callback shares ownership of the request, so the reference given to run stays valid
    // until the outcome comes, and its id is there for the answer.
    mLink->run(*shared, [self, shared, logout](Outcome outcome) {
        auto me = self.lock();
        if (!me) return;
        // Counted down before the stage is looked at, so each outcome frees its place under
        // maxPending.
        --me->mPending;
        if (me->mStage == Stage::Closing) return;
        me->answer(shared->id, outcome);
        // A logout closes the socket after its answer, whatever the outcome was.
        if (logout) me->closeWith(kCloseLogout, "logged out", false);
    });
}

void Conversation::onEvent(std::string text)
{
    if (mStage == Stage::Closing) return;
    auto out = mOutlet.lock();
    if (!out || backlogged(*out)) return;
    out->send(validUtf8(std::move(text)));
}

void Conversation::tick()
{
    // The deadline runs from the conversation's construction and applies only until a login
    // message is taken up.
    if (mStage == Stage::AwaitLogin && Clock::now() - mOpened > mLimits.loginWithin)
        return closeWith(kCloseLoginTimeout, "no login in time", false);
    if (mStage != Stage::Ready || !mLink) return;
    if (auto why = mLink->ended()) closeWith(kCloseSessionEnded, "the session ended: " + *why, false);
}

}  // namespace gateway
