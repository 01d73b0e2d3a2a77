#include "tests/dbaccess/ParkSignals.h"

#include "signals/SignalsZQStationLinePark.h"

namespace dbquery {

std::unique_ptr<SdlSignal> parkRequest(uint32_t handle, uint32_t perPage)
{
    auto r = std::make_unique<CtiCallParkRetrieveParkDNReq>();
    r->mEnumerationHandle = handle;
    r->mNumDevices = perPage;
    return r;
}

bool isParkPage(const SdlSignal& s) { return s.mSignalId == CtiCallParkRetrieveParkDNRes::myType.id; }

ParkPage parkPageOf(const SdlSignal& s)
{
    const auto& p = static_cast<const CtiCallParkRetrieveParkDNRes&>(s);
    return {p.mEnumerationHandle, p.mNumDevices, p.mResult, p.mbMore, p.mParkDNList[0].c_str()};
}

}  // namespace dbquery
