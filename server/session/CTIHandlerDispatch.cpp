// The road of one client frame inside the session: decoded by the codec,
// refused by the failure table, or turned by the request table into the one
// request signal the session sends itself.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Sdl/runtime/SdlRuntime.h"
#include "db/MmmanService.h"
#include "qbe/QbeRequestArea.h"
#include "server/base/ServerMetrics.h"
#include "server/session/CTIHandler.h"
#include "server/session/CTIHandlerRequests.h"
#include "signals/SignalsPlxr.h"

namespace {

constexpr uint32_t kPduHeartbeat = 120;
constexpr uint32_t kPduIgnored = 157;
constexpr size_t kTextChars = 255;
constexpr const char* kCompatibleVersions =
    "0x00080000, 0x00080001, 0x00090000, 0x00090001, 0x00090002, 0x000A0000, 0x000A0001, 0x000A0002, 0x000A0003, "
    "0x000B0000, 0x000C0000, 0x000D0000, 0x000D0001, 0x000E0000, 0x000F0000, 0x000F0001,0x000F0002, 0x00100000";

enum class Alarm { None, InvalidQbeMessage, IncompatibleVersion };
enum class Answer {
    None,       // no failure response
    Sequence,   // the request's sequence number
    Zero,       // sequence number 0
    Framed,     // the request's sequence number when the frame has the cookie, else none
};
enum class After { Nothing, EndIfProviderOpen, End };

// One parse result and what the session does about it.
struct ParseFailure {
    uint32_t result;
    Alarm alarm;
    Answer answer;
    uint32_t code;   // 0: the parse result itself
    const char* text;
    After after;
    bool traceRequest;   // the request's printable form is traced first
};

constexpr ParseFailure kParseFailures[] = {
    {QbeResult::kItemAboveLimit, Alarm::InvalidQbeMessage, Answer::Sequence, 0, "Invalid message length",
     After::EndIfProviderOpen, false},
    {QbeResult::kFixedPartTooLarge, Alarm::InvalidQbeMessage, Answer::Sequence, 0, "Invalid message header info",
     After::EndIfProviderOpen, false},
    {QbeResult::kRequestAreaTooSmall, Alarm::None, Answer::Zero, 0, "QBE Message too big", After::EndIfProviderOpen, false},
    {QbeResult::kItemOutsideVariablePart, Alarm::InvalidQbeMessage, Answer::Sequence, 0, "Illegal Message Format",
     After::EndIfProviderOpen, false},
    {QbeResult::kEventFilterMissing, Alarm::None, Answer::Sequence, QbeResult::kItemOutsideVariablePart,
     "Illegal Message Format", After::Nothing, false},
    // A well-framed request the codec does not serve is answered under its
    // number, so the client is not left waiting; a bad cookie is not.
    {QbeResult::kUnrecognizablePdu, Alarm::InvalidQbeMessage, Answer::Framed, 0, "Unrecognizable PDU", After::Nothing,
     false},
    {QbeResult::kIncompatibleVersion, Alarm::IncompatibleVersion, Answer::Zero, 0, "Incompatible Protocol version",
     After::End, false},
    // Any request but a provider open of a too-old client.
    {QbeResult::kVersionBelow5, Alarm::IncompatibleVersion, Answer::Zero, QbeResult::kIncompatibleVersion,
     "Incompatible Protocol version", After::End, false},
    {QbeResult::kDeviceNameTooLong, Alarm::None, Answer::Sequence, 0, "QBE Parsing Error: Invalid Device Name",
     After::Nothing, true},
    {0x8CCC00F3, Alarm::None, Answer::Sequence, 0, "Invalid IP Addressing Mode Error", After::Nothing, true},
    {QbeResult::kSsoTokenTooLong, Alarm::None, Answer::Zero, 0,
     "SSO Token is larger than the configured service parameter value", After::End, false},
};
constexpr ParseFailure kOtherFailure = {0, Alarm::None, Answer::Sequence, 0, "QBE Parsing Error", After::Nothing, false};

const ParseFailure& failureFor(uint32_t result)
{
    for (const ParseFailure& f : kParseFailures)
        if (f.result == result) return f;
    return kOtherFailure;
}

// The frame as its header states it, within the received-frame bound: the
// bytes received, or, for a frame stated longer than it came, a copy that
// reads zeros past its end.
class StatedFrame {
public:
    StatedFrame(const unsigned char* bytes, size_t length) : header(QBE_Header::read(bytes, length))
    {
        const uint64_t stated = uint64_t{Qbe::kHeaderSize} + header.dwFixedSize + header.dwVariableSize;
        size = static_cast<size_t>(std::min<uint64_t>(stated, Qbe::kReceivedFrameSize));
        if (size <= length) {
            data = bytes;
            return;
        }
        mPadded.assign(bytes, bytes + length);
        mPadded.resize(size);
        data = mPadded.data();
    }
    const QBE_Header header;
    const unsigned char* data = nullptr;
    size_t size = 0;

private:
    std::vector<unsigned char> mPadded;
};

}  // namespace

