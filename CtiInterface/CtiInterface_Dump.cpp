#include <arpa/inet.h>


#include "CtiInterface/CtiApiObjects.h"
#include "CtiInterface/CtiNewCallEventDump.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"

CTI_API_PROVIDER_CLASSES(CTI_API_DEFINE_DUMP)
CTI_API_DEVICE_CLASSES(CTI_API_DEFINE_DUMP)
CTI_API_LINE_CLASSES(CTI_API_DEFINE_DUMP)

namespace CtiDump {

void text(SdlDumpDataBuffer& b, const char* s, size_t length)
{
    if (s && length) b.addData(std::string(s, length));
}

void text(SdlDumpDataBuffer& b, const char* s)
{
    if (s && *s) b.addData(std::string(s));
}

void number(SdlDumpDataBuffer& b, uint32_t value) { b.addData(static_cast<unsigned>(value), 0); }

void signedNumber(SdlDumpDataBuffer& b, int32_t value) { b.addData(static_cast<int>(value), 0); }

void flag(SdlDumpDataBuffer& b, bool value) { b.addData(value ? 'T' : 'F'); }

void hexBytes(SdlDumpDataBuffer& b, const unsigned char* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < length; ++i) {
        b.addData(digits[data[i] >> 4]);
        b.addData(digits[data[i] & 0xF]);
    }
}

}  // namespace CtiDump

namespace CtiHandle {

void dump(SdlDumpDataBuffer& b, const char* label, CTI_ULONG first, CTI_ULONG second)
{
    b.addData(label);
    b.addData(static_cast<unsigned long>(first), 0);
    b.addData("|");
    b.addData(static_cast<unsigned long>(second), 0);
}

}  // namespace CtiHandle

using namespace CtiDump;

void CCtiApiPartyDnInfo::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" pi: ");
    flag(b, pi);
    b.addData(" Dn: ");
    dn.dumpData(b);
    b.addData(" Unmodified Dn: ");
    unmodifiedDn.dumpData(b);
    b.addData("Partition : ");
    partition.dumpData(b);
    b.addData("vmbox: ");
    voiceMailbox.dumpData(b);
    b.addData("url [Type=");
    signedNumber(b, static_cast<int32_t>(url.urlType));
    b.addData(" User=");
    url.user.dumpData(b);
    b.addData(" Host=");
    url.host.dumpData(b);
    b.addData(" Port=");
    number(b, url.port);
    b.addData(" Transport=");
    signedNumber(b, static_cast<int32_t>(url.transport));
    b.addData("]");
}

void CCtiApiPartyDisplayNameInfo::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData("locale: ");
    signedNumber(b, userLocale);
    b.addData(" pi: ");
    flag(b, pi);
    b.addData(" Name: ");
    displayName.dumpData(b);
    b.addData(" UnicodeName: ");
    unicodeDisplayName.dumpData(b);
}

void CCtiApiSessionID::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" DeviceUUID=");
    deviceUUID.dumpData(b);
    b.addData(" PeerUUID=");
    peerUUID.dumpData(b);
}

void CtiApiMultiMediaEncryptionKeyInfo::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" MultiMediaEncryptionKeyInfo :");
    b.addData(" SecurityIndicator=");
    signedNumber(b, static_cast<int32_t>(mSecurityIndicator));
    b.addData(" AlgorithmID=");
    signedNumber(b, static_cast<int32_t>(mAlgorithmID));
    b.addData(" KeylenTx=");
    number(b, mKeyDataTx.length());
    b.addData(" KeylenRx=");
    number(b, mKeyDataRx.length());
    b.addData(" SaltlenTx=");
    number(b, mSaltDataTx.length());
    b.addData(" SaltlenRx=");
    number(b, mSaltDataRx.length());
    b.addData(" IsMKIPresentTx=");
    number(b, mIsMKIPresentTx);
    b.addData(" IsMKIPresentRx=");
    number(b, mIsMKIPresentRx);
}

void CtiMediaEncryptionKeyInfo::dumpData(SdlDumpDataBuffer& b) const
{
    const MediaEncryptionKeyInfo& k = mediaEncryptionKeyInfo;
    b.addData(" CtiMediaEncryptionKeyInfo : SecurityIndicator=");
    signedNumber(b, static_cast<int32_t>(securityIndicator));
    b.addData(" AlgorithmID=");
    signedNumber(b, static_cast<int32_t>(k.algorithmID));
    b.addData(" Keylen=");
    number(b, k.keylen);
    b.addData(" Saltlen=");
    number(b, k.saltlen);
    b.addData(" IsMKIPresent=");
    number(b, k.isMKIPresent);
    b.addData(" KeyDerivationRate=");
    number(b, k.keyDerivationRate);
}

namespace {

void ipv6(SdlDumpDataBuffer& b, const CCtiApiIpv6Addr& address)
{
    unsigned char bytes[16] = {};
    address.assignToByteArray(bytes, sizeof(bytes));
    char textForm[INET6_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET6, bytes, textForm, sizeof(textForm))) b.addData(textForm);
}

void direction(SdlDumpDataBuffer& b, const char* v6Label, const char* v4Label, const char* modeLabel,
               const CCtiApiRTPDestinationV6& v6, const CCtiApiRTPDestination& v4, CtiIpAddrMode mode)
{
    b.addData(v6Label);
    b.addData(" RtpV6=");
    ipv6(b, v6.mIpAddr);
    b.addData("|");
    b.addData(static_cast<unsigned long>(v6.mRtpPortNumber), 0);
    b.addData(v4Label);
    b.addData(" RtpDestination");
    b.addData(static_cast<unsigned long>(v4.mIpAddr), 0);
    b.addData("|");
    b.addData(static_cast<unsigned long>(v4.mRtpPortNumber), 0);
    b.addData(modeLabel);
    signedNumber(b, static_cast<int32_t>(mode));
}

}  // namespace

