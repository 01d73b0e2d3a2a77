#include "Sdl/net/SdlConnectionRateGuard.h"

#include <arpa/inet.h>
#include <sys/time.h>

#include <cstring>
#include <string>

#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"

SdlDoSIndType SdlDoSInd::myType;

void SdlDoSInd::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData("AppCorr: ");
    b.addData(appCorr);
    b.addData(" PeerIPAddr: ");
    b.addData(peerIPAddress.c_str());
}

namespace {
SdlClock* gClock = nullptr;

SdlTimeValue timeOfDay()
{
    if (gClock) return gClock->now();
    timeval tv;
    gettimeofday(&tv, nullptr);
    return SdlTimeValue{tv.tv_sec, tv.tv_usec};
}

sockaddr_in6 keyOf(const ACE_INET_Addr& a)
{
    sockaddr_in6 k;
    std::memset(&k, 0, sizeof k);
    std::memcpy(&k, a.get_addr(), a.get_size() < static_cast<int>(sizeof k) ? a.get_size() : sizeof k);
    return k;
}

bool keyOf(const char* address, int family, sockaddr_in6& k)
{
    std::memset(&k, 0, sizeof k);
    if (!address) return false;
    if (family == AF_INET6) {
        k.sin6_family = AF_INET6;
        return inet_pton(AF_INET6, address, &k.sin6_addr) == 1;
    }
    sockaddr_in* v4 = reinterpret_cast<sockaddr_in*>(&k);
    v4->sin_family = AF_INET;
    return inet_pton(AF_INET, address, &v4->sin_addr) == 1;
}

std::string textOf(const sockaddr_in6& k)
{
    char t[INET6_ADDRSTRLEN] = {};
    if (k.sin6_family == AF_INET6)
        inet_ntop(AF_INET6, &k.sin6_addr, t, sizeof t);
    else
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&k)->sin_addr, t, sizeof t);
    return t;
}
}  // namespace

bool dosipv6cmp::operator()(const sockaddr_in6& a, const sockaddr_in6& b) const
{
    if (a.sin6_family != b.sin6_family) return a.sin6_family < b.sin6_family;
    if (a.sin6_family == AF_INET) {
        uint32_t x = reinterpret_cast<const sockaddr_in*>(&a)->sin_addr.s_addr;
        uint32_t y = reinterpret_cast<const sockaddr_in*>(&b)->sin_addr.s_addr;
        return x < y;
    }
    return std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) < 0;
}

DoSConnectionsData::DoSConnectionsData(const SdlProcessId& owner, unsigned interval, unsigned connsAllowed,
                                       bool reset, unsigned maxMapSize)
    : mOwner(owner), mInterval(interval), mConnsAllowed(connsAllowed), mReset(reset), mMaxMapSize(maxMapSize)
{
}

bool DoSConnectionsData::checkAddr(const ACE_INET_Addr& peer, unsigned amount, bool* alarm)
{
    SdlTimeValue now = timeOfDay();
    if (alarm) *alarm = false;
    SdlMutexGuard g(mMapMutex);
    if (mMaxMapSize != 0 && mDoSConnectionsMap.size() >= mMaxMapSize) {
        SdlNetTrace::errorf("DoSConnectionsMap at limit size = %zu. clearing..", mDoSConnectionsMap.size());
        mDoSConnectionsMap.clear();
    }
    sockaddr_in6 key = keyOf(peer);
    DoSConnectionRecord& r = mDoSConnectionsMap[key];
    if (r.count == 0) {
        r.count = 1;
        r.lastAttempt = now;
        r.attempts = amount;
        return true;
    }
    if (!SdlNetworkService::mDoSFlag || r.clear) {
        ++r.count;
        return true;
    }
    int64_t elapsed = (now.sec - r.lastAttempt.sec) * 1000 + (now.usec - r.lastAttempt.usec) / 1000;
    if (mInterval <= static_cast<uint64_t>(elapsed)) {
        r.alarm = true;
        r.lastAttempt = now;
        r.attempts = amount;
        ++r.count;
        return true;
    }
    if (mConnsAllowed != 0 && r.attempts < mConnsAllowed) {
        r.attempts += amount;
        ++r.count;
        return true;
    }
    if (r.alarm) {
        std::string who = textOf(key);
        if (mConnsAllowed != 0)
            SdlNetTrace::errorf("Potential DoS Attacker %s (%d:%d)", who.c_str(), static_cast<int>(elapsed),
                                static_cast<int>(r.attempts));
        else
            SdlNetTrace::errorf("Potential DoS Attacker %s (%d:0)", who.c_str(), static_cast<int>(elapsed));
        if (alarm) *alarm = true;
        r.alarm = false;
    }
    if (mReset) r.lastAttempt = now;
    return false;
}

