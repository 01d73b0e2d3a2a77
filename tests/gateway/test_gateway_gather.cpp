// The gathered writes beneath a gateway WebSocket: what Beast frames while
// a write runs goes to the socket in the next write, whole, in order; a
// failed write is told and ends the writes after it; the close's teardown
// waits for the close frame to be taken. The frames are packed by hand.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "tools/gateway/GatherStream.h"

namespace gatewaytest {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using gateway::GatherStream;

// What the fake socket was given and what it gives: each write's bytes, one
// entry a write; a write's end held while `hold`; the bytes a read finds.
struct Wire {
    std::vector<std::string> writes;
    bool hold = false;
    // Ends of the writes begun while hold was set, oldest first, kept for release() to run.
    std::vector<std::function<void()>> held;
    // Read when a write ends, not when it starts, and kept until the next release: after
    // release(error) an unheld write would fail too, and a plain release() sets success again.
    beast::error_code failNext;
    std::string in;
    // Set while a read waits for bytes, empty otherwise. Calling it completes that read from in.
    std::function<void()> reading;
    bool tornDown = false;

    // Ends the held writes with this result. An end merely posts its handler, so the stream hears
    // of it once settle() runs the io_context.
    void release(beast::error_code ec = {})
    {
        failNext = ec;
        // The list is emptied before the ends run, so a write held later waits for a release of
        // its own.
        for (auto ends = std::exchange(held, {}); auto& end : ends) end();
    }
};

// The layer beneath the GatherStream. What it is given and told to do lives in the Wire, which it
// points to without owning, so a test can still read the recorded writes after the stream is
// destroyed.
class FakeSocket {
public:
    using executor_type = net::io_context::executor_type;
    FakeSocket(net::io_context& io, Wire& wire) : mExecutor(io.get_executor()), mWire(&wire) {}
    executor_type get_executor() const noexcept { return mExecutor; }
    Wire& wire() { return *mWire; }