void CTIVideoInfo::dumpData(SdlDumpDataBuffer& b) const
{
    b.addData(" StreamId=");
    number(b, mStreamId);
    b.addData(" CompressionType=");
    number(b, mCompressionType);
    b.addData(" MaxBitRate=");
    number(b, mMaxBitRate);
    b.addData(" SdpMediaMode=");
    signedNumber(b, static_cast<int32_t>(mSDPModeType));
    b.addData(" MediaType=");
    signedNumber(b, static_cast<int32_t>(mMediaType));
    direction(b, " IpV6AddrRx=", " IpAddrV4Rx=", " IpAddrModeRx=", mRtpDestinationV6Rx, mRtpDestinationRx,
              mMediaIPAddrModeRx);
    direction(b, " IpV6AddrTx=", " IpAddrV4Tx=", " IpAddrModeTx=", mRtpDestinationV6Tx, mRtpDestinationTx,
              mMediaIPAddrModeTx);
    if (mbKeyInfoPresent) mMultiMediaEncryptionKeyInfo.dumpData(b);
}

void CCtiApiObject::dumpBase(SdlDumpDataBuffer& b) const
{
    mApiObjectName.dumpData(b);
    b.addData(" id=");
    number(b, mApiObjectID);
    b.addData(" group=");
    number(b, mApiObjectGroup);
    b.addData(" type=");
    number(b, mApiObjectType);
}

void CCtiApiObject_DeviceEvent::dumpBase(SdlDumpDataBuffer& b) const
{
    CCtiApiObject_Event::dumpBase(b);
    mApiDeviceHandle.dumpData(b);
}

void CCtiApiObject_LineEvent::dumpBase(SdlDumpDataBuffer& b) const
{
    CCtiApiObject_Event::dumpBase(b);
    mApiLineHandle.dumpData(b);
}

void CCtiApiObject_LineCallEvent::dumpBase(SdlDumpDataBuffer& b) const
{
    CCtiApiObject_LineEvent::dumpBase(b);
    mApiCallHandle.dumpData(b);
}

void CCtiApiObject_Request::dumpBase(SdlDumpDataBuffer& b) const
{
    CCtiApiObject::dumpBase(b);
    field(b, "RequestID", mApiRequestID);
}

void CCtiApiObject_DeviceRequest::dumpBase(SdlDumpDataBuffer& b) const
{
    CCtiApiObject_Request::dumpBase(b);
    mApiDeviceHandle.dumpData(b);
}

void CCtiApiObject_LineRequest::dumpBase(SdlDumpDataBuffer& b) const
{
    CCtiApiObject_Request::dumpBase(b);
    mApiLineHandle.dumpData(b);
}

void CCtiApiObject_LineCallRequest::dumpBase(SdlDumpDataBuffer& b) const
{
    CCtiApiObject_LineRequest::dumpBase(b);
    mApiCallHandle.dumpData(b);
}

void CCtiApiObject_Response::dumpBase(SdlDumpDataBuffer& b) const
{
    CCtiApiObject::dumpBase(b);
    field(b, "RequestID", mApiRequestID);
    field(b, "Result", mApiResult);
}

void CCtiApiObject_DeviceResponse::dumpBase(SdlDumpDataBuffer& b) const
{
    CCtiApiObject_Response::dumpBase(b);
    mApiDeviceHandle.dumpData(b);
}

void CCtiApiObject_LineResponse::dumpBase(SdlDumpDataBuffer& b) const
{
    CCtiApiObject_Response::dumpBase(b);
    mApiLineHandle.dumpData(b);
}

void CCtiApiObject_LineCallResponse::dumpBase(SdlDumpDataBuffer& b) const
{
    CCtiApiObject_LineResponse::dumpBase(b);
    mApiCallHandle.dumpData(b);
}

void CCtiApiHeartbeat::dumpData(SdlDumpDataBuffer& b) const
{
    CCtiApiObject::dumpBase(b);
    field(b, "mApplicationName", mApplicationName);
    field(b, "mbServerHeartbeat", mbServerHeartbeat);
}

const char* ctiCallStateName(uint32_t state) { return ctiEnumName(static_cast<CtiCallState>(state)); }

namespace CtiNewCallDump {

void huntMember(SdlDumpDataBuffer& b, const CTIHuntMemberInfo& member)
{
    if (member.mDn.mString.empty()) return;
    b.addData(" HM-DN=");
    b.addData(member.mDn.mString);
    b.addData(" HM-Part=");
    b.addData(member.mPartition.mString);
}

void multiMediaCap(SdlDumpDataBuffer& b, const char* label, const CCtiApiDeviceCallMultiMediaCap& cap)
{
    b.addData(label);
    CtiDump::number(b, cap.mVideoCap);
    CtiDump::flag(b, cap.mbTelepresenceInfo != 0);
    CtiDump::number(b, cap.mScreenCount);
}

void ipv6Bytes(SdlDumpDataBuffer& b, const CCtiApiIpv6Addr& address)
{
    for (CTI_UINT k = 0; k < address.length(); ++k) {
        CtiDump::number(b, address.mData[k]);
        b.addData(" ");
    }
}

}  // namespace CtiNewCallDump
