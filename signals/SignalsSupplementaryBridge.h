/*
 * Defines the conference bridge records with their wire layouts, and the signal classes that carry
 * one record each. A record's wire() names its members in wire order and states the total byte
 * count; the signal states the same count for the record as a whole, so a changed field means
 * changing both numbers. Requests and answers carry a request id, by which the session matches
 * them; events carry none and are judged by device and sender.
 */
#pragma once
// Conference bridge: a session's media-resource requests to call control's
// application-controlled bridge, its answers and its events. Every payload
// is one fixed record that travels as its raw image. The family registers
// on its own and crosses links as the conference bridge family.

#include "signals/SignalsSupplementary.h"

// The fixed 32-bit base gives the field four bytes in a raw record. It also lets the field hold a
// received value outside the two enumerators, so code that switches on it has to allow for others.
enum ResourceType : uint32_t { RT_CONFERENCE = 0, RT_IVR = 1 };
// Unknown is 0 here and in the modified reasons, and MediaResourceReasonEventMsg relies on that
// when it starts its reason from a cast 0.
enum AcbMediaResourceDeallocationReason : uint32_t {
    AcbMediaResourceDeallocationReason_Unknown = 0,
    AcbMediaResourceDeallocationReason_App_Delete = 1,
    AcbMediaResourceDeallocationReason_ACB_Delete = 2,
    AcbMediaResourceDeallocationReason_DSP_Failure = 3,
};
enum AcbMediaResourceModifiedReason : uint32_t {
    AcbMediaResourceModifiedReason_Unknown = 0,
    AcbMediaResourceModifiedReason_App_Modify = 1,
    AcbMediaResourceModifiedReason_ACB_Modify = 2,
    AcbMediaResourceModifiedReason_Other = 3,
};
enum AcbMediaConnectionRemovalReason : uint32_t {
    AcbMediaConnectionRemovalReason_Unknown = 0,
    AcbMediaConnectionRemovalReason_Participant_Drop = 1,
    AcbMediaConnectionRemovalReason_App_Drop = 2,
    AcbMediaConnectionRemovalReason_Media_Failure = 3,
};

// Slots of an existing resource's participant list.
constexpr size_t kBridgeParticipantSlots = 256;

struct AllocateMediaResourceReqMsg {
    uint32_t requestID = 0;
    uint32_t appID = 0;
    uint32_t providerID = 0;
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiMediaResourceName appConfID;
    CCtiApiApplicationData appData;
    uint32_t numberOfStreamsRequested = 0;
    ResourceType resourceType = RT_CONFERENCE;
    // setPassThrough stores the client's count here as given, even when it is larger than what
    // passThruData can hold, so a reader must bound it before using it as a length.
    uint32_t dataLength = 0;
    CCtiApiDeviceDataPassThrough passThruData;
    // Being a template, the body is instantiated only when wire() is used, by which time the
    // record is complete; the typedef just shortens the member pointers.
    template <class S = AllocateMediaResourceReqMsg> static constexpr auto wire()
    {
        typedef S M;
        // The 2104 bytes are 12 for the three ids, 8 for the handle, 68 for the name and
        // application data together, 12 for the three words after them and 2004 for the
        // pass-through data.
        return CtiSig::raw<2104>(&M::requestID, &M::appID, &M::providerID, &M::deviceHandle, &M::appConfID, &M::appData,
                                 &M::numberOfStreamsRequested, &M::resourceType, &M::dataLength, &M::passThruData);
    }
};

// As long as the allocate request, 2104 bytes, but laid out differently: the handle comes second,
// and mediaResourceID stands before the name where the other has resourceType behind the
// application data. The equal size therefore does not make the two interchangeable.
struct ModifyMediaResourceReqMsg {
    uint32_t requestID = 0;
    CCtiApiDeviceHandle deviceHandle;
    uint32_t appID = 0;
    uint32_t providerID = 0;
    uint32_t mediaResourceID = 0;
    CCtiApiMediaResourceName appConfID;
    CCtiApiApplicationData appData;
    uint32_t numberOfStreamsRequested = 0;
    uint32_t dataLength = 0;
    CCtiApiDeviceDataPassThrough passThruData;
    template <class S = ModifyMediaResourceReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<2104>(&M::requestID, &M::deviceHandle, &M::appID, &M::providerID, &M::mediaResourceID,
                                 &M::appConfID, &M::appData, &M::numberOfStreamsRequested, &M::dataLength, &M::passThruData);
    }
};

