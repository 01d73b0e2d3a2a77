#pragma once
// Per-peer-address rate guard: counts how often a peer comes within a window
// and refuses it once it came too often. Shared by a listener and its
// connections (connections per window), or owned by one connection (bytes or
// datagrams per window).

#include <netinet/in.h>

#include <cstdint>
#include <map>

#include <ace/INET_Addr.h>

#include "Sdl/net/SdlNetBuffers.h"
#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlTimers.h"

struct DoSConnectionRecord {
    SdlTimeValue lastAttempt;
    uint32_t count = 0;
    uint32_t attempts = 0;
    bool clear = false;
    bool alarm = true;
};

// Orders peers by IP address alone (not port, flow label or scope).
struct dosipv6cmp {
    bool operator()(const sockaddr_in6& a, const sockaddr_in6& b) const;
};

class DoSConnectionsData {
public:
    DoSConnectionsData(const SdlProcessId& owner, unsigned interval, unsigned connsAllowed, bool reset,
                       unsigned maxMapSize);

    bool checkAddr(const ACE_INET_Addr& peer, unsigned amount, bool* alarm);
    void removeAddr(const char* address, int family);
    void ignoreAddr(const char* address, int family);
    unsigned addRef();
    unsigned subRef();

    // For tests: the record of a peer (a copy), false when there is none.
    bool record(const char* address, int family, DoSConnectionRecord& out);
    size_t size();

    SdlProcessId mOwner;
    uint32_t mInterval;
    uint32_t mConnsAllowed;
    bool mReset;
    uint32_t mMaxMapSize;
    uint32_t mRefCount = 1;
    SdlMutex mMapMutex;
    std::map<sockaddr_in6, DoSConnectionRecord, dosipv6cmp> mDoSConnectionsMap;
};

class SdlDoSConnectionsMap {
public:
    SdlDoSConnectionsMap() = default;
    SdlDoSConnectionsMap(const SdlDoSConnectionsMap& o);
    SdlDoSConnectionsMap& operator=(const SdlDoSConnectionsMap& o);
    ~SdlDoSConnectionsMap();

    bool createDoSData(const SdlProcessId& owner, unsigned interval, unsigned connsAllowed, bool reset,
                       unsigned maxMapSize);
    bool checkAddr(const ACE_INET_Addr& peer, unsigned amount, bool* alarm);
    bool checkAddr(const ACE_INET_Addr& peer, bool* alarm) { return checkAddr(peer, 1, alarm); }
    void removeAddr(const char* address, int family);
    void ignoreAddr(const char* address, int family);
    DoSConnectionsData* data() const { return mpDoSConnectionsData; }

    // The time of day the guard reads; tests drive their own (null: the system's).
    static void setClock(SdlClock* clock);

private:
    void release();
    DoSConnectionsData* mpDoSConnectionsData = nullptr;
};

// Tells an owner about a peer the guard refused. Not rebuilt from its name.
class SdlDoSIndType : public SdlSignalTypeNoCreate {
public:
    SdlDoSIndType() : SdlSignalTypeNoCreate("SdlDoSInd") {}
};

class SdlDoSInd : public SdlSignal {
public:
    static SdlDoSIndType myType;
    SdlDoSInd() : SdlSignal(myType) {}
    SdlDoSInd(unsigned corr, const SdlStringBuffer& peer) : SdlSignal(myType), appCorr(corr), peerIPAddress(peer) {}
    SdlSignal* createCopy() const override { return new SdlDoSInd(*this); }
    uint32_t traceFlag() const override { return 0x20000000u; }
    void dumpData(SdlDumpDataBuffer& b) const override;

    uint32_t appCorr = 0;
    SdlStringBuffer peerIPAddress;
};
