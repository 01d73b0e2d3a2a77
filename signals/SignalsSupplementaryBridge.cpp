/*
 * Writes the trace text of the conference bridge signals into a sink, registers their classes and
 * lists their names so that links may carry them. Each trace function wraps the sink in a
 * BridgeTrace and sends labels and values through it; the signal macro in the header hands these
 * functions to the dump. Events whose records share a base share a helper for the common fields. A
 * signal added through the macro needs three things here that nothing ties together: a trace
 * function, a registration and a place in the name list.
 */
#include "signals/SignalsSupplementaryBridge.h"

#include <cstring>
#include <string_view>

#include "signals/SignalsSupplementaryTrace.h"

namespace {

// A bridge trace: a device handle shows its device id, names and byte
// arrays their text up to the first zero, never past their capacity.
struct BridgeTrace : CtiSig::SsTrace {
    // Only the device id is written, not the handler id, so two handles with the same device id
    // under different handlers look alike in a trace.
    void handle(const char* label, const CCtiApiDeviceHandle& h) { u(label, h.deviceId()); }
    template <class A>
    void bytes(const char* label, const A& a)
    {
        // The search for a zero stops at sizeof mData, so an array filled to its last byte is
        // still read within bounds; get() has to point at that many readable bytes. Binary data is
        // cut at its first zero: the bytes 41 42 00 43 show as AB.
        const char* p = reinterpret_cast<const char*>(a.get());
        k.text(label), k.text(std::string_view(p, strnlen(p, sizeof a.mData)));
    }
    void name(const char* label, const CCtiApiMediaResourceName& n)
    {
        // The capacity comes from mData being an array; if it became a pointer, sizeof would give
        // the pointer's size and cut the name short.
        k.text(label), k.text(std::string_view(n.mData, strnlen(n.mData, sizeof n.mData)));
    }
};

BridgeTrace traceOn(CtiSig::BufferSink& sink)
{
    // The inner braces initialise the SsTrace base with the sink. This works while BridgeTrace
    // stays an aggregate: a constructor or a private member added to it would break this line.
    return BridgeTrace{{sink}};
}

}  // namespace

void AllocateMediaResourceReq::trace(CtiSig::BufferSink& sink, const AllocateMediaResourceReqMsg& m)
{
    BridgeTrace t = traceOn(sink);
    // The comma operator runs its operands left to right, so the text follows the order of the
    // calls, which is not the order of the record's fields. Labels go out as spelled, uneven
    // blanks included, so tidying one changes the trace.
    t.u(" requestID =", m.requestID), t.handle(" deviceHandle =", m.deviceHandle), t.u(" providerID =", m.providerID);
    t.u(" appId =", m.appID), t.name(" appConfID=", m.appConfID), t.bytes(" appData=", m.appData);
    t.u(" numStreams=", m.numberOfStreamsRequested), t.u(" pass through data length =", m.dataLength);
    // The length traced before this is the count stated in the record, while the text ends at the
    // first zero or at the capacity, so the two need not agree.
    t.bytes(" passThruData=", m.passThruData), t.i(" resourceType =", static_cast<int32_t>(m.resourceType));
}

void AllocateMediaResourceRes::trace(CtiSig::BufferSink& sink, const AllocateMediaResourceResMsg& m)
{
    BridgeTrace t = traceOn(sink);
    t.u(" requestID =", m.requestID), t.handle(" deviceHandle =", m.deviceHandle), t.u(" resourceID=", m.mediaResourceID);
    t.u(" result=", m.mResult), t.u(" pass through data length =", m.dataLength), t.bytes(" passThruData=", m.passThruData);
}

void DeallocateMediaResourceReq::trace(CtiSig::BufferSink& sink, const DeallocateMediaResourceReqMsg& m)
{
    BridgeTrace t = traceOn(sink);
    t.u(" resource ID =", m.mediaResourceID), t.u(" requestID = ", m.requestID), t.handle(" deviceHandle =", m.deviceHandle);
}

void DeallocateMediaResourceRes::trace(CtiSig::BufferSink& sink, const DeallocateMediaResourceResMsg& m)
{
    BridgeTrace t = traceOn(sink);
    t.u(" requestID =", m.requestID), t.handle(" deviceHandle =", m.deviceHandle), t.u(" resourceID =", m.mediaResourceID);
    t.u(" result =", m.mResult);
}

