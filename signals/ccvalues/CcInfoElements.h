#pragma once
// The number, subaddress, display and user-to-user information elements in
// their two forms: fixed (digits or text in an array) and variable (a held
// string). Each pair shares its one-octet header fields; the assignments
// copy them and convert the last field, cutting what does not fit. Also the
// 16-bit CRC of the call-control value types.

#include <cstdint>
#include <memory>

#include "signals/ccvalues/CcStrings.h"
#include "signals/ccvalues/DVNString.h"

// Apart from the station family's user-to-user types of the same names.
namespace ccinfo {

// CRC-16/CCITT-FALSE of the bytes; 0xFFFF for no bytes.
uint16_t crc16(const unsigned char* data, int length);

struct CPNumStringMt {
    uint32_t ne = 0;
    char ea[23] = {};
};
typedef CPNumStringMt CPNumDigitsMt;
typedef CdPNumDigitsMt RedirectNumDigits;
typedef CdPNumStringVar ShortCdPNumDigitsVar;
typedef CdPNumStringVar RedirectNumDigitsVar;
typedef CdPNumStringVar CPNumDigitsVar;

// Display text copied by its length, NULs included.
struct Q931DisplayStringMt {
    uint32_t ne = 0;
    char ea[83] = {};
};
// Display text copied up to its first NUL.
struct DisplayInfo {
    uint32_t ne = 0;
    char ea[83] = {};
};
typedef DVNString Q931DisplayStringVar;
typedef DVNString DisplayInfoVar;

constexpr uint32_t kUserUserCapacity = 2560;
typedef char UserUserArray[kUserUserCapacity];
struct UserUserStringMt {
    uint32_t ne = 0;
    UserUserArray ea = {};
};
typedef UserUserStringMt UserInfoMt;

constexpr uint32_t kTunneledUserUserCapacity = 256;
struct TunneledUserUserStringVar {
    struct Buffer {
        uint32_t ne = 0;
        char ea[kTunneledUserUserCapacity] = {};
    };
    std::unique_ptr<Buffer> buffer;
};

// User data in a buffer held only once something is assigned.
class UserUserStringVar {
public:
    struct Buffer {
        uint32_t sz = 0;
        uint32_t ne = 0;
        std::unique_ptr<char[]> ea;
    };
    UserUserStringVar() = default;
    UserUserStringVar(const UserUserStringVar& o) { *this = o; }
    UserUserStringVar& operator=(const UserUserStringVar& o);
    UserUserStringVar& operator=(const UserUserStringMt& m) { return hold(m.ea, m.ne); }
    UserUserStringVar& operator=(const TunneledUserUserStringVar& t);
    // Frees the array and the buffer.
    void init() { mBuffer.reset(); }
    const Buffer* buffer() const { return mBuffer.get(); }

private:
    UserUserStringVar& hold(const char* bytes, uint32_t n);
    std::unique_ptr<Buffer> mBuffer;
};
typedef UserUserStringVar UserInfoVar;

// The last field's conversions, fixed from variable and back.
void fixedFromVar(ShortCdPNumDigitsMt& to, const CdPNumStringVar& from);
void fixedFromVar(CdPNumDigitsMt& to, const CdPNumStringVar& from);
void fixedFromVar(CPNumStringMt& to, const CdPNumStringVar& from);
void fixedFromVar(Q931DisplayStringMt& to, const DVNString& from);
void fixedFromVar(DisplayInfo& to, const DVNString& from);
void fixedFromVar(UserUserStringMt& to, const UserUserStringVar& from);
void varFromFixed(CdPNumStringVar& to, const ShortCdPNumDigitsMt& from);
void varFromFixed(CdPNumStringVar& to, const CdPNumDigitsMt& from);
void varFromFixed(CdPNumStringVar& to, const CPNumStringMt& from);
void varFromFixed(DVNString& to, const Q931DisplayStringMt& from);
void varFromFixed(DVNString& to, const DisplayInfo& from);
void varFromFixed(UserUserStringVar& to, const UserUserStringMt& from);

// The header fields of each element, one octet each.
struct CcPartyNumHeader { uint8_t cpnid = 0, l = 0, tn = 0, npi = 0, pi = 0, si = 0; };
struct CcConnectedNumHeader { uint8_t cnid = 0, l = 0, tn = 0, npi = 0, pi = 0, si = 0; };
struct CcCalledNumHeader { uint8_t cpnid = 0, l = 0, tn = 0, npi = 0; };
struct CcRedirectingNumHeader { uint8_t rnid = 0, l = 0, tn = 0, npi = 0, pi = 0, si = 0, rfr = 0; };
struct CcSubaddrHeader { uint8_t cpsid = 0, l = 0, ts = 0, oei = 0, afi = 0; };
struct CcNi2RedirectNumHeader { uint8_t rnid = 0, l = 0, tn = 0, npi = 0, pi = 0, si = 0, ror = 0; };
struct CcUserCodeHeader { uint8_t ucid = 0, l = 0, uct = 0; };
struct CcRedirectionNumHeader { uint8_t rnid = 0, l = 0, ton = 0, npi = 0, pi = 0, si = 0, rfr = 0; };
struct CcOriginalCalledHeader { uint8_t ocpnid = 0, l = 0, tn = 0, npi = 0, pi = 0, si = 0, rfr = 0, cfwnr = 0, rc = 0; };
struct CcBriRedirectionHeader { uint8_t rnid = 0, l = 0, tnp = 0; };
struct CcDisplayHeader { uint8_t did = 0, l = 0; };
struct CcBriDisplayHeader { uint8_t dtid = 0, l = 0, dt = 0; };
struct CcUserUserHeader { uint8_t uuid = 0, l = 0, pd = 0; };

// One element pair: the same header, the last field in each form, and the
// two assignments.
#define CC_INFO_ELEMENT(Name, Header, FixedLast, VarLast, last)                       \
    struct Name##Var;                                                                 \
    struct Name##Mt : Header {                                                        \
        FixedLast last;                                                               \
        Name##Mt& operator=(const Name##Var& v);                                      \
    };                                                                                \
    struct Name##Var : Header {                                                       \
        VarLast last;                                                                 \
        Name##Var& operator=(const Name##Mt& m);                                      \
    };                                                                                \
    inline Name##Mt& Name##Mt::operator=(const Name##Var& v)                          \
    {                                                                                 \
        static_cast<Header&>(*this) = v;                                              \
        fixedFromVar(last, v.last);                                                   \
        return *this;                                                                 \
    }                                                                                 \
    inline Name##Var& Name##Var::operator=(const Name##Mt& m)                         \
    {                                                                                 \
        static_cast<Header&>(*this) = m;                                              \
        varFromFixed(last, m.last);                                                   \
        return *this;                                                                 \
    }

