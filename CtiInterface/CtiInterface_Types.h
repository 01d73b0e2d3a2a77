#pragma once
// Fixed-capacity values of the CTI API: 8-bit and wide strings, the counted
// digit string and byte arrays. They hold their data inline, keep at most N
// characters and cut silently on every store. Secret byte arrays and strings
// dump their length only and are wiped when freed or reset.
//
// Strings and byte arrays keep a high-water mark, mHeld: the leading elements
// that may be non-zero; every element past it is zero. Each store raises it,
// handing out a writable pointer raises it to the whole capacity, and code
// that writes mData itself reports how far with noteWritten(). Clearing and
// wiping then touch only those elements, not the whole capacity.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <istream>
#include <ostream>
#include <string>

#include "CtiInterface/CtiInterface_Scalars.h"
#include "Utilities/ZQUtf8.h"

namespace CtiValue {

inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// h = 5h + c over signed 8-bit characters, up to the NUL or limit characters.
inline uint32_t fold(const char* s, size_t limit, bool upperCase)
{
    uint32_t h = 0;
    for (size_t i = 0; i < limit && s[i]; ++i) {
        char c = upperCase ? upper(s[i]) : s[i];
        h = h * 5u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    return h;
}

// Raises a high-water mark to n elements, kept at most cap.
inline void raiseHeld(CTI_UINT& held, size_t n, CTI_UINT cap)
{
    if (n > cap) n = cap;
    if (n > held) held = static_cast<CTI_UINT>(n);
}

inline bool equalIgnoringCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

void wipe(void* data, size_t size);

// Length-prefixed stream form shared by the inline values: a 32-bit
// little-endian count, then count elements of size bytes.
void writeCounted(std::ostream& out, const void* data, uint32_t count, size_t size);
// Reads a count and its elements, keeping at most capacity of them; the
// rest of the announced elements are skipped. Returns the count kept.
uint32_t readCounted(std::istream& in, void* data, uint32_t capacity, size_t size);

std::string wideTraceForm(const wchar_t* text, uint32_t length, bool always);

}  // namespace CtiValue

template <unsigned N>
class CCtiApiString {
public:
    enum CCtiApiStringResult { CCtiApiStringResult_NoError = 0, CCtiApiStringResult_Truncated = 1 };

    CCtiApiString() = default;
    CCtiApiString(const char* text) { *this = text; }
    CCtiApiString(const char* data, unsigned size) { set(data, size); }

    CCtiApiString& operator=(const char* text)
    {
        reset();
        if (text) append(text, static_cast<size_t>(-1));
        return *this;
    }
    CCtiApiStringResult set(const char* data, unsigned size)
    {
        reset();
        return data && size ? append(data, size) : CCtiApiStringResult_NoError;
    }
    // Text known to hold no NUL, as the server's bounded strings keep it:
    // taken up to N characters without looking for a terminator.
    void setWhole(const char* data, size_t size)
    {
        reset();
        const size_t n = std::min<size_t>(size, N);
        if (n) std::memcpy(mData, data, n);
        mLength = static_cast<CTI_UINT>(n);
        mData[n] = 0;
        CtiValue::raiseHeld(mHeld, n + 1, N + 1);
    }
    CCtiApiString& operator+=(const char* text)
    {
        if (text) append(text, static_cast<size_t>(-1));
        return *this;
    }
    // Empty, every element it held zero again: nothing of a longer value
    // survives a shorter one.
    void reset()
    {
        if (mHeld == 0 && mLength == 0)
            mData[0] = 0;
        else
            std::memset(mData, 0, held());
        mLength = 0;
        mHeld = 0;
    }

    operator const char*() const { return mData; }
    // The caller may write anywhere in the buffer.
    operator char*()
    {
        mHeld = N + 1;
        return mData;
    }
    const char* c_str() const { return mData; }

    // Elements that may be non-zero: the mark, and never less than the text
    // and its terminator.
    CTI_UINT held() const { return std::max<CTI_UINT>(mHeld, std::min<CTI_UINT>(mLength, N) + 1); }
    // For code that wrote the first n elements of mData itself.
    void noteWritten(size_t n) { CtiValue::raiseHeld(mHeld, n, N + 1); }
    // Back to the value of a new object.
    void clearHeld() { reset(); }

    CTI_UINT length() const { return mLength; }
    CTI_UINT size() const { return mLength; }
    static constexpr CTI_UINT maxSize() { return N; }
    bool isEmpty() const { return mLength == 0; }

