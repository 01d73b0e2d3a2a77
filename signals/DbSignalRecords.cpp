/*
 * Converts a certificate time to a value held apart from its certificate, and prints user-change
 * notices.
 */
#include "signals/DbSignalRecords.h"

CtiCertTime CtiCertTime::of(const ASN1_TIME* time)
{
    CtiCertTime t;
    // Null is ruled out first because ASN1_TIME_to_tm takes it to mean the current time, which
    // would pass for a real one.
    t.mPresent = time && ASN1_TIME_to_tm(time, &t.mUtc) == 1;
    if (!t.mPresent) t.mUtc = std::tm{};
    return t;
}

void dumpUserChangeNotify(std::ostream& out, const DbCtiUserChangeNotifyMsg& notice)
{
    out << "Count=" << notice.mCount << " EndUser=" << notice.mbEndUser;
    // Count shows mCount as it stands, but a count of 60 lists only users 0 to 49.
    for (uint32_t i = 0; i < notice.validCount(); ++i) {
        const UserSettings& u = notice.mUserSettings[i];
        out << " User[" << i << "]: Id=" << u.mUserId.toUTF8(false) << " CTI=" << u.mbCTIEnabled
            << " SP=" << u.mbSuperProvider << " ModCgPn=" << u.mbModifyingCallingNumber
            << " ParkDNMon=" << u.mbCallParkDnMonitor << " Secure=" << u.mbSecurityEnabled
            << " SRTP=" << u.mbKeyMaterialEnabled << " CallMon=" << u.mbCallMonitoringEnabled
            << " CallRec=" << u.mbCallRec << " userPerm=" << u.mUserPermAndSysC;
    }
}
