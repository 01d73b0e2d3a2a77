#include "signals/SignalsSupplementaryDeviceAdmin.h"

namespace {

// The user word and the numbers the reset request's stated size counts.
constexpr uint32_t kResetCounted = 24;

void head(CtiSig::SsTrace& t, const SsTypeKeyNode& m, const DVNString& deviceName)
{
    t.u("SsType=", m.ssType), t.u(" SsKey=", m.ssKey), t.u(" SsNode=", m.ssNode), t.s(" DevName=", deviceName);
}

const char* messageText(LDAPChangeTypeOfMessage v)
{
    switch (v) {
    case UserMessage: return " TypeMsg=UserMsg";
    case DeviceMessage: return " TypeMsg=DevMsg";
    default: return " TypeMsg=Unknown";
    }
}

const char* notificationText(LDAPChangeTypeOfNotification v)
{
    switch (v) {
    case AddDevice: return " TypeNotf=AddDev";
    case DeleteDevice: return " TypeNotf=RmDev";
    default: return " TypeNotf=Unknown";
    }
}

}  // namespace

uint32_t SsResetDeviceReq::statedDataSize() const
{
    return kHeaderSize + kResetCounted + ssTextLength(varSsResetDeviceReqMsg.deviceName) + ssTextLength(varSsResetDeviceReqMsg.cepn);
}

void SsResetDeviceReq::trace(CtiSig::BufferSink& sink, const SsResetDeviceReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    head(t, m, m.deviceName);
    t.s(" CEPN=", m.cepn), t.u(" SsDevType=", m.deviceType), t.u(" SsDevResetType=", m.resetType);
}

void SsUpdateAudioSourceReq::trace(CtiSig::BufferSink& sink, const SsUpdateAudioSourceReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    head(t, m, m.deviceName);
    t.u(" SsDevType=", m.deviceType), t.i(" AudioId=", m.audioSourceId), t.i(" DbUpdateAct=", m.dbUpdateAction);
}

void SsLDAPChangeUserToDeviceReq::trace(CtiSig::BufferSink& sink, const SsLDAPChangeUserToDeviceReqMsg& m)
{
    CtiSig::SsTrace t{sink};
    head(t, m, m.deviceName);
    t.s(" UserIds=", m.userIds);
    sink.text(messageText(m.typeOfMessage));
    sink.text(notificationText(m.typeOfNotification));
}
