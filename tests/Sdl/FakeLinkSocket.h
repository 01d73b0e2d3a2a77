#pragma once
// A socket for the link protocol without a network: it records the reads the
// protocol asks for and the bytes it writes, and whether it was closed.

#include <string>
#include <utility>
#include <vector>

#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/runtime/SdlProcessControl.h"

class FakeLinkSocket : public SdlSocket {
public:
    FakeLinkSocket() : SdlSocket(SdlStringBuffer("SdlLinkProtocol"), SdlProcessId(), type()) {}
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("LinkFakeSocket", sizeof(FakeLinkSocket));
        return t;
    }
    void fireSignal(SdlSignal&) override {}
    bool initiateRead(int n, bool, int max) override
    {
        reads.push_back({n, max});
        if (n < 0 || n > max) closed = true;
        return !closed;
    }
    bool initiateWrite(const char* d, int len) override
    {
        writes.emplace_back(d, static_cast<size_t>(len));
        return true;
    }
    bool initiateWrite(const char*, int, const sockaddr_storage*, unsigned) override { return false; }
    bool initiateSendfile(const char*, int&, unsigned) override { return false; }
    void initiateClose(int) override { closed = true; }
    int handle() const override { return fd; }
    void setPid(const SdlProcessId& pid) { mkProcessId = pid; }
    int fd = -1;
    std::vector<std::pair<int, int>> reads;
    std::vector<std::string> writes;
    bool closed = false;
};