CC_INFO_ELEMENT(Q931CallingPtyNum, CcPartyNumHeader, ShortCdPNumDigitsMt, CdPNumStringVar, nd)
CC_INFO_ELEMENT(H225CallingPtyNum, CcPartyNumHeader, ShortCdPNumDigitsMt, CdPNumStringVar, nd)
CC_INFO_ELEMENT(Q931ConnectedNum, CcConnectedNumHeader, ShortCdPNumDigitsMt, CdPNumStringVar, nd)
CC_INFO_ELEMENT(Q931CalledPtyNum, CcCalledNumHeader, ShortCdPNumDigitsMt, CdPNumStringVar, nd)
CC_INFO_ELEMENT(Q931RedirectingNum, CcRedirectingNumHeader, ShortCdPNumDigitsMt, CdPNumStringVar, nd)
CC_INFO_ELEMENT(Q931CalledPtySubaddr, CcSubaddrHeader, ShortCdPNumDigitsMt, CdPNumStringVar, si)
CC_INFO_ELEMENT(Q931CallingPtySubaddr, CcSubaddrHeader, ShortCdPNumDigitsMt, CdPNumStringVar, si)
CC_INFO_ELEMENT(PriNi2RedirectNum, CcNi2RedirectNumHeader, ShortCdPNumDigitsMt, CdPNumStringVar, nd)
CC_INFO_ELEMENT(PriNi2ConnectedNum, CcConnectedNumHeader, CPNumStringMt, CdPNumStringVar, nd)
CC_INFO_ELEMENT(PriNi2UserCode, CcUserCodeHeader, CPNumStringMt, CdPNumStringVar, ucd)
CC_INFO_ELEMENT(PriRedirectionNum, CcRedirectionNumHeader, CdPNumDigitsMt, CdPNumStringVar, rn)
CC_INFO_ELEMENT(PriOriginalCalledNumber, CcOriginalCalledHeader, CdPNumDigitsMt, CdPNumStringVar, rn)
CC_INFO_ELEMENT(BriRedirectionNum, CcBriRedirectionHeader, CdPNumDigitsMt, CdPNumStringVar, rn)
CC_INFO_ELEMENT(Q931Display, CcDisplayHeader, Q931DisplayStringMt, DVNString, di)
CC_INFO_ELEMENT(BriDisplayText, CcBriDisplayHeader, DisplayInfo, DVNString, di)
CC_INFO_ELEMENT(UserUser, CcUserUserHeader, UserUserStringMt, UserUserStringVar, usri)

struct TunneledUserUserVar : CcUserUserHeader {
    TunneledUserUserStringVar usri;
};
// The user-to-user element from its tunneled form.
UserUserVar& assignTunneled(UserUserVar& to, const TunneledUserUserVar& from);

}  // namespace ccinfo
