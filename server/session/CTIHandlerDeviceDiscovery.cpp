// The provider's initial device discovery in state initializing: the
// user's registration subscription answered, the two device lists asked of
// "CTIDbAccess" and read packet by packet, one acquire per listed device,
// the device table filled from the answers, and the open completed once
// both lists have ended and every acquire is answered.

#include <algorithm>

#include "Sdl/runtime/SdlRuntime.h"
#include "db/MmmanService.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsRegManager.h"

namespace {
// The configured time-outs count seconds, the timers take milliseconds.
constexpr long kMsPerSecond = 1000;
// A list's first packet may take twice the request time-out.
constexpr long kFirstPacketFactor = 2;
// 100 seconds, as the limit on the wait for acquire answers of the controllable list. The
// logged-in list takes half the login time-out instead.
constexpr long kControlListDiscoveryMs = 100000;
// Bits of mEMTypes in an acquire answer, tested one by one, so a value of 3 means both.
constexpr uint32_t kEmUserLoggedIn = 0x1;
constexpr uint32_t kEmProfileActive = 0x2;
// The alarm repeats for every further twentieth of the limit.
constexpr unsigned kLimitAlarmSteps = 20;

// The conversion to long comes before the multiplication. A setting of 5 gives 5000 ms for a
// following packet and, times kFirstPacketFactor, 10000 ms for a list's first one.
long requestTimeoutMs() { return static_cast<long>(MmmanService::getCTIRequestTimeout()) * kMsPerSecond; }

bool sameName(const CCtiApiDeviceName& a, const CCtiApiDeviceName& b) { return CCtiApiDeviceNameEq()(a, b); }
}  // namespace

// A static member, so one counter serves the whole process: discovery lists, client enumerations
// and the notification handles of single acquires all draw from it, with the increment before the
// use. The first handle given out is 1, which lets a refused enumeration report 0.
uint32_t CTIHandler::mDeviceInfoEnumHandle = 0;

// ---------------------------------------------------------------- timers

void CTIHandler::startListFetchTimer(uint32_t handle, long milliseconds)
{
    // mUserDefined carries the handle so that stopListFetchTimer can name the same timer again and
    // the two lists can be timed side by side. mEnumerationHandle is what the time-out handler
    // reads to find its list.
    CtiDeviceListFetchTimeout timer;
    timer.mUserDefined = handle;
    timer.mEnumerationHandle = handle;
    startTimer(timer, milliseconds);
}

void CTIHandler::stopListFetchTimer(uint32_t handle)
{
    CtiDeviceListFetchTimeout timer;
    timer.mUserDefined = handle;
    if (activeTimer(timer)) stopTimer(timer);
}

void CTIHandler::startDiscoveryTimer(uint32_t handle, long milliseconds)
{
    // The count is copied when the timer starts, so callers first send the acquires of their
    // packet. mUserDefined is not set here: initializing_AcquireDeviceRes stops the timer without
    // knowing which list started it.
    CtiInitialDbDeviceDiscoveryTimer timer;
    timer.mOutstandingReqCount = mOutstandingAcquireDeviceReqCount;
    timer.mEnumerationHandle = handle;
    startTimer(timer, milliseconds);
}

// ---------------------------------------------------------------- the two lists

void CTIHandler::initializing_CtiSubscribeRegUnRegNotificationRes(SdlSignal&)
{
    // Whatever the registration manager answered, the discovery goes on.
    const uint32_t controlList = ++mDeviceInfoEnumHandle;
    CtiDbDeviceListFetchReq fetch;
    fetch.mEnumerationHandle = controlList;
    fetch.mUserId = mAppLoginUserId.get();
    fetch.mbEndUser = mCtiUserSettings.get().mbEndUser;
    fetch.mPkid = mCtiUserSettings.get().mPkid;
    fetch.mNumDevices = 0;
    output(fetch, SdlProcessId("CTIDbAccess"), kNormalPriority);
    startListFetchTimer(controlList, requestTimeoutMs() * kFirstPacketFactor);

    // A second handle keeps the two queries apart, each with its own list timer. Both go out at
    // once and their packets may interleave, so each list has its own completed flag.
    const uint32_t loggedIn = ++mDeviceInfoEnumHandle;
    DbLoggedInDeviceListReq logged;
    logged.mUserPkid = mCtiUserSettings.get().mPkid;
    logged.mEnumHandle = loggedIn;
    output(logged, SdlProcessId("CTIDbAccess"), kNormalPriority);
    startListFetchTimer(loggedIn, requestTimeoutMs() * kFirstPacketFactor);
}

