// The conference bridge's resources as the session's device rows: the
// answers of the media-resource requests as the client's responses, and
// the bridge's resource and connection events as the client's events.

#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "server/session/CTIHandlerDeviceSignals.h"
#include "signals/SignalsSupplementaryBridge.h"

namespace {

using devicesignals::event;
using devicesignals::eventFor;
using devicesignals::Handler;
using devicesignals::passThrough;

CCtiApiMediaResourceID resourceId(uint32_t id)
{
    CCtiApiMediaResourceID r;
    r.mResourceID = id;
    return r;
}

// The fields every resource event of the bridge shares.
template <class Event, class Msg>
Event resourceEvent(const Msg& m)
{
    auto e = eventFor<Event>(m.deviceHandle);
    e.mMediaResourceId = resourceId(m.mediaResourceID);
    e.mMediaResourceType = m.resourceType;
    e.mMediaResourceName = m.appConfID;
    e.mNumberOfPorts = m.numberOfReservedParticipants;
    e.mApplicationData = m.appData;
    e.mApplicationId = m.appID;
    return e;
}

std::optional<CCtiApiDeviceMediaResourceAllocatedEvent> allocated(CTIHandler&, const MediaResourceAllocatedEvent& s)
{
    const auto& m = s.varMediaResourceAllocatedEventMsg;
    auto e = resourceEvent<CCtiApiDeviceMediaResourceAllocatedEvent>(m);
    e.mProviderId = m.providerID;
    return e;
}

std::optional<CCtiApiDeviceMediaResourceUpdatedEvent> modified(CTIHandler&, const MediaResourceModifiedEvent& s)
{
    const auto& m = s.varMediaResourceModifiedEventMsg;
    auto e = resourceEvent<CCtiApiDeviceMediaResourceUpdatedEvent>(m);
    e.mProviderId = m.providerID;
    e.mReason = m.reason;
    return e;
}

std::optional<CCtiApiDeviceMediaResourceDeallocatedEvent> deallocated(CTIHandler&, const MediaResourceDeallocatedEvent& s)
{
    const auto& m = s.varMediaResourceDeallocatedEventMsg;
    auto e = eventFor<CCtiApiDeviceMediaResourceDeallocatedEvent>(m.deviceHandle);
    e.mMediaResourceId = resourceId(m.mediaResourceID);
    e.mReason = m.reason;
    return e;
}

template <class Event, class Msg>
Event connectionEvent(const Msg& m)
{
    auto e = eventFor<Event>(m.deviceHandle);
    e.mMediaResourceId = resourceId(m.mediaResourceID);
    e.mConnectionCi = m.ci;
    return e;
}

std::optional<CCtiApiDeviceMediaConnectionAddedEvent> connectionAdded(CTIHandler&, const MediaConnectionAddedEvent& s)
{
    return connectionEvent<CCtiApiDeviceMediaConnectionAddedEvent>(s.varMediaConnectionAddedEventMsg);
}

std::optional<CCtiApiDeviceMediaConnectionRemovedEvent> connectionRemoved(CTIHandler&, const MediaConnectionRemovedEvent& s)
{
    const auto& m = s.varMediaConnectionRemovedEventMsg;
    auto e = connectionEvent<CCtiApiDeviceMediaConnectionRemovedEvent>(m);
    e.mReason = m.reason;
    return e;
}

constexpr size_t kEventConnections = sizeof(CCtiApiConnectionCiList) / sizeof(CTI_UINT);
constexpr CTI_UINT kConnectionIdSize = sizeof(CTI_UINT);

std::optional<CCtiApiDeviceExistingMediaResourceEvent> existing(CTIHandler& h, const ExistingMediaResourceEvent& s)
{
    const auto& m = s.varExistingMediaResourceEventMsg;
    auto e = resourceEvent<CCtiApiDeviceExistingMediaResourceEvent>(m);
    // The event holds 32 connections; the rest of a larger conference is cut, with a trace line.
    const size_t active = std::min<size_t>(m.numberOfActiveParticipants, kBridgeParticipantSlots);
    const size_t kept = std::min(active, kEventConnections);
    if (kept < m.numberOfActiveParticipants)
        h.traceConnectionsCut(m.numberOfActiveParticipants, static_cast<uint32_t>(kept));
    std::copy(m.participantEntry, m.participantEntry + kept, e.mConnectionCiList);
    e.mNumberOfConnections = static_cast<CTI_UINT>(kept);
    e.mConnectionCISize = kConnectionIdSize;
    return e;
}

// ---------------------------------------------------------------- the bridge's answers

template <class Response, class Msg>
void bridgeFields(Response&, const Msg&)
{
}
void bridgeFields(CCtiApiDeviceAllocateMediaResourceResponse& r, const AllocateMediaResourceResMsg& m)
{
    r.mMediaResourceId = resourceId(m.mediaResourceID);
    r.mDeviceData = passThrough(m.dataLength, m.passThruData);
}
void bridgeFields(CCtiApiDeviceUpdateMediaResourceResponse& r, const ModifyMediaResourceResMsg& m)
{
    r.mDeviceData = passThrough(m.dataLength, m.passThruData);
}

// An answer of a media-resource request: its response, or the generic
// failure with the row's text.
template <class Answer, auto Msg, class Response, const char* Text>
Handler bridgeAnswer()
{
    return [](CTIHandler& h, SdlSignal& s) {
        const auto& m = static_cast<const Answer&>(s).*Msg;
        if (m.mResult != 0) return h.GenerateCtiGenericFailureResponse(m.requestID, m.mResult, Text);
        auto r = session::answerFor<Response>(m.requestID, 0);
        r.mApiDeviceHandle = m.deviceHandle;
        bridgeFields(r, m);
        h.OutputCtiMessage(r);
    };
}

constexpr char kAllocateFailed[] = "allocate media resource failure";
constexpr char kDeallocateFailed[] = "deallocate media resource failure";
constexpr char kUpdateFailed[] = "update media resource failure";
constexpr char kRemoveFailed[] = "remove media resource connection failure";
constexpr char kExistingFailed[] = "existing media resource request failure";

}  // namespace

