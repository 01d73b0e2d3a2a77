// The rows of the request table for a device's media: pass-through data, the
// media destination of one call, and the media resources of a conference
// bridge. The bridge signals carry the request as one record, the client's
// number and the device inside it.

#include "CtiInterface/CtiInterface_Device.h"
#include "server/session/CTIHandlerRequestRow.h"
#include "signals/SignalsSupplementaryBridge.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationNotify.h"

namespace ctirequests {

namespace {

// Pass-through and feature data travel as bytes with their lengths.
void passThroughData(CtiDeviceDataPassThroughReq& s, const CCtiApiDeviceDataPassThroughRequest& r)
{
    s.mDeviceData = r.mDataPassThrough;
    s.mDeviceDataSize = r.mDataPassThrough.length();
    s.mFeatureData = r.mFeatureData;
}
struct DevicePassThrough : PassedOnRow<CCtiApiDeviceDataPassThroughRequest, CtiDeviceDataPassThroughReq> {
    static constexpr auto fields =
        std::make_tuple(copy(&Sig::mMediaResourceID, &Req::mMediaResourceID), apply(&passThroughData));
};
struct DeviceCallRtp : PassedOnRow<CCtiApiDeviceSetRTPForCallRequest, CtiDeviceSetRTPForCallReq> {
    static constexpr auto fields =
        std::make_tuple(copy(&Sig::mCallHandle, &Req::mCallHandle), copy(&Sig::mRtpDestination, &Req::mRtpDestination),
                        copy(&Sig::mRtpDestinationV6, &Req::mRtpDestinationV6));
};

// ---- bridge resources: application and provider ids are the manager's to set.

template <class Request, class Signal, auto Record>
struct Bridge {
    typedef Request Req;
    typedef Signal Sig;
    static constexpr auto record = Record;
};
struct AllocateResource : Bridge<CCtiApiDeviceAllocateMediaResourceRequest, AllocateMediaResourceReq,
                                 &AllocateMediaResourceReq::varAllocateMediaResourceReqMsg> {
    static void fill(AllocateMediaResourceReqMsg& m, const Req& r)
    {
        m.appConfID = r.mMediaResourceName;
        m.appData = r.mApplicationData;
        m.numberOfStreamsRequested = r.mNumberOfPorts;
        m.resourceType = static_cast<ResourceType>(r.mMediaResourceType);
        m.passThruData = r.mDeviceData;
        m.dataLength = r.mDeviceData.length();
    }
};
// The update names the resource by its id and keeps its name.
struct ModifyResource : Bridge<CCtiApiDeviceUpdateMediaResourceRequest, ModifyMediaResourceReq,
                               &ModifyMediaResourceReq::varModifyMediaResourceReqMsg> {
    static void fill(ModifyMediaResourceReqMsg& m, const Req& r)
    {
        m.mediaResourceID = r.mMediaResourceId.mResourceID;
        m.appData = r.mApplicationData;
        m.numberOfStreamsRequested = r.mNumberOfPorts;
        m.passThruData = r.mDeviceData;
        m.dataLength = r.mDeviceData.length();
    }
};
struct DeallocateResource : Bridge<CCtiApiDeviceDeallocateMediaResourceRequest, DeallocateMediaResourceReq,
                                   &DeallocateMediaResourceReq::varDeallocateMediaResourceReqMsg> {
    static void fill(DeallocateMediaResourceReqMsg& m, const Req& r) { m.mediaResourceID = r.mMediaResourceId.mResourceID; }
};
struct DropConnection
    : Bridge<CCtiApiDeviceRemoveMediaConnectionRequest, DropParticipantReq, &DropParticipantReq::varDropParticipantReqMsg> {
    static void fill(DropParticipantReqMsg& m, const Req& r)
    {
        m.mediaResourceID = r.mMediaResourceId.mResourceID;
        m.ci = r.mConnectionCi;
    }
};
// No routing device of its own: the routing handle stays zero.
struct ExistingResources : Bridge<CCtiApiDeviceExistingMediaResourceRequest, ExistingMediaResourceReq,
                                  &ExistingMediaResourceReq::varExistingMediaResourceReqMsg> {
    static void fill(ExistingMediaResourceReqMsg& m, const Req& r)
    {
        m.allResources = r.mAllResources;
        m.mediaResourceID = r.mMediaResourceId.mResourceID;
    }
};

}  // namespace

std::vector<CtiRequestRow> deviceMediaRows()
{
    std::vector<CtiRequestRow> rows = describedRows<DevicePassThrough, DeviceCallRtp>();
    const std::vector<CtiRequestRow> bridge =
        recordRows<AllocateResource, ModifyResource, DeallocateResource, DropConnection, ExistingResources>();
    rows.insert(rows.end(), bridge.begin(), bridge.end());
    return rows;
}

}  // namespace ctirequests
