#pragma once
// The shared parse and build functions of described messages, and the
// dispatch entries each message group lists.
//
// A request description: `Class`, `kPdu`, `kFixedPart` (its fixed-part
// structure's size, header included) and `fields`; optionally
// `kAdaptsVersion` (the frame's version becomes the session's once the items
// have passed their checks), `kObjectName` (a name other than the class's)
// `kTraceLine` (written once the fixed part has passed its check) and
// `traceEntry(frame)` (called before that check).
// A response or event description: `Class`, `kPdu`, `kFixedPart`, `fields`;
// optionally `kTraceEntry` (a line traced at every mask when the build
// starts) and `lineFields` (the fields that name the event's line, among
// `fields`: a frame built for one line is made another line's by writing
// these again).
// Hand-written parse or build functions of quirky messages go into the same
// tables.

#include <memory>
#include <typeinfo>
#include <vector>

#include "qbe/CQBEInterface.h"
#include "qbe/QbeWire.h"

using QbeParseFn = uint32_t (*)(CQBEParser& parser, const QbeFrameView& frame, QbeRequestArea& area);
using QbeBuildFn = uint32_t (*)(CQBEBuilder& builder, QbeFrameWriter& out, const CCtiApiObject& object);
// A client's reading of an answer or an event into a new object of its class.
using QbeReadFn = uint32_t (*)(const QbeFrameView& frame, std::unique_ptr<CCtiApiObject>& out);
// Writes the line fields of object into a whole frame of its message built
// before for another line, at the client's version; false (nothing written)
// when the frame is not one of that message.
using QbeRelabelFn = bool (*)(unsigned char* frame, uint32_t length, const CCtiApiObject& object, uint32_t version);

// Each entry states its message both ways: the server's direction (a
// request parsed, an answer or event built) and the client's reverse (the
// request built, the answer or event parsed), from the same description. A
// hand-written entry names its hand-written reverse beside it; none (null)
// when the client has no use for it.
struct QbeParseEntry {
    uint32_t pdu;
    QbeParseFn fn;
    uint32_t objectId = 0;
    QbeBuildFn reverse = nullptr;
};
struct QbeBuildEntry {
    uint32_t objectId;
    QbeBuildFn fn;
    uint32_t pdu = 0xFFFFFFFFu;
    QbeReadFn reverse = nullptr;
    QbeRelabelFn relabel = nullptr;
};

// Item limits shared by several requests.
namespace QbeLimits {
// A device name item of 130 bytes or more: the name is kept cut to 128
// characters and the request is answered with the code.
constexpr QbeWire::Limit kDeviceName{129, QbeResult::kDeviceNameTooLong, QbeWire::LimitAction::Report};
// A remote-destination number item of 128 bytes or more refuses the request.
constexpr QbeWire::Limit kRemoteDestinationNumber{127, QbeResult::kItemAboveLimit, QbeWire::LimitAction::Refuse};
}  // namespace QbeLimits

// Shapes several message groups share.
namespace QbeShape {
// A response of the request id and result alone.
template <class C, uint32_t Pdu>
struct ResultResponse {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 40;
    static constexpr auto fields = QbeWire::list(QbeWire::word(32, &Class::mApiRequestID));
};
// A request of the request id and a device name.
template <class C, uint32_t Pdu>
struct DeviceNameRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 44;
    static constexpr auto fields = QbeWire::list(QbeWire::word(32, &Class::mApiRequestID),
                                                   QbeWire::limitedText(36, &Class::mDeviceName, QbeLimits::kDeviceName));
};
}  // namespace QbeShape

