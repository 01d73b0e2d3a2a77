#pragma once
// How one row of the request table is made: the signal built from the
// request, the member that carries the client's sequence number, and for a
// request the session passes on, the process it goes to and the handle of the
// session's own that it names. Shared by the files that hold the rows.

#include <type_traits>
#include <vector>

#include "server/session/CTIHandlerRequests.h"

namespace ctirequests {

// Object ids 0 to 315 index the table.
constexpr uint32_t kObjectIds = 316;

// One row: Sig is built from Req by fill, which leaves the sequence number
// to the row; Seq names the member that carries it (none for a heartbeat).
template <class Req, class Sig, auto Seq, class Fill>
struct Row {
    static void build(const CCtiApiObject& object, const CtiRequestContext& context, CtiRequestSink& sink,
                      SignalPriority priority)
    {
        const auto& request = static_cast<const Req&>(object);
        Sig signal = Fill{}(request, context);
        if constexpr (Seq != nullptr) signal.*Seq = static_cast<std::remove_reference_t<decltype(signal.*Seq)>>(request.mApiRequestID);
        sink.send(signal, priority);
    }
    static uint32_t sequenceOf(const SdlSignal& s)
    {
        if constexpr (Seq != nullptr)
            return static_cast<uint32_t>(static_cast<const Sig&>(s).*Seq);
        else
            return 0;
    }
};

template <class Req, class Sig, auto Seq, class Fill>
CtiRequestRow row(Fill)
{
    typedef Row<Req, Sig, Seq, Fill> R;
    return {Req::kApiObjectID, Sig::myType.name(), Sig::myType.id, kNormalPriority, &R::build, &R::sequenceOf};
}

// A request that carries nothing but its sequence number.
template <class Sig>
constexpr auto nothingElse = [](const auto&, const CtiRequestContext&) { return Sig(); };

// ---------------------------------------------------------------- requests passed on

// The manager that keeps the devices and lines of every session on the node.
constexpr const char* kDeviceLineManager = "CTIDeviceLineMgr";

// The device handle a signal names, else its line handle (a call is named
// under its line); none when it names neither.
template <class Sig>
CtiNamedHandle namedHandleOf(const SdlSignal& s)
{
    const Sig& sig = static_cast<const Sig&>(s);
    if constexpr (requires { sig.mDeviceHandle.mApiDeviceId; })
        return {CtiHandleKind::Device, sig.mDeviceHandle.mCtiHandlerId, sig.mDeviceHandle.mApiDeviceId};
    else if constexpr (requires { sig.mLineHandle.mApiLineId; })
        return {CtiHandleKind::Line, sig.mLineHandle.mCtiHandlerId, sig.mLineHandle.mApiLineId};
    else
        return {};
}

// A request the session passes on to the device and line manager once the
// handle it names is found among the session's own. An open names no handle
// yet: opened marks the rows that are not checked.
template <class Req, class Sig, auto Seq, bool Opens = false, class Fill>
CtiRequestRow passedOn(Fill fill)
{
    CtiRequestRow r = row<Req, Sig, Seq>(fill);
    r.destination = kDeviceLineManager;
    if constexpr (!Opens) r.namedHandle = &namedHandleOf<Sig>;
    return r;
}

// A signal with the session's process id and the request's device, line and
// call handles in the members of those names that it has.
template <class Sig, class Req>
Sig headed(const Req& request, const CtiRequestContext& context)
{
    Sig s;
    if constexpr (requires { s.mCtiInterface; }) s.mCtiInterface = context.self;
    if constexpr (requires { s.mDeviceHandle; request.mApiDeviceHandle; }) s.mDeviceHandle = request.mApiDeviceHandle;
    if constexpr (requires { s.mLineHandle; request.mApiLineHandle; }) s.mLineHandle = request.mApiLineHandle;
    if constexpr (requires { s.mCallHandle; request.mApiCallHandle; }) s.mCallHandle = request.mApiCallHandle;
    return s;
}

// A passed-on request that carries nothing but its head.
template <class Sig>
constexpr auto headOnly = [](const auto& r, const CtiRequestContext& c) { return headed<Sig>(r, c); };

// The rows of device, line and call requests (CTIHandlerRequestsCalls.cpp).
std::vector<CtiRequestRow> deviceRows();
std::vector<CtiRequestRow> lineAndCallRows();

}  // namespace ctirequests
