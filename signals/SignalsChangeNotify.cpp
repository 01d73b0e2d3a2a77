#include "signals/SignalsChangeNotify.h"

uint32_t CtiDbChangeUpdateRdInfoForDeviceAddedNotify::statedDataSize() const
{
    constexpr uint32_t kFixedSize = 52;
    constexpr uint32_t kEntryBase = 97;
    uint32_t size = SdlSignal::kHeaderSize + kFixedSize;
    for (const CtiDBRemoteDestinationInfo& rd : mRdInfo)
        size += kEntryBase + rd.mRdInfo.remoteDestinationName.length() + rd.mRdInfo.remoteDestinationNumber.length();
    return size;
}
