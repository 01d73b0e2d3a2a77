// A client's add, update and remove of a remote destination of a CTI
// remote device: checked against the session's own table, then carried out
// by the device's router through "CTIDeviceLineMgr", whose answer becomes
// the client's response unchanged.

#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsPlxrDevices.h"

namespace {

// Each of the three requests with the database request it becomes and the
// client response its answer becomes.
template <class Req>
struct RdKind;
template <>
struct RdKind<CtiProviderDeviceAddRemoteDestinationReq> {
    typedef CtiDbAddRemoteDestinationReq DbReq;
    typedef CCtiApiProviderDeviceAddRemoteDestinationResponse Response;
    static bool numbersGiven(const CtiProviderDeviceAddRemoteDestinationReq& r)
    {
        return r.mRemoteDestinationNumber.length() != 0;
    }
    static void fill(const CtiProviderDeviceAddRemoteDestinationReq& r, DbReq& d)
    {
        d.mCtiRemoteDeviceName = r.mCtiRemoteDeviceName;
        d.mRemoteDestinationNumber = r.mRemoteDestinationNumber;
        d.mRemoteDestinationName = r.mRemoteDestinationName;
        d.mIsActiveRd = r.mIsActiveRd;
    }
};
template <>
struct RdKind<CtiProviderDeviceUpdateRemoteDestinationReq> {
    typedef CtiDbUpdateRemoteDestinationReq DbReq;
    typedef CCtiApiProviderDeviceUpdateRemoteDestinationResponse Response;
    static bool numbersGiven(const CtiProviderDeviceUpdateRemoteDestinationReq& r)
    {
        return r.mRemoteDestinationNumber.length() != 0 && r.mNewRemoteDestinationNumber.length() != 0;
    }
    static void fill(const CtiProviderDeviceUpdateRemoteDestinationReq& r, DbReq& d)
    {
        d.mCtiRemoteDeviceName = r.mCtiRemoteDeviceName;
        d.mRemoteDestinationNumber = r.mRemoteDestinationNumber;
        d.mRemoteDestinationName = r.mRemoteDestinationName;
        d.mNewRemoteDestinationNumber = r.mNewRemoteDestinationNumber;
        d.mIsActiveRd = r.mIsActiveRd;
    }
};
template <>
struct RdKind<CtiProviderDeviceRemoveRemoteDestinationReq> {
    typedef CtiDbRemoveRemoteDestinationReq DbReq;
    typedef CCtiApiProviderDeviceRemoveRemoteDestinationResponse Response;
    static bool numbersGiven(const CtiProviderDeviceRemoveRemoteDestinationReq& r)
    {
        return r.mRemoteDestinationNumber.length() != 0;
    }
    static void fill(const CtiProviderDeviceRemoveRemoteDestinationReq& r, DbReq& d)
    {
        d.mCtiRemoteDeviceName = r.mCtiRemoteDeviceName;
        d.mRemoteDestinationNumber = r.mRemoteDestinationNumber;
    }
};

}  // namespace

void CTIHandler::addRemoteDestinationRows(SdlStateMachine<CTIHandler>& f)
{
    f.origin(__FILE__);
    typedef CTIHandler C;
    typedef SdlStateRow<C> R;
    f.rows({
        R(ready(), CtiProviderDeviceAddRemoteDestinationReq::myType.id,
          &C::ready_CtiProviderDeviceAddRemoteDestinationReq),
        R(ready(), CtiDbAddRemoteDestinationRes::myType.id, &C::ready_CtiDbAddRemoteDestinationRes),
        R(ready(), CtiProviderDeviceUpdateRemoteDestinationReq::myType.id,
          &C::ready_CtiProviderDeviceUpdateRemoteDestinationReq),
        R(ready(), CtiDbUpdateRemoteDestinationRes::myType.id, &C::ready_CtiDbUpdateRemoteDestinationRes),
        R(ready(), CtiProviderDeviceRemoveRemoteDestinationReq::myType.id,
          &C::ready_CtiProviderDeviceRemoveRemoteDestinationReq),
        R(ready(), CtiDbRemoveRemoteDestinationRes::myType.id, &C::ready_CtiDbRemoveRemoteDestinationRes),
    });
}

template <class Req>
void CTIHandler::remoteDestinationRequest(const SdlSignal& s)
{
    typedef RdKind<Req> K;
    const Req& request = static_cast<const Req&>(s);
    uint32_t result = 0;
    if (!K::numbersGiven(request))
        result = CTIERR_EMPTY_NUMBER;
    else if (!mCtiDeviceNameToAppDevices.contains(request.mCtiRemoteDeviceName))
        result = notInTableResult();
    if (result != 0) {
        traceInfo(0x200000, Req::myType.name(), "Device=%s refused with 0x%X", request.mCtiRemoteDeviceName.c_str(),
                  result);
        auto response = session::answerFor<typename K::Response>(request.mAsyncResp, result);
        OutputCtiMessage(response);
        return;
    }
    // The router draws the transaction.
    typename K::DbReq ask;
    ask.mAsyncResp = request.mAsyncResp;
    ask.mTransactionId = 0;
    K::fill(request, ask);
    output(ask, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
}

template <class Answer, class Response>
void CTIHandler::remoteDestinationAnswer(const SdlSignal& s)
{
    const Answer& answer = static_cast<const Answer&>(s);
    auto response = session::answerFor<Response>(answer.mAsyncResp, answer.mResult);
    OutputCtiMessage(response);
}

void CTIHandler::ready_CtiProviderDeviceAddRemoteDestinationReq(SdlSignal& s)
{
    remoteDestinationRequest<CtiProviderDeviceAddRemoteDestinationReq>(s);
}
void CTIHandler::ready_CtiProviderDeviceUpdateRemoteDestinationReq(SdlSignal& s)
{
    remoteDestinationRequest<CtiProviderDeviceUpdateRemoteDestinationReq>(s);
}
void CTIHandler::ready_CtiProviderDeviceRemoveRemoteDestinationReq(SdlSignal& s)
{
    remoteDestinationRequest<CtiProviderDeviceRemoveRemoteDestinationReq>(s);
}
void CTIHandler::ready_CtiDbAddRemoteDestinationRes(SdlSignal& s)
{
    remoteDestinationAnswer<CtiDbAddRemoteDestinationRes, CCtiApiProviderDeviceAddRemoteDestinationResponse>(s);
}
void CTIHandler::ready_CtiDbUpdateRemoteDestinationRes(SdlSignal& s)
{
    remoteDestinationAnswer<CtiDbUpdateRemoteDestinationRes, CCtiApiProviderDeviceUpdateRemoteDestinationResponse>(s);
}
void CTIHandler::ready_CtiDbRemoveRemoteDestinationRes(SdlSignal& s)
{
    remoteDestinationAnswer<CtiDbRemoveRemoteDestinationRes, CCtiApiProviderDeviceRemoveRemoteDestinationResponse>(s);
}
