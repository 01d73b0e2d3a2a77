/*
 * Turns the fixed-size strings and records of the CTI API into the server's bounded strings, and
 * gathers them into the description of one call party. setFromApi runs the converters over a
 * number record and a name record and hands the results to setCTIPartyInfo, which overwrites the
 * whole base description. The converters are free functions that keep no state, so other code can
 * use them on single fields. dumpData goes the other way and writes a short readable extract of
 * the stored party to a dump buffer.
 */
#include "CtiInterface/CTIPartyInfo.h"

#include <cwchar>

#include "Sdl/runtime/SdlDumpDataBuffer.h"

namespace {

// The API text up to its NUL, never beyond its capacity.
template <unsigned N>
std::string apiText(const CCtiApiString<N>& s)
{
    // strnlen stops at N, so an array filled to the end without a NUL is still read within bounds:
    // with N = 49 and no NUL the result has 49 characters. A NUL in the first place gives an empty
    // string.
    return std::string(s.mData, strnlen(s.mData, N));
}

}  // namespace

// Replaces all eleven members of CTIPartyInfo, so nothing of an earlier description survives a
// call. Members added by derived classes, such as mPath, mDeviceName and mHuntMemberInfo, are not
// touched and must be set separately. The arguments dn, unmodifiedDn and voiceMailbox share one
// type, so the compiler accepts them in the wrong order.
void CTIPartyInfo::setCTIPartyInfo(const CTILineDir& dn, const CTILineDir& unmodifiedDn, const CTIURL& url,
                                   bool numberPI, const CTIPartition& partition, const CTILineDir& voiceMailbox,
                                   CCtiApiNumberType numberType, const CTILineDirName& displayName,
                                   const CTIUnicodeLineDirName& unicodeDisplayName, bool namePI,
                                   DBLTypeUserLocale userLocale)
{
    mDN = dn;
    mUnmodifiedDN = unmodifiedDn;
    // A caller can pass this object's own mURL to keep the URL while the rest changes; the copy
    // onto itself is then skipped.
    if (&url != &mURL) mURL = url;
    mNumberPI = numberPI;
    mPartition = partition;
    mVoiceMailbox = voiceMailbox;
    mNumberType = numberType;
    mDisplayName = displayName;
    mUnicodeDisplayName = unicodeDisplayName;
    mNamePI = namePI;
    mUserLocale = userLocale;
}

// Both records have a member called pi: the one in d becomes mNumberPI and the one in n becomes
// mNamePI. The user locale comes from the name record.
void CTIPartyInfo::setFromApi(const CCtiApiPartyDnInfo& d, const CCtiApiPartyDisplayNameInfo& n)
{
    // The converted values are temporaries that live until this call returns, which is long enough
    // because setCTIPartyInfo copies from its references.
    setCTIPartyInfo(GetCTILineDir(d.dn), GetCTILineDir(d.unmodifiedDn), GetCTIURL(d.url), d.pi,
                    GetCTIPartition(d.partition), GetCTILineDir(d.voiceMailbox), d.numberType,
                    GetCTILineDirName(n.displayName), GetCTIUnicodeLineDirName(n.unicodeDisplayName), n.pi,
                    n.userLocale);
}

CTILineDir GetCTILineDir(const CCtiApiString_CaseSensitive<49>& text) { return CTILineDir(apiText(text)); }

CTIPartition GetCTIPartition(const CCtiApiString_CaseSensitive<64>& text) { return CTIPartition(apiText(text)); }

CTILineDirName GetCTILineDirName(const CCtiApiString_CaseSensitive<99>& text) { return CTILineDirName(apiText(text)); }

// The API type is case-insensitive, but apiText takes the characters as they stand and does not
// fold their case.
CTIDeviceName GetCTIDeviceName(const CCtiApiString_CaseInSensitive<128>& text) { return CTIDeviceName(apiText(text)); }

CTIUnicodeLineDirName GetCTIUnicodeLineDirName(const CCtiApiUnicodeString<99>& text)
{
    // apiText handles only narrow text, so the bound is repeated here; the 99 must stay equal to
    // the capacity in the parameter type.
    return CTIUnicodeLineDirName(std::wstring(text.mData, wcsnlen(text.mData, 99)));
}

// Copies only the members that belong to the URL's type and leaves the others at their defaults. A
// tel URL that arrives with a host and port 5060 comes out with an empty host and port 0, so
// leftovers in unused API members cannot make two equal tel URLs compare as different.
CTIURL GetCTIURL(const CCtiApiURL& url)
{
    CTIURL result;
    if (url.urlType == CTI_TEL_URL) {
        result.urlType = CTI_TEL_URL;
        result.user = apiText(url.user);
    } else if (url.urlType == CTI_SIP_URL) {
        // A type that is neither tel nor SIP matches no branch, and the result stays a default
        // CTIURL with CTI_NO_URL, whatever the other members hold.
        result.urlType = CTI_SIP_URL;
        result.user = apiText(url.user);
        result.host = apiText(url.host);
        result.port = url.port;
    }
    return result;
}

CTIHuntMemberInfo GetCTIHuntMemberInfo(const CtiApiHuntMemberInfo& member)
{
    CTIHuntMemberInfo result;
    result.mDn = GetCTILineDir(member.mDn);
    result.mPartition = GetCTIPartition(member.mPartition);
    return result;
}

// Writes the labels unconditionally, so an empty value still shows its name. The unmodified
// number, URL, voice mailbox, number type, Unicode name and locale are left out, so two parties
// that differ under operator== can give the same dump. No separator is written before the first
// label or after the last value; the caller has to add its own.
void CTIPartyInfo::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData("DN=");
    b.addData(mDN.mString);
    b.addData(" Part=");
    b.addData(mPartition.mString);
    b.addData(" PI=");
    CtiDump::flag(b, mNumberPI);
    b.addData(" Name=");
    b.addData(mDisplayName.mString);
    b.addData(" NamePI=");
    CtiDump::flag(b, mNamePI);
}