std::vector<CTIHandler::DeviceSignalRow> CTIHandler::mediaResourceSignalRows()
{
    typedef CTIHandler H;
    return {
        // Answers of the media-resource requests.
        {AllocateMediaResourceRes::myType.id,
         bridgeAnswer<AllocateMediaResourceRes, &AllocateMediaResourceRes::varAllocateMediaResourceResMsg,
                      CCtiApiDeviceAllocateMediaResourceResponse, kAllocateFailed>()},
        {DeallocateMediaResourceRes::myType.id,
         bridgeAnswer<DeallocateMediaResourceRes, &DeallocateMediaResourceRes::varDeallocateMediaResourceResMsg,
                      CCtiApiDeviceDeallocateMediaResourceResponse, kDeallocateFailed>()},
        {ModifyMediaResourceRes::myType.id,
         bridgeAnswer<ModifyMediaResourceRes, &ModifyMediaResourceRes::varModifyMediaResourceResMsg,
                      CCtiApiDeviceUpdateMediaResourceResponse, kUpdateFailed>()},
        {DropParticipantRes::myType.id,
         bridgeAnswer<DropParticipantRes, &DropParticipantRes::varDropParticipantResMsg,
                      CCtiApiDeviceRemoveMediaConnectionResponse, kRemoveFailed>()},
        {ExistingMediaResourceRes::myType.id,
         bridgeAnswer<ExistingMediaResourceRes, &ExistingMediaResourceRes::varExistingMediaResourceResMsg,
                      CCtiApiDeviceExistingMediaResourceResponse, kExistingFailed>()},
        // The bridge's resources.
        {MediaResourceAllocatedEvent::myType.id, event<MediaResourceAllocatedEvent, allocated>()},
        {MediaResourceModifiedEvent::myType.id, event<MediaResourceModifiedEvent, modified>()},
        {MediaResourceDeallocatedEvent::myType.id, event<MediaResourceDeallocatedEvent, deallocated>()},
        {MediaConnectionAddedEvent::myType.id, event<MediaConnectionAddedEvent, connectionAdded>()},
        {MediaConnectionRemovedEvent::myType.id, event<MediaConnectionRemovedEvent, connectionRemoved>()},
        {ExistingMediaResourceEvent::myType.id, event<ExistingMediaResourceEvent, existing>()},
        {ExistingMediaResourceCompletedEvent::myType.id,
         event<ExistingMediaResourceCompletedEvent, [](H&, const ExistingMediaResourceCompletedEvent& n) {
             return std::optional(eventFor<CCtiApiDeviceExistingMediaResourceCompletedEvent>(
                 n.varExistingMediaResourceCompletedEventMsg.deviceHandle));
         }>()},
    };
}
