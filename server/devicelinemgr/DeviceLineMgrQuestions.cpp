// What tests and benchmarks ask of the device/line manager: each answer is
// read from the manager's tables here, and the odd situations tests build
// are made here, so a change of a table's type stays inside the
// manager.

#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"

std::optional<CCtiApiLineHandle> ProcessCTIDeviceLineMgr::localLineOf(const CCtiApiLineHandle& appLine) const
{
    CCtiApiLineHandle local;
    if (!mAppLineHandleToLocalLineHandle.findValue(appLine, local)) return std::nullopt;
    return local;
}

size_t ProcessCTIDeviceLineMgr::appLineCount() const { return mAppLineHandleToLocalLineHandle.size(); }

size_t ProcessCTIDeviceLineMgr::lineTableBuckets() const
{
    return mLines.bucket_count() + mAppLineHandleToLocalLineHandle.bucket_count() +
           mSequenceNumberToLocalLineHandle.bucket_count() +
           mDeviceLineIdToLocalLineHandle.bucket_count() + mCallHandleToCodesFlag.bucket_count() +
           mOutstandingCallRequests.bucket_count();
}

size_t ProcessCTIDeviceLineMgr::deviceTableBuckets() const
{
    return mDeviceNameToDeviceEventRouter.bucket_count() + mAppDeviceHandleToLocalDeviceHandle.bucket_count() +
           mDeviceNameToLocalDeviceHandle.bucket_count() + mDeviceNameToLineHandleList.bucket_count();
}

Line* ProcessCTIDeviceLineMgr::lineAt(const CCtiApiLineHandle& local) const
{
    auto it = mLines.find(local);
    return it == mLines.end() ? nullptr : it->second.get();
}

std::vector<std::pair<CCtiApiLineHandle, Line*>> ProcessCTIDeviceLineMgr::allLines() const
{
    std::vector<std::pair<CCtiApiLineHandle, Line*>> out;
    for (const auto& [local, line] : mLines) out.emplace_back(local, line.get());
    return out;
}

size_t ProcessCTIDeviceLineMgr::lineCount() const { return mLines.size(); }

std::optional<CCtiApiLineHandle> ProcessCTIDeviceLineMgr::requestInFlight(uint32_t number) const
{
    CCtiApiLineHandle local;
    if (!mSequenceNumberToLocalLineHandle.findValue(number, local)) return std::nullopt;
    return local;
}

size_t ProcessCTIDeviceLineMgr::requestsInFlight() const { return mSequenceNumberToLocalLineHandle.size(); }

std::vector<CCtiApiLineHandle> ProcessCTIDeviceLineMgr::linesById() const
{
    std::vector<CCtiApiLineHandle> out;
    for (const auto& [id, local] : mDeviceLineIdToLocalLineHandle) out.push_back(local);
    return out;
}

const std::list<CCtiApiLineHandle>* ProcessCTIDeviceLineMgr::linesOfDevice(const CCtiApiDeviceName& device) const
{
    auto it = mDeviceNameToLineHandleList.find(device);
    return it == mDeviceNameToLineHandleList.end() ? nullptr : &it->second;
}

size_t ProcessCTIDeviceLineMgr::devicesWithLines() const { return mDeviceNameToLineHandleList.size(); }

const CtiCallRequest* ProcessCTIDeviceLineMgr::redirectInFlight(uint32_t key) const
{
    auto it = mOutstandingCallRequests.find(key);
    return it == mOutstandingCallRequests.end() ? nullptr : &it->second;
}

size_t ProcessCTIDeviceLineMgr::redirectsInFlight() const { return mOutstandingCallRequests.size(); }

bool ProcessCTIDeviceLineMgr::codesMarked(const CCtiApiCallHandle& call) const
{
    return mCallHandleToCodesFlag.contains(call);
}

size_t ProcessCTIDeviceLineMgr::codesMarkedCount() const { return mCallHandleToCodesFlag.size(); }

size_t ProcessCTIDeviceLineMgr::routerCount() const { return mDeviceNameToDeviceEventRouter.size(); }

std::vector<std::pair<CCtiApiDeviceHandle, CCtiApiDeviceHandle>> ProcessCTIDeviceLineMgr::appDevices() const
{
    std::vector<std::pair<CCtiApiDeviceHandle, CCtiApiDeviceHandle>> out;
    for (const auto& [app, local] : mAppDeviceHandleToLocalDeviceHandle) out.emplace_back(app, local);
    return out;
}

std::optional<CCtiApiDeviceHandle> ProcessCTIDeviceLineMgr::localDeviceOf(const CCtiApiDeviceName& device) const
{
    CCtiApiDeviceHandle local;
    if (!mDeviceNameToLocalDeviceHandle.findValue(device, local)) return std::nullopt;
    return local;
}

bool ProcessCTIDeviceLineMgr::enumerationOpen(uint32_t enumHandle) const
{
    return mEnumHandleToDeviceName.contains(enumHandle);
}

const DeviceObjectRef* ProcessCTIDeviceLineMgr::deviceEntry(const CCtiApiDeviceHandle& local) const
{
    return mDeviceHandleToDeviceObjectRef.find(local);
}

void ProcessCTIDeviceLineMgr::carryLineOn(const CCtiApiDeviceName& device, const CCtiApiCtiLineDir& number,
                                          const CCtiApiLineHandle& local)
{
    DeviceLineId key;
    key.mDeviceName = device;
    key.mLineDN = number;
    mDeviceLineIdToLocalLineHandle[key] = local;
}

void ProcessCTIDeviceLineMgr::holdNoRouterFor(const CCtiApiDeviceName& device)
{
    mDeviceNameToDeviceEventRouter[device] = nullptr;
}

void ProcessCTIDeviceLineMgr::emptyDeviceEntry(const CCtiApiDeviceName& device)
{
    CCtiApiDeviceHandle local;
    if (!mDeviceNameToLocalDeviceHandle.findValue(device, local)) return;
    if (DeviceObjectRef* e = mDeviceHandleToDeviceObjectRef.find(local)) {
        e->mpFirstPartyDev.reset();
        e->mpThirdPartyDev.reset();
    }
}

void ProcessCTIDeviceLineMgr::loseDeviceEntry(const CCtiApiDeviceName& device)
{
    CCtiApiDeviceHandle local;
    if (mDeviceNameToLocalDeviceHandle.findValue(device, local)) mDeviceHandleToDeviceObjectRef.erase(local);
}
