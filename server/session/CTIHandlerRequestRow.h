#pragma once
// How one row of the request table is made: the signal built from the
// request, the member that carries the client's sequence number, and for a
// request the session passes on, the process it goes to and the handle of the
// session's own that it names. Shared by the files that hold the rows.

#include <tuple>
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
        Sig signal = [&] {
            if constexpr (requires { Fill::template fill<Sig>(request); })
                return Fill::template fill<Sig>(request);
            else
                return Fill{}(request, context);
        }();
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

// A request that carries one member besides: the request's From copied to
// the row's signal's To.
template <auto To, auto From>
struct Copied {
    template <class Sig, class Req>
    static Sig fill(const Req& r)
    {
        Sig s;
        s.*To = r.*From;
        return s;
    }
};
template <auto To, auto From>
constexpr Copied<To, From> copied{};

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
    if constexpr (requires { s.mRequesterPid; }) s.mRequesterPid = context.self;
    if constexpr (requires { s.mDeviceHandle; request.mApiDeviceHandle; }) s.mDeviceHandle = request.mApiDeviceHandle;
    if constexpr (requires { s.mLineHandle; request.mApiLineHandle; }) s.mLineHandle = request.mApiLineHandle;
    if constexpr (requires { s.mCallHandle; request.mApiCallHandle; }) s.mCallHandle = request.mApiCallHandle;
    return s;
}

// ---------------------------------------------------------------- rows as data

// What a passed-on row fills beyond the head: a member copied from the
// request (converted to the signal's type), a constant, or a value made from
// the whole request.
template <class Sig, class To, class Req, class From>
struct CopyField {
    To Sig::*to;
    From Req::*from;
};
template <class Sig, class To>
struct SetField {
    To Sig::*to;
    To value;
};
template <class Sig, class To, class Req>
struct MakeField {
    To Sig::*to;
    To (*make)(const Req&);
};
// A step over the whole signal, for what a member copy cannot say (a list
// with its count, values under their flags).
template <class Sig, class Req>
struct ApplyField {
    void (*fn)(Sig&, const Req&);
};
template <class Sig, class Req>
constexpr ApplyField<Sig, Req> apply(void (*fn)(Sig&, const Req&))
{
    return {fn};
}
template <class Sig, class To, class Req, class From>
constexpr CopyField<Sig, To, Req, From> copy(To Sig::*to, From Req::*from)
{
    return {to, from};
}
template <class Sig, class To>
constexpr SetField<Sig, To> set(To Sig::*to, To value)
{
    return {to, value};
}
template <class Sig, class To, class Req>
constexpr MakeField<Sig, To, Req> make(To Sig::*to, To (*fn)(const Req&))
{
    return {to, fn};
}

// A request text goes into a signal text of another kind by its characters.
template <class To, class From>
void convert(To& to, const From& from)
{
    if constexpr (std::is_assignable_v<To&, const From&>)
        to = from;
    else if constexpr (requires { from.c_str(); })
        to = from.c_str();
    else
        to = static_cast<To>(from);
}

template <class S, class R>
struct FieldFiller {
    S& s;
    const R& r;
    template <class Sig, class To, class Req, class From>
    void operator()(const CopyField<Sig, To, Req, From>& f) const
    {
        convert(s.*f.to, r.*f.from);
    }
    template <class Sig, class To>
    void operator()(const SetField<Sig, To>& f) const
    {
        s.*f.to = f.value;
    }
    template <class Sig, class To, class Req>
    void operator()(const MakeField<Sig, To, Req>& f) const
    {
        s.*f.to = f.make(r);
    }
    template <class Sig, class Req>
    void operator()(const ApplyField<Sig, Req>& f) const
    {
        f.fn(s, r);
    }
};

// One passed-on row described as data: the request, the signal, and the
// fields beyond the head; the client's number goes into mAsyncResp.
template <class Request, class Signal>
struct PassedOnRow {
    using Req = Request;
    using Sig = Signal;
    static constexpr auto fields = std::tuple<>();
};

// The one piece of code that builds every described row's signal.
template <class Spec>
struct Described {
    typename Spec::Sig operator()(const typename Spec::Req& r, const CtiRequestContext& c) const
    {
        auto s = headed<typename Spec::Sig>(r, c);
        const FieldFiller<typename Spec::Sig, typename Spec::Req> fill{s, r};
        std::apply([&](const auto&... f) { (fill(f), ...); }, Spec::fields);
        return s;
    }
};

// A spec whose signal names its handle in a member of another name says
// which, by a named(signal) of its own.
template <class Spec>
CtiNamedHandle namedBySpec(const SdlSignal& s)
{
    return Spec::named(static_cast<const typename Spec::Sig&>(s));
}

template <class Spec>
CtiRequestRow describedRow()
{
    CtiRequestRow r = passedOn<typename Spec::Req, typename Spec::Sig, &Spec::Sig::mAsyncResp>(Described<Spec>{});
    if constexpr (requires { &Spec::named; }) r.namedHandle = &namedBySpec<Spec>;
    return r;
}
template <class... Specs>
std::vector<CtiRequestRow> describedRows()
{
    return {describedRow<Specs>()...};
}

inline CtiNamedHandle deviceNamed(const CCtiApiDeviceHandle& h) { return {CtiHandleKind::Device, h.mCtiHandlerId, h.mApiDeviceId}; }
inline CtiNamedHandle lineNamed(const CCtiApiLineHandle& h) { return {CtiHandleKind::Line, h.mCtiHandlerId, h.mApiLineId}; }

// A device request passed on in a signal that carries it as one record
// (Spec::record) with the client's number in requestID and the device in
// deviceHandle; Spec::fill adds the rest of the record.
template <class Spec>
struct RecordRow {
    typedef typename Spec::Req Req;
    typedef typename Spec::Sig Sig;
    static void build(const CCtiApiObject& o, const CtiRequestContext&, CtiRequestSink& sink, SignalPriority priority)
    {
        const auto& r = static_cast<const Req&>(o);
        Sig s;
        auto& m = s.*Spec::record;
        m.requestID = r.mApiRequestID;
        m.deviceHandle = r.mApiDeviceHandle;
        Spec::fill(m, r);
        sink.send(s, priority);
    }
    static uint32_t sequenceOf(const SdlSignal& s) { return (static_cast<const Sig&>(s).*Spec::record).requestID; }
    static CtiNamedHandle namedHandle(const SdlSignal& s)
    {
        return deviceNamed((static_cast<const Sig&>(s).*Spec::record).deviceHandle);
    }
};
template <class Spec>
CtiRequestRow recordRow()
{
    typedef RecordRow<Spec> R;
    CtiRequestRow r{R::Req::kApiObjectID, R::Sig::myType.name(), R::Sig::myType.id, kNormalPriority, &R::build, &R::sequenceOf};
    r.destination = kDeviceLineManager;
    r.namedHandle = &R::namedHandle;
    return r;
}
template <class... Specs>
std::vector<CtiRequestRow> recordRows()
{
    return {recordRow<Specs>()...};
}

// The rows of device, line and call requests (CTIHandlerRequestsCalls.cpp),
// and of the opens, filters, enumerations and line features
// (CTIHandlerRequestsOpens.cpp).
std::vector<CtiRequestRow> deviceRows();
std::vector<CtiRequestRow> lineAndCallRows();
std::vector<CtiRequestRow> openAndFeatureRows();
// The media of a device: pass-through data, a call's media destination and
// the resources of a conference bridge (CTIHandlerRequestsMedia.cpp).
std::vector<CtiRequestRow> deviceMediaRows();

}  // namespace ctirequests
