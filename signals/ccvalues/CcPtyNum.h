#pragma once
// The call-control party number: type of identity, digit string and URL
// holder, with members created on first write.

#include <cstring>
#include <memory>
#include <string>

#include "signals/ccvalues/DVNString.h"

enum TypeOfIdentity : int32_t {
    TypeOfIdentity_Unknown = 0,
    TypeOfIdentity_DN = 1,
    TypeOfIdentity_URI = 2,
};

enum DVN_URL_TYPE : int32_t {
    DVN_NO_URL = 0,
    DVN_SIP_URL = 1,
    DVN_TEL_URL = 2,
    DVN_CID_URL = 3,
};

// Digits of a party number, at most 48 of them.
class CdPNumStringVar {
public:
    static constexpr unsigned kCapacity = 48;
    CdPNumStringVar& operator=(const char* text)
    {
        mLength = text ? static_cast<unsigned>(strnlen(text, kCapacity)) : 0;
        if (mLength) std::memcpy(mDigits, text, mLength);
        mDigits[mLength] = 0;
        return *this;
    }
    const char* c_str() const { return mDigits; }
    unsigned length() const { return mLength; }
    bool isEmpty() const { return mLength == 0; }

private:
    unsigned mLength = 0;
    char mDigits[kCapacity + 1] = {};
};

struct DvnSipUrl {
    DVNString mUser;
    DVNString mHost;
    DVNString mUrl;
    DVNString mDisplayName;
    uint32_t mPort = 0;
    uint32_t mTransport = 0;
};

class DvnUrl {
public:
    DVN_URL_TYPE mDvnUrlType = DVN_NO_URL;
    // The SIP URL; a shared empty one when none has been written.
    const DvnSipUrl& sipUrl() const;
    DvnSipUrl& writableSipUrl();
    bool hasSipUrl() const { return mSipUrl != nullptr; }

private:
    std::shared_ptr<DvnSipUrl> mSipUrl;
};

struct CcPtyNumData {
    TypeOfIdentity ti = TypeOfIdentity_Unknown;
    CdPNumStringVar nd;
    DvnUrl dvnUrl;
};

class CcPtyNum {
public:
    CcPtyNum() = default;
    CcPtyNum(const CcPtyNum& o) { *this = o; }
    CcPtyNum& operator=(const CcPtyNum& o);

    bool hasData() const { return mData != nullptr; }
    // The data record, created on first write.
    CcPtyNumData& data();
    TypeOfIdentity typeOfIdentity() const { return mData ? mData->ti : TypeOfIdentity_Unknown; }
    const char* digits() const { return mData ? mData->nd.c_str() : ""; }
    DVN_URL_TYPE urlType() const { return mData ? mData->dvnUrl.mDvnUrlType : DVN_NO_URL; }
    const DvnSipUrl& sipUrl() const;

private:
    std::unique_ptr<CcPtyNumData> mData;
};

// A dial string with '@' becomes a SIP URI party (user before the first '@',
// host after it); any other becomes a directory number. No %-unescaping.
void convertDialStringToPtyNumNoUnescape(const std::string& dial, CcPtyNum& party);
