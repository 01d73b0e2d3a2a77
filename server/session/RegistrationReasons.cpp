#include "server/session/RegistrationReasons.h"

#include <cstdio>

namespace session {
namespace {
// A scratch entry shows these as its type and database id.
constexpr int kScratchDeviceType = 255;
constexpr int kScratchDbDeviceId = 0;

bool sameUser(const AppDeviceInfo& a, const AppDeviceInfo& b) { return a.mLoginUserId == b.mLoginUserId; }
bool noUser(const AppDeviceInfo& e) { return e.mLoginUserId.length() == 0; }
std::string user(const AppDeviceInfo& e) { return e.mLoginUserId.toUTF8(true); }

void registerPair(const ReasonTrace& trace, const AppDeviceInfo& old, const AppDeviceInfo& fresh)
{
    char text[512];
    std::snprintf(text, sizeof text, "*** Logout event has been missed *** Old Device Info: bHotelingFlag=%d loginUserId=%s",
                  old.mbHotelingAllowed ? 1 : 0, user(old).c_str());
    trace("checkDeviceRegisterReason", text);
    std::snprintf(text, sizeof text, "*** Logout event has been missed *** New Device Info: bHotelingFlag=%d loginUserId=%s",
                  fresh.mbHotelingAllowed ? 1 : 0, user(fresh).c_str());
    trace("checkDeviceRegisterReason", text);
}

// lead ends where "Old" and "New" begin; gap follows "Info:".
void unregisterPair(const ReasonTrace& trace, const char* lead, const char* gap, const AppDeviceInfo& old,
                    const AppDeviceInfo& fresh)
{
    char text[512];
    std::snprintf(text, sizeof text, "%sOld Device Info:%sdeviceType=%d dbDeviceId=%d bHotelingFlag=%d loginUserId=%s",
                  lead, gap, static_cast<int>(old.mDeviceType), static_cast<int>(old.mDbDeviceId),
                  old.mbHotelingAllowed ? 1 : 0, user(old).c_str());
    trace("checkDeviceUnRegisterReason", text);
    std::snprintf(text, sizeof text, "%sNew Device Info:%sdeviceType=%d dbDeviceId=%d bHotelingFlag=%d loginUserId=%s",
                  lead, gap, kScratchDeviceType, kScratchDbDeviceId, fresh.mbHotelingAllowed ? 1 : 0, user(fresh).c_str());
    trace("checkDeviceUnRegisterReason", text);
}
}  // namespace

CtiDeviceRegisterReason checkDeviceRegisterReason(const AppDeviceInfo* old, AppDeviceInfo& fresh,
                                                  const ReasonTrace& trace)
{
    const AppDeviceInfo absent;
    const AppDeviceInfo& o = old ? *old : absent;
    CtiDeviceRegisterReason reason = CtiDeviceRegisterReason_Unknown;
    if (!o.mbHotelingAllowed && !fresh.mbHotelingAllowed) {
        fresh.mLoginUserId = CCtiApiUnicodeString<128u>();
    } else if (o.mbHotelingAllowed && fresh.mbHotelingAllowed) {
        if (sameUser(o, fresh)) reason = CtiDeviceRegisterReason_Reset;
        else if (noUser(fresh)) reason = CtiDeviceRegisterReason_Logout;
        else reason = CtiDeviceRegisterReason_Login;
    } else if (o.mbHotelingAllowed) {
        reason = noUser(o) ? CtiDeviceRegisterReason_Reset : CtiDeviceRegisterReason_Logout;
    } else {
        reason = noUser(fresh) ? CtiDeviceRegisterReason_Reset : CtiDeviceRegisterReason_Login;
    }
    if (reason == CtiDeviceRegisterReason_Login && !noUser(o)) registerPair(trace, o, fresh);
    if (o.mbJustAcquired) reason = CtiDeviceRegisterReason_Unknown;
    return reason;
}

CtiApiDeviceUnRegisterReason checkDeviceUnRegisterReason(const CCtiApiDeviceName& name, const AppDeviceInfo* old,
                                                         AppDeviceInfo& fresh, CtiApiDeviceUnRegisterReason reason,
                                                         const ReasonTrace& trace)
{
    if (!old) {
        trace("checkDeviceUnRegisterReason", std::string("*** Device entry not found *** : device name=") + name.c_str());
        return reason;
    }
    const AppDeviceInfo& o = *old;
    if (!o.mbHotelingAllowed && !fresh.mbHotelingAllowed) {
        if (!noUser(o)) unregisterPair(trace, "*** Login UserId should be empty *** ", " ", o, fresh);
        fresh.mLoginUserId = CCtiApiUnicodeString<128u>();
    } else if (o.mbHotelingAllowed && fresh.mbHotelingAllowed) {
        if (sameUser(o, fresh)) {
            reason = CtiDeviceUnRegisterReason_Reset;
        } else if (noUser(fresh)) {
            reason = CtiDeviceUnRegisterReason_Logout;
        } else {
            if (!noUser(o)) reason = CtiDeviceUnRegisterReason_Logout;
            unregisterPair(trace, "*** Login/Logout event has been missed ***", "", o, fresh);
            fresh.mLoginUserId = CCtiApiUnicodeString<128u>();
        }
    }
    if (o.mbJustAcquired) reason = CtiDeviceUnRegisterReason_Unknown;
    return reason;
}

}  // namespace session
