/*
 * Decides whether bridge answers and events belong to a session, picks where a request goes and
 * builds what the client is told. An answer passes the same sender and device checks as an event
 * before its request id is used up. The failure texts are literals, so the pointers handed out
 * stay valid for the whole program.
 */
#include "signals/SignalsSupplementaryBridgeChecks.h"

#include <algorithm>

namespace {

struct OperationText {
    BridgeOperation op;
    const char* failure;
};
constexpr OperationText kOperationTexts[] = {
    {BridgeOperation::kAllocate, "allocate media resource failure"},
    {BridgeOperation::kDeallocate, "deallocate media resource failure"},
    {BridgeOperation::kModify, "update media resource failure"},
    {BridgeOperation::kDropParticipant, "remove media resource connection failure"},
    {BridgeOperation::kExisting, "existing media resource request failure"},
};

}  // namespace

const char* bridgeFailureText(BridgeOperation op)
{
    for (const OperationText& t : kOperationTexts)
        if (t.op == op) return t.failure;
    // An operation without a row in the table ends here, so a new enumerator gets this general
    // text rather than a compile error.
    return "media resource failure";
}

const char* bridgeVerdictText(BridgeVerdict v)
{
    switch (v) {
    case BridgeVerdict::kAccept: return "accepted";
    case BridgeVerdict::kUnknownRequest: return "request id not pending";
    case BridgeVerdict::kForeignDevice: return "device not opened by this session";
    case BridgeVerdict::kWrongSender: return "not from the bridge route";
    }
    return "";
}

BridgeVerdict checkBridgeEvent(const BridgeSessionView& session, const CCtiApiDeviceHandle& device, const SdlProcessId& sender)
{
    // Without a route every sender is refused; the empty case is tested before the dereference.
    if (!session.route || *session.route != sender) return BridgeVerdict::kWrongSender;
    // Both ids must match: with handler 7 and device 12 opened, handle 7/12 passes while 8/12 is
    // foreign. A null device set refuses every device.
    if (device.ctiHandlerId() != session.handlerId || !session.openedDevices ||
        session.openedDevices->count(device.deviceId()) == 0)
        return BridgeVerdict::kForeignDevice;
    return BridgeVerdict::kAccept;
}

BridgeVerdict checkBridgeAnswer(BridgeRequestBook& book, const BridgeSessionView& session, uint32_t requestId,
                                const CCtiApiDeviceHandle& device, const SdlProcessId& sender)
{
    // Sender and device first: a stranger's answer must not clear a pending id.
    const BridgeVerdict v = checkBridgeEvent(session, device, sender);
    if (v != BridgeVerdict::kAccept) return v;
    // take() clears the id, so a second answer to the same request gets kUnknownRequest.
    return book.take(requestId) ? BridgeVerdict::kAccept : BridgeVerdict::kUnknownRequest;
}

BridgeRouting routeBridgeRequest(BridgeOperation op, const std::optional<SdlProcessId>& bridge)
{
    if (bridge) return {bridge, 0, nullptr};
    return {std::nullopt, kBridgeNoCallControlNode, bridgeFailureText(op)};
}

BridgeClientAnswer clientAnswerOf(BridgeOperation op, uint32_t requestId, uint32_t mResult)
{
    return {requestId, mResult, mResult == 0 ? nullptr : bridgeFailureText(op)};
}

uint32_t clientConnections(const ExistingMediaResourceEventMsg& m, uint32_t (&slots)[kClientConnectionSlots])
{
    // The count comes from the message, so both arrays bound it: 40 active participants give 32
    // copied entries, and 3 give 3 followed by 29 zeros.
    const uint32_t n = static_cast<uint32_t>(
        std::min<size_t>({m.numberOfActiveParticipants, kClientConnectionSlots, kBridgeParticipantSlots}));
    std::fill(std::begin(slots), std::end(slots), 0u);
    std::copy_n(m.participantEntry, n, slots);
    return n;
}
