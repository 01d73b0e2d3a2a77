#pragma once
// Address of an SDL process: (node, application, process number, instance),
// optionally a process name that is not turned into a number.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Sdl/runtime/SdlLocalNode.h"

class SdlByteWriter;
class SdlByteReader;

// Construction that leaves the fields as the storage had them: for a
// signal's header that its send writes whole before anything reads it.
struct SdlLeftUnset {
    explicit constexpr SdlLeftUnset() = default;
};
inline constexpr SdlLeftUnset kLeftUnset{};

class SdlProcessId {
public:
    constexpr SdlProcessId()
        : mSdlProcessName(nullptr), mSdlNodeId(0), mSdlAppId(0), mSdlProcessNumber(0), mSdlProcessInstance(0)
    {
    }
    constexpr explicit SdlProcessId(SdlLeftUnset) {}
    SdlProcessId(uint32_t processNumber, uint32_t instance);
    SdlProcessId(uint32_t nodeId, uint32_t processNumber, uint32_t instance);
    SdlProcessId(uint32_t nodeId, uint32_t appId, uint32_t processNumber, uint32_t instance);
    explicit SdlProcessId(const char* name);
    SdlProcessId(uint32_t nodeId, uint32_t appId, const char* name, uint32_t defaultNumber, uint32_t instance);
    SdlProcessId(uint32_t nodeId, const char* name, uint32_t instance);

    void setProcessId(uint32_t nodeId, uint32_t appId, const char* name, uint32_t defaultNumber, uint32_t instance);
    // The same for a name that need not end in a zero (a received one).
    void setProcessId(uint32_t nodeId, uint32_t appId, std::string_view name, uint32_t defaultNumber,
                      uint32_t instance);
    void setProcessId(uint32_t nodeId, uint32_t appId, uint32_t processNumber, uint32_t instance);
    void reset() { *this = SdlProcessId(); }

    int compare(const SdlProcessId& other) const;
    bool operator<(const SdlProcessId& o) const { return compare(o) < 0; }
    bool operator>(const SdlProcessId& o) const { return compare(o) > 0; }
    bool operator==(const SdlProcessId& o) const { return compare(o) == 0; }
    bool operator!=(const SdlProcessId& o) const { return compare(o) != 0; }

    bool isNull() const { return mSdlNodeId == 0 && mSdlAppId == 0 && mSdlProcessNumber == 0 && mSdlProcessInstance == 0; }
    bool isLocal() const
    {
        uint64_t nodeThenApp;
        std::memcpy(&nodeThenApp, &mSdlNodeId, sizeof nodeThenApp);
        return SdlLocalNode::isPair(nodeThenApp);
    }

    // Name of the process (see the rules in the .cpp); nullptr when none is known.
    const char* processName() const;
    bool hasName() const { return mSdlProcessName != nullptr; }

    void printBrief(char* buffer, size_t size) const;
    void printBrief(std::string& text) const;
    void print(std::string& text) const;

    // The 20-byte image; the name reference is written as 0 and ignored on reading.
    void writeImage(SdlByteWriter& w) const;
    bool readImage(SdlByteReader& r);

    uint32_t nodeId() const { return mSdlNodeId; }
    uint32_t appId() const { return mSdlAppId; }
    uint32_t processNumber() const { return mSdlProcessNumber; }
    uint32_t instance() const { return mSdlProcessInstance; }

    const std::string* mSdlProcessName;   // entry of the shared name set
    uint32_t mSdlNodeId;
    uint32_t mSdlAppId;
    uint32_t mSdlProcessNumber;
    uint32_t mSdlProcessInstance;

    static constexpr size_t kImageSize = 20;
};
// isLocal reads the node and the application as one word.
static_assert(offsetof(SdlProcessId, mSdlAppId) == offsetof(SdlProcessId, mSdlNodeId) + sizeof(uint32_t));

struct SdlProcessIdHash {
    size_t operator()(const SdlProcessId& id) const
    {
        return id.mSdlProcessInstance == 1 ? id.mSdlProcessNumber : id.mSdlProcessInstance;
    }
};

struct SdlProcessIdEq {
    bool operator()(const SdlProcessId& a, const SdlProcessId& b) const { return a == b; }
};

// Built-in process numbers.
enum : uint32_t {
    kIllegalProcessNumber = 0,
    kNetworkServiceNumber = 1,
    kApplicationRootNumber = 2,
    kTimerServiceNumber = 3,
    kLinkServiceNumber = 4,
    kResolverServiceNumber = 5,
};

// The built-in ids on the local node and application, instance 1.
SdlProcessId SdlIllegalPID();
SdlProcessId SdlNetworkServicePID();
SdlProcessId SdlApplicationRootPID();
SdlProcessId SdlTimerServicePID();
SdlProcessId SdlLinkServicePID();
SdlProcessId SdlResolverServicePID();
