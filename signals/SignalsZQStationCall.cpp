#include "signals/SignalsZQStationCall.h"

#include "Sdl/runtime/SdlRuntime.h"

uint32_t textBytes(const CtiCallParmsSigs& p)
{
    return static_cast<uint32_t>(p.callingPartyPatt.length() + p.callingPartyPartition.length() + p.calledPartyPatt.length() +
                                 p.calledPartyPartition.length());
}

namespace CtiSig {
size_t utf8Prefix(std::string_view bytes, size_t capacity)
{
    if (bytes.size() <= capacity) return bytes.size();
    size_t n = capacity;
    // Back off the continuation bytes of a character the cut would split.
    while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
    return n;
}
}  // namespace CtiSig

void CtiLineCallJoinReq::setConsultCalls(const CCtiApiCallHandle* calls, size_t count)
{
    mNumConsultCalls = static_cast<uint32_t>(std::min<size_t>(count, kMaxConsultCalls));
    for (uint32_t k = 0; k < kMaxConsultCalls; ++k) mConsultCallHandles[k] = k < mNumConsultCalls ? calls[k] : CCtiApiCallHandle();
}

bool CtiDTMFList::set(const int32_t* digits, size_t count)
{
    if (count > kMaxDigits) return false;
    dtmfListSize = static_cast<int32_t>(count);
    std::fill(std::begin(dtmfList), std::end(dtmfList), 0);
    std::copy(digits, digits + count, dtmfList);
    dtmfList[count] = kEnd;
    return true;
}

SdlProcessId StationAnnouncementHead::localUnnamedPid()
{
    return SdlProcessId(sdlRuntime().nodeId(), sdlRuntime().appId(), 0, 1);
}