struct AllocateMediaResourceResMsg {
    uint32_t requestID = 0;
    CCtiApiDeviceHandle deviceHandle;
    uint32_t mediaResourceID = 0;
    uint32_t mResult = 0;
    uint32_t dataLength = 0;
    CCtiApiDeviceDataPassThrough passThruData;
    template <class S = AllocateMediaResourceResMsg> static constexpr auto wire()
    {
        typedef S M;
        // The fields ahead of the pass-through data take 4 + 8 + 4 + 4 + 4 = 24 bytes, which
        // leaves 2004 of the 2028 for it.
        return CtiSig::raw<2028>(&M::requestID, &M::deviceHandle, &M::mediaResourceID, &M::mResult, &M::dataLength,
                                 &M::passThruData);
    }
};
// The layout is inherited too, and its default S stays the allocate record. That fits while
// nothing is added here; a new field would be left off the wire until this struct gets a wire() of
// its own.
struct ModifyMediaResourceResMsg : AllocateMediaResourceResMsg {};

struct DeallocateMediaResourceReqMsg {
    CCtiApiDeviceHandle deviceHandle;
    uint32_t requestID = 0;
    uint32_t mediaResourceID = 0;
    template <class S = DeallocateMediaResourceReqMsg> static constexpr auto wire()
    {
        typedef S M;
        // The handle leads here, unlike in the other requests, which begin with the request id: 8
        // + 4 + 4 = 16.
        return CtiSig::raw<16>(&M::deviceHandle, &M::requestID, &M::mediaResourceID);
    }
};

struct DeallocateMediaResourceResMsg {
    uint32_t requestID = 0;
    CCtiApiDeviceHandle deviceHandle;
    uint32_t mediaResourceID = 0;
    uint32_t mResult = 0;
    template <class S = DeallocateMediaResourceResMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<20>(&M::requestID, &M::deviceHandle, &M::mediaResourceID, &M::mResult);
    }
};

struct DropParticipantReqMsg {
    uint32_t requestID = 0;
    CCtiApiDeviceHandle deviceHandle;
    uint32_t mediaResourceID = 0;
    uint32_t ci = 0;
    template <class S = DropParticipantReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<20>(&M::requestID, &M::deviceHandle, &M::mediaResourceID, &M::ci);
    }
};
// Repeats the request's fields and adds the result. Its own wire() hides the inherited one, which
// would end after 20 bytes and lose mResult.
struct DropParticipantResMsg : DropParticipantReqMsg {
    uint32_t mResult = 0;
    template <class S = DropParticipantResMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<24>(&M::requestID, &M::deviceHandle, &M::mediaResourceID, &M::ci, &M::mResult);
    }
};