    void assignToCharArray(char* out) const
    {
        size_t n = strnlen(mData, N);
        std::memcpy(out, mData, n);
        out[n] = 0;
    }
    void assignToCharString(char* out) const { assignToCharArray(out); }

    bool operator==(const char* text) const { return text && std::strcmp(mData, text) == 0; }

    CTI_UINT dataSize() const { return 4 + mLength; }
    std::ostream& insert(std::ostream& out) const
    {
        CtiValue::writeCounted(out, mData, mLength, 1);
        return out;
    }
    std::istream& extract(std::istream& in)
    {
        reset();
        mHeld = N + 1;
        mLength = CtiValue::readCounted(in, mData, N, 1);
        mData[mLength] = 0;
        mLength = static_cast<CTI_UINT>(strnlen(mData, mLength));
        return in;
    }
    void dumpData(SdlDumpDataBuffer& b) const { CtiDump::text(b, mData, strnlen(mData, std::min<CTI_UINT>(mLength, N))); }

    CTI_UINT mLength = 0;
    CTI_UINT mHeld = 0;
    char mData[N + 1] = {};

protected:
    bool sameText(const CCtiApiString& o) const
    {
        return mLength == o.mLength && std::memcmp(mData, o.mData, std::min<CTI_UINT>(mLength, N)) == 0;
    }

private:
    // Takes characters while fewer than size are taken, the byte is not NUL
    // and fewer than N are stored.
    CCtiApiStringResult append(const char* data, size_t size)
    {
        size_t taken = strnlen(data, std::min<size_t>(size, N - mLength));
        std::memcpy(mData + mLength, data, taken);
        mLength += static_cast<CTI_UINT>(taken);
        mData[mLength] = 0;
        CtiValue::raiseHeld(mHeld, mLength + 1, N + 1);
        return taken < size && data[taken] ? CCtiApiStringResult_Truncated : CCtiApiStringResult_NoError;
    }
};

template <unsigned N>
class CCtiApiString_CaseSensitive : public CCtiApiString<N> {
public:
    using CCtiApiString<N>::CCtiApiString;
    CCtiApiString_CaseSensitive& operator=(const char* text)
    {
        CCtiApiString<N>::operator=(text);
        return *this;
    }
    bool operator==(const CCtiApiString_CaseSensitive& o) const { return this->sameText(o); }
    bool operator==(const char* text) const { return CCtiApiString<N>::operator==(text); }
};

template <unsigned N>
class CCtiApiString_CaseInSensitive : public CCtiApiString<N> {
public:
    using CCtiApiString<N>::CCtiApiString;
    CCtiApiString_CaseInSensitive& operator=(const char* text)
    {
        CCtiApiString<N>::operator=(text);
        return *this;
    }
    bool operator==(const CCtiApiString_CaseInSensitive& o) const
    {
        return this->mLength == o.mLength &&
               CtiValue::equalIgnoringCase(this->mData, o.mData, std::min<CTI_UINT>(this->mLength, N));
    }
    bool operator==(const char* text) const
    {
        if (!text) return false;
        size_t n = strnlen(text, N + 1);
        return n == this->mLength && CtiValue::equalIgnoringCase(this->mData, text, n);
    }
    // The upper-cased text used for hashing.
    std::string UpperCase() const
    {
        std::string s;
        for (size_t i = 0; i < N && this->mData[i]; ++i) s.push_back(CtiValue::upper(this->mData[i]));
        return s;
    }
};

// Text that must not appear in traces: dumps its length and is wiped.
template <unsigned N>
class CCtiApiSecretString : public CCtiApiString_CaseSensitive<N> {
public:
    using CCtiApiString_CaseSensitive<N>::CCtiApiString_CaseSensitive;
    CCtiApiSecretString() = default;
    CCtiApiSecretString(const CCtiApiSecretString&) = default;
    CCtiApiSecretString& operator=(const CCtiApiSecretString&) = default;
    CCtiApiSecretString& operator=(const char* text)
    {
        clear();
        CCtiApiString<N>::operator=(text);
        return *this;
    }
    ~CCtiApiSecretString() { clear(); }
    // Wipes every element the secret ever held, also those written through
    // its pointer past the text.
    void clear()
    {
        if (this->mHeld == 0 && this->mLength == 0)
            this->mData[0] = 0;
        else
            CtiValue::wipe(this->mData, this->held());
        this->mLength = 0;
        this->mHeld = 0;
    }
    void clearHeld() { clear(); }
    void dumpData(SdlDumpDataBuffer& b) const
    {
        CtiDump::text(b, "len=");
        CtiDump::number(b, this->mLength);
    }
};

template <unsigned N>
class CCtiApiUnicodeString {
public:
    CCtiApiUnicodeString() = default;
    CCtiApiUnicodeString(const wchar_t* text) { *this = text; }

