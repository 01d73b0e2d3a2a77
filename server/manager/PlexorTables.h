#pragma once
// The manager's tables: the connection records of both address families,
// the queue of logins waiting for a slot and the logins in progress, with
// the budget rule that releases queued logins.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Sdl/net/SdlX509Certificate.h"
#include "signals/DbSignalRecords.h"
#include "signals/SignalsPlxrTypes.h"

namespace plexor_manager {

enum Family : unsigned { kFamilyV4 = 0, kFamilyV6 = 1, kFamilies = 2 };

// Connection types of a handle.
constexpr uint32_t kConnectionSocket = 1;
constexpr uint32_t kConnectionRelayed = 2;

inline CCtiConnectionHandle socketHandle(const SdlProcessId& socket)
{
    CCtiConnectionHandle h;
    h.mConnectionPid = socket;
    h.mConnectionType = kConnectionSocket;
    return h;
}

// The connections counter of the program's counter set.
constexpr uint32_t kConnectionsCounter = 6;

// A handle's four numbers as traces print them.
struct HandleText {
    explicit HandleText(const CCtiConnectionHandle& h)
        : node(static_cast<int>(h.mConnectionPid.nodeId())), app(static_cast<int>(h.mConnectionPid.appId())),
          number(static_cast<int>(h.mConnectionPid.processNumber())),
          instance(static_cast<int>(h.mConnectionPid.instance()))
    {
    }
    int node, app, number, instance;
};

// What the manager keeps of one client connection.
struct CtiConnectionInfo {
    uint32_t mConnectionId = 0;   // a trace label, not unique
    SdlProcessId mCtiHandlerPid;  // null until a provider is initialised or opened
    uint32_t mPriority = 0;
    std::wstring mLoginUserId;   // a name-and-password login's name, as the client sent it
    std::string mPeerIpAddr;
    int mPeerPort = 0;
    CCtiConnectionHandle mConnHandle;
    std::string mInstanceId;
    int mListenPort = 0;
    bool mTls = false;
    CtiAuthenticationType mAuthType = AuthType_UserName;
    // From the TLS connection's certificate report.
    std::string mCipher;
    std::string mX509Name;
    CtiCertTime mX509peerCert_notAfter;
    SdlX509Certificate mX509peerCert;   // only a certificate the cluster's proxy did not issue
};

typedef CtiHashMap<CCtiConnectionHandle, CtiConnectionInfo, CCtiConnectionHandleHash, CCtiConnectionHandleEq>
    CtiConnectionMap;

class CtiConnections {
public:
    // The record and its family, IPv4 first; null when neither holds it.
    CtiConnectionInfo* find(const CCtiConnectionHandle& h, Family* family = nullptr);
    // Stores the record in the family's table (replacing one of that handle),
    // the newest of the connections that have sent no provider open.
    void add(Family family, const CtiConnectionInfo& info);
    bool remove(const CCtiConnectionHandle& h);
    size_t size() const { return mTables[kFamilyV4].size() + mTables[kFamilyV6].size(); }
    size_t size(Family f) const { return mTables[f].size(); }
    // The connection's provider open arrived: it is one of those waiting no more.
    void openArrived(const CCtiConnectionHandle& h);
    // Connections that have sent no provider open, and the oldest of them.
    size_t unopened() const { return mUnopened.size(); }
    bool oldestUnopened(CCtiConnectionHandle& out) const;
    // Calls f(record) for every record, IPv4 first.
    template <class F>
    void forEach(F f) const
    {
        for (const CtiConnectionMap& table : mTables)
            for (const auto& entry : table) f(entry.second);
    }

private:
    void forgetArrival(const CCtiConnectionHandle& h);

    CtiConnectionMap mTables[kFamilies];
    // Connections without a provider open by their order of arrival.
    std::map<uint64_t, CCtiConnectionHandle> mUnopened;
    CtiHashMap<CCtiConnectionHandle, uint64_t, CCtiConnectionHandleHash, CCtiConnectionHandleEq> mArrival;
    uint64_t mArrivals = 0;
};

// Connections that have sent no provider open may hold three quarters of
// "MaxCTIConnections" (rounded up): the rest is kept for those that have.
size_t unopenedBound(size_t maxConnections);

// One login waiting for a slot: its connection and that connection's id.
struct CtiLoginQueueEntry {
    CCtiConnectionHandle mHandle;
    uint32_t mConnectionId = 0;
};

class CtiLoginQueue {
public:
    static constexpr uint32_t kLowestPriority = 1;
    static constexpr uint32_t kNormalPriority = 2;
    static constexpr uint32_t kHighestPriority = 3;
    static constexpr uint32_t kSubQueues = 4;

    // Priorities outside lowest..highest are queued at the normal one.
    static uint32_t findSubQueue(uint32_t priority);
    void add(const CtiLoginQueueEntry& entry, uint32_t priority, Family family);
    // Highest priority first, first in first out within one; false when empty.
    bool getFirst(Family family, CtiLoginQueueEntry& out);
    size_t length(Family family) const { return mLength[family]; }
    size_t length() const { return mLength[kFamilyV4] + mLength[kFamilyV6]; }

private:
    std::deque<CtiLoginQueueEntry> mSubQueues[kFamilies][kSubQueues];
    size_t mLength[kFamilies] = {0, 0};
};

class CtiLoginsInProgress {
public:
    // Records the login under the next instance number, which it returns.
    uint32_t add(const CCtiConnectionHandle& h, Family family);
    void remove(const CCtiConnectionHandle& h);
    bool contains(const CCtiConnectionHandle& h) const;
    size_t size(Family family) const { return mLogins[family].size(); }
    size_t size() const { return size(kFamilyV4) + size(kFamilyV6); }
    uint32_t instanceId() const { return mInstanceId; }
    // The family's logins released up to the instance number, that one included.
    std::vector<CCtiConnectionHandle> releasedUpTo(Family family, uint32_t instance) const;

private:
    CtiHashMap<CCtiConnectionHandle, uint32_t, CCtiConnectionHandleHash, CCtiConnectionHandleEq> mLogins[kFamilies];
    uint32_t mInstanceId = 0;
};

// Logins a tick may release for one family: half of the free share of
// maxLogins, rounded up. The share is maxLogins / 2 but at least 1, so a
// limit of 0 or 1 still lets logins through one at a time.
// Letters a to z upper-cased, for keys compared without regard to case.
std::wstring upperAscii(std::wstring text);
std::string upperAscii(std::string text);

uint32_t loginsToRelease(uint32_t maxLogins, size_t inProgress);

// 0 when the text is an IPv4-mapped IPv6 address (the text becomes its
// dotted IPv4 part), 1 for another IPv6 address, 3 when it does not parse.
enum MappedResult : int { kV4Mapped = 0, kPlainV6 = 1, kUnparsable = 3 };
MappedResult isAddressV4Mapped(std::string& text);

}  // namespace plexor_manager
