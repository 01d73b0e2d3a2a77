#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationParts.h"

CtiLineOpenLineResMsg::CtiLineOpenLineResMsg(CtiAsyncResp async, const SdlProcessId& cti, const CCtiApiDeviceName& device,
                                             uint32_t deviceType, const DVNString& fullyQualifiedDirNum,
                                             const DVNString& partitionSearchSpace, const DVNString& path,
                                             const DVNString& partition, bool primary, bool forwardAll,
                                             const CCtiApiAddress& forwardAllDestn, const CCtiApiLineHandle& line,
                                             uint32_t result, const SdlProcessId& station, CtiAutoAcceptCallStatus autoAccept)
    : mAsyncResp(async), mIsPrimaryLine(primary), mIsCFwdAllActive(forwardAll), mCFwdAllDestn(forwardAllDestn),
      mCtiInterface(cti), mStationPid(station), mDeviceName(device), mDeviceType(deviceType), mLineHandle(line),
      mResult(result), mAutoAcceptCallStatus(autoAccept), mPartitionSearchSpace(partitionSearchSpace),
      mFullyQualifiedDirNum(fullyQualifiedDirNum), mPartition(partition), mPath(path)
{
}

// Lines.
CTI_REGISTER(CtiLineOpenLineReq);
CTI_REGISTER(CtiLineOpenLineRes);
CTI_REGISTER(CtiLineCloseLineReq);
CTI_REGISTER(CtiLineCloseLineRes);
CTI_REGISTER(CtiLineCloseNotify);
CTI_REGISTER(CtiResetLineCloseNotify);
CTI_REGISTER(CtiLineInfoReq);
CTI_REGISTER(CtiLineInfoRes);
CTI_REGISTER(CtiUpdateLineFilterBitmapReq);
CTI_REGISTER(CtiUpdateLineFilterBitmapRes);
CTI_REGISTER(CtiLineRingerReq);
CTI_REGISTER(CtiLineRingerResp);
CTI_REGISTER(CtiLineChangeIntercomSpeeddialReq);
CTI_REGISTER(CtiLineChangeIntercomSpeeddialRes);
CTI_REGISTER(CtiLineIntercomSpeeddialChangeNotify);
CTI_REGISTER(CtiLineIntercomSpeeddialRestorationFailedNotify);
CTI_REGISTER(CtiLineCreatePersistentConnectionReq);
CTI_REGISTER(CtiLineCreatePersistentConnectionRes);
CTI_REGISTER(CtiLineDisconnectPersistentConnectionReq);
CTI_REGISTER(CtiLineDisconnectPersistentConnectionRes);
CTI_REGISTER(CtiLineHuntCallStatusNotify);
CTI_REGISTER(CtiLineMonitorTerminatedEventNotify);

const std::vector<StationFamilyEntry>& StationParts::lines()
{
    static const std::vector<StationFamilyEntry> table = {
        {&CtiLineOpenLineReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineOpenLineRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCloseLineReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCloseLineRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineCloseNotify::myType, StationFamilyEntry::kLocal},
        {&CtiResetLineCloseNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineInfoReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineInfoRes::myType, StationFamilyEntry::kNodes},
        {&CtiUpdateLineFilterBitmapReq::myType, StationFamilyEntry::kNodes},
        {&CtiUpdateLineFilterBitmapRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineRingerReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineRingerResp::myType, StationFamilyEntry::kNodes},
        {&CtiLineChangeIntercomSpeeddialReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineChangeIntercomSpeeddialRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineIntercomSpeeddialChangeNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineIntercomSpeeddialRestorationFailedNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineCreatePersistentConnectionReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineCreatePersistentConnectionRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineDisconnectPersistentConnectionReq::myType, StationFamilyEntry::kNodes},
        {&CtiLineDisconnectPersistentConnectionRes::myType, StationFamilyEntry::kNodes},
        {&CtiLineHuntCallStatusNotify::myType, StationFamilyEntry::kNodes},
        {&CtiLineMonitorTerminatedEventNotify::myType, StationFamilyEntry::kNodes},
    };
    return table;
}

namespace {
// Defined after the type objects above, so their names are set by then.
[[maybe_unused]] const bool crosses = StationParts::crosses(StationParts::lines());
}  // namespace