    CCtiApiUnicodeString& operator=(const wchar_t* text)
    {
        reset();
        if (text) append(text, static_cast<size_t>(-1));
        return *this;
    }
    void set(const wchar_t* data, unsigned size)
    {
        reset();
        if (data) append(data, size);
    }
    CCtiApiUnicodeString& operator+=(const wchar_t* text)
    {
        if (text) append(text, static_cast<size_t>(-1));
        return *this;
    }
    // Empty, every element it held zero again.
    void reset()
    {
        if (mHeld == 0 && mLength == 0)
            mData[0] = 0;
        else
            std::wmemset(mData, 0, held());
        mLength = 0;
        mHeld = 0;
    }

    operator const wchar_t*() const { return mData; }
    // The caller may write anywhere in the buffer.
    operator wchar_t*()
    {
        mHeld = N + 1;
        return mData;
    }

    // Elements that may be non-zero: the mark, and never less than the text
    // and its terminator.
    CTI_UINT held() const { return std::max<CTI_UINT>(mHeld, std::min<CTI_UINT>(mLength, N) + 1); }
    // For code that wrote the first n elements of mData itself.
    void noteWritten(size_t n) { CtiValue::raiseHeld(mHeld, n, N + 1); }
    // Back to the value of a new object.
    void clearHeld() { reset(); }

    CTI_UINT length() const { return mLength; }
    CTI_UINT size() const { return mLength; }
    static constexpr CTI_UINT maxSize() { return N; }
    bool isEmpty() const { return mLength == 0; }
    bool isAscii() const
    {
        for (CTI_UINT i = 0; i < mLength && i < N; ++i)
            if (static_cast<uint32_t>(mData[i]) > 0x7F) return false;
        return true;
    }

    bool operator==(const CCtiApiUnicodeString& o) const
    {
        return mLength == o.mLength && std::wmemcmp(mData, o.mData, std::min<CTI_UINT>(mLength, N)) == 0;
    }
    bool operator==(const wchar_t* text) const { return text && std::wcscmp(mData, text) == 0; }

    // UTF-8 when the text starts with ASCII or always is set; otherwise the
    // trace form " 0x.." of every stored character.
    std::string toUTF8(bool always) const { return CtiValue::wideTraceForm(mData, std::min<CTI_UINT>(mLength, N), always); }

    // Client wire form: the low 16 bits of each character, then a 16-bit NUL.
    void assignToWCharString(CTI_WCHAR_T* out) const
    {
        CTI_UINT n = std::min<CTI_UINT>(mLength, N);
        for (CTI_UINT i = 0; i < n; ++i) out[i] = static_cast<CTI_WCHAR_T>(static_cast<uint32_t>(mData[i]) & 0xFFFF);
        out[n] = 0;
    }
    // At most size - 1 characters and a NUL.
    void AssignToNWCharString(wchar_t* out, unsigned size) const
    {
        if (!out || size == 0) return;
        CTI_UINT n = std::min<CTI_UINT>(std::min<CTI_UINT>(mLength, N), size - 1);
        std::wmemcpy(out, mData, n);
        out[n] = 0;
    }
    // UTF-8 of the text, cut at size - 1 bytes and terminated.
    void assignToUTF8String(char* out, unsigned size) const
    {
        if (!out || size == 0) return;
        std::string s = ZQUtf8::toUTF8(std::wstring(mData, std::min<CTI_UINT>(mLength, N)));
        size_t n = std::min<size_t>(s.size(), size - 1);
        std::memcpy(out, s.data(), n);
        out[n] = 0;
    }

    CTI_UINT dataSize() const { return 4 + 4 * mLength; }
    std::ostream& insert(std::ostream& out) const
    {
        CtiValue::writeCounted(out, mData, mLength, sizeof(wchar_t));
        return out;
    }
    std::istream& extract(std::istream& in)
    {
        reset();
        mHeld = N + 1;
        mLength = CtiValue::readCounted(in, mData, N, sizeof(wchar_t));
        mData[mLength] = 0;
        mLength = static_cast<CTI_UINT>(wcsnlen(mData, mLength));
        return in;
    }
    void dumpData(SdlDumpDataBuffer& b) const { CtiDump::text(b, toUTF8(false).c_str()); }

