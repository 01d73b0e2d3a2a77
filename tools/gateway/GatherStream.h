#pragma once
// The stream beneath a WebSocket, whose writes are gathered: every frame
// Beast writes (a message's, a pong, the close) is appended to a buffer
// that goes to the socket in one write, and what is written while that
// write runs goes in the next one. A socket that several messages wait for
// takes them all in one system call. Reads pass straight through.
//
// One thread uses it (the socket's): Beast's frames are whole by the time
// write_some returns, so frames never interleave.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>

namespace gateway {

// Room a socket keeps between writes, in one buffer; a burst's larger
// buffer is given back, as is the second while nothing waits.
constexpr size_t kGatherKept = 1024;

template <class Inner>
class GatherStream {
public:
    using executor_type = typename Inner::executor_type;
    using next_layer_type = Inner;

    template <class... A>
    explicit GatherStream(A&&... innerArgs) : mInner(std::forward<A>(innerArgs)...), mState(std::make_shared<State>())
    {
    }
    // A write's end that comes after the stream is gone touches nothing.
    ~GatherStream() { mState->gone = true; }
    GatherStream(const GatherStream&) = delete;
    GatherStream& operator=(const GatherStream&) = delete;

    executor_type get_executor() noexcept { return mInner.get_executor(); }
    Inner& next_layer() noexcept { return mInner; }
    const Inner& next_layer() const noexcept { return mInner; }

    // Bytes appended and not yet taken by the socket (the write running included).
    size_t unsent() const { return mState->fill.size() + mState->out.size(); }
    bool writing() const { return mState->writing; }
    // Told after each write to the socket ends, with its error (none: all taken).
    void onWritten(std::function<void(boost::beast::error_code)> f) { mState->written = std::move(f); }
    // Sends what was appended, unless a write runs: then it goes after it.
    void flush()
    {
        State& s = *mState;
        if (s.writing || s.fill.empty() || s.failed) return;
        s.writing = true;
        s.out.swap(s.fill);
        boost::asio::async_write(mInner, boost::asio::buffer(s.out),
                                 [this, state = mState](boost::beast::error_code ec, size_t) {
                                     if (!state->gone) wrote(ec);
                                 });
    }
    // Runs f once every byte appended so far has gone (or failed to).
    void whenSent(std::function<void()> f)
    {
        State& s = *mState;
        if (!s.writing && (s.fill.empty() || s.failed)) return boost::asio::post(mInner.get_executor(), std::move(f));
        s.sent.push_back(std::move(f));
        flush();
    }

    // ---- What Beast's websocket stream calls.
    template <class Buffers>
    size_t read_some(const Buffers& b, boost::beast::error_code& ec)
    {
        return mInner.read_some(b, ec);
    }
    template <class Buffers>
    size_t read_some(const Buffers& b)
    {
        return mInner.read_some(b);
    }
    template <class Buffers, class Token>
    auto async_read_some(const Buffers& b, Token&& token)
    {
        return mInner.async_read_some(b, std::forward<Token>(token));
    }
    // Appends; the socket takes the bytes at the next flush.
    template <class Buffers>
    size_t write_some(const Buffers& b, boost::beast::error_code& ec)
    {
        ec = mState->failed;
        return ec ? 0 : append(b);
    }
    template <class Buffers>
    size_t write_some(const Buffers& b)
    {
        boost::beast::error_code ec;
        const size_t n = write_some(b, ec);
        if (ec) throw boost::system::system_error(ec);
        return n;
    }
    // Beast's own frames (pong, close): appended, sent at once, and taken
    // as written; a failure is told to the next write and to onWritten.
    template <class Buffers, class Token>
    auto async_write_some(const Buffers& b, Token&& token)
    {
        return boost::asio::async_initiate<Token, void(boost::beast::error_code, size_t)>(
            [this](auto handler, const Buffers& buffers) {
                boost::beast::error_code ec;
                const size_t n = write_some(buffers, ec);
                flush();
                boost::asio::post(mInner.get_executor(),
                                  [h = std::move(handler), ec, n]() mutable { std::move(h)(ec, n); });
            },
            token, b);
    }

private:
    struct State {
        std::string fill;   // appended since the last write began
        std::string out;    // the write running
        bool writing = false;
        bool gone = false;
        boost::beast::error_code failed;
        std::function<void(boost::beast::error_code)> written;
        std::vector<std::function<void()>> sent;
    };

    template <class Buffers>
    size_t append(const Buffers& b)
    {
        size_t n = 0;
        for (auto it = boost::asio::buffer_sequence_begin(b); it != boost::asio::buffer_sequence_end(b); ++it) {
            const boost::asio::const_buffer part(*it);
            mState->fill.append(static_cast<const char*>(part.data()), part.size());
            n += part.size();
        }
        return n;
    }
    void wrote(boost::beast::error_code ec)
    {
        State& s = *mState;
        s.writing = false;
        if (ec) {
            s.failed = ec;
            s.fill.clear();
        }
        s.out.clear();
        if (s.fill.empty()) {
            // Idle: the buffer just sent takes what comes next, if it is small.
            s.fill.swap(s.out);
            std::string().swap(s.out);
            if (s.fill.capacity() > kGatherKept) std::string().swap(s.fill);
        } else if (s.out.capacity() > kGatherKept) {
            std::string().swap(s.out);
        }
        // The callback may end the stream's owner, and the stream with it.
        auto keep = mState;
        if (s.written) s.written(ec);
        if (keep->gone) return;
        flush();
        if (!s.writing)
            for (auto sent = std::exchange(s.sent, {}); auto& f : sent) f();
    }

    Inner mInner;
    std::shared_ptr<State> mState;
};

// The close's teardown, once the close frame and all before it have gone.
template <class Inner>
void teardown(boost::beast::role_type role, GatherStream<Inner>& s, boost::beast::error_code& ec)
{
    using boost::beast::websocket::teardown;
    teardown(role, s.next_layer(), ec);
}

template <class Inner, class Handler>
void async_teardown(boost::beast::role_type role, GatherStream<Inner>& s, Handler&& handler)
{
    auto h = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
    s.whenSent([&s, role, h] {
        using boost::beast::websocket::async_teardown;
        async_teardown(role, s.next_layer(), std::move(*h));
    });
}

}  // namespace gateway