void DoSConnectionsData::removeAddr(const char* address, int family)
{
    sockaddr_in6 key;
    if (!keyOf(address, family, key)) return;
    SdlMutexGuard g(mMapMutex);
    auto it = mDoSConnectionsMap.find(key);
    if (it == mDoSConnectionsMap.end()) return;
    if (it->second.count > 0) --it->second.count;
    if (it->second.count == 0) mDoSConnectionsMap.erase(it);
}

void DoSConnectionsData::ignoreAddr(const char* address, int family)
{
    sockaddr_in6 key;
    if (!keyOf(address, family, key)) return;
    SdlMutexGuard g(mMapMutex);
    auto it = mDoSConnectionsMap.find(key);
    if (it != mDoSConnectionsMap.end()) it->second.clear = true;
}

bool DoSConnectionsData::record(const char* address, int family, DoSConnectionRecord& out)
{
    sockaddr_in6 key;
    if (!keyOf(address, family, key)) return false;
    SdlMutexGuard g(mMapMutex);
    auto it = mDoSConnectionsMap.find(key);
    if (it == mDoSConnectionsMap.end()) return false;
    out = it->second;
    return true;
}

size_t DoSConnectionsData::size()
{
    SdlMutexGuard g(mMapMutex);
    return mDoSConnectionsMap.size();
}

unsigned DoSConnectionsData::addRef()
{
    SdlMutexGuard g(mMapMutex);
    return ++mRefCount;
}

unsigned DoSConnectionsData::subRef()
{
    SdlMutexGuard g(mMapMutex);
    return --mRefCount;
}

SdlDoSConnectionsMap::SdlDoSConnectionsMap(const SdlDoSConnectionsMap& o) : mpDoSConnectionsData(o.mpDoSConnectionsData)
{
    if (mpDoSConnectionsData) mpDoSConnectionsData->addRef();
}

SdlDoSConnectionsMap& SdlDoSConnectionsMap::operator=(const SdlDoSConnectionsMap& o)
{
    if (mpDoSConnectionsData == o.mpDoSConnectionsData) return *this;
    release();
    mpDoSConnectionsData = o.mpDoSConnectionsData;
    if (mpDoSConnectionsData) mpDoSConnectionsData->addRef();
    return *this;
}

SdlDoSConnectionsMap::~SdlDoSConnectionsMap() { release(); }

void SdlDoSConnectionsMap::release()
{
    if (mpDoSConnectionsData && mpDoSConnectionsData->subRef() == 0) delete mpDoSConnectionsData;
    mpDoSConnectionsData = nullptr;
}

bool SdlDoSConnectionsMap::createDoSData(const SdlProcessId& owner, unsigned interval, unsigned connsAllowed,
                                         bool reset, unsigned maxMapSize)
{
    if (mpDoSConnectionsData) return false;
    mpDoSConnectionsData = new DoSConnectionsData(owner, interval, connsAllowed, reset, maxMapSize);
    return true;
}

bool SdlDoSConnectionsMap::checkAddr(const ACE_INET_Addr& peer, unsigned amount, bool* alarm)
{
    return mpDoSConnectionsData ? mpDoSConnectionsData->checkAddr(peer, amount, alarm) : true;
}

void SdlDoSConnectionsMap::removeAddr(const char* address, int family)
{
    if (mpDoSConnectionsData) mpDoSConnectionsData->removeAddr(address, family);
}

void SdlDoSConnectionsMap::ignoreAddr(const char* address, int family)
{
    if (mpDoSConnectionsData) mpDoSConnectionsData->ignoreAddr(address, family);
}

void SdlDoSConnectionsMap::setClock(SdlClock* clock) { gClock = clock; }