    CTI_UINT mLength = 0;
    CTI_UINT mHeld = 0;
    wchar_t mData[N + 1] = {};

private:
    void append(const wchar_t* data, size_t size)
    {
        size_t taken = wcsnlen(data, std::min<size_t>(size, N - mLength));
        std::wmemcpy(mData + mLength, data, taken);
        mLength += static_cast<CTI_UINT>(taken);
        mData[mLength] = 0;
        CtiValue::raiseHeld(mHeld, mLength + 1, N + 1);
    }
};

typedef CTI_UCHAR CtiNumArray[49];

// Digits of fixed size; kept NUL-terminated inside the 49 bytes, so at most
// 48 digits are stored.
class CCtiApiNumString {
public:
    static constexpr unsigned kMaxDigits = sizeof(CtiNumArray) - 1;

    CCtiApiNumString() = default;
    CCtiApiNumString(const char* digits) { *this = digits; }
    CCtiApiNumString& operator=(const char* digits)
    {
        reset();
        if (digits) {
            while (mLength < kMaxDigits && digits[mLength]) {
                mData[mLength] = static_cast<CTI_UCHAR>(digits[mLength]);
                ++mLength;
            }
        }
        mData[mLength] = 0;
        return *this;
    }
    unsigned length() const { return std::min(mLength, kMaxDigits); }
    bool isEmpty() const { return mLength == 0; }
    void reset()
    {
        mLength = 0;
        mData[0] = 0;
    }
    operator const char*() const { return reinterpret_cast<const char*>(mData); }
    void assignToCharArrayGivenSize(char* out, int size) const
    {
        if (!out || size <= 0) return;
        size_t n = std::min<size_t>(strnlen(*this, kMaxDigits), static_cast<size_t>(size - 1));
        std::memcpy(out, mData, n);
        out[n] = 0;
    }
    bool operator==(const CCtiApiNumString& o) const { return std::strncmp(*this, o, kMaxDigits) == 0; }
    void dumpData(SdlDumpDataBuffer& b) const { CtiDump::text(b, *this, strnlen(*this, kMaxDigits)); }

    unsigned mLength = 0;
    CtiNumArray mData = {};
};
typedef CCtiApiNumString CCtiApiNumDigits;

template <unsigned N>
class CCtiApiByteArray {
public:
    CCtiApiByteArray() = default;
    CCtiApiByteArray(const unsigned char* data, unsigned size) { set(data, size); }
    CCtiApiByteArray(const CCtiApiByteArray&) = default;

    // An empty source clears every byte; otherwise the source's bytes are
    // copied and the bytes behind them keep their content.
    CCtiApiByteArray& operator=(const CCtiApiByteArray& o)
    {
        if (this == &o) return *this;
        CTI_UINT n = std::min<CTI_UINT>(o.mLength, N);
        if (n == 0) {
            clearHeld();
        } else {
            std::memcpy(mData, o.mData, n);
            mLength = n;
            CtiValue::raiseHeld(mHeld, n, N);
        }
        return *this;
    }

    // The bytes, and zeros behind them.
    void set(const unsigned char* data, unsigned size)
    {
        CTI_UINT n = data ? std::min<CTI_UINT>(size, N) : 0;
        CTI_UINT was = held();
        if (n) std::memcpy(mData, data, n);
        if (was > n) std::memset(mData + n, 0, was - n);
        mLength = n;
        mHeld = n;
    }
    void reset() { set(nullptr, 0); }
    // The caller may write anywhere in the buffer.
    unsigned char* get()
    {
        mHeld = N;
        return mData;
    }
    const unsigned char* get() const { return mData; }
    operator unsigned char*() { return get(); }

    // Bytes that may be non-zero: the mark, and never less than the length.
    CTI_UINT held() const { return std::max<CTI_UINT>(mHeld, length()); }
    // For code that wrote the first n bytes of mData itself.
    void noteWritten(size_t n) { CtiValue::raiseHeld(mHeld, n, N); }
    // Back to the value of a new object: empty, every byte zero.
    void clearHeld() { set(nullptr, 0); }
    // Copies at most size bytes; returns the number copied.
    unsigned assignToByteArray(unsigned char* out, unsigned size) const
    {
        if (!out) return 0;
        unsigned n = std::min<unsigned>(length(), size);
        std::memcpy(out, mData, n);
        return n;
    }
    CTI_UINT length() const { return std::min<CTI_UINT>(mLength, N); }
    CTI_UINT dataLength() const { return length(); }
    static constexpr CTI_UINT maxSize() { return N; }
    bool isEmpty() const { return mLength == 0; }