    template <class Buffers>
    size_t read_some(const Buffers&, beast::error_code& ec)
    {
        // Blocking calls fail here and in write_some, so the blocking ws.write() in frame() can
        // succeed only if the layer above keeps the bytes instead of passing them straight down.
        ec = net::error::operation_not_supported;
        return 0;
    }
    template <class Buffers>
    size_t write_some(const Buffers&, beast::error_code& ec)
    {
        ec = net::error::operation_not_supported;
        return 0;
    }
    template <class Buffers, class Token>
    auto async_write_some(const Buffers& b, Token&& token)
    {
        return net::async_initiate<Token, void(beast::error_code, size_t)>(
            [this](auto handler, const Buffers& buffers) {
                // The buffer sequence is joined into one string, so a write makes one entry
                // however many pieces it was gathered from.
                std::string bytes(beast::buffer_bytes(buffers), '\0');
                net::buffer_copy(net::buffer(bytes), buffers);
                mWire->writes.push_back(bytes);
                // The handler may be move-only, while std::function needs a copyable callable; the
                // shared pointer bridges the two.
                auto end = [this, n = bytes.size(), h = std::make_shared<decltype(handler)>(std::move(handler))] {
                    const beast::error_code ec = mWire->failNext;
                    // Posted because an Asio handler must not run inside the call that starts its
                    // operation. A failed write reports 0 bytes and a good one the full count;
                    // partial writes are not simulated.
                    net::post(mExecutor, [h, ec, n] { std::move(*h)(ec, ec ? 0 : n); });
                };
                if (mWire->hold) mWire->held.push_back(end);
                else end();
            },
            token, b);
    }
    template <class Buffers, class Token>
    auto async_read_some(const Buffers& b, Token&& token)
    {
        return net::async_initiate<Token, void(beast::error_code, size_t)>(
            [this](auto handler, const Buffers& buffers) {
                auto h = std::make_shared<decltype(handler)>(std::move(handler));
                mWire->reading = [this, h, buffers] {
                    const size_t n = net::buffer_copy(buffers, net::buffer(mWire->in));
                    // Bytes that did not fit the reader's buffers stay for the next read.
                    mWire->in.erase(0, n);
                    net::post(mExecutor, [h, n] { std::move(*h)(beast::error_code{}, n); });
                };
                // With in empty the read stays pending until a test fills in and calls reading.
                // The exchange clears reading first, so the same read is not completed twice.
                if (!mWire->in.empty()) std::exchange(mWire->reading, {})();
            },
            token, b);
    }
    void close() {}

private:
    executor_type mExecutor;
    Wire* mWire;
};

// This and the two teardown functions are customization points that Beast finds by
// argument-dependent lookup, so they have to stay in FakeSocket's own namespace, outside the
// unnamed one below.
inline void beast_close_socket(FakeSocket& s) { s.close(); }

void teardown(beast::role_type, FakeSocket& s, beast::error_code& ec)
{
    s.wire().tornDown = true;
    ec = {};
}

template <class Handler>
void async_teardown(beast::role_type, FakeSocket& s, Handler&& handler)
{
    s.wire().tornDown = true;
    net::post(s.get_executor(), [h = std::forward<Handler>(handler)]() mutable { std::move(h)(beast::error_code{}); });
}

namespace {

using Ws = websocket::stream<GatherStream<FakeSocket>>;

// Runs what is ready, a bounded number of rounds.
void settle(net::io_context& io)
{
    // poll() stops the context when it runs out of work, and a stopped context runs nothing until
    // restarted. The last restart leaves it ready for the next call.
    for (int i = 0; i < 100 && io.poll() > 0; ++i) io.restart();
    io.restart();
}

// The socket opened on an upgrade request already read; its answer's write
// is taken off the wire.
void open(Ws& ws, net::io_context& io, Wire& wire)
{
    http::request<http::string_body> upgrade{http::verb::get, "/api/v1/ws", 11};
    upgrade.set(http::field::host, "127.0.0.1");
    upgrade.set(http::field::upgrade, "websocket");
    upgrade.set(http::field::connection, "upgrade");
    upgrade.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    upgrade.set(http::field::sec_websocket_version, "13");
    bool accepted = false;
    ws.async_accept(upgrade, [&](beast::error_code ec) { accepted = !ec; });
    settle(io);
    ASSERT_TRUE(accepted);
    ASSERT_EQ(wire.writes.size(), 1u);
    EXPECT_EQ(wire.writes[0].rfind("HTTP/1.1 101", 0), 0u) << wire.writes[0];
    wire.writes.clear();
    // Text messages start with 0x81 (final frame, opcode 1); binary ones would start with 0x82 and
    // miss the expected bytes below.
    ws.text(true);
}

void frame(Ws& ws, const std::string& text)
{
    beast::error_code ec;
    ws.write(net::buffer(text), ec);
    ASSERT_FALSE(ec) << ec.message();
}

// A socket opened, each write's end told, the writes' ends held.
struct Opened {
    // io and wire are declared before ws because ws is built on both and must be destroyed first.
    net::io_context io;
    Wire wire;
    std::unique_ptr<Ws> ws = std::make_unique<Ws>(io, wire);
    std::vector<beast::error_code> told;

