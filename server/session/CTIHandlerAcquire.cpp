// A super provider's acquire and de-acquire of devices named by its client:
// the refusals, the acquire at the device/line manager, the answer held
// until the device's registration subscription is confirmed and then
// completed into the device table, the device taken away, the
// extension-mobility status event and the delayed login and logout of a
// directory change.

#include "db/MmmanService.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsRegManager.h"

namespace {
constexpr const char* kRemoteDeviceText = "Unsupported device type: Tavik Remote Device";
// The two bits combine in mEMTypes: 0x3 is a user login with an active profile. Login adds the
// group of each set bit, while logout removes the group of each clear bit.
constexpr uint32_t kEmUserLoggedIn = 0x1;
constexpr uint32_t kEmProfileActive = 0x2;
// Extension mobility: the device of a logged-out user leaves the client.
constexpr uint32_t kUnregisteredLogout = 3;
// The bound is inclusive: a client at 0xAFFFF still gets the unregistered event on logout, one at
// 0xB0000 does not.
constexpr uint32_t kLastVersionWithoutControlFlags = 0xAFFFF;

// Builds an entry that carries only the device type, so that hiddenFromClient can judge a
// manager's answer before the device has a table entry.
AppDeviceInfo ofType(uint32_t type)
{
    AppDeviceInfo e;
    e.mDeviceType = type;
    return e;
}
}  // namespace

// Gate for the user-changed events of this file. The filter silences only the event; direct
// responses to the client's requests are sent separately and do not depend on it.
void CTIHandler::sendProviderUserChanged(uint32_t type, const CCtiApiDeviceInfo& info, uint32_t controlFlags)
{
    if (!mProviderFilter.bDirectoryChangeNotify) return;
    sendUserChangedEvent(type, mCtiUserSettings.get(), info, controlFlags);
}

// ---------------------------------------------------------------- the client's requests

