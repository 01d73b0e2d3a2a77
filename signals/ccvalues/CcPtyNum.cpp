#include "signals/ccvalues/CcPtyNum.h"

#include <string.h>

namespace {

// Other parameters beyond what the 8-bit count can say are not written.
constexpr size_t kMaxOtherParams = 0xFF;
// The fixed part of a party number's data size, as call control counts it.
constexpr uint32_t kPtyNumSizeBase = 46;

}  // namespace

DvnSipUrl::~DvnSipUrl()
{
    if (!mPassWord.empty()) explicit_bzero(mPassWord.data(), mPassWord.size());
}

DvnUrl& DvnUrl::operator=(const DvnUrl& o)
{
    if (this == &o) return *this;
    mDvnUrlType = DVN_NO_URL;
    if (o.mDvnUrlType == DVN_SIP_URL) {
        mDvnUrlType = DVN_SIP_URL;
        mSipUrl() = o.sipUrl();
    } else if (o.mDvnUrlType == DVN_TEL_URL) {
        mDvnUrlType = DVN_TEL_URL;
        mTelUrl() = o.telUrl();
    }
    mOtherParams() = o.getOtherParams();
    return *this;
}

CcPtyNum& CcPtyNum::operator=(const CcPtyNum& o)
{
    if (this == &o) return *this;
    if (o.present()) {
        const CcPtyNumData& from = o.data();
        CcPtyNumData& to = mData();
        to.l = from.l;
        to.tn = from.tn;
        to.npi = from.npi;
        to.ti = from.ti;
        to.nd.assign(reinterpret_cast<const unsigned char*>(from.nd.c_str()), from.nd.length());
        to.dvnUrl = from.dvnUrl;
    } else {
        mData.init();
    }
    mPi = o.mPi;
    mSi = o.mSi;
    return *this;
}

uint32_t ccPtyNumDataSize(const CcPtyNum& party)
{
    const CcPtyNumData& d = party.data();
    const DvnSipUrl& sip = d.dvnUrl.sipUrl();
    const DvnTelUrl& tel = d.dvnUrl.telUrl();
    size_t n = kPtyNumSizeBase + d.nd.length();
    for (const std::string* s : {&sip.mUser, &sip.mHost, &sip.mDisplayName, &sip.mPassWord, &sip.mMaddr, &sip.mUrl,
                                 &tel.mUser, &tel.mUrl})
        n += s->size();
    const auto& params = d.dvnUrl.getOtherParams();
    for (const std::string& p : params) n += p.size();
    n += 2 * (params.size() % (kMaxOtherParams + 1));
    return static_cast<uint32_t>(n);
}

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

void resetCcPtyNum(CcPtyNum& number, const std::string& text)
{
    convertDialStringToPtyNumNoUnescape(text, number);
    number.data().tn = 0;
    number.data().npi = 0;
    number.mPi = static_cast<IdPresentation>(1);
    number.mSi = 0;
}

namespace CtiSig {

namespace {

void putData(SdlByteWriter& w, const CcPtyNumData& d)
{
    w.put8(d.l);
    w.put8(d.tn);
    w.put8(d.npi);
    w.put8(0);
    w.put32(static_cast<uint32_t>(d.ti));
    Field<CdPNumStringVar>::put(w, d.nd);
    w.put32(static_cast<uint32_t>(d.dvnUrl.mDvnUrlType));
    const DvnSipUrl& sip = d.dvnUrl.sipUrl();
    w.put32(static_cast<uint32_t>(sip.mPort));
    w.put32(static_cast<uint32_t>(sip.mOrigPort));
    w.put32(static_cast<uint32_t>(sip.mTransport));
    for (const std::string* s : {&sip.mUser, &sip.mHost, &sip.mDisplayName, &sip.mPassWord, &sip.mMaddr, &sip.mUrl})
        putShortText(w, *s);
    putShortText(w, d.dvnUrl.telUrl().mUser);
    putShortText(w, d.dvnUrl.telUrl().mUrl);
    const auto& params = d.dvnUrl.getOtherParams();
    const size_t count = std::min(params.size(), kMaxOtherParams);
    w.put8(static_cast<uint8_t>(count));
    size_t k = 0;
    for (auto p = params.begin(); k < count; ++p, ++k) putShortText(w, *p);
}

bool getData(SdlByteReader& r, CcPtyNumData& d)
{
    uint8_t pad;
    uint32_t ti, type, port, origPort, transport;
    if (!r.get8(d.l) || !r.get8(d.tn) || !r.get8(d.npi) || !r.get8(pad) || !r.get32(ti) ||
        !Field<CdPNumStringVar>::get(r, d.nd) || !r.get32(type))
        return false;
    d.ti = static_cast<TypeOfIdentity>(ti);
    d.dvnUrl.mDvnUrlType = static_cast<DVN_URL_TYPE>(type);
    DvnSipUrl& sip = d.dvnUrl.writableSipUrl();
    if (!r.get32(port) || !r.get32(origPort) || !r.get32(transport)) return false;
    sip.mPort = static_cast<int32_t>(port);
    sip.mOrigPort = static_cast<int32_t>(origPort);
    sip.mTransport = static_cast<SIPTransType>(transport);
    for (std::string* s : {&sip.mUser, &sip.mHost, &sip.mDisplayName, &sip.mPassWord, &sip.mMaddr, &sip.mUrl})
        if (!getShortText(r, *s)) return false;
    DvnTelUrl& tel = d.dvnUrl.writableTelUrl();
    if (!getShortText(r, tel.mUser) || !getShortText(r, tel.mUrl)) return false;
    uint8_t count;
    if (!r.get8(count)) return false;
    auto& params = d.dvnUrl.otherParams();
    params.clear();
    for (unsigned k = 0; k < count; ++k) {
        std::string p;
        if (!getShortText(r, p)) return false;
        if (!p.empty()) params.push_back(std::move(p));   // an empty entry does not survive
    }
    return true;
}

}  // namespace

void Field<CcPtyNum>::put(SdlByteWriter& w, const CcPtyNum& v)
{
    const bool present = v.present();
    w.put32(present ? 1 : 0);
    if (present) putData(w, v.data());
    w.put32(static_cast<uint32_t>(v.mPi));
    w.put8(v.mSi);
}

bool Field<CcPtyNum>::get(SdlByteReader& r, CcPtyNum& v)
{
    uint32_t presence, pi;
    v.release();
    if (!r.get32(presence)) return false;
    if (presence != 0 && !getData(r, v.data())) return false;
    if (!r.get32(pi) || !r.get8(v.mSi)) return false;
    v.mPi = static_cast<IdPresentation>(pi);
    return true;
}

}  // namespace CtiSig
