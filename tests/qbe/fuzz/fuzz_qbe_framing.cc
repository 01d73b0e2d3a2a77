// Random bytes on a client connection: the framing asks for the prefix and
// then the body it announces, and each read is answered with exactly the
// bytes it asked for, as the connection completes a whole read. Every
// frame handed over must be its prefix and the body that prefix announced,
// never above the largest body; a length the framing refuses closes the
// connection, and nothing is read after that. The first byte picks TLS
// (the certificate notice once, before the first frame) and read pauses.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "qbe/QbeTCPProtocol.h"
#include "Sdl/net/SdlStreamTransport.h"

namespace {
void crash(const char* what)
{
    std::fprintf(stderr, "fuzz_qbe_framing: %s\n", what);
    __builtin_trap();
}

class InputPort : public QbeStreamPort {
public:
    bool initiateRead(int count, bool partial, int max) override
    {
        if (closed) crash("a read after the close");
        if (partial) crash("a partial read");
        if (count < 0 || count > max) {
            closed = true;
            return false;
        }
        want = count;
        return true;
    }
    bool isTls() const override { return tls; }
    bool mayRead(bool& paused) override
    {
        paused = pauses > 0;
        if (paused) --pauses;
        return !paused;
    }
    void deliverFrame(std::vector<char> frame) override
    {
        if (frame.size() < Qbe::kPrefixSize) crash("a frame shorter than its prefix");
        const QbeTCPPrefix p = QbeTCPPrefix::read(reinterpret_cast<const unsigned char*>(frame.data()));
        if (p.msgSize < 0 || static_cast<uint32_t>(p.msgSize) > Qbe::kMaxBody) crash("a body above the bound");
        if (frame.size() != Qbe::kPrefixSize + static_cast<size_t>(p.msgSize)) crash("a frame not as announced");
        if (tls && certificates != 1) crash("a TLS frame before its certificate notice");
        ++frames;
    }
    void deliverCertificateInfo() override
    {
        if (!tls || ++certificates > 1) crash("a certificate notice not once, or not on TLS");
    }

    bool tls = false;
    bool closed = false;
    int want = -1;
    int pauses = 0;
    int certificates = 0;
    size_t frames = 0;
};

// The framing writes nothing of its own here.
class NoSocket : public SdlStreamTransport {
public:
    ssize_t read(char*, size_t) override { return 0; }
    ssize_t writev(const iovec*, size_t) override { return 0; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    InputPort port;
    port.tls = data[0] & 1;
    port.pauses = (data[0] >> 1) & 3;
    NoSocket socket;
    QbeTCPProtocol framing(port, socket);
    framing.start();
    size_t at = 1;
    for (int wakeups = 0; !port.closed && at < size;) {
        if (port.want < 0) {
            // Paused: the queues drained, the framing reads on.
            if (++wakeups > 8) crash("no read asked for after the wakeups");
            framing.wakeup();
            continue;
        }
        const size_t n = static_cast<size_t>(port.want);
        if (size - at < n) break;   // the rest never comes
        // An exact copy, so a read past the bytes is caught.
        const std::vector<char> chunk(data + at, data + at + n);
        at += n;
        port.want = -1;
        framing.handleReadComplete(chunk.data(), static_cast<int>(n));
    }
    return 0;
}
