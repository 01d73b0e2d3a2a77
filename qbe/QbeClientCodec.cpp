#include "qbe/QbeClientCodec.h"

#include <array>

#include "qbe/CQBEInterface.h"
#include "qbe/QbeCodec.h"

namespace {

constexpr size_t kTableSize = 512;

struct ReverseTables {
    std::array<QbeBuildFn, kTableSize> build{};
    std::array<uint32_t, kTableSize> pduOf{};
    std::array<QbeReadFn, kTableSize> parse{};
    ReverseTables()
    {
        pduOf.fill(0xFFFFFFFFu);
        for (const auto* group : QbeCodec::parseGroups())
            for (const QbeParseEntry& e : *group)
                if (e.reverse && e.objectId < kTableSize) {
                    build[e.objectId] = e.reverse;
                    pduOf[e.objectId] = e.pdu;
                }
        for (const auto* group : QbeCodec::buildGroups())
            for (const QbeBuildEntry& e : *group)
                if (e.reverse && e.pdu < kTableSize) parse[e.pdu] = e.reverse;
    }
};

const ReverseTables& tables()
{
    static const ReverseTables t;
    return t;
}

}  // namespace

namespace QbeClientCodec {

uint32_t buildRequest(CCtiInterfaceMsgBuffer& out, const CCtiApiObject& request)
{
    const uint32_t id = request.mApiObjectID;
    CQBEBuilder builder;
    return QbeCodec::buildFrame(builder, out, request, id < kTableSize ? tables().build[id] : nullptr);
}

uint32_t parseMessage(const void* frame, size_t length, std::unique_ptr<CCtiApiObject>& out)
{
    out.reset();
    QbeFrameView view(frame, length);
    if (uint32_t e = CQBEParser::checkValidQbeMessage(view)) return e;
    const uint32_t pdu = view.header().dwPDUNumber;
    const QbeReadFn fn = pdu < kTableSize ? tables().parse[pdu] : nullptr;
    if (!fn) return QbeResult::kUnrecognizablePdu;
    const uint32_t result = fn(view, out);
    if (result != QbeResult::kOk) out.reset();
    if (out) QbeCodec::readResult(view, *out);
    return result;
}

bool canBuild(uint32_t objectId) { return objectId < kTableSize && tables().build[objectId]; }
bool canParse(uint32_t pdu) { return pdu < kTableSize && tables().parse[pdu]; }
uint32_t pduOfRequest(uint32_t objectId) { return objectId < kTableSize ? tables().pduOf[objectId] : 0xFFFFFFFFu; }

}  // namespace QbeClientCodec
