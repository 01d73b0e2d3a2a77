#include "signals/SignalsZQStationLineDevice.h"

namespace {
constexpr uint32_t kLineFixedBytes = 36;   // counted per line beside its texts
constexpr uint32_t kLineTexts = 13;
constexpr uint32_t kRdFixedBytes = 1;

uint32_t lineTextBytes(const CtiLineData& l)
{
    uint32_t n = 0;
    CtiSig::Field<CtiLineData>::eachText([&n](const auto& t) {
        n += static_cast<uint32_t>(t.length());
        return true;
    }, l);
    return n;
}
}  // namespace

void putPageLines(SdlByteWriter& w, const std::vector<CtiLineData>& lines, uint32_t count)
{
    const uint32_t n = std::min(count, kMaxLinesPerPage);
    const CtiLineData empty;
    for (uint32_t k = 0; k < n; ++k) CtiSig::Field<CtiLineData>::put(w, k < lines.size() ? lines[k] : empty);
}

bool getPageLines(SdlByteReader& r, std::vector<CtiLineData>& lines, uint32_t count)
{
    lines.clear();
    const uint32_t n = std::min(count, kMaxLinesPerPage);
    for (uint32_t k = 0; k < n; ++k) {
        CtiLineData l;
        if (!CtiSig::Field<CtiLineData>::get(r, l)) return false;
        lines.push_back(l);
    }
    return true;
}

uint32_t CtiDeviceLineAssignmentsRes::statedDataSize() const
{
    constexpr uint32_t kBlock = 24;
    return kHeaderSize + kBlock + lineCountInThisPacket * kCtiLineDataMemorySize;
}

CtiDeviceLineRecord::CtiDeviceLineRecord()
{
    mDeviceInfoDynamic.mDeviceLocale = kCtiDefaultUserLocale;
    mDeviceInfoDynamic.mConfiguredIpAddrMode = static_cast<CtiIpAddrMode>(kCtiIpAddrModeUnknown);
    mDeviceRegistrationInfo.mTerminateMedia = static_cast<CtiApiMediaTerminationType>(kCtiTerminateMediaNone);
}

uint32_t CtiDeviceLineRecord::listBytes() const
{
    uint32_t n = 0;
    for (const CtiLineData& l : mLineInfo) n += kLineFixedBytes + lineTextBytes(l);
    for (const CtiRemoteDestinationData& d : mRemoteDestinationInfo)
        n += kRdFixedBytes + d.remoteDestinationName.length() + d.remoteDestinationNumber.length();
    return n;
}

namespace CtiSig {

// The remote destinations written are those the list holds, and the block
// says so: a reader never waits for records that are not there.
void Field<CtiDeviceLineRecord>::put(SdlByteWriter& w, const CtiDeviceLineRecord& v)
{
    const bool rds = (v.mEventContent & CtiDeviceContent_RemoteDestinations) != 0;
    CtiDeviceLineRecord sent;
    static_cast<CtiDeviceAndLineInfoMsg&>(sent) = v;
    sent.mRDCount = static_cast<uint32_t>(std::min<size_t>(v.mRDCount, v.mRemoteDestinationInfo.size()));
    CtiDeviceLineRecord::block().put(w, sent);
    if (v.mEventContent & CtiDeviceLineInfoContent_LineInfo) putPageLines(w, v.mLineInfo, v.mLineCount);
    if (rds)
        for (uint32_t k = 0; k < sent.mRDCount; ++k) Field<CtiRemoteDestinationData>::put(w, v.mRemoteDestinationInfo[k]);
}

bool Field<CtiDeviceLineRecord>::get(SdlByteReader& r, CtiDeviceLineRecord& v)
{
    if (!CtiDeviceLineRecord::block().get(r, v)) return false;
    v.mLineInfo.clear();
    v.mRemoteDestinationInfo.clear();
    if ((v.mEventContent & CtiDeviceLineInfoContent_LineInfo) && !getPageLines(r, v.mLineInfo, v.mLineCount)) return false;
    if (!(v.mEventContent & CtiDeviceContent_RemoteDestinations)) return true;
    // Each record takes bytes: a count past what is left fails before anything is kept.
    if (v.mRDCount > r.remaining() / Field<CtiRemoteDestinationData>::kLeast) return false;
    for (uint32_t k = 0; k < v.mRDCount; ++k) {
        CtiRemoteDestinationData d;
        if (!Field<CtiRemoteDestinationData>::get(r, d)) return false;
        v.mRemoteDestinationInfo.push_back(d);
    }
    return true;
}

}  // namespace CtiSig

void dumpDeviceLineRecord(SdlDumpDataBuffer& b, const CtiDeviceLineRecord& r)
{
    CtiSig::BufferSink sink{b};
    const CCtiApiDeviceInfoDynamic& d = r.mDeviceInfoDynamic;
    sink.text(" deviceName=");
    CtiSig::putValue(sink, r.mDeviceName);
    sink.text(" EventContent=");
    sink.u(r.mEventContent);
    sink.text(" DeviceConfigInfo= Locale=");
    sink.u(d.mDeviceLocale);
    sink.text(" AltScrpt=");
    CtiSig::putValue(sink, d.mAltScript);
    sink.text(" DNDOption=");
    sink.u(d.mDNDOption);
    sink.text(" ConfigIpAddrMode=");
    sink.u(d.mConfiguredIpAddrMode);
    sink.text(" Hotelling=");
    sink.flag(d.mbHotelingAllowed);
    sink.text(" Restricted=");
    sink.flag(d.mbDeviceRestricted);
    sink.text(" OutboundRO=");
    sink.u(d.mOutboundCallRollOverMode);
    sink.text(" BIB=");
    sink.flag(d.mbBIBEnabled);
    sink.text(" DNDStatus=");
    sink.flag(d.mbDNDStatus);
    sink.text(" LoginStatus=");
    sink.u(d.mLoginStatus);
    if (r.mRegistrationStatus == CtiDeviceRegistrationStatus_Registered) {
        sink.text(" DeviceRegistrationInfo= TerminateMedia=");
        sink.u(r.mDeviceRegistrationInfo.mTerminateMedia);
        sink.text(" ActiveIpAddrMode=");
        sink.u(r.mDeviceRegistrationInfo.mActiveIpAddrMode);
    }
    sink.text(" TotalLines=");
    sink.u(r.mTotalLines);
    sink.text(" LineCount=");
    sink.u(r.mLineCount);
    sink.text(" MoreLines=");
    sink.flag(r.mbMoreLines);
    CtiDeviceLineAssignmentsRes::putLines(sink, r.mLineInfo);
    sink.text(" num RD = ");
    sink.u(r.mRemoteDestinationInfo.size());
    for (const CtiRemoteDestinationData& rd : r.mRemoteDestinationInfo) {
        sink.text(" RdName = ");
        CtiSig::putValue(sink, rd.remoteDestinationName);
        sink.text(" RD = ");
        CtiSig::putValue(sink, rd.remoteDestinationNumber);
        sink.text(" isPrefRD = ");
        sink.flag(rd.isActiveRD);
    }
}
