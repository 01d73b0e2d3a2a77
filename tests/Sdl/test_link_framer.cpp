// The link framer: the stream cut into runs of signal messages and single
// control messages whatever the chunks, a bad size stops it, and the buffer
// a burst grew is given back once its messages are taken.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sdl/link/SdlLinkFramer.h"
#include "Sdl/link/SdlLinkMessages.h"

namespace {

using namespace SdlLinkMsg;

std::string signalMessage(size_t body, char fill = 's')
{
    return buildHeader(static_cast<uint32_t>(kHeaderSize + body), SdlSig) + std::string(body, fill);
}

std::string poll() { return buildControl(PollReq, 7, 100); }

// Each piece as its kind and message count.
struct Taken {
    SdlLinkFramer::Kind kind;
    size_t messages;
    bool operator==(const Taken&) const = default;
};

std::vector<Taken> takeAll(SdlLinkFramer& f, size_t maxMessages)
{
    std::vector<Taken> taken;
    while (f.hasMessage()) {
        const SdlLinkFramer::Piece p = f.next(maxMessages);
        taken.push_back({p.kind, p.messages});
        if (p.kind == SdlLinkFramer::Bad) break;
    }
    return taken;
}

struct SplitCase {
    const char* name;
    std::string stream;
    size_t chunk;         // bytes per append
    size_t maxMessages;
    std::vector<Taken> taken;
};

TEST(LinkFramer, CutsRunsOfSignalsAndControlMessagesAloneWhateverTheChunks)
{
    using K = SdlLinkFramer::Kind;
    const std::string three = signalMessage(10) + signalMessage(0) + signalMessage(300);
    const SplitCase cases[] = {
        {.name = "signals whole", .stream = three, .chunk = 4096, .maxMessages = 64, .taken = {{K::Signals, 3}}},
        {.name = "signals a byte at a time", .stream = three, .chunk = 1, .maxMessages = 64,
         .taken = {{K::Signals, 1}, {K::Signals, 1}, {K::Signals, 1}}},
        {.name = "a run cut at its count", .stream = three, .chunk = 4096, .maxMessages = 2,
         .taken = {{K::Signals, 2}, {K::Signals, 1}}},
        {.name = "a control message ends a run", .stream = signalMessage(5) + poll() + signalMessage(5),
         .chunk = 4096, .maxMessages = 64, .taken = {{K::Signals, 1}, {K::Control, 1}, {K::Signals, 1}}},
        {.name = "control messages one at a time", .stream = poll() + poll(), .chunk = 4096, .maxMessages = 64,
         .taken = {{K::Control, 1}, {K::Control, 1}}},
        {.name = "a size below the header", .stream = signalMessage(5) + buildHeader(4, SdlSig), .chunk = 4096,
         .maxMessages = 64, .taken = {{K::Signals, 1}, {K::Bad, 0}}},
        {.name = "a body above the largest read",
         .stream = buildHeader(kHeaderSize + kMaxBodyRead + 1, SdlSig), .chunk = 4096, .maxMessages = 64,
         .taken = {{K::Bad, 0}}},
        {.name = "the largest body", .stream = signalMessage(kMaxBodyRead), .chunk = 4096, .maxMessages = 64,
         .taken = {{K::Signals, 1}}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        SdlLinkFramer f;
        std::vector<Taken> taken;
        for (size_t at = 0; at < c.stream.size(); at += c.chunk) {
            f.compact();
            f.append(c.stream.data() + at, std::min(c.chunk, c.stream.size() - at));
            for (const Taken& t : takeAll(f, c.maxMessages)) taken.push_back(t);
        }
        EXPECT_EQ(taken, c.taken);
    }
}

TEST(LinkFramer, PiecesCarryTheMessagesBytes)
{
    SdlLinkFramer f;
    const std::string a = signalMessage(20, 'a'), b = signalMessage(30, 'b');
    const std::string both = a + b + poll();
    f.append(both.data(), both.size());
    ASSERT_TRUE(f.hasMessage());
    const SdlLinkFramer::Piece run = f.next(64);
    EXPECT_EQ(std::string(run.data, run.length), a + b);
    ASSERT_TRUE(f.hasMessage());
    const SdlLinkFramer::Piece control = f.next(64);
    EXPECT_EQ(std::string(control.data, control.length), poll());
    EXPECT_FALSE(f.hasMessage());
}

// A burst of reads grows the buffer; once its messages are taken the buffer
// goes back to a few KB, the unfinished message kept whole.
TEST(LinkFramer, GivesBackABurstsBufferOnceItsMessagesAreTaken)
{
    struct Case {
        const char* name;
        size_t unfinished;   // bytes of a next message after the burst
        bool givenBack;
    };
    const Case cases[] = {
        {.name = "drained", .unfinished = 0, .givenBack = true},
        {.name = "a header's start left", .unfinished = 3, .givenBack = true},
        {.name = "a small message's start left", .unfinished = 1000, .givenBack = true},
        // Moved at every read of it, a large message would be copied over
        // and over: its buffer stays until it is whole.
        {.name = "a large message's start left", .unfinished = 40000, .givenBack = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdlLinkFramer f;
        std::string burst;
        for (int i = 0; i < 200; ++i) burst += signalMessage(600);
        const std::string next = signalMessage(c.unfinished + 100, 'n');
        burst += next.substr(0, c.unfinished);
        f.append(burst.data(), burst.size());
        EXPECT_GT(f.capacity(), SdlLinkFramer::kKeptBytes);
        size_t messages = 0;
        while (f.hasMessage()) messages += f.next(64).messages;
        EXPECT_EQ(messages, 200u);
        EXPECT_EQ(f.buffered(), c.unfinished);
        EXPECT_EQ(f.capacity() <= SdlLinkFramer::kKeptBytes, c.givenBack) << f.capacity();
        // The unfinished message completes as if nothing had moved.
        f.compact();
        f.append(next.data() + c.unfinished, next.size() - c.unfinished);
        ASSERT_TRUE(f.hasMessage());
        const SdlLinkFramer::Piece p = f.next(64);
        EXPECT_EQ(std::string(p.data, p.length), next);
        EXPECT_FALSE(f.hasMessage());
        EXPECT_LE(f.capacity(), SdlLinkFramer::kKeptBytes);
    }
}

// Small reads that each drain the buffer never pass the kept size, so a
// quiet link's reads cost no allocation of their own.
TEST(LinkFramer, SmallReadsKeepTheirBuffer)
{
    SdlLinkFramer f;
    const std::string m = signalMessage(200);
    f.append(m.data(), m.size());
    while (f.hasMessage()) f.next(64);
    const size_t held = f.capacity();
    const char* at = nullptr;
    for (int i = 0; i < 100; ++i) {
        f.compact();
        f.append(m.data(), m.size());
        ASSERT_TRUE(f.hasMessage());
        const SdlLinkFramer::Piece p = f.next(64);
        if (i == 0) at = p.data;
        EXPECT_EQ(p.data, at) << "the buffer was made anew at read " << i;
        EXPECT_FALSE(f.hasMessage());
    }
    EXPECT_EQ(f.capacity(), held);
}

}  // namespace
