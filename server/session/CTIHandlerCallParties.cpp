#include "server/session/CTIHandlerCallParties.h"

namespace {
constexpr unsigned kNodeShift = 24;
}  // namespace

CCtiApiPartyDnInfo GetApiPartyDnInfo(const CTIPartyInfo& p)
{
    CCtiApiPartyDnInfo d;
    d.dn = p.mDN.c_str();
    d.unmodifiedDn = p.mUnmodifiedDN.c_str();
    d.url.urlType = p.mURL.urlType;
    d.url.transport = p.mURL.transport;
    d.url.port = p.mURL.port;
    d.url.user = p.mURL.user.c_str();
    d.url.host = p.mURL.host.c_str();
    d.pi = p.mNumberPI;
    d.partition = p.mPartition.c_str();
    d.voiceMailbox = p.mVoiceMailbox.c_str();
    d.numberType = p.mNumberType;
    return d;
}

CCtiApiPartyDisplayNameInfo GetApiDisplayNameInfo(const CTIPartyInfo& p)
{
    CCtiApiPartyDisplayNameInfo n;
    n.displayName = p.mDisplayName.c_str();
    n.unicodeDisplayName = p.mUnicodeDisplayName.c_str();
    n.pi = p.mNamePI;
    n.userLocale = p.mUserLocale;
    return n;
}

CtiApiHuntMemberInfo GetApiHuntMemberInfo(const CTIHuntMemberInfo& m)
{
    CtiApiHuntMemberInfo h;
    h.mDn = m.mDn.c_str();
    h.mPartition = m.mPartition.c_str();
    return h;
}

CCtiApiCtiLineDir GetApiLineDir(const CTILineDir& dir) { return CCtiApiCtiLineDir(dir.c_str()); }

CCtiApiDeviceName GetApiDeviceName(const CTIDeviceName& name) { return CCtiApiDeviceName(name.c_str()); }

CCtiApiCallHandle callHandleFromCI(unsigned long ci)
{
    const auto id = static_cast<CTI_ULONG>(ci);
    return CCtiApiCallHandle(id >> kNodeShift, id);
}