struct MediaResourceAllocatedEventMsg {
    CCtiApiDeviceHandle deviceHandle;
    ResourceType resourceType = RT_CONFERENCE;
    uint32_t providerID = 0;
    uint32_t appID = 0;
    uint32_t mediaResourceID = 0;
    uint32_t numberOfReservedParticipants = 0;
    CCtiApiMediaResourceName appConfID;
    CCtiApiApplicationData appData;
    template <class S = MediaResourceAllocatedEventMsg> static constexpr auto wire()
    {
        typedef S M;
        // The handle and five words make 28 bytes, and the name with the application data another
        // 68.
        return CtiSig::raw<96>(&M::deviceHandle, &M::resourceType, &M::providerID, &M::appID, &M::mediaResourceID,
                               &M::numberOfReservedParticipants, &M::appConfID, &M::appData);
    }
};
// The allocated event's record and why the resource went away or changed.
template <class Reason>
struct MediaResourceReasonEventMsg : MediaResourceAllocatedEventMsg {
    // The cast lets one template serve both reason enums, whose zero enumerators have different
    // names.
    Reason reason = static_cast<Reason>(0);
    template <class S = MediaResourceReasonEventMsg> static constexpr auto wire()
    {
        typedef S M;
        // The base's 96 bytes come first and in the same order, then four for the reason. The
        // base's own wire() would stop short of it, so the whole list is repeated here.
        return CtiSig::raw<100>(&M::deviceHandle, &M::resourceType, &M::providerID, &M::appID, &M::mediaResourceID,
                                &M::numberOfReservedParticipants, &M::appConfID, &M::appData, &M::reason);
    }
};
// These named structs supply the ClsMsg names that the signal macro pastes together; fields and
// layout come entirely from the template.
struct MediaResourceDeallocatedEventMsg : MediaResourceReasonEventMsg<AcbMediaResourceDeallocationReason> {};
struct MediaResourceModifiedEventMsg : MediaResourceReasonEventMsg<AcbMediaResourceModifiedReason> {};

struct MediaConnectionAddedEventMsg {
    CCtiApiDeviceHandle deviceHandle;
    uint32_t appID = 0;
    uint32_t mediaResourceID = 0;
    uint32_t ci = 0;
    CCtiApiMediaResourceName appConfID;
    CCtiApiApplicationData appData;
    template <class S = MediaConnectionAddedEventMsg> static constexpr auto wire()
    {
        typedef S M;
        // The handle and three words make 20 bytes, and the name with the application data brings
        // the total to 88.
        return CtiSig::raw<88>(&M::deviceHandle, &M::appID, &M::mediaResourceID, &M::ci, &M::appConfID, &M::appData);
    }
};
// Puts the reason behind the added event's 88 bytes, giving 92. Deriving lets the trace helper for
// connections take either record.
struct MediaConnectionRemovedEventMsg : MediaConnectionAddedEventMsg {
    AcbMediaConnectionRemovalReason reason = AcbMediaConnectionRemovalReason_Unknown;
    template <class S = MediaConnectionRemovedEventMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<92>(&M::deviceHandle, &M::appID, &M::mediaResourceID, &M::ci, &M::appConfID, &M::appData,
                               &M::reason);
    }
};

struct ExistingMediaResourceReqMsg {
    uint32_t requestID = 0;
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiDeviceHandle routingHandle;
    // With the padding before the next word the flag accounts for four bytes: 4 + 8 + 8 + 4 + 4 =
    // 28.
    bool allResources = false;
    uint32_t mediaResourceID = 0;
    template <class S = ExistingMediaResourceReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<28>(&M::requestID, &M::deviceHandle, &M::routingHandle, &M::allResources, &M::mediaResourceID);
    }
};

struct ExistingMediaResourceResMsg {
    uint32_t requestID = 0;
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiDeviceHandle routingHandle;
    uint32_t mResult = 0;
    template <class S = ExistingMediaResourceResMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<24>(&M::requestID, &M::deviceHandle, &M::routingHandle, &M::mResult);
    }
};

struct ExistingMediaResourceEventMsg {
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiDeviceHandle routingHandle;
    ResourceType resourceType = RT_CONFERENCE;
    uint32_t appID = 0;
    CCtiApiMediaResourceName appConfID;
    CCtiApiApplicationData appData;
    uint32_t mediaResourceID = 0;
    uint32_t numberOfReservedParticipants = 0;
    uint32_t numberOfActiveParticipants = 0;
    // The array travels whole, whatever the active count is, and takes 1024 of the 1132 bytes. The
    // count is a separate field that can exceed 256, so a reader bounds it first, as
    // clientConnections does.
    uint32_t participantEntry[kBridgeParticipantSlots] = {};
    // Last in the record, the flag is padded to four bytes: 16 for the handles, 8, 68, 12 for the
    // three counts and ids, 1024 and 4 make 1132.
    bool more = false;
    template <class S = ExistingMediaResourceEventMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<1132>(&M::deviceHandle, &M::routingHandle, &M::resourceType, &M::appID, &M::appConfID, &M::appData,
                                 &M::mediaResourceID, &M::numberOfReservedParticipants, &M::numberOfActiveParticipants,
                                 &M::participantEntry, &M::more);
    }
};

