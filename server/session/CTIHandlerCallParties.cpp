#include "server/session/CTIHandlerCallParties.h"

namespace {
constexpr unsigned kNodeShift = 24;

// A bounded string holds no NUL and knows its length: its text is copied
// as it stands, not measured again.
template <class To, class From>
void copyText(To& to, const From& from)
{
    to.setWhole(from.str().data(), from.length());
}
}  // namespace

void toApi(CCtiApiPartyDnInfo& d, const CTIPartyInfo& p)
{
    copyText(d.dn, p.mDN);
    copyText(d.unmodifiedDn, p.mUnmodifiedDN);
    d.url.urlType = p.mURL.urlType;
    d.url.transport = p.mURL.transport;
    d.url.port = p.mURL.port;
    copyText(d.url.user, p.mURL.user);
    copyText(d.url.host, p.mURL.host);
    d.pi = p.mNumberPI;
    copyText(d.partition, p.mPartition);
    copyText(d.voiceMailbox, p.mVoiceMailbox);
    d.numberType = p.mNumberType;
}

void toApi(CCtiApiPartyDisplayNameInfo& n, const CTIPartyInfo& p)
{
    copyText(n.displayName, p.mDisplayName);
    n.unicodeDisplayName = p.mUnicodeDisplayName.c_str();
    n.pi = p.mNamePI;
    n.userLocale = p.mUserLocale;
}

void toApi(CtiApiHuntMemberInfo& h, const CTIHuntMemberInfo& m)
{
    copyText(h.mDn, m.mDn);
    copyText(h.mPartition, m.mPartition);
}

void toApi(CCtiApiCtiLineDir& to, const CTILineDir& dir) { copyText(to, dir); }

void toApi(CCtiApiDeviceName& to, const CTIDeviceName& name) { copyText(to, name); }

CCtiApiCallHandle callHandleFromCI(unsigned long ci)
{
    const auto id = static_cast<CTI_ULONG>(ci);
    return CCtiApiCallHandle(id >> kNodeShift, id);
}
