#pragma once
// What a session checks and builds around the bridge signals: requests go to
// the bridge or are answered with an error, answers and events are taken only
// when they belong to this session, and the client's data is bounded on the
// way in and out. The session process calls these; they keep no state but
// the book of pending request ids the session owns.

#include <cstdint>
#include <optional>
#include <set>

#include "signals/SignalsSupplementaryBridge.h"

// The operations a client asks of the bridge.
enum class BridgeOperation { kAllocate, kDeallocate, kModify, kDropParticipant, kExisting };

// The failure text a client gets for an operation.
const char* bridgeFailureText(BridgeOperation op);

// The result a request gets when no call-control node can take it.
constexpr uint32_t kBridgeNoCallControlNode = 0x8CCC0017;
// Slots of the client's existing-resource event.
constexpr size_t kClientConnectionSlots = 32;

// The request ids a session has sent to the bridge and not yet seen answered.
class BridgeRequestBook {
public:
    // False when the id is already pending: the new request is to be refused.
    bool sent(uint32_t requestId) { return mPending.insert(requestId).second; }
    // True once for a pending id, which is then cleared.
    bool take(uint32_t requestId) { return mPending.erase(requestId) == 1; }
    bool pending(uint32_t requestId) const { return mPending.count(requestId) == 1; }
    size_t size() const { return mPending.size(); }

private:
    std::set<uint32_t> mPending;
};

// Who may speak to this session about bridge resources.
struct BridgeSessionView {
    CTI_ULONG handlerId = 0;                    // this session's handler id
    const std::set<CTI_ULONG>* openedDevices = nullptr;   // device ids this session opened
    std::optional<SdlProcessId> route;          // the process the chosen route delivers through
};

enum class BridgeVerdict { kAccept, kUnknownRequest, kForeignDevice, kWrongSender };
const char* bridgeVerdictText(BridgeVerdict v);

// An answer: its request id must be pending (then cleared), its device this
// session's, and its sender the route's process.
BridgeVerdict checkBridgeAnswer(BridgeRequestBook& book, const BridgeSessionView& session, uint32_t requestId,
                                const CCtiApiDeviceHandle& device, const SdlProcessId& sender);
// An event carries no request id: device and sender decide.
BridgeVerdict checkBridgeEvent(const BridgeSessionView& session, const CCtiApiDeviceHandle& device, const SdlProcessId& sender);

// Where a request goes: the bridge's process, or an error for the client.
struct BridgeRouting {
    std::optional<SdlProcessId> to;
    uint32_t result = 0;          // the client's error when there is no route
    const char* failureText = nullptr;
};
BridgeRouting routeBridgeRequest(BridgeOperation op, const std::optional<SdlProcessId>& bridge);

// What the client hears of an answer: success, or its failure code with the operation's text.
struct BridgeClientAnswer {
    uint32_t requestId = 0;
    uint32_t result = 0;
    const char* failureText = nullptr;   // set when result is not 0
};
BridgeClientAnswer clientAnswerOf(BridgeOperation op, uint32_t requestId, uint32_t mResult);

// The client's pass-through data into a request: the count as given, at most
// the capacity's bytes.
template <class Msg>
void setPassThrough(Msg& m, const unsigned char* data, uint32_t clientCount)
{
    m.dataLength = clientCount;
    m.passThruData.set(data, clientCount);
}

// The connections of an existing resource as the client's event holds them:
// the count bounded by the client's slots and the record's, the slots behind it 0.
uint32_t clientConnections(const ExistingMediaResourceEventMsg& m, uint32_t (&slots)[kClientConnectionSlots]);
