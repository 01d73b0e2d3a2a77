#include "signals/ccvalues/CcPtyNum.h"

namespace {
const DvnSipUrl& emptySipUrl()
{
    static const DvnSipUrl empty;
    return empty;
}
}  // namespace

const DvnSipUrl& DvnUrl::sipUrl() const { return mSipUrl ? *mSipUrl : emptySipUrl(); }

DvnSipUrl& DvnUrl::writableSipUrl()
{
    if (!mSipUrl)
        mSipUrl = std::make_shared<DvnSipUrl>();
    else if (mSipUrl.use_count() > 1)
        mSipUrl = std::make_shared<DvnSipUrl>(*mSipUrl);
    return *mSipUrl;
}

CcPtyNum& CcPtyNum::operator=(const CcPtyNum& o)
{
    if (this != &o) mData = o.mData ? std::make_unique<CcPtyNumData>(*o.mData) : nullptr;
    return *this;
}

CcPtyNumData& CcPtyNum::data()
{
    if (!mData) mData = std::make_unique<CcPtyNumData>();
    return *mData;
}

const DvnSipUrl& CcPtyNum::sipUrl() const { return mData ? mData->dvnUrl.sipUrl() : emptySipUrl(); }

void convertDialStringToPtyNumNoUnescape(const std::string& dial, CcPtyNum& party)
{
    CcPtyNumData& d = party.data();
    size_t at = dial.find('@');
    if (at == std::string::npos) {
        d.ti = TypeOfIdentity_DN;
        d.nd = dial.c_str();
        return;
    }
    d.ti = TypeOfIdentity_URI;
    d.dvnUrl.mDvnUrlType = DVN_SIP_URL;
    DvnSipUrl& url = d.dvnUrl.writableSipUrl();
    url.mUrl = dial;
    url.mUser = dial.substr(0, at);
    url.mHost = dial.substr(at + 1);
    d.nd = url.mUser.c_str();
}