struct ExistingMediaResourceCompletedEventMsg {
    CCtiApiDeviceHandle deviceHandle;
    // A device handle alone is 8 bytes, the figure that the other byte counts in this family build
    // on.
    template <class S = ExistingMediaResourceCompletedEventMsg> static constexpr auto wire() { return CtiSig::raw<8>(&S::deviceHandle); }
};

// Gives every bridge class the same flag value, including the completed event, which is written
// without the signal macro.
#define CTI_BRIDGE(Cls) CTI_SS_FLAG(Cls, 0x8000)
// One bridge signal: its record, raw, and the class's trace function.
#define CTI_BRIDGE_SIGNAL(Cls, Size)                                                                              \
    class Cls : public SdlSignal {                                                                                \
        CTI_BRIDGE(Cls)                                                                                           \
        Cls##Msg var##Cls##Msg;                                                                                   \
        template <class S = Self> static constexpr auto wire() { return CtiSig::raw<Size>(&S::var##Cls##Msg); }                         \
        template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::var##Cls##Msg, &S::trace)); } \
        static void trace(CtiSig::BufferSink& sink, const Cls##Msg& m);                                           \
    }

// The size repeats the count in the record's own wire(). The macro pastes ClsMsg and varClsMsg
// together, so the record must already be defined under exactly that name. It only declares
// trace(), whose body belongs in the source file, and it leaves the closing semicolon of the class
// to the line that uses it.
CTI_BRIDGE_SIGNAL(AllocateMediaResourceReq, 2104);
CTI_BRIDGE_SIGNAL(AllocateMediaResourceRes, 2028);
CTI_BRIDGE_SIGNAL(DeallocateMediaResourceReq, 16);
CTI_BRIDGE_SIGNAL(DeallocateMediaResourceRes, 20);
CTI_BRIDGE_SIGNAL(ModifyMediaResourceReq, 2104);
CTI_BRIDGE_SIGNAL(ModifyMediaResourceRes, 2028);
CTI_BRIDGE_SIGNAL(DropParticipantReq, 20);
CTI_BRIDGE_SIGNAL(DropParticipantRes, 24);
CTI_BRIDGE_SIGNAL(MediaResourceAllocatedEvent, 96);
CTI_BRIDGE_SIGNAL(MediaResourceDeallocatedEvent, 100);
CTI_BRIDGE_SIGNAL(MediaResourceModifiedEvent, 100);
CTI_BRIDGE_SIGNAL(MediaConnectionAddedEvent, 88);
CTI_BRIDGE_SIGNAL(MediaConnectionRemovedEvent, 92);
CTI_BRIDGE_SIGNAL(ExistingMediaResourceEvent, 1132);
CTI_BRIDGE_SIGNAL(ExistingMediaResourceReq, 28);
CTI_BRIDGE_SIGNAL(ExistingMediaResourceRes, 24);

// Closes a device's list of existing resources; its trace is empty.
class ExistingMediaResourceCompletedEvent : public SdlSignal {
    // Written out because the macro would declare a trace function and put it in the dump, while
    // this event has nothing to trace.
    CTI_BRIDGE(ExistingMediaResourceCompletedEvent)
    ExistingMediaResourceCompletedEventMsg varExistingMediaResourceCompletedEventMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::varExistingMediaResourceCompletedEventMsg); }
    template <class S = ExistingMediaResourceCompletedEvent> static constexpr auto bufferDump() { return CtiSig::dump(); }
};

// Every bridge signal name this program registers, in order.
const std::vector<const char*>& bridgeSignalNames();
// Lets the bridge family cross links into this program; true once done.
bool bridgeFamilyCrossesLinks();
