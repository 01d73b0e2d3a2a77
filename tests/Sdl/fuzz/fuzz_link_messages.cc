// Random bytes on a link: the protocol frames them into messages as the
// socket would hand them over, the handler of an accepted link reads each
// message, and every signal body is unmarshalled; a signal that reads must
// marshal to a body that reads back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <string>

#include <ace/INET_Addr.h>

#include "Sdl/link/SdlLink.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/link/SdlLinkHandler.h"
#include "Sdl/link/SdlLinkProtocol.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetSignals.h"
#include "tests/Sdl/FakeLinkSocket.h"
#include "support/runtime/SdlTestRuntime.h"

namespace {
constexpr unsigned kPeerNode = 2, kPeerApp = 100;
constexpr int kLinkPort = 2555, kPeerPort = 4000;

// Every trace line composed, as in service, and none kept: a run is long.
class QuietLog : public SdlSystemLog {
public:
    QuietLog() : SdlSystemLog(256, 2000, nullptr)
    {
        disableFileWrites();
        init();
    }
};

// Node 1, application 200, with a link to (2, 100) that waits for its peer.
struct LinkSide {
    LinkSide()
    {
        rt.installed.use(&SdlRuntimeServices::systemLog, &quiet);
        ACE_INET_Addr a;
        a.set(static_cast<u_short>(kLinkPort), "127.0.0.1", 1, AF_INET);
        lc = SdlLinkControl::create(SdlProcessId(), pid, a);
        lc->add(kPeerNode, kPeerApp, "127.0.0.2", kPeerPort);
        lc->startAcceptor();
        lc->startLink(kPeerNode, kPeerApp);
        rt.drain();
    }
    // The link control's thread ends before the program's statics do.
    ~LinkSide()
    {
        lc->shutdown();
        eventually([&] {
            rt.drain();
            return SdlLinkControl::myType()->numOfCurrentInstances == 0;
        });
        rt.drain();
    }
    QuietLog quiet;
    TestRuntime rt;
    SdlProcessId pid;
    SdlLinkControl* lc = nullptr;
};

// Made for the first input and kept for every other; ended at exit.
LinkSide& linkSide()
{
    static LinkSide* side = nullptr;
    if (!side) {
        side = new LinkSide;
        std::atexit([] { delete side; });
    }
    return *side;
}

void crash(const char* what)
{
    std::fprintf(stderr, "fuzz_link_messages: %s\n", what);
    __builtin_trap();
}

void checkBody(const std::string& body)
{
    std::unique_ptr<SdlSignal> s(SdlLinkHandler::fromByteStream(body.data(), static_cast<int>(body.size())));
    if (!s) return;
    std::string out(static_cast<size_t>(SdlLinkMsg::kMarshalBufferSize), '\0');
    const int n = SdlLinkHandler::toByteStream(s.get(), out.data(), SdlLinkMsg::kMarshalBufferSize);
    if (n == 0) return;   // too big to send: traced
    out.resize(static_cast<size_t>(n));
    std::unique_ptr<SdlSignal> back(SdlLinkHandler::fromByteStream(out.data(), n));
    if (!back) crash("a marshalled signal does not read back");
    std::string again(static_cast<size_t>(SdlLinkMsg::kMarshalBufferSize), '\0');
    const int m = SdlLinkHandler::toByteStream(back.get(), again.data(), SdlLinkMsg::kMarshalBufferSize);
    if (m != n || again.compare(0, static_cast<size_t>(m), out) != 0) crash("a signal read back marshals otherwise");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LinkSide& side = linkSide();
    SdlLinkHandler* handler = side.lc->getValidSdlLink(kPeerNode, kPeerApp)->handler();
    {
        SdlRecursiveMutexGuard g(side.lc->processMutex());
        SdlConnectionInd ind;
        ind.peerIPAddress = "127.0.0.2";
        ind.mSenderPid = SdlProcessId(1, 200, 95, 1);
        handler->acceptConnectionAttempt(ind);
    }
    // The protocol asks for a chunk at a time; the input answers each read
    // with as many of its bytes as its next byte chooses, as long as it lasts.
    FakeLinkSocket socket;
    SdlLinkProtocol protocol(&socket, &SdlLinkProtocolFactory::instance());
    protocol.start();
    size_t at = 0;
    while (!socket.closed && !socket.reads.empty() && at < size) {
        const int want = socket.reads.back().first;
        socket.reads.clear();
        if (want <= 0) break;
        const size_t n = std::min({static_cast<size_t>(want), size - at, static_cast<size_t>(1 + data[at] * 7)});
        std::string chunk(reinterpret_cast<const char*>(data) + at, n);
        at += n;
        protocol.handleReadComplete(chunk.data(), static_cast<int>(n));
    }
    // Each whole message to the handler, as the link control passes it on.
    SdlQueueSizes sizes;
    while (side.rt.queued() > 0) {
        std::unique_ptr<SdlSignal> s(side.rt.router.queue().getSignalFromAQueue(sizes));
        if (!s || s->mSignalId != SdlDataInd::myType.id) continue;
        SdlDataInd& ind = static_cast<SdlDataInd&>(*s);
        const SdlDataBuffer& b = ind.sdlDataBuffer;
        // The messages side by side, each whole: the protocol cut them so.
        for (int off = 0; off < b.length();) {
            SdlLinkMsg::MsgHeader h;
            if (!SdlLinkMsg::readHeader(b.data() + off, b.length() - off, h) || h.totalSize < 8 ||
                h.totalSize > static_cast<uint32_t>(b.length() - off))
                crash("an indication holds a message that is not whole");
            if (h.msgType == SdlLinkMsg::SdlSig)
                checkBody(std::string(b.data() + off + SdlLinkMsg::kHeaderSize, h.totalSize - SdlLinkMsg::kHeaderSize));
            off += static_cast<int>(h.totalSize);
        }
        SdlRecursiveMutexGuard g(side.lc->processMutex());
        handler->process(ind);
    }
    {
        SdlRecursiveMutexGuard g(side.lc->processMutex());
        handler->deleteLink();
        side.lc->startLink(kPeerNode, kPeerApp);
    }
    side.rt.drain();
    return 0;
}