void CTIHandler::ready_ProviderAcquireDeviceReq(SdlSignal& s)
{
    // The cast is unchecked, so this handler must be reached only with the signal type it names.
    // The same holds for the other ready_ handlers.
    const auto& r = static_cast<const ProviderAcquireDeviceReq&>(s);
    const char* method = "ready_ProviderAcquireDeviceReq";
    const uint32_t seq = r.mRequestId;
    const CCtiApiDeviceName& name = r.mDeviceName;
    if (!mCtiUserSettings.get().mbSuperProvider) {
        GenerateCtiGenericFailureResponse(seq, CTIERR_ACCESS_TO_DEVICE_DENIED, "Application is not a SuperProvider");
        return;
    }
    AppDeviceInfo entry;
    // A device already in the table is answered at once further down. Only an unknown one goes to
    // the manager, and its answer comes back through ready_AcquireDeviceRes.
    if (!mCtiDeviceNameToAppDevices.findValue(name, entry)) {
        // Only another request of the application itself blocks this one; a pending device info
        // query for the same name does not.
        if (mAcquires.hasPendingOfType(name, CtiDeviceNotificationType_AppReq)) {
            GenerateCtiGenericFailureResponse(seq, CTIERR_REQUEST_ALREADY_PENDING,
                                              "AcquireReq already pending for device by this application");
            return;
        }
        // Two numbers are in play. If the counter stands at 41 and the client sent sequence 7, the
        // manager is asked under 42 and the pending entry stores 42 with 7. The answer's
        // mRequestId 42 then finds the entry, and the client is answered under 7.
        const uint32_t requestId = ++mDeviceInfoEnumHandle;
        AcquireDeviceReq acquire(requestId, name, mProviderFilter, processId(), 0, CtiDeviceGroup_AcquiredByApplication,
                                 CCtiApiPKID());
        output(acquire, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
        mPendingAcquireDeviceRes.push_back(name);
        mAcquires.addPending(name, {CtiDeviceNotificationType_AppReq, requestId, seq});
        traceInfo(tracelevel::kApp, method, "Added Pending notification entry (Dname=%s, nHandle=%d, total entries=%d)",
                  name.c_str(), static_cast<int>(requestId), static_cast<int>(mAcquires.pendingNames()));
        return;
    }
    // The type is known here because the entry came from the table. For a device new to the table
    // the same test waits until the manager's answer brings the type.
    if (hiddenFromClient(entry, method)) {
        GenerateCtiGenericFailureResponse(seq, CTIERR_ACCESS_TO_DEVICE_DENIED, kRemoteDeviceText);
        return;
    }
    // Repeating an acquire is not an error: the group is left as it is, and the client gets the
    // success response and the event again.
    if (!entry.mbAppAcquired) mCtiDeviceNameToAppDevices.addToGroup(name, CtiDeviceGroup_AcquiredByApplication);
    auto response = session::answerFor<CCtiApiProviderDeviceAcquireResponse>(seq, 0);
    OutputCtiMessage(response);
    // The control mask is read from the table after the group change, so the event reports the
    // memberships as they now stand.
    sendProviderUserChanged(CtiAppDeviceAcquireNotification, entryDeviceInfo(name, entry),
                            mCtiDeviceNameToAppDevices.controlBitMask(name));
}

void CTIHandler::ready_ProviderDeAcquireDeviceReq(SdlSignal& s)
{
    const auto& r = static_cast<const ProviderDeAcquireDeviceReq&>(s);
    const uint32_t seq = r.mRequestId;
    const CCtiApiDeviceName& name = r.mDeviceName;
    if (!mCtiUserSettings.get().mbSuperProvider || !mCtiDeviceNameToAppDevices.contains(name)) {
        GenerateCtiGenericFailureResponse(seq, CTIERR_ACCESS_TO_DEVICE_DENIED, "device not in Acquired device list");
        return;
    }
    AppDeviceInfo info;
    // The removal has to come before the checks below, because info starts out empty and is handed
    // to this call; the type test and the event both work from it.
    mCtiDeviceNameToAppDevices.removeFromGroup(name, CtiDeviceGroup_AcquiredByApplication, info);
    // An old client is refused as its acquire would be; the device has left the group all the same.
    if (hiddenFromClient(info, "ready_ProviderDeAcquireDeviceReq")) {
        GenerateCtiGenericFailureResponse(seq, CTIERR_ACCESS_TO_DEVICE_DENIED, kRemoteDeviceText);
        return;
    }
    auto response = session::answerFor<CCtiApiProviderDeviceDeAcquireResponse>(seq, 0);
    OutputCtiMessage(response);
    sendProviderUserChanged(CtiAppDeviceDeacquireNotification, entryDeviceInfo(name, info),
                            mCtiDeviceNameToAppDevices.controlBitMask(name));
}

// ---------------------------------------------------------------- the manager's answers

void CTIHandler::ready_AcquireDeviceRes(SdlSignal& s)
{
    const auto& answer = static_cast<const AcquireDeviceRes&>(s);
    const CCtiApiDeviceName& name = answer.mDeviceName;
    // Drops one entry only, since each request pushed its name once. Leaving the loop right after
    // the erase also matters because the iterator is no longer valid. An acquire that never
    // entered this list simply finds nothing.
    for (auto it = mPendingAcquireDeviceRes.begin(); it != mPendingAcquireDeviceRes.end(); ++it)
        if (CCtiApiDeviceNameEq()(*it, name)) {
            mPendingAcquireDeviceRes.erase(it);
            break;
        }
    // A failed acquire ends here: nothing is held and no subscription is made, so the confirmation
    // handler never sees it.
    if (answer.mAcquireResult != 0) {
        mAcquires.clearDirectory(name);
        sendFailedAcquireDeviceRes(answer);
        return;
    }
    // The manager has granted the device, but this client may not see it. It must be given back
    // before the client is refused, or it would stay acquired with no table entry here.
    if (hiddenFromClient(ofType(answer.mDeviceType), "ready_AcquireDeviceRes")) {
        mAcquires.clearDirectory(name);
        mDeviceRelease.deacquireDevice(name, CCtiApiDeviceHandle());
        sendFailedAcquireDeviceRes(answer);
        return;
    }
    // The answer is stored before the subscription is requested, because
    // ready_CtiSubscribeRegUnRegNotificationRes completes the acquire from the held answers alone.
    // Until then the client hears nothing.
    mAcquires.hold(answer);
    CtiSubscribeRegUnRegNotificationReq subscribe;
    subscribe.mSubscriptionType = RegUnRegSubscription_Device;
    subscribe.mCtiHandlerPid = processId();
    subscribe.mDeviceName = CTIDeviceName(std::string(name.c_str()));
    output(subscribe, SdlProcessId("CTIDeviceRegManager"), kNormalPriority);
}

// Reports an acquire that did not succeed to whoever asked for it: a client request gets a failure
// response, a device info query is told that its acquire ended without the device.
void CTIHandler::sendFailedAcquireDeviceRes(const AcquireDeviceRes& answer)
{
    const std::optional<session::CtiDeviceNotificationInfo> item =
        mAcquires.takePending(answer.mDeviceName, answer.mRequestId);
    // An acquire without a pending entry under this name and request id has nobody waiting for a
    // response.
    if (!item) return;
    if (item->type == CtiDeviceNotificationType_AppReq) {
        // The hidden type is tested again because that refusal arrives with mAcquireResult 0.
        // Without its own branch it would fall to the last one and send 0 as the error code.
        if (answer.mAcquireResult == CTIERR_INVALID_DEVICE_NAME)
            GenerateCtiGenericFailureResponse(item->dwSequenceNumber, CTIERR_INVALID_DEVICE_NAME,
                                              "Error: Invalid DeviceName");
        else if (hiddenFromClient(ofType(answer.mDeviceType), "ready_AcquireDeviceRes"))
            GenerateCtiGenericFailureResponse(item->dwSequenceNumber, CTIERR_ACCESS_TO_DEVICE_DENIED,
                                              kRemoteDeviceText);
        else
            GenerateCtiGenericFailureResponse(item->dwSequenceNumber, answer.mAcquireResult, "Error in Acquire Device");
        return;
    }
    if (item->type == CtiDeviceNotificationType_PendingDeviceInfoQuery)
        deviceInfoAcquireEnded(item->dwSequenceNumber, answer.mDeviceName, answer.mDevicePkId, false);
}

void CTIHandler::ready_CtiSubscribeRegUnRegNotificationRes(SdlSignal& s)
{
    const auto& answer = static_cast<const CtiSubscribeRegUnRegNotificationRes&>(s);
    const char* method = "ready_CtiSubscribeRegUnRegNotificationRes";
    // The held answers are looked up under the name they were stored with, so the confirmation's
    // name is first translated to that form.
    const CCtiApiDeviceName name = mAcquires.heldNameFor(answer.mDeviceName.c_str());
    if (mbAppUsingOldDeviceLineFetch) {
        CtiRegistrationInfoReq info(processId(), answer.mDeviceName);
        output(info, SdlProcessId("CTIDeviceRegManager"), kNormalPriority);
    }
    // The held answers are dropped after the loop, not inside it, because the loop is walking
    // them. The flag turns false when a later step still needs them.
    bool discardAtEnd = true;
    // One confirmation settles all answers held for the name. Each is matched to its own pending
    // entry by request id, so an application request and an info query for the same device are
    // both served.
    for (const AcquireDeviceRes& held : mAcquires.held(name)) {
        if (held.mAcquireResult != 0) {
            sendFailedAcquireDeviceRes(held);
            continue;
        }
        if (const auto item = mAcquires.takePending(name, held.mRequestId)) {
            if (item->type == CtiDeviceNotificationType_PendingDeviceInfoQuery) {
                // A query keeps the group the manager reported, whereas the application's own
                // request below always enters the acquired group. In both cases the table is
                // filled before anyone is told.
                mCtiDeviceNameToAppDevices.add(name, static_cast<CtiDeviceGroup>(held.mDeviceGroup),
                                               session::entryFromAcquire(held), true);
                deviceInfoAcquireEnded(item->dwSequenceNumber, name, held.mDevicePkId, true);
            } else if (item->type == CtiDeviceNotificationType_AppReq) {
                mCtiDeviceNameToAppDevices.add(name, CtiDeviceGroup_AcquiredByApplication,
                                               session::entryFromAcquire(held), true);
                auto response = session::answerFor<CCtiApiProviderDeviceAcquireResponse>(item->dwSequenceNumber,
                                                                                         held.mAcquireResult);
                OutputCtiMessage(response);
                sendProviderUserChanged(CtiAppDeviceAcquireNotification, answerDeviceInfo(held),
                                        mCtiDeviceNameToAppDevices.controlBitMask(name));
            }
        }
        // Independent of the pending entry above: one held answer can satisfy a request and also
        // complete a directory change that waits for the same device.
        if (mAcquires.directoryPending(name)) {
            // A controllable device needs nothing beyond the held answer, so it is added and
            // announced now. The login groups must first learn the login and registration status.
            if (held.mDeviceGroup == CtiDeviceGroup_Controllable) {
                mCtiDeviceNameToAppDevices.add(name, CtiDeviceGroup_Controllable, session::entryFromAcquire(held), true);
                sendProviderUserChanged(CtiAddDeviceNotification, answerDeviceInfo(held),
                                        mCtiDeviceNameToAppDevices.controlBitMask(name));
                mAcquires.clearDirectoryNames(name);
            } else if (held.mDeviceGroup == CtiDeviceGroup_LoggedIn ||
                       held.mDeviceGroup == CtiDeviceGroup_ProfileLoggedIn) {
                // The reply arrives in ready_CtiDeviceLoginStatusRes, which carries on with the
                // delayed change.
                CtiDeviceLoginStatusReq status;
                status.mDeviceName = CTIDeviceName(std::string(name.c_str()));
                output(status, SdlProcessId("CTIDeviceRegManager"), kNormalPriority);
                traceError(method, "Device=%s - Need to request for Login and Res Status before sending PUC",
                           name.c_str());
                // A single answer of a login group is enough to keep everything held for this
                // name; the delayed login and logout steps drop it when they finish.
                discardAtEnd = false;
            }
        }
        // Runs after each successful answer, since any of them may have enlarged the table. Failed
        // answers skip it.
        checkDeviceLimit(method);
    }
    if (discardAtEnd) mAcquires.dropHeld(name);
}

// Goes through the same entry conversion as the table, so events built from an answer and from a
// stored entry have the same form.
CCtiApiDeviceInfo CTIHandler::answerDeviceInfo(const AcquireDeviceRes& answer) const
{
    return entryDeviceInfo(answer.mDeviceName, session::entryFromAcquire(answer));
}

// ---------------------------------------------------------------- notices

void CTIHandler::ready_DeAcquireDeviceNotify(SdlSignal& s)
{
    // The reason is fixed, whatever led to the notice, and no provider filter is consulted.
    CCtiApiProviderDeviceDeacquiredEvent event;
    event.mDeviceName = static_cast<const DeAcquireDeviceNotify&>(s).mDeviceName;
    event.mDeviceDeacquireReason = CtiDeviceDeacquireReason_DeviceDeleted;
    OutputCtiMessage(event);
}

void CTIHandler::ready_CtiDeviceEMLoginStatusChangeNotify(SdlSignal& s)
{
    const auto& notice = static_cast<const CtiDeviceEMLoginStatusChangeNotify&>(s);
    // The event is sent only for a status other than login, and only for a known, unregistered
    // device that the filter lets through.
    if (notice.mEMStatus == DeviceLoginStatus_Login) return;
    AppDeviceInfo entry;
    if (!mCtiDeviceNameToAppDevices.findValue(notice.mDeviceName, entry)) return;
    if (entry.mDeviceState != DeviceState_UnRegistered) return;
    // Either bit alone suppresses the event: a device with a logged-in user or an active profile
    // is not reported here.
    if (session::getDeviceControlBitMask(entry) & (session::kControlUserLoggedIn | session::kControlProfileActive))
        return;
    if (!mProviderFilter.bDeviceEMLoginStatusChangeNotify) return;
    CCtiApiProviderDeviceEMLoginStatusChangedEvent event;
    event.mDeviceName = notice.mDeviceName;
    event.mEMLoginStatus = notice.mEMStatus;
    OutputCtiMessage(event);
}

void CTIHandler::ready_CtiDeviceLoginStatusRes(SdlSignal& s)
{
    const auto& answer = static_cast<const CtiDeviceLoginStatusRes&>(s);
    const CCtiApiDeviceName name = mAcquires.directoryNameFor(answer.mDeviceName.c_str());
    // A status reply that comes after the directory change was already completed ends here, so the
    // change is not processed twice.
    if (!mAcquires.directoryPending(name)) {
        traceError("ready_CtiDeviceLoginStatusRes", "Device=%s NO Directory Notifications Pending ", name.c_str());
        return;
    }
    processDelayedDirChangeNotify(name, answer.mLoginStatus, answer.mRegistrationStatus);
}

// ---------------------------------------------------------------- delayed login and logout

void CTIHandler::processDelayedAcquireForEMLoginDevices(const AcquireDeviceRes& answer)
{
    const CCtiApiDeviceName& name = answer.mDeviceName;
    // The groups are restricted up front because the choice of event below treats everything other
    // than LoggedIn as a profile login.
    if (answer.mDeviceGroup != CtiDeviceGroup_LoggedIn && answer.mDeviceGroup != CtiDeviceGroup_ProfileLoggedIn) {
        traceError("processDelayedAcquireForEMLoginDevices", "Device=%s NOT EMLogin or Profile Login", name.c_str());
        return;
    }
    AppDeviceInfo entry = session::entryFromAcquire(answer);
    entry.mDeviceTypeName = "";
    entry.mLoginUserId = L"";
    // A device that joined the table meanwhile keeps its entry and its
    // memberships; only the login groups are added.
    if (!mCtiDeviceNameToAppDevices.contains(name)) mCtiDeviceNameToAppDevices.add(name, CtiDeviceGroup_None, entry, false);
    // The bits are tested separately, so 0x3 joins both groups. Still only one event follows, and
    // it is chosen by mDeviceGroup, not by these bits.
    if (answer.mEMTypes & kEmUserLoggedIn) mCtiDeviceNameToAppDevices.addToGroup(name, CtiDeviceGroup_UserLoggedIn);
    if (answer.mEMTypes & kEmProfileActive) mCtiDeviceNameToAppDevices.addToGroup(name, CtiDeviceGroup_ProfileLoggedIn);
    sendProviderUserChanged(answer.mDeviceGroup == CtiDeviceGroup_LoggedIn ? CtiAddDeviceByEMNotification
                                                                           : CtiAddDeviceByAddProfileNotification,
                            answerDeviceInfo(answer), mCtiDeviceNameToAppDevices.controlBitMask(name));
    mAcquires.clearDirectory(name);
    mAcquires.dropHeld(name);
}

void CTIHandler::processDelayedAcquireForEMLogoutDevices(const DirDeviceChangeNotify& change)
{
    const CtiDbChangeInfo& c = change.mDbChange;
    const CCtiApiDeviceName& name = c.mDeviceName;
    if (c.mChangeNotificationType != CtiRemoveDeviceByEMNotification) {
        traceError("processDelayedAcquireForEMLogoutDevices", "Device=%s NOT EMLogout", name.c_str());
        return;
    }
    AppDeviceInfo info;
    if (!mCtiDeviceNameToAppDevices.findValue(name, info)) return;
    // Here mEMTypes tells what remains after the logout: 0x1 removes the profile group and keeps
    // the user, 0 removes both. The profile goes first so that the user login can be the only
    // control left when it is tested below.
    if (!(c.mEMTypes & kEmProfileActive))
        mCtiDeviceNameToAppDevices.removeFromGroup(name, CtiDeviceGroup_ProfileLoggedIn, info);
    if (!(c.mEMTypes & kEmUserLoggedIn)) {
        // An equality, not a bit test: the user login must be the sole control on the device. With
        // any other control left the client keeps the device and gets no unregistered event.
        if (session::getDeviceControlBitMask(info) == session::kControlUserLoggedIn &&
            info.mDeviceState == DeviceState_Registered &&
            m_qbeInterface.clientProtocolVersion() <= kLastVersionWithoutControlFlags &&
            mProviderFilter.bDeviceUnRegistered) {
            CCtiApiDeviceUnRegisteredEvent event;
            event.mDeviceInfo = entryDeviceInfo(name, info);
            event.mDeviceInfo.mbRegistrationAllowed = false;
            event.mbInCtrlList = info.mbInControlList;
            event.mLoginUserId = info.mLoginUserId;
            event.mReason = kUnregisteredLogout;
            event.mDeviceControlFlags = 0;
            OutputCtiMessage(event);
        }
        // Follows the event above, which needs info as it was while the user login still counted.
        mCtiDeviceNameToAppDevices.removeFromGroup(name, CtiDeviceGroup_UserLoggedIn, info);
    }
    // Sent once however many groups were left, with the mask read after the removals.
    sendProviderUserChanged(CtiRemoveDeviceByEMNotification, entryDeviceInfo(name, info),
                            mCtiDeviceNameToAppDevices.controlBitMask(name));
    mAcquires.clearDirectory(name);
    mAcquires.dropHeld(name);
}