void ModifyMediaResourceReq::trace(CtiSig::BufferSink& sink, const ModifyMediaResourceReqMsg& m)
{
    BridgeTrace t = traceOn(sink);
    t.u(" requestID =", m.requestID), t.handle(" deviceHandle =", m.deviceHandle), t.u(" appId =", m.appID);
    t.u(" providerID =", m.providerID), t.u(" resourceID =", m.mediaResourceID), t.name(" appConfID=", m.appConfID);
    t.bytes(" appData=", m.appData), t.u(" numStreams=", m.numberOfStreamsRequested);
    t.u(" pass through data length =", m.dataLength), t.bytes(" passThruData=", m.passThruData);
}

void ModifyMediaResourceRes::trace(CtiSig::BufferSink& sink, const ModifyMediaResourceResMsg& m)
{
    BridgeTrace t = traceOn(sink);
    t.u(" requestID =", m.requestID), t.handle(" deviceHandle =", m.deviceHandle), t.u(" resourceID =", m.mediaResourceID);
    t.u(" result=", m.mResult), t.u(" datalength =", m.dataLength), t.bytes(" passthrudata =", m.passThruData);
}

void DropParticipantReq::trace(CtiSig::BufferSink& sink, const DropParticipantReqMsg& m)
{
    BridgeTrace t = traceOn(sink);
    t.u(" request ID =", m.requestID), t.u(" resource ID =", m.mediaResourceID);
    t.handle(" device handle =", m.deviceHandle), t.u(" ci =", m.ci);
}

void DropParticipantRes::trace(CtiSig::BufferSink& sink, const DropParticipantResMsg& m)
{
    BridgeTrace t = traceOn(sink);
    t.u(" request ID =", m.requestID), t.handle(" device Handle =", m.deviceHandle), t.u(" resource ID=", m.mediaResourceID);
    t.u(" ci=", m.ci), t.u(" mResult=", m.mResult);
}

namespace {

// Takes the base record, so the deallocated and modified events, which derive from it, are passed
// without a cast. The label is a parameter because the allocated event has a blank before the
// equals sign and the other two do not. It stops before the application's name and data, since the
// callers go on in different ways.
void traceResourceHead(BridgeTrace& t, const char* handleLabel, const MediaResourceAllocatedEventMsg& m)
{
    t.handle(handleLabel, m.deviceHandle), t.i(" resourceType=", static_cast<int32_t>(m.resourceType));
    t.u(" providerID=", m.providerID), t.u(" appID=", m.appID), t.u(" mediaResourceID=", m.mediaResourceID);
    t.u(" numberOfReservedParticipants=", m.numberOfReservedParticipants);
}

// Serves both connection events: the removed event's record derives from the added one and is
// passed as its base, so its reason is out of reach here and is written by the caller.
void traceConnection(BridgeTrace& t, const MediaConnectionAddedEventMsg& m)
{
    t.handle(" deviceHandle=", m.deviceHandle), t.u(" appID=", m.appID), t.u(" mediaResourceID=", m.mediaResourceID);
    t.u(" ci=", m.ci), t.bytes(" appData=", m.appData), t.name(" appConfID=", m.appConfID);
}

}  // namespace

void MediaResourceAllocatedEvent::trace(CtiSig::BufferSink& sink, const MediaResourceAllocatedEventMsg& m)
{
    BridgeTrace t = traceOn(sink);
    traceResourceHead(t, " deviceHandle =", m);
    t.bytes(" appData=", m.appData);
}

void MediaResourceDeallocatedEvent::trace(CtiSig::BufferSink& sink, const MediaResourceDeallocatedEventMsg& m)
{
    BridgeTrace t = traceOn(sink);
    traceResourceHead(t, " deviceHandle=", m);
    t.i(" reason=", static_cast<int32_t>(m.reason)), t.bytes(" appData=", m.appData), t.name(" appConfID=", m.appConfID);
}

void MediaResourceModifiedEvent::trace(CtiSig::BufferSink& sink, const MediaResourceModifiedEventMsg& m)
{
    BridgeTrace t = traceOn(sink);
    traceResourceHead(t, " deviceHandle=", m);
    t.name(" appConfID=", m.appConfID), t.bytes(" appData=", m.appData), t.i(" reason =", static_cast<int32_t>(m.reason));
}

void MediaConnectionAddedEvent::trace(CtiSig::BufferSink& sink, const MediaConnectionAddedEventMsg& m)
{
    BridgeTrace t = traceOn(sink);
    traceConnection(t, m);
}