    bool operator==(const CCtiApiByteArray& o) const
    {
        return length() == o.length() && std::memcmp(mData, o.mData, length()) == 0;
    }

    CTI_UINT dataSize() const { return 4 + length(); }
    std::ostream& insert(std::ostream& out) const
    {
        CtiValue::writeCounted(out, mData, length(), 1);
        return out;
    }
    std::istream& extract(std::istream& in)
    {
        reset();
        mHeld = N;
        mLength = CtiValue::readCounted(in, mData, N, 1);
        return in;
    }
    void dumpData(SdlDumpDataBuffer& b) const
    {
        CtiDump::text(b, "len=");
        CtiDump::number(b, length());
        CtiDump::text(b, " ");
        CtiDump::hexBytes(b, mData, length());
    }
    void dumpDataInHex(SdlDumpDataBuffer& b) const { CtiDump::hexBytes(b, mData, length()); }

    CTI_UINT mLength = 0;
    CTI_UINT mHeld = 0;
    unsigned char mData[N] = {};
};

// Passwords, keys and encrypted key data: only the length is ever dumped, and
// the bytes are wiped when the value is reset or freed.
template <unsigned N>
class CCtiApiSecretByteArray : public CCtiApiByteArray<N> {
public:
    CCtiApiSecretByteArray() = default;
    CCtiApiSecretByteArray(const unsigned char* data, unsigned size) : CCtiApiByteArray<N>(data, size) {}
    CCtiApiSecretByteArray(const CCtiApiSecretByteArray&) = default;
    CCtiApiSecretByteArray& operator=(const CCtiApiSecretByteArray&) = default;
    ~CCtiApiSecretByteArray() { reset(); }

