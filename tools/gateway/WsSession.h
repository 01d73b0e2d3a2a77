#pragma once
// One WebSocket on its io thread: its reads handed to the conversation, its
// messages written in order, its close with a code and a reason; the
// socket's client-library session runs on the same thread, so an event
// read from the server is written to the socket by the thread that decoded
// it. A message goes to the socket at once when no write runs; those that
// come while one runs wait, and all of them go in the next write, one
// system call (GatherStream.h). Instantiated once for each stream
// (WsPlain.cpp, WsTls.cpp).

#include <cstdio>
#include <cstring>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "tools/gateway/Conversation.h"
#include "tools/gateway/Edge.h"
#include "tools/gateway/GatherStream.h"
#include "tools/gateway/Link.h"

namespace gateway {

namespace wsdetail {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;

constexpr std::chrono::seconds kHardCloseAfter{5};
// Room for the messages to send that a socket keeps once they are sent.
constexpr size_t kQueueKept = 4;

inline void note(const std::string& text) { std::fprintf(stderr, "plexor-gateway: %s\n", text.c_str()); }

template <class Stream>
class WsSession : public Outlet, public std::enable_shared_from_this<WsSession<Stream>> {
public:
    WsSession(Stream&& stream, std::shared_ptr<Server::State> state, std::string peer)
        : mWs(std::move(stream)), mState(std::move(state)), mPeer(std::move(peer)), mTick(mWs.get_executor()),
          mHardClose(mWs.get_executor())
    {
        ++mState->sockets;
    }
    ~WsSession() override { --mState->sockets; }

    void run(HttpRequest request)
    {
        mWs.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        mWs.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& r) { r.set(http::field::server, "plexor-gateway"); }));
        // Past the answered bound, up to four times it, a message gets an
        // error answer; past that the socket closes (1009).
        mWs.read_message_max(mState->options.limits.maxMessageBytes * 4);
        beast::get_lowest_layer(mWs).expires_never();
        mWs.text(true);
        gather().onWritten([this](beast::error_code ec) { written(ec); });
        mWs.async_accept(request, beast::bind_front_handler(&WsSession::accepted, this->shared_from_this()));
    }

    void send(std::string text) override
    {
        if (mClosing) return;
        mQueue.push_back(std::move(text));
        if (!gather().writing()) writeQueued();
    }
    void close(uint16_t code, std::string reason, bool now) override
    {
        if (mClosing) return;
        mClosing = true;
        mReason = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
        if (now) {
            // The write running stays; the messages waiting are dropped.
            emptyQueue();
            // A peer that reads nothing never takes the close either.
            mHardClose.expires_after(kHardCloseAfter);
            mHardClose.async_wait([self = this->shared_from_this()](beast::error_code ec) {
                if (!ec) beast::get_lowest_layer(self->mWs).close();
            });
        }
        if (!gather().writing()) closeNow();
    }
    void post(std::function<void()> f) override { net::post(mWs.get_executor(), std::move(f)); }
    size_t unsent() const override { return mQueue.size() + mInWrite; }

private:
    void accepted(beast::error_code ec)
    {
        if (ec) return;
        note(mPeer + ": WebSocket opened");
        // The session beneath on this socket's thread.
        LinkMaker makeLink = [executor = mWs.get_executor(), server = mState->server](std::function<void(std::string)> out) {
            return std::make_shared<Link>(executor, server, std::move(out));
        };
        mConversation = std::make_shared<Conversation>(this->weak_from_this(), std::move(makeLink),
                                                       mState->options.limits, mPeer);
        tick();
        read();
    }
    void tick()
    {
        mTick.expires_after(std::chrono::seconds(1));
        mTick.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (ec || self->mDone) return;
            self->mConversation->tick();
            self->tick();
        });
    }
    void read()
    {
        mWs.async_read(mBuffer, beast::bind_front_handler(&WsSession::received, this->shared_from_this()));
    }
    void received(beast::error_code ec, size_t)
    {
        if (ec) return finish(ec);
        std::string text = beast::buffers_to_string(mBuffer.data());
        // A login's bytes held the password; an idle socket keeps no buffer.
        const net::mutable_buffer held = mBuffer.data();
        std::memset(held.data(), 0, held.size());
        mBuffer.consume(mBuffer.size());
        mBuffer.shrink_to_fit();
        if (!mWs.got_text())
            send(errorText(nullptr, refusal(Refusal::NotJson, "a binary message; the gateway reads JSON text")));
        else
            mConversation->onMessage(text);
        // A login's text held the password.
        std::fill(text.begin(), text.end(), '\0');
        read();
    }
    GatherStream<Stream>& gather() { return mWs.next_layer(); }
    const GatherStream<Stream>& gather() const { return mWs.next_layer(); }
    // Every message waiting framed by Beast into the gathered buffer, and
    // the buffer sent in one write.
    void writeQueued()
    {
        if (mQueue.empty()) return;
        beast::error_code ec;
        for (const std::string& text : mQueue) {
            mWs.write(net::buffer(text), ec);
            if (ec) break;
        }
        mInWrite = mQueue.size();
        emptyQueue();
        if (ec) return fail(ec);
        // The write's end comes back through written(); the session is kept
        // for it as for any operation of its socket.
        mKeep = this->shared_from_this();
        gather().flush();
        if (!gather().writing()) mKeep.reset();
    }
    void written(beast::error_code ec)
    {
        mInWrite = 0;
        auto self = std::move(mKeep);
        if (ec) return finish(ec);
        if (!mQueue.empty()) return writeQueued();
        if (mClosing) closeNow();
    }
    void fail(beast::error_code ec)
    {
        mKeep.reset();
        finish(ec);
    }
    // Drained or dropped: a queue that grew in a burst gives its room back.
    void emptyQueue()
    {
        if (mQueue.capacity() > kQueueKept) std::vector<std::string>().swap(mQueue);
        else mQueue.clear();
    }
    void closeNow()
    {
        if (mCloseSent) return;
        mCloseSent = true;
        mWs.async_close(mReason, [self = this->shared_from_this()](beast::error_code ec) { self->finish(ec); });
    }
    void finish(beast::error_code)
    {
        if (mDone) return;
        mDone = true;
        mTick.cancel();
        mHardClose.cancel();
        if (mConversation) mConversation->onClosed();
        note(mPeer + ": WebSocket closed");
    }

    websocket::stream<GatherStream<Stream>> mWs;
    std::shared_ptr<Server::State> mState;
    std::string mPeer;
    net::steady_timer mTick;
    net::steady_timer mHardClose;
    beast::flat_buffer mBuffer;
    // The messages waiting for the write running to end, and how many that write carries.
    std::vector<std::string> mQueue;
    size_t mInWrite = 0;
    // The session while a write of its socket runs.
    std::shared_ptr<WsSession> mKeep;
    std::shared_ptr<Conversation> mConversation;
    websocket::close_reason mReason;
    bool mClosing = false;
    bool mCloseSent = false;
    bool mDone = false;
};

}  // namespace wsdetail

}  // namespace gateway
