#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationParts.h"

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

namespace {
typedef CtiDeviceAndLineInfoMsg Msg;
using LineList = SdlFields::FieldItem<CtiSig::Codecs, CtiSig::CappedList<&Msg::mLineCount, &Msg::mLineInfo, kMaxLinesPerPage>>;
using RdList = SdlFields::FieldItem<CtiSig::Codecs,
                                    CtiSig::CappedList<&Msg::mRDCount, &Msg::mRemoteDestinationInfo, size_t(UINT32_MAX)>>;
}  // namespace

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

// The lists written are those the record holds, and its block says so: a
// reader never waits for records that are not there.
void Field<CtiDeviceLineRecord>::put(SdlByteWriter& w, const CtiDeviceLineRecord& v)
{
    CtiDeviceLineRecord sent;
    static_cast<CtiDeviceAndLineInfoMsg&>(sent) = v;
    sent.mLineCount = std::min<uint32_t>(v.mLineCount, static_cast<uint32_t>(v.mLineInfo.size()));
    sent.mRDCount = std::min<uint32_t>(v.mRDCount, static_cast<uint32_t>(v.mRemoteDestinationInfo.size()));
    CtiDeviceLineRecord::block().put(w, sent);
    if (v.mEventContent & CtiDeviceLineInfoContent_LineInfo) LineList::put(w, {}, sent);
    if (v.mEventContent & CtiDeviceContent_RemoteDestinations) RdList::put(w, {}, sent);
}

bool Field<CtiDeviceLineRecord>::get(SdlByteReader& r, CtiDeviceLineRecord& v)
{
    if (!CtiDeviceLineRecord::block().get(r, v)) return false;
    v.mLineInfo.clear();
    v.mRemoteDestinationInfo.clear();
    if ((v.mEventContent & CtiDeviceLineInfoContent_LineInfo) && !LineList::get(r, {}, v)) return false;
    return !(v.mEventContent & CtiDeviceContent_RemoteDestinations) || RdList::get(r, {}, v);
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

// Device lines.
CTI_REGISTER(CtiDeviceLineAssignmentsReq);
CTI_REGISTER(CtiDeviceLineAssignmentsRes);
CTI_REGISTER(CtiGetDeviceAndLineInfoReq);
CTI_REGISTER(CtiGetDeviceAndLineInfoRes);
CTI_REGISTER(CtiDeviceRegisterNotifyWithLineInfo);
CTI_REGISTER(CtiDeviceSetRTPForCallReq);
CTI_REGISTER(CtiDeviceSetRTPForCallRes);

const std::vector<StationFamilyEntry>& StationParts::deviceLines()
{
    static const std::vector<StationFamilyEntry> table = {
        {&CtiDeviceLineAssignmentsReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceLineAssignmentsRes::myType, StationFamilyEntry::kNodes},
        {&CtiGetDeviceAndLineInfoReq::myType, StationFamilyEntry::kNodes},
        {&CtiGetDeviceAndLineInfoRes::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceRegisterNotifyWithLineInfo::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSetRTPForCallReq::myType, StationFamilyEntry::kNodes},
        {&CtiDeviceSetRTPForCallRes::myType, StationFamilyEntry::kNodes},
    };
    return table;
}

namespace {
// Defined after the type objects above, so their names are set by then.
[[maybe_unused]] const bool crosses = StationParts::crosses(StationParts::deviceLines());
}  // namespace
