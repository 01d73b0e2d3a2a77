#pragma once
// Pieces the device, line and line-call request groups share: the one-word
// media resource element, the three request heads, and the parse of a
// described request followed by one hand-written step for what a field list
// cannot say (an event filter read word by word, a default that depends on
// the client's version).

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeElements.h"

struct QbeElem_MediaResourceId : QbeFixedElement<4> {
    using V = CCtiApiMediaResourceID;
    static constexpr auto fields = QbeWire::list(QbeWire::word(0, &V::mResourceID));
};

namespace QbeRequestHead {
constexpr uint32_t kRequestId = 32;
constexpr uint32_t kHandle = 36;
constexpr uint32_t kCallHandle = 44;
// A line number item is read to 49 characters.
constexpr uint32_t kLineDirChars = 49;
// Clients before 9.0 send no feature priority: theirs is normal.
constexpr uint32_t kNormalFeaturePriority = 1;

// Request id and device handle.
template <class C>
constexpr auto device()
{
    return QbeWire::list(QbeWire::word(kRequestId, &C::mApiRequestID), QbeWire::handle(kHandle, &C::mApiDeviceHandle));
}
// Request id and line handle.
template <class C>
constexpr auto line()
{
    return QbeWire::list(QbeWire::word(kRequestId, &C::mApiRequestID), QbeWire::handle(kHandle, &C::mApiLineHandle));
}
// Request id, line handle and call handle.
template <class C>
constexpr auto lineCall()
{
    return QbeWire::join(line<C>(), QbeWire::list(QbeWire::handle(kCallHandle, &C::mApiCallHandle)));
}

// A request of its head alone: the head's end is the fixed part's.
enum class Head { Device, Line, LineCall };
template <Head H, class C>
constexpr auto headOf()
{
    if constexpr (H == Head::Device)
        return device<C>();
    else if constexpr (H == Head::Line)
        return line<C>();
    else
        return lineCall<C>();
}
constexpr uint32_t kDeviceOrLineEnd = 44, kLineCallEnd = 52;
template <class C, uint32_t Pdu, Head H>
struct HeadOnly {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = H == Head::LineCall ? kLineCallEnd : kDeviceOrLineEnd;
    static constexpr auto fields = headOf<H, C>();
};
// The event filter item whose reference is at Off, as a client writes it
// (the server reads it in a step of its own).
template <uint32_t Off, class C>
void deviceFilterItem(QbeWire::BuildContext& c, uint64_t base, const C& o)
{
    QbeFilters::writeDevice(c, base + Off, o.mDeviceEventFilter);
}
template <uint32_t Off, class C>
void lineFilterItem(QbeWire::BuildContext& c, uint64_t base, const C& o)
{
    QbeFilters::writeLine(c, base + Off, o.mLineEventFilter);
}
// A change of a device's or a line's event filter: the head, then the
// filter's item at kChangeFilter, read by a step of its own.
constexpr uint32_t kChangeFilter = 44;
template <Head H, class C>
constexpr auto filterItem()
{
    if constexpr (H == Head::Device)
        return QbeWire::custom<C>(&deviceFilterItem<kChangeFilter, C>);
    else
        return QbeWire::custom<C>(&lineFilterItem<kChangeFilter, C>);
}
template <class C, uint32_t Pdu, Head H>
struct FilterChange {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 56;
    static constexpr auto fields = QbeWire::join(headOf<H, C>(), QbeWire::list(filterItem<H, C>()));
};
}  // namespace QbeRequestHead

namespace QbeRequestSteps {

// Results after which the object is whole and the step still runs.
constexpr bool objectFilled(uint32_t result)
{
    return result == QbeResult::kOk || result == QbeResult::kDeviceNameTooLong;
}

// M's field list, then Step on the object it filled; Step's failure wins
// over a reported one.
template <class M, uint32_t (*Step)(const QbeFrameView&, uint32_t version, typename M::Class&)>
uint32_t parseThen(CQBEParser& parser, const QbeFrameView& frame, QbeRequestArea& area)
{
    const uint32_t result = QbeCodec::parseRequest<M>(parser, frame, area);
    if (!objectFilled(result)) return result;
    auto* object = area.template as<typename M::Class>();
    if (!object) return QbeResult::kRequestAreaTooSmall;
    const uint32_t step = Step(frame, parser.clientProtocolVersion(), *object);
    return step ? step : result;
}

template <class M, uint32_t (*Step)(const QbeFrameView&, uint32_t, typename M::Class&)>
constexpr QbeParseEntry parser()
{
    return {M::kPdu, &parseThen<M, Step>, static_cast<uint32_t>(M::Class::kApiObjectID), &QbeCodec::buildMessage<M>};
}

// The event filter item whose reference is at Off, checked to lie in the
// variable part; no item (offset 0) clears every flag.
template <uint32_t Off, class C>
uint32_t deviceFilter(const QbeFrameView& frame, uint32_t version, C& object)
{
    const uint32_t at = frame.fixedWord(Off), size = frame.fixedWord(Off + 4);
    if (uint32_t e = frame.validate(at, size)) return e;
    QbeFilters::readDevice(frame, at, at ? size : 0, version, object.mDeviceEventFilter);
    return QbeResult::kOk;
}
template <uint32_t Off, class C>
uint32_t lineFilter(const QbeFrameView& frame, uint32_t version, C& object)
{
    const uint32_t at = frame.fixedWord(Off), size = frame.fixedWord(Off + 4);
    if (uint32_t e = frame.validate(at, size)) return e;
    object.mLineEventFilter = CCtiApiLineEventFilter();
    // The words are read from the item's start, never from the header.
    if (at) QbeFilters::readLine(frame, at, version, object.mLineEventFilter);
    return QbeResult::kOk;
}

}  // namespace QbeRequestSteps

// The dispatch entries of the request groups.
namespace QbeDeviceRequests {
const std::vector<QbeParseEntry>& parsers();
}
namespace QbeLineRequests {
const std::vector<QbeParseEntry>& parsers();
}
namespace QbeLineCallRequests {
const std::vector<QbeParseEntry>& parsers();
}