void CTIHandler::sendDiscoveryAcquire(uint32_t handle, const CCtiApiDeviceName& name, CtiDeviceGroup group,
                                      const CCtiApiPKID& pkid, uint32_t emTypes)
{
    AcquireDeviceReq acquire(handle, name, mProviderFilter, processId(), emTypes, group, pkid);
    output(acquire, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
    // Each request adds one name to the vector and one to the count, and its answer takes one of
    // each away. A device on both lists is asked for twice and stands in the vector twice.
    mPendingAcquireDeviceRes.push_back(name);
    ++mOutstandingAcquireDeviceReqCount;
}

uint32_t CTIHandler::listPacketCount(const char* method, uint32_t handle, uint32_t announced)
{
    // The returned count, not the announced one, has to bound a loop over the packet's
    // mDeviceList. An oversized packet is worked through up to the page limit and the list goes
    // on.
    const uint32_t count = std::min<uint32_t>(announced, kCtiMaxDevicesPerPage);
    if (count != announced)
        traceError(method, "enumHandle=%u deviceListSize=%u above %u: the rest dropped", handle, announced,
                   static_cast<unsigned>(kCtiMaxDevicesPerPage));
    return count;
}

void CTIHandler::initializing_CtiDbDeviceListFetchRes(SdlSignal& s)
{
    const auto& packet = static_cast<const CtiDbDeviceListFetchRes&>(s);
    if (SdlSystemLog* log = sdlRuntime().systemLog())
        log->deprecatedAppTrace(tracelevel::kApp, processId(), "CTIHANDLER : initializing_CtiDbDeviceListFetchRes");
    const uint32_t handle = packet.mEnumerationHandle;
    stopListFetchTimer(handle);
    const uint32_t count = listPacketCount("initializing_CtiDbDeviceListFetchRes", handle, packet.mNumDevices);
    for (uint32_t k = 0; k < count; ++k) {
        const CtiDeviceListFetchInfo& entry = packet.mDeviceList[k];
        sendDiscoveryAcquire(handle, entry.mDeviceName, CtiDeviceGroup_Controllable, entry.mDevicePkId, 0);
    }
    if (count > 0) startDiscoveryTimer(handle, kControlListDiscoveryMs);
    if (packet.mbMore) {
        // Another packet is announced: the list stays marked as open, the next packet gets the
        // plain request time-out, and the completion check is left to the last packet.
        mInitialControllableDevicesQueryCompleted = false;
        startListFetchTimer(handle, requestTimeoutMs());
        return;
    }
    mInitialControllableDevicesQueryCompleted = true;
    stopListFetchTimer(handle);
    traceInfo(tracelevel::kInfo, "deviceInfoRequestCleanUp", "enumHandle=%u: discovery list done", handle);
    // Needed here as well as on the last acquire answer: a list that ends empty, or whose acquires
    // are all answered already, has no later answer to trigger the check.
    checkInitializationCompletion(handle);
}

void CTIHandler::initializing_DbLoggedInDeviceListRes(SdlSignal& s)
{
    const auto& packet = static_cast<const DbLoggedInDeviceListRes&>(s);
    const uint32_t handle = packet.mEnumHandle;
    traceInfo(tracelevel::kInfo, "initializing_DbLoggedInDeviceListRes", "enumHandle=%d deviceListSize=%d",
              static_cast<int>(handle), static_cast<int>(packet.mNumDevices));
    const uint32_t count = listPacketCount("initializing_DbLoggedInDeviceListRes", handle, packet.mNumDevices);
    for (uint32_t k = 0; k < count; ++k) {
        const CtiLoggedInDeviceListFetchInfo& entry = packet.mDeviceList[k];
        sendDiscoveryAcquire(handle, entry.deviceName, CtiDeviceGroup_LoggedIn, entry.devicePkid, entry.EMTypes);
    }
    // Half the login time-out in milliseconds: a setting of 30 seconds gives 30 * 1000 / 2 =
    // 15000. A packet without devices starts no timer, since it sent no acquire to wait for.
    if (count > 0)
        startDiscoveryTimer(handle, static_cast<long>(MmmanService::getCTILoginRequestTimeout() * 1000u / 2u));
    if (packet.mbMore) {
        mInitialLoggedInDevicesQueryCompleted = false;
        startListFetchTimer(handle, requestTimeoutMs());
        return;
    }
    mInitialLoggedInDevicesQueryCompleted = true;
    stopListFetchTimer(handle);
    traceInfo(tracelevel::kInfo, "deviceInfoRequestCleanUp", "enumHandle=%u: discovery list done", handle);
    checkInitializationCompletion(handle);
}

void CTIHandler::initializing_DbNoMoreLoggedInDeviceList(SdlSignal& s)
{
    const uint32_t handle = static_cast<const DbNoMoreLoggedInDeviceList&>(s).mEnumHandle;
    traceInfo(tracelevel::kInfo, "CTIHandler", "enumHandle=%d deviceListSize=0 more=false", static_cast<int>(handle));
    mInitialLoggedInDevicesQueryCompleted = true;
    stopListFetchTimer(handle);
    checkInitializationCompletion(handle);
}

// The list stays open: the login ends on its completion timer.
void CTIHandler::initializing_DbLoggedInDeviceListErr(SdlSignal& s)
{
    const uint32_t handle = static_cast<const DbLoggedInDeviceListErr&>(s).mEnumHandle;
    traceInfo(tracelevel::kInfo, "initializing_DbLoggedInDeviceListErr", "enumHandle=%d", static_cast<int>(handle));
    checkInitializationCompletion(handle);
}

// ---------------------------------------------------------------- acquire answers

void CTIHandler::initializing_AcquireDeviceRes(SdlSignal& s)
{
    const auto& answer = static_cast<const AcquireDeviceRes&>(s);
    const CCtiApiDeviceName& name = answer.mDeviceName;
    if (answer.mAcquireResult == 0) {
        // A device on both lists is answered twice. The first answer adds it to the table, the
        // second finds it there and can only add a further group.
        if (!mCtiDeviceNameToAppDevices.contains(name)) {
            mCtiDeviceNameToAppDevices.add(name, CtiDeviceGroup_None, session::entryFromAcquire(answer), true);
            if (mbAppUsingOldDeviceLineFetch) {
                CtiRegistrationInfoReq info(processId(), CTIDeviceName(std::string(name.c_str())));
                output(info, SdlProcessId("CTIDeviceRegManager"), kNormalPriority);
            }
        }
        // For the logged-in list the groups follow from the bits of mEMTypes; with neither bit set
        // the device stays in the table under no group. Other answers name their group directly.
        if (answer.mDeviceGroup == CtiDeviceGroup_LoggedIn) {
            if (answer.mEMTypes & kEmUserLoggedIn)
                mCtiDeviceNameToAppDevices.addToGroup(name, CtiDeviceGroup_UserLoggedIn);
            if (answer.mEMTypes & kEmProfileActive)
                mCtiDeviceNameToAppDevices.addToGroup(name, CtiDeviceGroup_ProfileLoggedIn);
        } else {
            mCtiDeviceNameToAppDevices.addToGroup(name, static_cast<CtiDeviceGroup>(answer.mDeviceGroup));
        }
    } else {
        // A refusal does not fail the open: the device stays out of the table, but the answer is
        // counted below like a good one.
        traceInfo(tracelevel::kInfo, "initializing_AcquireDeviceRes", "device=%s acquire refused: result=0x%08X",
                  name.c_str(), answer.mAcquireResult);
    }
    for (auto it = mPendingAcquireDeviceRes.begin(); it != mPendingAcquireDeviceRes.end(); ++it)
        if (sameName(*it, name)) {
            mPendingAcquireDeviceRes.erase(it);
            break;
        }
    // An answer nobody waits for must not make the count wrap.
    if (mOutstandingAcquireDeviceReqCount > 0) --mOutstandingAcquireDeviceReqCount;
    // The timer also stops when the count reaches zero between two packets; the next packet with
    // devices starts it again.
    if (mOutstandingAcquireDeviceReqCount == 0) {
        CtiInitialDbDeviceDiscoveryTimer discovery;
        stopTimer(discovery);
    }
    checkDeviceLimit("initializing_AcquireDeviceRes");
    if (mOutstandingAcquireDeviceReqCount == 0 && currentState() == initializing())
        checkInitializationCompletion(answer.mRequestId);
}

void CTIHandler::checkDeviceLimit(const char* method)
{
    const unsigned limit = MmmanService::getCTIMaxDevicesPerProvider();
    const size_t devices = mCtiDeviceNameToAppDevices.size();
    if (limit == 0 || devices <= limit) return;
    // With a limit of 100, the 101st device gives beyond = 0 and raises the alarm; 102 to 105 are
    // only traced, and 106 gives 5 * 20 % 100 = 0 and raises it again. Multiplying first also
    // works for limits below 20, where a twentieth would round to 0.
    const size_t beyond = devices - limit - 1;
    traceInfo(tracelevel::kApp, method, "devices beyond the provider's limit of %u: %zu", limit, beyond);
    if (beyond * kLimitAlarmSteps % limit == 0) raiseAlarm("MaxDevicesPerProviderExceeded");
}

void CTIHandler::initializing_CtiInitialDbDeviceDiscoveryTimer(SdlSignal&)
{
    traceError("initializing_CtiInitialDbDeviceDiscoveryTimer", "%u acquire answers still missing",
               mOutstandingAcquireDeviceReqCount);
    // One missing answer is enough to fail the whole login.
    handleLoginFailure(CTIERR_LOGIN_TIMEOUT, CCtiApiDescriptionText());
}
