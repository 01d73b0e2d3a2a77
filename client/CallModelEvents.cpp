// The server's events applied to the model: which line and call each
// names, what it changes there, and the model events it makes.

#include "client/CallModelCore.h"

namespace plexorclient {

namespace {

template <class T>
std::string text(const T& s)
{
    return s.c_str();
}

// A party from the event's number and name; an empty one leaves what the
// call had.
void take(Party& into, const CCtiApiPartyDnInfo& dn, const CCtiApiPartyDisplayNameInfo& name)
{
    if (!dn.dn.isEmpty()) into.number = text(dn.dn);
    if (!name.displayName.isEmpty()) into.name = text(name.displayName);
}

// The parties an event carries, by the names its class gives them.
template <class E>
void takeParties(Parties& p, const E& e)
{
    take(p.calling, e.mCallingPartyInfo, e.mCallingPartyName);
    take(p.called, e.mCalledPartyInfo, e.mCalledPartyName);
    if constexpr (requires { e.mOriginalCalledPartyInfo; })
        take(p.originalCalled, e.mOriginalCalledPartyInfo, e.mOriginalCalledPartyName);
    if constexpr (requires { e.mLastRedirectingPartyName; })
        take(p.lastRedirecting, e.mLastRedirectingPartyInfo, e.mLastRedirectingPartyName);
    else if constexpr (requires { e.mLastRedirectingDisplayName; })
        take(p.lastRedirecting, e.mLastRedirectingPartyInfo, e.mLastRedirectingDisplayName);
}

Party partyOf(const CCtiApiParticipantInfo& p)
{
    return {text(p.mParticipantDnInfo.dn), text(p.mParticipantName.displayName)};
}

}  // namespace

const char* modelEventName(ModelEvent::Kind kind)
{
    switch (kind) {
    case ModelEvent::Kind::NewCall: return "NewCall";
    case ModelEvent::Kind::CallState: return "CallState";
    case ModelEvent::Kind::CallEnded: return "CallEnded";
    case ModelEvent::Kind::CallChanged: return "CallChanged";
    case ModelEvent::Kind::LineReady: return "LineReady";
    case ModelEvent::Kind::LineService: return "LineService";
    case ModelEvent::Kind::LineClosed: return "LineClosed";
    case ModelEvent::Kind::DeviceService: return "DeviceService";
    case ModelEvent::Kind::DeviceAdded: return "DeviceAdded";
    case ModelEvent::Kind::DeviceRemoved: return "DeviceRemoved";
    case ModelEvent::Kind::Suspended: return "Suspended";
    case ModelEvent::Kind::Resumed: return "Resumed";
    }
    return "";
}

std::shared_ptr<Line> CallModel::lineOf(const CCtiApiLineHandle& handle) const
{
    const auto it = lines.find({handle.mCtiHandlerId, handle.mApiLineId});
    return it == lines.end() || it->second->mAwaitingHandle ? nullptr : it->second;
}

std::shared_ptr<Line> CallModel::lineFor(const CCtiApiLineHandle& handle, const std::string& device,
                                        const std::string& number)
{
    const std::pair<uint32_t, uint32_t> key{handle.mCtiHandlerId, handle.mApiLineId};
    if (closedLines.count(key)) return nullptr;
    if (!lines.count(key))
        if (auto again = reopened(handle, device, number)) return again;
    auto& line = lines[key];
    if (!line) line = std::make_shared<Line>(Line::Token{}, *this, device, number, handle);
    return line;
}

std::shared_ptr<Call> CallModel::callOf(const std::shared_ptr<Line>& line, const CCtiApiCallHandle& handle)
{
    for (const auto& c : line->mCalls)
        if (c->mHandle == handle) return c;
    auto c = std::make_shared<Call>(Call::Token{}, *this, line, handle);
    line->mCalls.push_back(c);
    return c;
}

void CallModel::apply(Envelope envelope)
{
    std::vector<ModelEvent> out;
    const std::shared_ptr<const CCtiApiObject> wire(std::move(envelope.event));
    std::function<void(const EventInfo&, const CCtiApiObject&)> server;
    {
        std::lock_guard<std::mutex> lock(mutex);
        change(envelope, wire, out);
        if (!out.empty()) changed.notify_all();
        post(out);
        server = onServerEvent;
    }
    if (server && wire) server(envelope.info, *wire);
    dispatch();
}

void CallModel::change(const Envelope& e, const std::shared_ptr<const CCtiApiObject>& wire,
                       std::vector<ModelEvent>& out)
{
    const CCtiApiObject& o = *wire;
    const auto event = [&](ModelEvent::Kind kind, const std::shared_ptr<Line>& line, const std::shared_ptr<Call>& call) {
        ModelEvent m;
        m.kind = kind;
        m.info = e.info;
        m.line = line;
        m.call = call;
        m.device = line ? line->mDevice : e.info.deviceName;
        m.wire = wire;
        if (call) m.state = call->mState;
        out.push_back(std::move(m));
        return &out.back();
    };
    // A call's first word from the server: announced once.
    const auto announce = [&](const std::shared_ptr<Line>& line, const std::shared_ptr<Call>& call) {
        if (call->mAnnounced) return;
        call->mAnnounced = true;
        call->mSerial = ++line->mCallsSeen;
        event(ModelEvent::Kind::NewCall, line, call);
    };
    const auto toState = [&](const std::shared_ptr<Line>& line, const std::shared_ptr<Call>& call, CtiCallState state,
                             uint32_t cause) {
        if (call->mEnded || call->mState == state) return;
        const CtiCallState previous = call->mState;
        call->enter(state);
        event(ModelEvent::Kind::CallState, line, call)->previous = previous;
        if (state != CtiIdleState) return;
        call->mEnded = true;
        call->mEndCause = cause;
        std::erase(line->mCalls, call);
        event(ModelEvent::Kind::CallEnded, line, call)->cause = cause;
    };
    // A line the session opened is known by its names from its open's answer.
    const std::shared_ptr<Line> line = e.info.line.mApiLineId == 0 ? nullptr
                                       : !e.info.lineName.empty()  ? lineFor(e.info.line, e.info.deviceName, e.info.lineName)
                                                                   : lineOf(e.info.line);

    switch (o.mApiObjectID) {
    case CtiApiObjectID_LineNewCallEvent: {
        const auto& n = static_cast<const CCtiApiLineNewCallEvent&>(o);
        if (!line) return;
        auto call = callOf(line, n.mCallHandle);
        call->mGlobal = n.mNewGlobalCallHandle;
        call->mOrigin = n.mOrigin;
        call->mReason = n.mReason;
        takeParties(call->mParties, n);
        const CtiCallState previous = call->mState;
        if (previous != n.mState) call->enter(n.mState);
        announce(line, call);
        if (previous != n.mState) event(ModelEvent::Kind::CallState, line, call)->previous = previous;
        return;
    }
    case CtiApiObjectID_LineExistingCallEvent: {
        const auto& x = static_cast<const CCtiApiLineExistingCallEvent&>(o);
        if (!line || x.mCallState == CtiIdleState) return;
        // Listed by the server the session resumed on: the application's
        // call it names continues.
        bool continued = false;
        auto call = line->mReopening ? listed(line, x.mApiCallHandle, x.mGlobalCallHandle, continued)
                                     : callOf(line, x.mApiCallHandle);
        const CtiCallState previous = call->mState;
        call->mGlobal = x.mGlobalCallHandle;
        call->mOrigin = x.mCallOrigin;
        call->mReason = x.mCallReason;
        takeParties(call->mParties, x);
        call->mConference.clear();
        for (uint32_t i = 0; i < x.mNumOfParticipants && i < std::size(x.mConferenceParticipants); ++i)
            if (!(x.mConferenceParticipants[i].mParticipantCH == x.mApiCallHandle))
                call->mConference.push_back(partyOf(x.mConferenceParticipants[i]));
        if (call->mState != x.mCallState) call->enter(x.mCallState);
        announce(line, call);
        if (continued) {
            event(ModelEvent::Kind::CallChanged, line, call);
            if (previous != x.mCallState) event(ModelEvent::Kind::CallState, line, call)->previous = previous;
        }
        return;
    }
    case CtiApiObjectID_LineCallStateChangedEvent: {
        const auto& c = static_cast<const CCtiApiLineCallStateChangedEvent&>(o);
        if (!line) return;
        auto call = callOf(line, c.mApiCallHandle);
        if (!call->mAnnounced && c.mCallState == CtiIdleState) {
            std::erase(line->mCalls, call);
            return;
        }
        takeParties(call->mParties, c);
        call->mReason = c.mCallReason;
        announce(line, call);
        toState(line, call, c.mCallState, c.mStateChangeCause);
        return;
    }
    case CtiApiObjectID_LineCallStateChangedEvent_V2: {
        const auto& c = static_cast<const CCtiApiLineCallStateChangedEvent_V2&>(o);
        if (!line) return;
        auto call = callOf(line, c.mApiCallHandle);
        if (!call->mAnnounced && c.mCallState == CtiIdleState) {
            std::erase(line->mCalls, call);
            return;
        }
        call->mReason = c.mCallReason;
        announce(line, call);
        toState(line, call, c.mCallState, c.mStateChangeCause);
        return;
    }
    case CtiApiObjectID_LineCallGlobalCallHandleChangedEvent: {
        const auto& g = static_cast<const CCtiApiLineCallGlobalCallHandleChangedEvent&>(o);
        if (!line) return;
        auto call = callOf(line, g.mApiCallHandle);
        call->mGlobal = g.mNewGlobalCallHandle;
        takeParties(call->mParties, g);
        announce(line, call);
        event(ModelEvent::Kind::CallChanged, line, call);
        return;
    }
    case CtiApiObjectID_LineCallPartyInfoChangedEvent: {
        const auto& p = static_cast<const CCtiApiLineCallPartyInfoChangedEvent&>(o);
        if (!line) return;
        auto call = callOf(line, p.mApiCallHandle);
        takeParties(call->mParties, p);
        announce(line, call);
        event(ModelEvent::Kind::CallChanged, line, call);
        return;
    }
    case CtiApiObjectID_LineCallConferenceStateChangedEvent: {
        const auto& c = static_cast<const CCtiApiLineCallConferenceStateChangedEvent&>(o);
        if (!line) return;
        auto call = callOf(line, c.mCallHandle);
        call->mConference.clear();
        const CCtiApiParticipantInfo& changed = c.mChangedParticipantInfo;
        if (!(changed.mParticipantCH == c.mCallHandle) && changed.mCallState != CtiIdleState &&
            !changed.mParticipantDnInfo.dn.isEmpty())
            call->mConference.push_back(partyOf(changed));
        for (const auto& p : c.mOtherParticipantsInfo)
            if (!p.mParticipantDnInfo.dn.isEmpty() && p.mCallState != CtiIdleState && !(p.mParticipantCH == c.mCallHandle))
                call->mConference.push_back(partyOf(p));
        if (c.mGlobalCallHandle.mCallId != 0) call->mGlobal = c.mGlobalCallHandle;
        announce(line, call);
        event(ModelEvent::Kind::CallChanged, line, call);
        return;
    }
    case CtiApiObjectID_ExistingCallCompletedEvent:
        if (!line || line->mReady) return;
        if (line->mReopening) {
            ModelEvent base;
            base.info = e.info;
            base.line = line;
            base.device = line->mDevice;
            base.wire = wire;
            reconciled(line, base, out);
            line->mReady = true;
            event(ModelEvent::Kind::LineReady, line, nullptr);
            resumeIfDone(out);
            return;
        }
        line->mReady = true;
        event(ModelEvent::Kind::LineReady, line, nullptr);
        return;
    case CtiApiObjectID_LineInServiceEvent:
    case CtiApiObjectID_LineOutOfServiceEvent: {
        if (!line) return;
        const bool in = o.mApiObjectID == CtiApiObjectID_LineInServiceEvent;
        // Opened again after a lost server, the line is in service for the
        // application once its calls are reconciled.
        if (in && line->mReopening) {
            line->mReady = false;
            return;
        }
        line->mInService = in;
        // Back in service, the line lists its calls again before it is ready.
        if (in) line->mReady = false;
        auto* m = event(ModelEvent::Kind::LineService, line, nullptr);
        m->inService = in;
        if (!in) m->cause = static_cast<const CCtiApiLineOutOfServiceEvent&>(o).mReason;
        return;
    }
    case CtiApiObjectID_LineClosedEvent: {
        if (!line) return;
        line->mOpen = false;
        line->mInService = false;
        const uint32_t reason = static_cast<const CCtiApiLineClosedEvent&>(o).mReason;
        for (const auto& call : std::vector<std::shared_ptr<Call>>(line->mCalls)) {
            const CtiCallState previous = call->mState;
            call->enter(CtiIdleState);
            call->mEnded = true;
            call->mEndCause = Call::kLineClosedCause;
            event(ModelEvent::Kind::CallState, line, call)->previous = previous;
            event(ModelEvent::Kind::CallEnded, line, call)->cause = Call::kLineClosedCause;
        }
        line->mCalls.clear();
        lines.erase({line->mHandle.mCtiHandlerId, line->mHandle.mApiLineId});
        closedLines.insert({line->mHandle.mCtiHandlerId, line->mHandle.mApiLineId});
        event(ModelEvent::Kind::LineClosed, line, nullptr)->cause = reason;
        return;
    }
    case CtiApiObjectID_ProviderDeviceLineInfoEvent:
        deviceLines(static_cast<const CCtiApiProviderDeviceLineInfoEvent&>(o).mNotifyMsg.mDeviceAndLineInfoMsg, e,
                    wire, out);
        return;
    case CtiApiObjectID_ProviderDeviceRegisteredWithLineInfoEvent:
        deviceLines(static_cast<const CCtiApiProviderDeviceRegisteredWithLineInfoEvent&>(o).mNotifyMsg.mDeviceAndLineInfoMsg,
                    e, wire, out);
        return;
    case CtiApiObjectID_DeviceRegisteredEvent:
    case CtiApiObjectID_DeviceUnRegisteredEvent: {
        const bool in = o.mApiObjectID == CtiApiObjectID_DeviceRegisteredEvent;
        const std::string name = e.info.deviceName;
        auto it = std::find_if(devices.begin(), devices.end(), [&](const DeviceInfo& d) { return d.name == name; });
        if (it == devices.end()) {
            if (!in) return;
            devices.push_back({name, {}, true});
            event(ModelEvent::Kind::DeviceAdded, nullptr, nullptr)->inService = true;
            return;
        }
        if (it->inService == in) return;
        it->inService = in;
        event(ModelEvent::Kind::DeviceService, nullptr, nullptr)->inService = in;
        return;
    }
    default:
        return;
    }
}

// A device and its lines as the new fetch's events list them (a device
// with many lines in several events).
void CallModel::deviceLines(const CtiDeviceAndLineInfoMsg& m, const Envelope& e,
                            const std::shared_ptr<const CCtiApiObject>& wire, std::vector<ModelEvent>& out)
{
    const std::string name = m.mDeviceName.c_str();
    const bool in = m.mRegistrationStatus == CtiDeviceRegistrationStatus_Registered;
    auto it = std::find_if(devices.begin(), devices.end(), [&](const DeviceInfo& d) { return d.name == name; });
    ModelEvent told;
    told.info = e.info;
    told.device = name;
    told.wire = wire;
    told.inService = in;
    if (it == devices.end()) {
        devices.push_back({name, {}, in});
        it = devices.end() - 1;
        told.kind = ModelEvent::Kind::DeviceAdded;
        out.push_back(told);
    } else if (it->inService != in) {
        it->inService = in;
        told.kind = ModelEvent::Kind::DeviceService;
        out.push_back(told);
    }
    for (const CtiLineData& l : m.mLineInfo) {
        const std::string number = l.lineDir.c_str();
        if (std::find(it->lines.begin(), it->lines.end(), number) == it->lines.end()) it->lines.push_back(number);
    }
}

void CallModel::post(std::vector<ModelEvent>& events)
{
    for (ModelEvent& m : events) outbox.push_back(std::move(m));
    events.clear();
}

void CallModel::dispatch()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (dispatching) return;
    dispatching = true;
    while (!outbox.empty()) {
        ModelEvent m = std::move(outbox.front());
        outbox.pop_front();
        std::function<void(const ModelEvent&)> typed, any;
        std::function<void(const std::shared_ptr<Call>&, const ModelEvent&)> newCall;
        if (m.kind == ModelEvent::Kind::CallState) typed = onCallState;
        if (m.kind == ModelEvent::Kind::LineService || m.kind == ModelEvent::Kind::DeviceService) typed = onService;
        if (m.kind == ModelEvent::Kind::NewCall && m.line) newCall = m.line->mOnNewCall;
        any = callback;
        if (!any) {
            queue.push_back(m);
            queued.notify_all();
        }
        lock.unlock();
        if (newCall) newCall(m.call, m);
        if (typed) typed(m);
        if (any) any(m);
        lock.lock();
    }
    dispatching = false;
}

}  // namespace plexorclient