void MediaConnectionRemovedEvent::trace(CtiSig::BufferSink& sink, const MediaConnectionRemovedEventMsg& m)
{
    BridgeTrace t = traceOn(sink);
    traceConnection(t, m);
    t.i(" reason=", static_cast<int32_t>(m.reason));
}

void ExistingMediaResourceEvent::trace(CtiSig::BufferSink& sink, const ExistingMediaResourceEventMsg& m)
{
    BridgeTrace t = traceOn(sink);
    t.handle("deviceHandle=", m.deviceHandle), t.handle(" routingHandle=", m.routingHandle);
    t.i(" resourceType=", static_cast<int32_t>(m.resourceType)), t.u(" appID=", m.appID);
    // Of the participants only the two counts are written; the entries themselves stay out of the
    // text.
    t.u(" mediaResourceID=", m.mediaResourceID), t.u(" numberOfReservedParticipants=", m.numberOfReservedParticipants);
    t.name(" appConfID=", m.appConfID), t.u(" numActiveParticipants=", m.numberOfActiveParticipants), t.b(" more=", m.more);
}

void ExistingMediaResourceReq::trace(CtiSig::BufferSink& sink, const ExistingMediaResourceReqMsg& m)
{
    BridgeTrace t = traceOn(sink);
    t.u(" Request ID =", m.requestID), t.handle(" deviceHandle =", m.deviceHandle), t.handle(" routingHandle=", m.routingHandle);
}

void ExistingMediaResourceRes::trace(CtiSig::BufferSink& sink, const ExistingMediaResourceResMsg& m)
{
    BridgeTrace t = traceOn(sink);
    t.u(" requestID =", m.requestID), t.handle(" deviceHandle=", m.deviceHandle), t.u(" result=", m.mResult);
}

// Registration, in the family's order; the type objects live until the program ends.
CTI_REGISTER(AllocateMediaResourceReq);
CTI_REGISTER(AllocateMediaResourceRes);
CTI_REGISTER(DeallocateMediaResourceReq);
CTI_REGISTER(DeallocateMediaResourceRes);
CTI_REGISTER(ModifyMediaResourceReq);
CTI_REGISTER(ModifyMediaResourceRes);
CTI_REGISTER(DropParticipantReq);
CTI_REGISTER(DropParticipantRes);
CTI_REGISTER(MediaResourceAllocatedEvent);
CTI_REGISTER(MediaResourceDeallocatedEvent);
CTI_REGISTER(MediaResourceModifiedEvent);
CTI_REGISTER(MediaConnectionAddedEvent);
CTI_REGISTER(MediaConnectionRemovedEvent);
CTI_REGISTER(ExistingMediaResourceEvent);
CTI_REGISTER(ExistingMediaResourceReq);
CTI_REGISTER(ExistingMediaResourceRes);
// This class has no trace function above because its dump is empty, yet it is registered and
// listed like the others.
CTI_REGISTER(ExistingMediaResourceCompletedEvent);

// The vector is built on the first call and every later call returns the same one. It repeats the
// registration order by hand, so a signal registered but not added here is not passed to
// allowCrossingNames.
const std::vector<const char*>& bridgeSignalNames()
{
    static const std::vector<const char*> names = {
        AllocateMediaResourceReq::myType.name(),      AllocateMediaResourceRes::myType.name(),
        DeallocateMediaResourceReq::myType.name(),    DeallocateMediaResourceRes::myType.name(),
        ModifyMediaResourceReq::myType.name(),        ModifyMediaResourceRes::myType.name(),
        DropParticipantReq::myType.name(),            DropParticipantRes::myType.name(),
        MediaResourceAllocatedEvent::myType.name(),   MediaResourceDeallocatedEvent::myType.name(),
        MediaResourceModifiedEvent::myType.name(),    MediaConnectionAddedEvent::myType.name(),
        MediaConnectionRemovedEvent::myType.name(),   ExistingMediaResourceEvent::myType.name(),
        ExistingMediaResourceReq::myType.name(),      ExistingMediaResourceRes::myType.name(),
        ExistingMediaResourceCompletedEvent::myType.name(),
    };
    return names;
}

bool bridgeFamilyCrossesLinks()
{
    // The static's initialiser runs once, on the first call, and its result is kept. A false
    // result is kept too, so calling again does not try again.
    static const bool done = allowCrossingNames(bridgeSignalNames(), "call control conference bridge");
    return done;
}