// The session sends each built request to itself, and answers a refused one.
class CTIHandler::SelfSink : public CtiRequestSink {
public:
    explicit SelfSink(CTIHandler& session) : mSession(session) {}
    void send(const SdlSignal& signal, SignalPriority priority) override
    {
        mSession.output(signal, mSession.processId(), priority);
    }
    void refuse(uint32_t sequence, uint32_t code, const char* text) override
    {
        mSession.GenerateCtiGenericFailureResponse(sequence, code, text);
    }
    void traceError(const char* method, const char* text) override { mSession.traceError(method, "%s", text); }

private:
    CTIHandler& mSession;
};

void CTIHandler::started_CtiQbeGenericMessage(SdlSignal& s)
{
    const auto& message = static_cast<const CtiQbeGenericMessage&>(s);
    processIncomingMessage(message.frame(), message.frameLength());
}

void CTIHandler::ready_CtiQbeGenericMessage(SdlSignal& s) { started_CtiQbeGenericMessage(s); }

void CTIHandler::star_CtiQbeGenericMessage(SdlSignal& s) { started_CtiQbeGenericMessage(s); }

void CTIHandler::star_CtiApiGenericMessage(SdlSignal& s)
{
    const CtiApiMessage_t& message = static_cast<const CtiApiGenericMessage&>(s).mMessage;
    const uint32_t length = message.msgLen < sizeof message.msgData ? message.msgLen : sizeof message.msgData;
    const CtiQbeGenericMessage frame(message.msgData, length);
    processIncomingMessage(frame.frame(), frame.frameLength());
}

void CTIHandler::processIncomingMessage(const unsigned char* bytes, size_t length)
{
    const StatedFrame frame(bytes, length);
    QbeRequestArea area;
    const uint32_t result = m_qbeInterface.Parse(frame.data, frame.size, area);
    if (result != QbeResult::kOk) {
        handleParseFailure(result, frame.header, frame.data, frame.size, area);
        return;
    }
    mLastQBEPacket = frame.header.dwPDUNumber;
    mClientHeartbeatReceived = true;
    traceInfo(tracelevel::kApp, "processIncomingMessage", "%s", area.object()->apiObjectName());
    server::metrics::requestReceived(area.object()->apiObjectName());
    SelfSink self(*this);
    if (CTIHandlerRequests::dispatch(*area.object(), requestContext(), self)) return;
    traceError("processIncomingMessage", "*** Unknown CTI API Object ID - %d. Calling CTIHandler::processQbeMessage() ***",
               static_cast<int>(area.objectId()));
    processQbeMessage(frame.header);
}

CtiRequestContext CTIHandler::requestContext() const
{
    CtiRequestContext c;
    c.self = processId();
    c.requestTimer = mCtiRequestTimer;
    c.providerOpenResult = mProviderOpenResp;
    c.providerId = mProviderId;
    c.zqAssignedApplicationId = mZQAssignedApplicationID;
    c.appLoginUserId = &mAppLoginUserId.get();
    c.secure = mListenPort == session::kTlsPort;
    return c;
}

void CTIHandler::processQbeMessage(const QBE_Header& header)
{
    mClientHeartbeatReceived = true;
    if (header.dwPDUNumber == kPduHeartbeat || header.dwPDUNumber == kPduIgnored) return;
    char text[kTextChars + 1];
    std::snprintf(text, sizeof text, "PDU number %u is unknown", header.dwPDUNumber);
    GenerateCtiUnrecognizablePDUtrace(0, QbeResult::kUnrecognizablePdu, text);
    raiseInvalidQbeMessage(header);
}

