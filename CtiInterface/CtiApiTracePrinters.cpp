#include "CtiInterface/CtiApiTracePrinters.h"

#include <arpa/inet.h>

#include <cstdio>

#include "CtiInterface/CtiInterface_ApiValues.h"
#include "Utilities/ZQUtf8.h"

namespace CtiTrace {

namespace {

constexpr uint32_t kFirstNonAscii = 128;
constexpr size_t kIpv6Bytes = 16;

std::string hexCharacters(const wchar_t* text, uint32_t count, const char* format)
{
    std::string out;
    char item[24];
    for (uint32_t k = 0; k < count; ++k) {
        std::snprintf(item, sizeof item, format, static_cast<unsigned>(text[k]));
        out += item;
    }
    return out;
}

bool startsAscii(const wchar_t* text) { return static_cast<uint32_t>(text[0]) < kFirstNonAscii; }

}  // namespace

std::string wideRule1(const wchar_t* text, uint32_t count)
{
    if (startsAscii(text)) return ZQUtf8::toUTF8(std::wstring(text, wcsnlen(text, count)));
    return hexCharacters(text, count, "0x%x ");
}

std::string wideRule2(const wchar_t* text, uint32_t count)
{
    if (startsAscii(text)) return ZQUtf8::toUTF8(std::wstring(text, wcsnlen(text, count)));
    return hexCharacters(text, count, " 0x%x");
}

std::string ipv6Text(const unsigned char* bytes, uint32_t length)
{
    if (length < kIpv6Bytes) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET6, bytes, text, sizeof text)) return {};
    return text;
}

void putHandle(Sink& sink, const char* label, CTI_ULONG first, CTI_ULONG second)
{
    sink.text(label);
    sink.u(first);
    sink.text("|");
    sink.u(second);
}

void DumpValue<CCtiApiPartyDisplayNameInfo>::put(Sink& s, const CCtiApiPartyDisplayNameInfo& v)
{
    s.text("locale: ");
    s.i(static_cast<int32_t>(v.userLocale));
    s.text(" pi: ");
    s.flag(v.pi);
    s.text(" Name: ");
    s.text(textOf(v.displayName));
    s.text(" UnicodeName: ");
    s.text(wideRule2(v.unicodeDisplayName.mData, countOf(v.unicodeDisplayName)));
}

void DumpValue<CCtiApiIntercomSpeeddial>::put(Sink& s, const CCtiApiIntercomSpeeddial& v)
{
    s.text(" SDDN=");
    s.text(textOf(v.mSpeeddial));
    s.text(" SDName=");
    s.text(textOf(v.mSpeeddialName));
    s.text(" SDUnicodeName=");
    s.text(wideRule1(v.mSpeeddialUnicodeName.mData, countOf(v.mSpeeddialUnicodeName)));
}

void DumpValue<CCtiApiDeviceInfo>::put(Sink& s, const CCtiApiDeviceInfo& v)
{
    text(" deviceName=", &CCtiApiDeviceInfo::mDeviceName, " deviceType=", &CCtiApiDeviceInfo::mDeviceType, " deviceId=",
         &CCtiApiDeviceInfo::mDeviceId, " registrationAllowed=", &CCtiApiDeviceInfo::mbRegistrationAllowed,
         " deviceLocale=", signedOf(&CCtiApiDeviceInfo::mDeviceLocale), " protocol=",
         signedOf(&CCtiApiDeviceInfo::mProtocol), " deviceRestricted=", &CCtiApiDeviceInfo::mbDeviceRestricted,
         " altScript=", &CCtiApiDeviceInfo::mAltScript, " Rollover=",
         signedOf(&CCtiApiDeviceInfo::mOutboundCallRollOverMode), " BIB=", &CCtiApiDeviceInfo::mbBIBEnabled,
         " DNDOption=", signedOf(&CCtiApiDeviceInfo::mDNDOption), " IpAddrMode=",
         signedOf(&CCtiApiDeviceInfo::mDeviceIpAddrMode), " supportsFeat=", &CCtiApiDeviceInfo::mDeviceSupportsFeature,
         " Visiting=", &CCtiApiDeviceInfo::mbIsVisitingDevice)
        .put(s, v);
}

void putVideoInfo(Sink& s, const CTIVideoInfo& v)
{
    using V = CTIVideoInfo;
    using K = CtiApiMultiMediaEncryptionKeyInfo;
    text(" StreamId=", &V::mStreamId, " CompressionType=", &V::mCompressionType, " MaxBitRate=", &V::mMaxBitRate,
         " SdpMediaMode=", signedOf(&V::mSDPModeType), " MediaType=", signedOf(&V::mMediaType), " IpV6AddrRx=",
         " RtpV6=", at(&V::mRtpDestinationV6Rx, &CCtiApiRTPDestinationV6::mIpAddr), "|",
         at(&V::mRtpDestinationV6Rx, &CCtiApiRTPDestinationV6::mRtpPortNumber), " IpAddrV4Rx=", " RtpDestination=",
         at(&V::mRtpDestinationRx, &CCtiApiRTPDestination::mIpAddr), "|",
         at(&V::mRtpDestinationRx, &CCtiApiRTPDestination::mRtpPortNumber), " IpAddrModeRx=",
         signedOf(&V::mMediaIPAddrModeRx), " IpV6AddrTx=", " RtpV6=",
         at(&V::mRtpDestinationV6Tx, &CCtiApiRTPDestinationV6::mIpAddr), "|",
         at(&V::mRtpDestinationV6Tx, &CCtiApiRTPDestinationV6::mRtpPortNumber), " IpAddrV4Tx=", " RtpDestination=",
         at(&V::mRtpDestinationTx, &CCtiApiRTPDestination::mIpAddr), "|",
         at(&V::mRtpDestinationTx, &CCtiApiRTPDestination::mRtpPortNumber), " IpAddrModeTx=",
         signedOf(&V::mMediaIPAddrModeTx))
        .put(s, v);
    if (!v.mbKeyInfoPresent) return;
    // Only the lengths and flags of the keying material, never its bytes.
    text(" MultiMediaEncryptionKeyInfo=", " SecurityIndicator=", signedOf(&K::mSecurityIndicator), " AlgorithmID=",
         signedOf(&K::mAlgorithmID), " KeylenTx=", lengthOf(&K::mKeyDataTx), " KeylenRx=", lengthOf(&K::mKeyDataRx),
         " SaltlenTx=", lengthOf(&K::mSaltDataTx), " SaltlenRx=", lengthOf(&K::mSaltDataRx), " IsMKIPresentTx=",
         &K::mIsMKIPresentTx, " IsMKIPresentRx=", &K::mIsMKIPresentRx)
        .put(s, v.mMultiMediaEncryptionKeyInfo);
}

void putObjectStart(Sink& sink, const CCtiApiObject& object)
{
    sink.text("CTI   ");
    sink.text(textOf(object.mApiObjectName));
    sink.text("    (");
}

void putRequestHeader(Sink& sink, const CCtiApiObject_Request& object)
{
    putObjectStart(sink, object);
    sink.text(" seq#=");
    sink.u(object.mApiRequestID);
}

void putResponseHeader(Sink& sink, const CCtiApiObject_Response& object)
{
    putObjectStart(sink, object);
    sink.text(" seq#=");
    sink.u(object.mApiRequestID);
    sink.text(" result=");
    sink.u(object.mApiResult);
}

}  // namespace CtiTrace
