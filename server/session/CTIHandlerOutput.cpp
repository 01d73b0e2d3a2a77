// What the session writes to its client: frames, encoded objects and the
// failure responses every refusal uses.

#include <memory>

#include "server/base/ServerMetrics.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"

namespace {
constexpr uint32_t kTraceOutput = 0x400800;
}  // namespace

void CTIHandler::OutputQbeMessage(unsigned char* frame, uint32_t length)
{
    Qbe::store32(frame + Qbe::kOffLen, length - Qbe::kPrefixSize);
    const uint32_t stated = Qbe::kHeaderSize + Qbe::load32(frame + Qbe::kOffFixedSize) +
                            Qbe::load32(frame + Qbe::kOffVariableSize);
    // The frame still goes out: the client's reader decides what to do with it.
    if (stated != length) appError("CTIHandler: OutputQbeMessage: length mismatch!!!");
    const SdlProcessId& to = mConnHandle.mConnectionPid;
    traceInfo(kTraceOutput, "OutputQbeMessage", "TcpHand=[%u:%u:%u:%u] qbeMsgSize=0x%x tmpLen=0x%x msgSize_=0x%x",
              to.nodeId(), to.mSdlAppId, to.mSdlProcessNumber, to.instance(), length - Qbe::kPrefixSize, stated, length);
    // Written from this thread when the connection's lane takes it.
    mClientWriter.write(*this, to, reinterpret_cast<const char*>(frame), length);
}

CCtiInterfaceMsgBuffer& CTIHandler::outputBuffer()
{
    thread_local std::unique_ptr<CCtiInterfaceMsgBuffer> buffer = std::make_unique<CCtiInterfaceMsgBuffer>();
    return *buffer;
}

void CTIHandler::OutputCtiMessage(const CCtiApiObject& object)
{
    CCtiInterfaceMsgBuffer& built = outputBuffer();
    built.mBufferSize = Qbe::kOutputBufferSize;
    uint32_t result = m_qbeInterface.Build(&built, &object);
    if (result != QbeResult::kOk) {
        // A header alone would reach the client as a message of number 0.
        traceError("OutputCtiMessage", "build of object %d failed with 0x%x: nothing sent",
                   static_cast<int>(object.mApiObjectID), result);
        return;
    }
    OutputQbeMessage(built.mBuffer, built.mMsgSize);
    // The id first: every event passes here, and a failed cast walks the
    // whole class tree.
    if (object.mApiObjectID == CCtiApiGenericFailureResponse::kApiObjectID)
        if (const auto* failure = dynamic_cast<const CCtiApiGenericFailureResponse*>(&object))
            server::metrics::refused(failure->mApiResult);
    traceInfo(tracelevel::kApp, "OutputCtiMessage      ", "%s", object.apiObjectName());
}

void CTIHandler::GenerateCtiGenericFailureResponseWithoutAlarm(uint32_t sequence, uint32_t result, const char* text)
{
    CCtiApiGenericFailureResponse failure;
    failure.mApiObjectName = "FailureResponse";
    failure.mApiRequestID = sequence;
    failure.mApiResult = result;
    failure.mDescriptionText = text ? text : "";
    OutputCtiMessage(failure);
}

void CTIHandler::GenerateCtiGenericFailureResponse(uint32_t sequence, uint32_t result, const char* text)
{
    raiseAlarm("CtiQbeFailureResponse", {AlarmValue("ErrorCode", static_cast<unsigned long>(result)),
                                         AlarmValue("SeqNumber", static_cast<long>(sequence)),
                                         AlarmValue("ErrorMessageString", text ? text : "")});
    GenerateCtiGenericFailureResponseWithoutAlarm(sequence, result, text);
}

// The refused request's number is not known here: the answer carries 0.
void CTIHandler::IncorrectStateResponse(SdlSignal&)
{
    GenerateCtiGenericFailureResponse(0, CTIERR_INCORRECT_STATE, "Incorrect State");
}

void CTIHandler::failProviderOpenRequest(SdlSignal& s)
{
    const auto& open = static_cast<const CtiProviderOpenReq&>(s);
    GenerateCtiGenericFailureResponse(static_cast<uint32_t>(open.mAsyncResp), CTIERR_PROVIDER_ALREADY_OPENED,
                                      "Provider already opened -- message rejected");
}
