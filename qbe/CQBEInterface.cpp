#include "qbe/CQBEInterface.h"

#include <array>

#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeRequestSteps.h"
#include "qbe/QbeTrace.h"

namespace {

// PDU numbers and object ids are below 512.
constexpr size_t kTableSize = 512;

struct Tables {
    std::array<QbeParseFn, kTableSize> parse{};
    std::array<QbeBuildFn, kTableSize> build{};
    std::array<QbeRelabelFn, kTableSize> relabel{};
    Tables()
    {
        for (const auto* group : QbeCodec::parseGroups())
            for (const QbeParseEntry& e : *group)
                if (e.pdu < kTableSize) parse[e.pdu] = e.fn;
        for (const auto* group : QbeCodec::buildGroups())
            for (const QbeBuildEntry& e : *group)
                if (e.objectId < kTableSize) {
                    build[e.objectId] = e.fn;
                    relabel[e.objectId] = e.relabel;
                }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

}  // namespace

namespace QbeCodec {

const std::vector<const std::vector<QbeParseEntry>*>& parseGroups()
{
    static const std::vector<const std::vector<QbeParseEntry>*> all = {
        &QbeProviderSession::parsers(), &QbeProviderMessages::parsers(), &QbeProviderDevices::parsers(),
        // The requests on devices, lines and calls.
        &QbeDeviceRequests::parsers(), &QbeLineRequests::parsers(), &QbeLineCallRequests::parsers()};
    return all;
}

const std::vector<const std::vector<QbeBuildEntry>*>& buildGroups()
{
    static const std::vector<const std::vector<QbeBuildEntry>*> all = {
        &QbeProviderSession::builders(), &QbeProviderMessages::builders(), &QbeProviderDevices::builders(),
        // The answers on lines and calls.
        &QbeLineResponses::builders(),
        // The events of calls on a line.
        &QbeCallStateEvents::builders(), &QbeCallSnapshotEvents::builders(), &QbeConferenceEvents::builders(),
        &QbeLineEvents::builders(), &QbeCallEvents::builders(),
        // The answers and events of devices.
        &QbeDeviceMessages::builders()};
    return all;
}

void writeResult(QbeFrameWriter& out, const CCtiApiObject& object)
{
    if (object.mApiObjectType != CtiApiObjectType_Response) return;
    if (const auto* r = dynamic_cast<const CCtiApiObject_Response*>(&object)) out.put32(36, r->mApiResult);
}

void readResult(const QbeFrameView& frame, CCtiApiObject& object)
{
    if (object.mApiObjectType != CtiApiObjectType_Response) return;
    if (auto* r = dynamic_cast<CCtiApiObject_Response*>(&object)) r->mApiResult = frame.fixedWord(36);
}

uint32_t buildFrame(CQBEBuilder& builder, CCtiInterfaceMsgBuffer& buffer, const CCtiApiObject& object, QbeBuildFn fn)
{
    QbeFrameWriter out(buffer);
    QBE_Header header;
    header.dwMagicCookie = Qbe::kMagicCookie;
    header.dwProtocolVersion = Qbe::kServerVersion;
    header.dwHeaderSize = Qbe::kHeaderSize;
    header.write(buffer.mBuffer);
    buffer.mMsgSize = Qbe::kHeaderSize;
    out.setPosition(Qbe::kHeaderSize);
    writeResult(out, object);
    if (!fn) {
        QbeTrace::tracef(Qbe::kTraceError, "CQBEBuilder::BuildQbeMessage(): Unknown objectID=%d",
                         static_cast<int>(object.mApiObjectID));
        return QbeResult::kUnrecognizablePdu;
    }
    uint32_t result = fn(builder, out, object);
    if (result != QbeResult::kOk) return result;
    buffer.mMsgSize = out.position();
    out.put32(Qbe::kOffLen, out.position() - Qbe::kPrefixSize);
    if (out.cut())
        QbeTrace::tracef(Qbe::kTraceError, "CQBEBuilder::BuildQbeMessage(): objectID=%d cut at %u bytes to fit the buffer",
                         static_cast<int>(object.mApiObjectID), out.position());
    return QbeResult::kOk;
}

void beginFixedPart(QbeFrameWriter& out, const CCtiApiObject& object, uint32_t pdu, uint32_t fixedPart)
{
    out.put32(Qbe::kOffPdu, pdu);
    out.put32(Qbe::kOffFixedSize, fixedPart - Qbe::kHeaderSize);
    out.zero(Qbe::kHeaderSize, fixedPart);
    writeResult(out, object);
    out.setPosition(fixedPart);
}

void endFrame(QbeFrameWriter& out, uint32_t fixedPart)
{
    out.put32(Qbe::kOffVariableSize, out.position() - fixedPart);
}

}  // namespace QbeCodec

CQBECodecPart::CQBECodecPart(CQBEInterface* owner)
    : m_pQBEInterface(owner), m_clientProtocolVersion(owner ? owner->clientProtocolVersion() : Qbe::kServerVersion)
{
}

void CQBEParser::adaptFromFrame(uint32_t frameVersion)
{
    if (m_pQBEInterface) m_pQBEInterface->adaptToClientProtocolVersion(frameVersion);
}

uint32_t CQBEParser::checkValidQbeMessage(const QbeFrameView& frame)
{
    const QBE_Header& h = frame.header();
    if (h.dwMagicCookie != Qbe::kMagicCookie) {
        QbeTrace::tracef(Qbe::kTraceDetailed, "CQBEParser::checkValidQbeMessage : CTIERR_UNRECOGNIZABLE_PDU");
        return QbeResult::kUnrecognizablePdu;
    }
    if (Qbe::isAcceptedVersion(h.dwProtocolVersion)) return QbeResult::kOk;
    return h.dwProtocolVersion < 0x50000 ? QbeResult::kVersionBelow5 : QbeResult::kIncompatibleVersion;
}

uint32_t CQBEParser::ParseQbeMessage(const void* frame, size_t length, QbeRequestArea& area)
{
    QbeFrameView view(frame, length);
    uint32_t result = checkValidQbeMessage(view);
    uint32_t pdu = view.header().dwPDUNumber;
    QbeTrace::tracef(Qbe::kTraceDetailed, "CQBEParser::ParseQbeMessage: PDU#=%d", static_cast<int>(pdu));
    QbeParseFn fn = pdu < kTableSize ? tables().parse[pdu] : nullptr;
    if (result == QbeResult::kVersionBelow5) {
        // An old client's login is still read, so it can be answered in full.
        if (pdu == 3 && fn) fn(*this, view, area);
        return result;
    }
    if (result != QbeResult::kOk) return result;
    if (!fn) return QbeResult::kUnrecognizablePdu;
    return fn(*this, view, area);
}

uint32_t CQBEBuilder::BuildQbeMessage(CCtiInterfaceMsgBuffer* buffer, const CCtiApiObject* object)
{
    if (!buffer || !object) {
        QbeTrace::tracef(Qbe::kTraceError,
                         "CQBEBuilder::BuildQbeMessage(): Invalid input data: pMsgBuffer=%p pCtiApiObject=%p",
                         static_cast<void*>(buffer), static_cast<const void*>(object));
        return QbeResult::kNullInput;
    }
    uint32_t id = object->mApiObjectID;
    QbeTrace::tracef(Qbe::kTraceDetailed, "CQBEBuilder::BuildQbeMessage(): objectID=%d", static_cast<int>(id));
    return QbeCodec::buildFrame(*this, *buffer, *object, id < kTableSize ? tables().build[id] : nullptr);
}

CQBEInterface::CQBEInterface() : mParser(this), mBuilder(this) {}

bool CQBEInterface::RelabelLine(unsigned char* frame, uint32_t length, const CCtiApiObject& object) const
{
    const uint32_t id = object.mApiObjectID;
    const QbeRelabelFn fn = id < kTableSize ? tables().relabel[id] : nullptr;
    return fn && fn(frame, length, object, mClientProtocolVersion);
}

uint32_t CQBEInterface::Parse(const void* frame, size_t length, QbeRequestArea& area)
{
    return mParser.ParseQbeMessage(frame, length, area);
}

uint32_t CQBEInterface::Build(CCtiInterfaceMsgBuffer* buffer, const CCtiApiObject* object)
{
    uint32_t result = mBuilder.BuildQbeMessage(buffer, object);
    if (result == QbeResult::kIncompatibleVersion)
        QbeTrace::tracef(Qbe::kTraceAll, "MX: CQBEInterface::Build(): CTIERR_INCOMPATIBLE_PROTOCOL_VERSION");
    else if (result == QbeResult::kUnrecognizablePdu)
        QbeTrace::tracef(Qbe::kTraceAll, "MX: CQBEInterface::Build(): CTIERR_UNRECOGNIZABLE_PDU");
    else if (result != QbeResult::kOk)
        QbeTrace::tracef(Qbe::kTraceAll, "MX: CQBEInterface::Build(): Unknown Failure");
    return result;
}

uint32_t CQBEInterface::BuildFailureResponse(CCtiInterfaceMsgBuffer* buffer, const void* frame, size_t length,
                                             uint32_t result, const char* description)
{
    CCtiApiGenericFailureResponse failure;
    uint32_t requestId = 0;
    Qbe::requestIdOf(frame, length, requestId);
    failure.mApiRequestID = requestId;
    failure.mApiResult = result;
    failure.mDescriptionText = description;
    return Build(buffer, &failure);
}

uint32_t CQBEInterface::adaptToClientProtocolVersion(uint32_t version)
{
    mClientProtocolVersion = version;
    mParser.setClientProtocolVersion(version);
    mBuilder.setClientProtocolVersion(version);
    return 0;
}