namespace QbeCodec {

// Sets PDU and fixed size in the header and zeroes the fixed part; a
// response's result stays at 36.
void beginFixedPart(QbeFrameWriter& out, const CCtiApiObject& object, uint32_t pdu, uint32_t fixedPart);
// Sets the variable size from the position.
void endFrame(QbeFrameWriter& out, uint32_t fixedPart);
void writeResult(QbeFrameWriter& out, const CCtiApiObject& object);
// The reverse, for a client: a response's result from 36.
void readResult(const QbeFrameView& frame, CCtiApiObject& object);
// Header, a response's result, then fn; the prefix's length and the buffer's
// size once fn has built the rest.
uint32_t buildFrame(CQBEBuilder& builder, CCtiInterfaceMsgBuffer& buffer, const CCtiApiObject& object, QbeBuildFn fn);
// The dispatch entries of every message group.
const std::vector<const std::vector<QbeParseEntry>*>& parseGroups();
const std::vector<const std::vector<QbeBuildEntry>*>& buildGroups();

template <class M>
uint32_t parseRequest(CQBEParser& parser, const QbeFrameView& frame, QbeRequestArea& area)
{
    using C = typename M::Class;
    if (area.capacity() < sizeof(C)) return QbeResult::kRequestAreaTooSmall;
    C& object = area.template emplace<C>();
    if constexpr (requires { M::kObjectName; }) object.mApiObjectName = M::kObjectName;
    if constexpr (requires { M::traceEntry(frame); }) M::traceEntry(frame);
    if (frame.fixedSize() > M::kFixedPart - Qbe::kHeaderSize) return QbeResult::kFixedPartTooLarge;
    if constexpr (requires { M::kTraceLine; }) QbeTrace::tracef(Qbe::kTraceDetailed, "%s", M::kTraceLine);
    QbeWire::ReadContext check{frame, parser.clientProtocolVersion()};
    if (uint32_t r = QbeWire::readFields(check, 0, M::fields, object, true)) return r;
    if constexpr (requires { M::kAdaptsVersion; }) parser.adaptFromFrame(frame.header().dwProtocolVersion);
    QbeWire::ReadContext read{frame, parser.clientProtocolVersion()};
    return QbeWire::readFields(read, 0, M::fields, object, false);
}

// The reverse of buildMessage: the object the frame describes, read at the
// version the client speaks; fields past a shorter fixed part read as 0.
template <class M>
uint32_t readMessage(const QbeFrameView& frame, std::unique_ptr<CCtiApiObject>& out)
{
    auto object = std::make_unique<typename M::Class>();
    QbeWire::ReadContext check{frame, Qbe::kServerVersion};
    if (uint32_t r = QbeWire::readFields(check, 0, M::fields, *object, true)) return r;
    QbeWire::ReadContext read{frame, Qbe::kServerVersion};
    const uint32_t r = QbeWire::readFields(read, 0, M::fields, *object, false);
    out = std::move(object);
    return r;
}

// The object of exactly the message's class, as every event is, needs no
// walk of the class tree; a class derived from it is still taken.
template <class Class>
const Class* asMessageClass(const CCtiApiObject& object)
{
    if (typeid(object) == typeid(Class)) return static_cast<const Class*>(&object);
    return dynamic_cast<const Class*>(&object);
}

template <class M>
uint32_t buildMessage(CQBEBuilder& builder, QbeFrameWriter& out, const CCtiApiObject& object)
{
    const auto* o = asMessageClass<typename M::Class>(object);
    if (!o) return QbeResult::kUnrecognizablePdu;
    if constexpr (requires { M::kTraceEntry; }) QbeTrace::tracef(Qbe::kTraceAll, "%s", M::kTraceEntry);
    beginFixedPart(out, object, M::kPdu, M::kFixedPart);
    QbeWire::BuildContext c{out, builder.clientProtocolVersion()};
    QbeWire::buildFieldsOf<M::fields>(c, 0, M::kFixedPart, *o);
    endFrame(out, M::kFixedPart);
    return QbeResult::kOk;
}

// A described message read and written by the shared functions, whichever
// side sends it: the field list is the layout both ways.
template <class M>
constexpr QbeParseEntry parser()
{
    return {M::kPdu, &parseRequest<M>, static_cast<uint32_t>(M::Class::kApiObjectID), &buildMessage<M>};
}
template <class M>
bool relabelMessage(unsigned char* frame, uint32_t length, const CCtiApiObject& object, uint32_t version)
{
    const auto* o = asMessageClass<typename M::Class>(object);
    if (!o || length < M::kFixedPart || Qbe::load32(frame + Qbe::kOffPdu) != M::kPdu) return false;
    QbeFrameWriter out(frame, length);
    QbeWire::BuildContext c{out, version};
    QbeWire::buildFieldsOf<M::lineFields>(c, 0, M::kFixedPart, *o);
    return true;
}
template <class M>
constexpr QbeBuildEntry builder()
{
    QbeRelabelFn relabel = nullptr;
    if constexpr (requires { M::lineFields; }) relabel = &relabelMessage<M>;
    return {static_cast<uint32_t>(M::Class::kApiObjectID), &buildMessage<M>, M::kPdu, &readMessage<M>, relabel};
}

}  // namespace QbeCodec

// The dispatch entries of each message group.
namespace QbeProviderSession {
const std::vector<QbeParseEntry>& parsers();
const std::vector<QbeBuildEntry>& builders();
}  // namespace QbeProviderSession
namespace QbeProviderMessages {
const std::vector<QbeParseEntry>& parsers();
const std::vector<QbeBuildEntry>& builders();
}  // namespace QbeProviderMessages
namespace QbeProviderDevices {
const std::vector<QbeParseEntry>& parsers();
const std::vector<QbeBuildEntry>& builders();
}  // namespace QbeProviderDevices
namespace QbeLineResponses {
const std::vector<QbeBuildEntry>& builders();
}  // namespace QbeLineResponses
namespace QbeCallStateEvents {
const std::vector<QbeBuildEntry>& builders();
}  // namespace QbeCallStateEvents
namespace QbeCallSnapshotEvents {
const std::vector<QbeBuildEntry>& builders();
}  // namespace QbeCallSnapshotEvents
namespace QbeConferenceEvents {
const std::vector<QbeBuildEntry>& builders();
}  // namespace QbeConferenceEvents
namespace QbeLineEvents {
const std::vector<QbeBuildEntry>& builders();
}  // namespace QbeLineEvents
namespace QbeCallEvents {
const std::vector<QbeBuildEntry>& builders();
}  // namespace QbeCallEvents
namespace QbeDeviceMessages {
const std::vector<QbeBuildEntry>& builders();
}  // namespace QbeDeviceMessages
