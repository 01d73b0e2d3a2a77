#pragma once
// The call-control party number: numbering attributes, digits and the SIP
// or TEL URL of a party, with its presentation and screening indicators.
// Nothing is allocated until a field is written.

#include <cstdint>
#include <list>
#include <string>

#include "signals/ccvalues/CcStrings.h"

enum TypeOfIdentity : int32_t {
    TypeOfIdentity_Unknown = 0,
    TypeOfIdentity_DN = 1,
    TypeOfIdentity_URI = 2,
    TypeOfIdentity_BLENDED = 3,
};

enum DVN_URL_TYPE : int32_t {
    DVN_NO_URL = 0,
    DVN_SIP_URL = 1,
    DVN_TEL_URL = 2,
    DVN_CID_URL = 3,
};

enum SIPTransType : int32_t {
    SIPTransType_TCP = 1,
    SIPTransType_UDP = 2,
    SIPTransType_TLS = 3,
    SIPTransType_Unknown = 4,
};

enum IdPresentation : uint32_t {
    CPFlagNotSelected = 0,
    CPAllowed = 1,
    CPRestricted = 2,
    CPNotAvailable = 3,
};

struct DvnSipUrl {
    DvnSipUrl() = default;
    DvnSipUrl(const DvnSipUrl&) = default;
    DvnSipUrl& operator=(const DvnSipUrl&) = default;
    ~DvnSipUrl();   // the password is wiped

    int32_t mPort = 0;
    int32_t mOrigPort = 0;
    SIPTransType mTransport = SIPTransType_Unknown;
    std::string mUser;
    std::string mHost;
    std::string mDisplayName;
    std::string mPassWord;   // travels to call control; never traced
    std::string mMaddr;
    std::string mUrl;
};

struct DvnTelUrl {
    std::string mUser;
    std::string mUrl;
};

class DvnUrl {
public:
    DvnUrl() = default;
    DvnUrl(const DvnUrl& o) { *this = o; }
    // Copies the record of the source's type only; the other record keeps
    // what it held.
    DvnUrl& operator=(const DvnUrl& o);

    DVN_URL_TYPE mDvnUrlType = DVN_NO_URL;
    const DvnSipUrl& sipUrl() const { return mSipUrl(); }
    DvnSipUrl& writableSipUrl() { return mSipUrl(); }
    bool hasSipUrl() const { return mSipUrl.isHeld(); }
    const DvnTelUrl& telUrl() const { return mTelUrl(); }
    DvnTelUrl& writableTelUrl() { return mTelUrl(); }
    const std::list<std::string>& getOtherParams() const { return mOtherParams(); }
    void setOtherParams(const std::list<std::string>& params) { mOtherParams() = params; }
    std::list<std::string>& otherParams() { return mOtherParams(); }

private:
    Member<DvnSipUrl> mSipUrl;
    Member<DvnTelUrl> mTelUrl;
    Member<std::list<std::string>> mOtherParams;
};

struct CcPtyNumData {
    uint8_t l = 0;
    uint8_t tn = 0;
    uint8_t npi = 0;
    TypeOfIdentity ti = TypeOfIdentity_DN;
    CdPNumStringVar nd;
    DvnUrl dvnUrl;
    // A length octet, a SIP or TEL URL or a digit makes the number present.
    bool present() const
    {
        return l != 0 || dvnUrl.mDvnUrlType == DVN_SIP_URL || dvnUrl.mDvnUrlType == DVN_TEL_URL || !nd.isEmpty();
    }
};

class CcPtyNum {
public:
    CcPtyNum() = default;
    CcPtyNum(const CcPtyNum& o) { *this = o; }
    // A source that is not present releases the target's data.
    CcPtyNum& operator=(const CcPtyNum& o);

    bool hasData() const { return mData.isHeld(); }
    bool present() const { return mData().present(); }
    // The data record, created on first write.
    CcPtyNumData& data() { return mData(); }
    const CcPtyNumData& data() const { return mData(); }
    void release() { mData.init(); }
    TypeOfIdentity typeOfIdentity() const { return mData().ti; }
    const char* digits() const { return mData().nd.c_str(); }
    DVN_URL_TYPE urlType() const { return mData().dvnUrl.mDvnUrlType; }
    const DvnSipUrl& sipUrl() const { return mData().dvnUrl.sipUrl(); }

    IdPresentation mPi = CPFlagNotSelected;
    uint8_t mSi = 1;

private:
    Member<CcPtyNumData> mData;
};

// The count a signal's data size gives a party number: 8 fewer than its
// bytes when present, 46 with nothing held.
uint32_t ccPtyNumDataSize(const CcPtyNum& party);

// A dial string with '@' becomes a SIP URI party (user before the first '@',
// host after it); any other becomes a directory number. No %-unescaping.
void convertDialStringToPtyNumNoUnescape(const std::string& dial, CcPtyNum& party);

// A number as digit analysis takes it: digits, or a URL when it holds an at
// sign; unknown type and plan, presentation allowed, not screened.
void resetCcPtyNum(CcPtyNum& number, const std::string& text);

namespace CtiSig {

// Presence word, then the numbering attributes, digits, both URL records
// and the other parameters when present; the indicators always.
template <>
struct Field<CcPtyNum> {
    static constexpr size_t kLeast = 9;
    static void put(SdlByteWriter& w, const CcPtyNum& v);
    static bool get(SdlByteReader& r, CcPtyNum& v);
};

// The number's own part of a trace; the password is never written.
template <class K>
void putPtyNumData(K& sink, const CcPtyNumData& d)
{
    const DVN_URL_TYPE type = d.dvnUrl.mDvnUrlType;
    if (d.l != 0) {
        sink.text("tn=");
        sink.u(d.tn);
        sink.text("npi=");
        sink.u(d.npi);
    }
    if (d.l != 0 || type == DVN_SIP_URL || type == DVN_TEL_URL || !d.nd.isEmpty()) {
        sink.text("ti=");
        sink.i(d.ti);
    }
    if (!d.nd.isEmpty()) {
        sink.text("nd=");
        sink.text(d.nd.c_str());
    }
    if (type == DVN_SIP_URL) {
        const DvnSipUrl& u = d.dvnUrl.sipUrl();
        sink.text("User="), sink.text(u.mUser.c_str()), sink.text("Host="), sink.text(u.mHost.c_str());
        sink.text("Port="), sink.i(u.mPort), sink.text("Madder="), sink.text(u.mMaddr.c_str());
        sink.text("Transport="), sink.i(u.mTransport), sink.text("mDisplayName="), sink.text(u.mDisplayName.c_str());
        sink.text("RawUrl="), sink.text(u.mUrl.c_str()), sink.text("OrigPort="), sink.i(u.mOrigPort);
    } else if (type == DVN_TEL_URL) {
        sink.text("TelUser="), sink.text(d.dvnUrl.telUrl().mUser.c_str());
        sink.text("RawUrl="), sink.text(d.dvnUrl.telUrl().mUrl.c_str());
    }
}

template <>
struct DumpValue<CcPtyNum> {
    template <class K>
    static void put(K& sink, const CcPtyNum& v)
    {
        putPtyNumData(sink, v.data());
        sink.text("pi=");
        sink.u(v.mPi);
        sink.text("si");
        sink.u(v.mSi);
    }
};

}  // namespace CtiSig
