#include "signals/CtiLineEnumeration.h"

#include <algorithm>

uint32_t CtiLineEnumerations::open(const CCtiApiDeviceName& device)
{
    mDevices[++mLastHandle] = device;
    return mLastHandle;
}

const CCtiApiDeviceName* CtiLineEnumerations::deviceOf(uint32_t handle) const
{
    auto found = mDevices.find(handle);
    return found == mDevices.end() ? nullptr : &found->second;
}

void CtiLineEnumerations::close(uint32_t handle) { mDevices.erase(handle); }

void CtiLineEnumerations::answerUnrouted(const DeviceGetLinesFetchReq& fetch, uint32_t result, DeviceGetLinesFetchRes& page)
{
    page.mAsyncResp = fetch.mAsyncResp;
    page.mLineCountInThisPacket = 0;
    page.bMore = false;
    page.mResult = result;
    page.LineInfolist.clear();
}

void CtiLinePager::nextPage(const std::vector<CtiLineData>& lines, const DeviceGetLinesFetchReq& fetch,
                            DeviceGetLinesFetchRes& page)
{
    const size_t from = std::min(mSent, lines.size());
    const size_t n = std::min(lines.size() - from, kCtiMaxLinesPerPage);
    page.mAsyncResp = fetch.mAsyncResp;
    page.LineInfolist.assign(lines.begin() + from, lines.begin() + from + n);
    page.mLineCountInThisPacket = static_cast<uint32_t>(n);
    mSent = from + n;
    page.bMore = mSent < lines.size();
    page.mResult = 0;
}
