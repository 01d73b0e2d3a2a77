// Configuration changes the manager passes on while the provider is open:
// park and restricted numbers, the user's CTI settings, the automatic call
// pickup parameter and the user's certificate profile. The client hears of
// them as provider events; a lost right closes the provider.

#include "server/session/CTIHandler.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsZQStation.h"

namespace {
// What a user-changed event tells; the first three add up.
constexpr uint32_t kBecameSuperProvider = 16;
constexpr uint32_t kModifyCallingNumberChanged = 32;
constexpr uint32_t kParkMonitoringChanged = 64;
constexpr uint32_t kProfileDeleted = 128;
constexpr uint32_t kAutoPickupChanged = 261;
// The certificate-proxy state of a profile in use by another client.
constexpr uint32_t kProfileInUse = 2;

bool lostFlag(bool before, bool now) { return before && !now; }
bool lostBit(uint32_t before, uint32_t now, uint32_t bit) { return (before & bit) != 0 && (now & bit) == 0; }

// Removals of these rights close the provider; a later row wins over an
// earlier one when several are removed at once.
struct LostRight {
    bool UserSettings::*flag;
    CtiHandlerShutdownReason reason;
};
constexpr LostRight kClosingRights[] = {
    {&UserSettings::mbSuperProvider, CtiHandlerShutdownReason_SuperProviderDisabled},
    {&UserSettings::mbSecurityEnabled, CtiHandlerShutdownReason_UnAuthorizedForTLS},
    {&UserSettings::mbCTIEnabled, CtiHandlerShutdownReason_StandardCTIEnabledPermissionsRemoved},
};
}  // namespace

void CTIHandler::sendUserChangedEvent(uint32_t notificationType, const UserSettings& user,
                                      const CCtiApiDeviceInfo& device, uint32_t controlFlags)
{
    CCtiApiProviderUserChangedEvent event;
    event.mDeviceInfo = device;
    event.mTypeOfNotification = notificationType;
    event.mbSuperProvider = user.mbSuperProvider;
    event.mMaxDevicesOpened = 0;
    event.mbMonitorParkDNs = user.mbCallParkDnMonitor;
    event.mbModifyCallingParty = user.mbModifyingCallingNumber;
    event.mbCallMonitoringEnabled = user.mbCallMonitoringEnabled;
    event.mbCallRecordingEnabled = user.mbCallRec;
    event.mbEnableIPv6 = MmmanService::getEnableIpv6();
    event.mUserPermAndSysCapabilities = user.mUserPermAndSysC;
    event.mbAutoCallPickupEnabled = MmmanService::getAutoCallPickupEnabled();
    event.mDeviceControlFlags = controlFlags;
    OutputCtiMessage(event);
}

void CTIHandler::ready_CtiDbChangeNotify(SdlSignal& s)
{
    switch (static_cast<const CtiDbChangeNotify&>(s).mChangeNotifyType) {
    case DbChangeNotify_ParkDN:
        OutputCtiMessage(CCtiProviderCallParkDNChangedEvent());
        return;
    case DbChangeNotify_DNRestricted:
        output(s, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
        return;
    default:
        traceError("ready_DbChangeNotify", "Unknown DbChangeNotify");
        return;
    }
}

void CTIHandler::ready_DbCtiUserChangeNotify(SdlSignal& s)
{
    const UserSettings now = static_cast<const DbCtiUserChangeNotify&>(s).mUserSettings[0];
    const UserSettings& before = mCtiUserSettings.get();
    CtiHandlerShutdownReason reason = CtiHandlerShutdownReason_None;
    for (const LostRight& right : kClosingRights)
        if (lostFlag(before.*right.flag, now.*right.flag)) reason = right.reason;
    traceInfo(tracelevel::kInfo, "CTIHandler", "currentUserPerm=%d , oldUserPerm = %d",
              static_cast<int>(now.mUserPermAndSysC), static_cast<int>(before.mUserPermAndSysC));

    const bool lostDeviceControl = lostBit(before.mUserPermAndSysC, now.mUserPermAndSysC, UserSettings::kXfrConfControl);
    const bool lostRollOver = lostBit(before.mUserPermAndSysC, now.mUserPermAndSysC, UserSettings::kRollOverControl);
    const uint32_t watchedBits = UserSettings::kXfrConfControl | UserSettings::kRollOverControl;
    uint32_t type = 0;
    if (!before.mbSuperProvider && now.mbSuperProvider) type += kBecameSuperProvider;
    if (before.mbModifyingCallingNumber != now.mbModifyingCallingNumber) type += kModifyCallingNumberChanged;
    if (before.mbCallParkDnMonitor != now.mbCallParkDnMonitor) type += kParkMonitoringChanged;
    if (type != 0 || before.mbCallMonitoringEnabled != now.mbCallMonitoringEnabled ||
        before.mbCallRec != now.mbCallRec || ((before.mUserPermAndSysC ^ now.mUserPermAndSysC) & watchedBits) != 0)
        sendUserChangedEvent(type, now);

    if (lostDeviceControl) accessToDevicesDisabledCloseDevicesAndLines();
    if (lostRollOver) closeDeviceWithRollOverMode();
    mCtiUserSettings.edit() = now;
    if (reason == CtiHandlerShutdownReason_None) return;
    requestShutdown(reason, 0);
    nextState(shutting_down());
}

// Only a client whose provider filter asks for it hears of the change.
void CTIHandler::ready_CtiDbChangeAutoPickupEnabledChangedNotify(SdlSignal&)
{
    if (mProviderFilter.bAutoCallPickupEnabledNotify) sendUserChangedEvent(kAutoPickupChanged, mCtiUserSettings.get());
}

// Taken in every state: a profile change also ends a login under way. A
// delete still tells the client while the session is closing; the clean-up
// itself runs once.
void CTIHandler::star_CtiQLMXChangeNotify(SdlSignal& s)
{
    const auto& notice = static_cast<const CtiQLMXChangeNotify&>(s);
    CtiHandlerShutdownReason reason = CtiHandlerShutdownReason_None;
    if (notice.mDbModificationType == CtiDbModification_Delete) {
        sendUserChangedEvent(kProfileDeleted, mCtiUserSettings.get());
        reason = CtiHandlerShutdownReason_QLMXInfoUnavailable;
    } else if (notice.mDbModificationType == CtiDbModification_Update && currentState() != shutting_down()) {
        if (static_cast<uint32_t>(notice.mUserState) == kProfileInUse)
            reason = CtiHandlerShutdownReason_DuplicateCertUsed;
        else if (notice.mUserState == UserState_CertCompromised)
            reason = CtiHandlerShutdownReason_CertificateCompromised;
    }
    if (reason == CtiHandlerShutdownReason_None) return;
    requestShutdown(reason, 0, kNormalPriority);
    std::vector<AlarmValue> params = {
        AlarmValue("LoginUserId", mAppLoginUserId.get().toUTF8(false)),
        AlarmValue("CTIconnectionId", static_cast<long>(processId().instance())),
    };
    addAddressParams(params);
    params.emplace_back("Reason", static_cast<int>(reason));
    raiseAlarm("CtiProviderClosed", params);
    nextState(shutting_down());
}