    Opened()
    {
        open(*ws, io, wire);
        // Set after the handshake, so told counts the test's own writes and not the upgrade
        // answer. Holding starts later still, since a held answer would keep open() from
        // finishing.
        gather().onWritten([this](beast::error_code ec) { told.push_back(ec); });
        wire.hold = true;
    }
    GatherStream<FakeSocket>& gather() { return ws->next_layer(); }
};

std::string bytes(std::initializer_list<int> b)
{
    std::string out;
    for (int c : b) out += static_cast<char>(c);
    return out;
}

}  // namespace

TEST(GatewayGather, MessagesFramedWhileAWriteRunsGoWholeInTheNextWrite)
{
    const std::string long126(126, 'x');
    struct Row {
        const char* name;
        std::vector<std::string> first;   // framed while no write runs
        std::vector<std::string> during;  // framed while the first write runs
        std::vector<std::string> wire;    // each write's bytes
    };
    const Row rows[] = {
        {.name = "one, then two while it runs",
         .first = {"a"},
         .during = {"bc", "def"},
         .wire = {bytes({0x81, 0x01}) + "a", bytes({0x81, 0x02}) + "bc" + bytes({0x81, 0x03}) + "def"}},
        {.name = "two before the flush",
         .first = {"a", "bc"},
         .during = {},
         .wire = {bytes({0x81, 0x01}) + "a" + bytes({0x81, 0x02}) + "bc"}},
        {.name = "a length in two bytes",
         .first = {long126},
         .during = {"z"},
         .wire = {bytes({0x81, 0x7E, 0x00, 0x7E}) + long126, bytes({0x81, 0x01}) + "z"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Opened s;
        Ws& ws = *s.ws;
        Wire& wire = s.wire;
        GatherStream<FakeSocket>& gather = s.gather();
        for (const auto& m : row.first) frame(ws, m);
        EXPECT_TRUE(wire.writes.empty()) << "framing alone writes nothing";
        gather.flush();
        EXPECT_TRUE(gather.writing());
        size_t waiting = 0;
        for (const auto& m : row.during) {
            frame(ws, m);
            // Two header bytes are right for an unmasked message under 126 bytes; a longer one in
            // during would need four or more.
            waiting += m.size() + 2;
        }
        gather.flush();
        EXPECT_EQ(wire.writes.size(), 1u) << "no second write while the first runs";
        // The running write counts as unsent until it ends. In the first row that is 3 bytes
        // running plus 4 and 5 waiting, 12 in all.
        EXPECT_EQ(gather.unsent(), wire.writes[0].size() + waiting);
        // A release ends one write, and settling lets the next one start and be held. The first
        // row takes two rounds; the bound keeps a stream that goes on writing from looping
        // forever.
        for (int i = 0; i < 4 && !wire.held.empty(); ++i) {
            wire.release();
            settle(s.io);
        }
        EXPECT_EQ(wire.writes, row.wire);
        // One success told per write, not per message: the first row frames three messages and
        // hears two.
        EXPECT_EQ(s.told, std::vector<beast::error_code>(row.wire.size()));
        EXPECT_FALSE(gather.writing());
        EXPECT_EQ(gather.unsent(), 0u);
    }
}

TEST(GatewayGather, AFailedWriteIsToldAndTheWritesAfterItFail)
{
    Opened s;
    frame(*s.ws, "a");
    s.gather().flush();
    frame(*s.ws, "bc");
    bool sent = false;
    s.gather().whenSent([&] { sent = true; });
    s.wire.release(net::error::connection_reset);
    settle(s.io);
    ASSERT_EQ(s.told, std::vector<beast::error_code>{net::error::connection_reset});
    EXPECT_TRUE(sent) << "a wait for the bytes sent ends with the failure";
    EXPECT_EQ(s.wire.writes.size(), 1u) << "what waited behind the failed write is not written";
    EXPECT_EQ(s.gather().unsent(), 0u);
    beast::error_code ec;
    // The failure is remembered: a later message gets the same error at once, without reaching the
    // wire.
    s.ws->write(net::buffer(std::string("d")), ec);
    EXPECT_EQ(ec, net::error::connection_reset);
    EXPECT_EQ(s.wire.writes.size(), 1u);
}

TEST(GatewayGather, AWriteThatEndsAfterItsSocketIsGoneTouchesNothing)
{
    Opened s;
    frame(*s.ws, "a");
    s.gather().flush();
    s.ws.reset();
    s.wire.release(net::error::operation_aborted);
    settle(s.io);
    // told belongs to Opened and outlives the stream, so a late callback would show up here.
    EXPECT_TRUE(s.told.empty());
    EXPECT_EQ(s.wire.writes.size(), 1u);
}

TEST(GatewayGather, TheCloseFrameFollowsTheMessagesAndTheTeardownWaitsForIt)
{
    Opened s;
    net::io_context& io = s.io;
    Wire& wire = s.wire;
    frame(*s.ws, "a");
    s.gather().flush();
    bool closed = false;
    s.ws->async_close(websocket::close_code::normal, [&](beast::error_code ec) { closed = !ec; });
    settle(io);
    ASSERT_EQ(wire.writes.size(), 1u);
    wire.release();
    settle(io);
    // The close (1000) in the write after the message's.
    ASSERT_EQ(wire.writes.size(), 2u);
    // 0x88 is a final close frame, 0x02 its length, and 0x03E8 is 1000.
    EXPECT_EQ(wire.writes[1], bytes({0x88, 0x02, 0x03, 0xE8}));
    // The peer's close, masked with a zero key, while the close frame's write runs.
    wire.in = bytes({0x88, 0x82, 0x00, 0x00, 0x00, 0x00, 0x03, 0xE8});
    // If no read is pending yet, the next one finds the bytes in in by itself.
    if (wire.reading) std::exchange(wire.reading, {})();
    settle(io);
    EXPECT_FALSE(wire.tornDown) << "torn down before the close frame was taken";
    EXPECT_FALSE(closed);
    // Ends the close frame's write, the last thing the teardown was waiting for.
    wire.release();
    settle(io);
    EXPECT_TRUE(wire.tornDown);
    EXPECT_TRUE(closed);
}

}  // namespace gatewaytest
