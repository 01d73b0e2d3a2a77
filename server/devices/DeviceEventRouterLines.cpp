// The router's line enumeration, single-device
// fetch and remote-destination work are not served yet: each operation
// writes its error line and leaves every table as it was.

#include "server/devices/DeviceEventRouterImpl.h"

namespace {
constexpr const char* kNotServed = "deviceName=%s - not served: (mState=%d)";
}

#define DER_NOT_SERVED(op, Sig)                                                                                 \
    void DeviceEventRouterImpl::op(Sig&)                                                                        \
    {                                                                                                           \
        printSDLTraceError(#op, kNotServed, mDeviceName.c_str(), static_cast<int>(mState));                     \
    }
DER_NOT_SERVED(rdConfigurationChanged, CtiDbRdConfigChangeNotify)
DER_NOT_SERVED(requestTimer, CtiRequestTimer)
DER_NOT_SERVED(getLinesFetchReq, DeviceGetLinesFetchReq)
DER_NOT_SERVED(getLinesCloseReq, DeviceGetLinesCloseReq)
DER_NOT_SERVED(dbDnRes, CtiDbDnRes)
DER_NOT_SERVED(dbNoMoreDns, DbNoMoreDns)
DER_NOT_SERVED(deviceLineAssignmentsRes, CtiDeviceLineAssignmentsRes)
DER_NOT_SERVED(providerGetSingleDeviceAndLinesRequest, CtiProviderGetSingleDeviceAndLinesRequest)
DER_NOT_SERVED(getDeviceAndLineInfoRes, CtiGetDeviceAndLineInfoRes)
DER_NOT_SERVED(sendAddToDb, CtiDbAddRemoteDestinationReq)
DER_NOT_SERVED(sendUpdateToDb, CtiDbUpdateRemoteDestinationReq)
DER_NOT_SERVED(sendRemoveToDb, CtiDbRemoveRemoteDestinationReq)
DER_NOT_SERVED(addRemoteDestinationRes, CtiDbAddRemoteDestinationRes)
DER_NOT_SERVED(updateRemoteDestinationRes, CtiDbUpdateRemoteDestinationRes)
DER_NOT_SERVED(removeRemoteDestinationRes, CtiDbRemoveRemoteDestinationRes)
#undef DER_NOT_SERVED

void DeviceEventRouterImpl::getLinesReq(DeviceGetLinesReq&, uint32_t)
{
    printSDLTraceError("getLinesReq", kNotServed, mDeviceName.c_str(), static_cast<int>(mState));
}

void DeviceEventRouterImpl::verifyRemoteDestinationReachable(CtiDbApplyADRAndQueryRerouteCSSRes&,
                                                             const CCtiApiRemoteDestinationNumber&)
{
    printSDLTraceError("verifyRemoteDestinationReachable", kNotServed, mDeviceName.c_str(), static_cast<int>(mState));
}

void DeviceEventRouterImpl::daRes(DaRes&, const CCtiApiDeviceName&)
{
    printSDLTraceError("daRes", kNotServed, mDeviceName.c_str(), static_cast<int>(mState));
}

bool DeviceEventRouterImpl::holdsDaRequest(uint32_t) const { return false; }