    // Wipes every byte the secret ever held, also those written through its
    // pointer past its length.
    void reset()
    {
        if (CTI_UINT n = this->held()) CtiValue::wipe(this->mData, n);
        this->mLength = 0;
        this->mHeld = 0;
    }
    void clearHeld() { reset(); }
    void dumpData(SdlDumpDataBuffer& b) const
    {
        CtiDump::text(b, "len=");
        CtiDump::number(b, this->length());
    }
    void dumpDataInHex(SdlDumpDataBuffer& b) const { dumpData(b); }
};

// Named values.
typedef CCtiApiString_CaseSensitive<64> CCtiApiObjectName;
typedef CCtiApiString_CaseInSensitive<128> CCtiApiDeviceName;
typedef CCtiApiString_CaseInSensitive<128> CCtiApiProviderDeviceName;
typedef CCtiApiString_CaseInSensitive<128> CCtiApiRemoteDestinationNumber;
typedef CCtiApiString_CaseInSensitive<256> CCtiApiInstanceId;
typedef CCtiApiString_CaseInSensitive<64> CCtiApiProviderString;
typedef CCtiApiString_CaseInSensitive<50> CCtiApiDevicePoolName;
typedef CCtiApiString_CaseInSensitive<50> CCtiApiClusterID;
typedef CCtiApiString_CaseInSensitive<100> CCtiApiSNFTransactionIdStr;
typedef CCtiApiString_CaseInSensitive<20> CCtiApiAltScript;
typedef CCtiApiString_CaseInSensitive<17> CCtiApiFacCmc;
typedef CCtiApiString_CaseSensitive<49> CCtiApiCtiLineDir;
typedef CCtiApiString_CaseSensitive<49> CCtiApiZQVersion;
typedef CCtiApiString_CaseSensitive<64> CCtiApiPartition;
typedef CCtiApiString_CaseSensitive<64> CCtiApiDeviceDisplayString;
typedef CCtiApiString_CaseSensitive<99> CCtiApiLineDirName;
typedef CCtiApiString_CaseSensitive<40> CCtiApiPKID;
typedef CCtiApiString_CaseSensitive<50> CCtiApiClusterId;
typedef CCtiApiString_CaseSensitive<50> CCtiApiQBEClientVersion;
typedef CCtiApiString_CaseSensitive<100> CCtiApiSipUrlHost;
typedef CCtiApiString_CaseSensitive<100> CCtiApiSipUrlUser;
typedef CCtiApiString_CaseSensitive<100> CCtiApiTableName;
typedef CCtiApiString_CaseSensitive<128> CCtiApiContentID;
typedef CCtiApiString_CaseSensitive<128> CCtiApiDeviceUUID;
typedef CCtiApiString_CaseSensitive<128> CCtiApiPeerUUID;
typedef CCtiApiString_CaseSensitive<256> CCtiApiBridgeParticipantType;
typedef CCtiApiString_CaseSensitive<255> CCtiApiApplicationName;
typedef CCtiApiString_CaseSensitive<255> CCtiApiDescriptionText;
typedef CCtiApiString_CaseSensitive<255> CCtiErrorString;
typedef CCtiApiString_CaseSensitive<255> CCtiPluginName;
typedef CCtiApiString_CaseSensitive<255> CCtiPluginLocation;
typedef CCtiApiString_CaseSensitive<255> CCtiPluginVersion;
typedef CCtiApiString_CaseSensitive<255> CCtiApiAddress;
typedef CCtiApiString_CaseSensitive<639> CCtiApiApplicationUniqueId;
typedef CCtiApiString_CaseSensitive<1023> CCtiApiUserToUserData;
typedef CCtiApiSecretString<16384> CCtiApiSingleSignOnTicket;
typedef CCtiApiString_CaseSensitive<37> CCtiNonce;
typedef CCtiApiString_CaseSensitive<60> CCtiDottedIpAddr;
typedef CCtiApiString_CaseSensitive<32> CCtiApiMediaResourceName;
typedef CCtiApiString_CaseSensitive<129> CCtiApiRoutePatt;
typedef CCtiApiString<33> CCtiApiCallReference;
typedef CCtiApiString<50> CCtiApiProtocolReferenceGUID;
typedef CCtiApiUnicodeString<128> CCtiApiLoginUserId;
typedef CCtiApiUnicodeString<99> CCtiApiUnicodeLineDirName;
typedef CCtiApiUnicodeString<64> CCtiApiUnicodeDeviceDisplayString;
typedef CCtiApiUnicodeString<50> CCtiApiRemoteDestinationName;
typedef CCtiApiByteArray<16> CCtiApiIpv6Addr;
typedef CCtiApiByteArray<24> CCtiApiApplicationData;
typedef CCtiApiSecretByteArray<32> CCtiApiKeyData;
typedef CCtiApiByteArray<1024> CCtiApiUserData;
typedef CCtiApiByteArray<1024> CCtiApiDtmfDigits;
typedef CCtiApiSecretByteArray<1024> CCtiApiPasswordString;
typedef CCtiApiSecretByteArray<1024> CCtiApiAsymmetricEncryptedKeyData;
typedef CCtiApiByteArray<2000> CCtiApiDeviceDataPassThrough;
typedef CCtiApiByteArray<2000> CCtiApiFeatureData;
typedef CCtiApiByteArray<4096> CCtiApiDorvaneCert;
typedef CCtiApiByteArray<10000> CCtiApiApplicationXMLData;
typedef CCtiApiSecretByteArray<12288> CCtiApiEncryptedSingleSignOnData;

// Key functors of the API strings.
struct CCtiApiDeviceNameHash {
    uint32_t operator()(const CCtiApiString_CaseInSensitive<128>& k) const { return CtiValue::fold(k.mData, 128, true); }
};
struct CCtiApiDeviceNameEq {
    bool operator()(const CCtiApiString_CaseInSensitive<128>& a, const CCtiApiString_CaseInSensitive<128>& b) const
    {
        return a == b;
    }
};
struct InstanceIdHash {
    uint32_t operator()(const CCtiApiString_CaseInSensitive<256>& k) const { return CtiValue::fold(k.mData, 256, true); }
};
struct InstanceIdEq {
    bool operator()(const CCtiApiString_CaseInSensitive<256>& a, const CCtiApiString_CaseInSensitive<256>& b) const
    {
        return a == b;
    }
};
struct CCtiApiPkidHash {
    uint32_t operator()(const CCtiApiString_CaseSensitive<40>& k) const { return CtiValue::fold(k.mData, 40, false); }
};
struct CCtiApiPkidEq {
    bool operator()(const CCtiApiString_CaseSensitive<40>& a, const CCtiApiString_CaseSensitive<40>& b) const
    {
        return a == b;
    }
};