void CTIHandler::handleParseFailure(uint32_t result, const QBE_Header& header, const unsigned char* frame,
                                    size_t length, const QbeRequestArea& area)
{
    const bool providerOpen = area.objectId() == CtiApiObjectID_ProviderOpenRequest;
    if (result == QbeResult::kVersionBelow5 && providerOpen) {
        // The open handler answers the old client with this result.
        mProviderOpenResp = QbeResult::kIncompatibleVersion;
        SelfSink self(*this);
        CTIHandlerRequests::dispatch(*area.object(), requestContext(), self);
        return;
    }
    const ParseFailure& f = failureFor(result);
    if (f.traceRequest && area.object())
        traceInfo(tracelevel::kApp, "processIncomingMessage", "%s", area.object()->apiObjectName());
    if (f.alarm == Alarm::InvalidQbeMessage) raiseInvalidQbeMessage(header);
    const bool framed = header.dwMagicCookie == Qbe::kMagicCookie && header.dwPDUNumber != kPduHeartbeat &&
                        header.dwPDUNumber != kPduIgnored;
    const uint32_t code = f.code ? f.code : result;
    if (f.answer == Answer::None || f.answer == Answer::Framed) GenerateCtiUnrecognizablePDUtrace(0, code, f.text);
    const bool answered = f.answer == Answer::Sequence || f.answer == Answer::Zero || (f.answer == Answer::Framed && framed);
    if (answered) {
        uint32_t sequence = 0;
        if (f.answer != Answer::Zero) Qbe::requestIdOf(frame, length, sequence);
        GenerateCtiGenericFailureResponse(sequence, code, f.text);
    }
    if (f.alarm == Alarm::IncompatibleVersion) raiseIncompatibleProtocolVersion(header);
    if (f.after == After::End || (f.after == After::EndIfProviderOpen && providerOpen)) endSessionAfterBadFrame();
}

void CTIHandler::endSessionAfterBadFrame()
{
    requestShutdown(CtiHandlerShutdownReason_ProviderOpenFailure, 0);
    nextState(shutting_down());
}

// Codes are written signed, as the client-side tools read them.
void CTIHandler::GenerateCtiUnrecognizablePDUtrace(uint32_t sequence, uint32_t code, const char* text)
{
    char line[kTextChars * 2];
    std::snprintf(line, sizeof line,
                  "%uCTIHandler:GenerateCtiUnrecognizablePDUtrace - CTI   GenerateCtiUnrecognizablePDUtrace  (seq#=%d, "
                  "errorCode=%d errorMsgString=%s)",
                  tracelevel::kApp, static_cast<int32_t>(sequence), static_cast<int32_t>(code), text);
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->deprecatedAppTrace(tracelevel::kApp, processId(), line);
}

void CTIHandler::raiseInvalidQbeMessage(const QBE_Header& header)
{
    raiseAlarm("InvalidQBEMessage", {AlarmValue("CTIConnectionType", getCTIConnType()),
                                     AlarmValue("InstanceNumber", static_cast<unsigned int>(processId().instance())),
                                     AlarmValue("PDUNumber", static_cast<unsigned int>(header.dwPDUNumber))});
}

void CTIHandler::raiseIncompatibleProtocolVersion(const QBE_Header& header)
{
    // Versions in hexadecimal, as the manager raises this alarm.
    char current[16], refused[16];
    std::snprintf(current, sizeof current, "0x%X", Qbe::kServerVersion);
    std::snprintf(refused, sizeof refused, "0x%X", header.dwProtocolVersion);
    std::vector<AlarmValue> params = {
        AlarmValue("MsgVersion", refused),
        AlarmValue("CompatibleVersions", kCompatibleVersions, 0, nullptr),   // kept whole
        AlarmValue("CurrentVersion", current),
        AlarmValue("ZQVersion", MmmanService::getZQVersion()),
    };
    addAddressParams(params);
    raiseAlarm("CtiIncompatibleProtocolVersion", params);
}
