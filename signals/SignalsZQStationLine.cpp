#include "signals/SignalsZQStationLine.h"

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
