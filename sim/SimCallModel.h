#pragma once
// The node's calls, built on its lines. A call has legs, each a party at a
// line (or held at a park number); a leg keeps its handle for the whole
// call and a call its global handle until it is merged into another. Every
// change sends the station events a real node sends, in order, to every
// process that opened the leg's line, through the emitter the caller gives.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "CtiInterface/CtiInterface_Enums.h"
#include "Sdl/runtime/SdlProcessId.h"

class SdlSignal;
class SimNodeModel;
struct SimLine;
struct SimRoute;
struct CtiExistingCallEventSigs;

// Where the model's signals go out: the process that works on it.
class SimEmitter {
public:
    virtual ~SimEmitter() = default;
    virtual void emit(const SdlSignal& signal, const SdlProcessId& to) = 0;
    // Asks for SimCallModel::noAnswer of the leg after ms; an emitter with
    // no timers lets calls ring on.
    virtual void startNoAnswerTimer(uint32_t legId, uint32_t ms)
    {
        (void)legId;
        (void)ms;
    }
    // Asks for SimCallModel::interDigit of the leg after ms.
    virtual void startInterDigitTimer(uint32_t legId, uint32_t ms)
    {
        (void)legId;
        (void)ms;
    }
};

struct SimLeg {
    uint32_t id = 0;
    uint32_t callId = 0;
    SimLine* line = nullptr;
    // The park number that holds the leg; empty while it is at a line.
    std::string parkedAt;
    // The line that parked it, told when the call is taken back.
    const SimLine* parkedBy = nullptr;
    // Another appearance of a shared line that a party there answered: it
    // watches the call (RemoteInUse, or held there) and is no party of it.
    bool remoteInUse = false;
    CtiCallState state = CtiIdleState;
    // The leg that made the call.
    bool origin = false;
    // A leg standing for a party at another stand-in node: that node and
    // its own leg (0 until it has told it).
    uint32_t remoteNode = 0;
    uint32_t remoteLeg = 0;
    // The link to that node went while the call was in talk: the call's
    // legs here are paused until it is back.
    bool orphaned = false;
    // The number dialled so far needs more digits; the inter-digit timers
    // started and not yet run out.
    bool collecting = false;
    uint32_t digitTimers = 0;
};

struct SimCall {
    uint32_t id = 0;
    std::vector<uint32_t> legs;
    std::string calling, callingPartition;
    std::string called, calledPartition;
    std::string originalCalled;
    std::string lastRedirecting;
    bool conference = false;
    // The conference's controller, which asked for it too.
    const SimLine* controllerLine = nullptr;
};

// What the load mode did.
struct SimLoadFigures {
    uint64_t started = 0;
    uint64_t completed = 0;
    uint64_t failed = 0;
};

class SimCallModel {
public:
    explicit SimCallModel(SimNodeModel& model) : mModel(model) {}

    // Each returns the request's result (0 on success) and sends the events.
    // A reserved call id (see reserveCallId) becomes the new call's; 0 or
    // an id not reserved here takes a fresh one.
    uint32_t initiate(SimEmitter& out, SimLine& line, const std::string& digits, uint32_t& legId,
                      uint32_t reservedCallId = 0);
    uint32_t accept(SimEmitter& out, uint32_t legId);
    uint32_t answer(SimEmitter& out, uint32_t legId);
    uint32_t disconnect(SimEmitter& out, uint32_t legId);
    uint32_t hold(SimEmitter& out, uint32_t legId);
    uint32_t holdReversion(SimEmitter& out, uint32_t legId);
    uint32_t retrieve(SimEmitter& out, uint32_t legId);
    // A consult call from the line of legId, the first call on hold: held
    // for a transfer, or for a conference, through its pending state.
    enum class Consult { Transfer, Conference };
    uint32_t consult(SimEmitter& out, uint32_t legId, const std::string& digits, uint32_t& consultId,
                     Consult kind = Consult::Transfer);
    // The far parties of both calls joined; the controller's legs go.
    uint32_t transfer(SimEmitter& out, uint32_t legId, uint32_t consultId);
    uint32_t blindTransfer(SimEmitter& out, uint32_t legId, const std::string& digits);
    // Digits on a call: more of its number while the node waits for them,
    // else tones the far parties hear.
    uint32_t dial(SimEmitter& out, uint32_t legId, const std::string& digits);
    // The wait for a number's next digit ran out: the call ends, its
    // number incomplete.
    void interDigit(SimEmitter& out, uint32_t legId);
    // Every party of both calls in one conference, the controller's included.
    uint32_t conference(SimEmitter& out, uint32_t legId, uint32_t consultId);
    // Every line in the conference hears its change: the action (1 add, 2
    // remove, 4 update), the party that changed and every participant.
    void conferenceChanged(SimEmitter& out, const SimCall& c, int32_t action, const SimLeg* changed);
    static constexpr int32_t kConfAdd = 1, kConfRemove = 2, kConfUpdate = 4;
    uint32_t dropParty(SimEmitter& out, uint32_t legId, uint32_t dropId);
    // The far party of the leg's call leaves it (hangs up, or turns the
    // call away while it rings).
    uint32_t farEndDrops(SimEmitter& out, uint32_t legId);
    uint32_t redirect(SimEmitter& out, uint32_t legId, const std::string& digits);
    // A redirect accepted and then failed: the call leaves the line, and
    // its other parties hear the destination out of order.
    void redirectFails(SimEmitter& out, uint32_t legId);
    uint32_t park(SimEmitter& out, uint32_t legId, std::string& parkDn);
    uint32_t unpark(SimEmitter& out, SimLine& line, const std::string& parkDn, uint32_t& legId);
    uint32_t pickup(SimEmitter& out, SimLine& line, uint32_t& legId);
    uint32_t playDtmf(SimEmitter& out, uint32_t legId, const std::string& digits);
    // The ring timer of a leg ran out: a line forwarded on no answer sends
    // the call on; otherwise the call ends, the caller told why.
    void noAnswer(SimEmitter& out, uint32_t legId);
    // The line's forwarding changed: every opener hears it.
    void forwardChanged(SimEmitter& out, const SimLine& line);
    // What another stand-in node said of a call between the two.
    void remoteLeg(SimEmitter& out, uint32_t fromNode, uint32_t kind, uint32_t fromLeg, uint32_t toLeg,
                   const std::string& numbers);
    // The other stand-in nodes a call may ring at.
    std::vector<uint32_t> peerNodes;
    // A link to another stand-in node came into or went out of service: a
    // call rings only at nodes in service; of the calls with a party there,
    // those in talk are paused as orphaned until the link is back, the
    // others end.
    void peerLink(SimEmitter& out, uint32_t node, bool inService);
    // Every call leg at a line of the device paused as orphaned, or resumed.
    void orphan(SimEmitter& out, const std::string& deviceName, bool pause, bool redirectIfSuccess);
    // Call control on another node takes over every call leg at a line of
    // the device: each opener hears the node.
    void moveCalls(SimEmitter& out, const std::string& deviceName, uint32_t node);

    const SimLeg* leg(uint32_t legId) const;
    const SimCall* call(uint32_t callId) const;
    const SimCall* callOf(uint32_t legId) const;
    // The live legs at a line, oldest first.
    std::vector<const SimLeg*> legsAt(const SimLine& line) const;
    // The calls a line lists, oldest first: its live legs and those left
    // Disconnected, which stay on the line until their party hangs up.
    std::vector<const SimLeg*> callsAt(const SimLine& line) const;
    // The parties of a call: its legs less the appearances watching it.
    std::vector<uint32_t> parties(const SimCall& c) const;
    // The legs held at a park number.
    std::vector<const SimLeg*> parked(const std::string& parkDn) const;
    size_t liveCalls() const { return mCalls.size(); }
    // Every leg of the node, whatever its state.
    std::vector<uint32_t> legIds() const
    {
        std::vector<uint32_t> out;
        for (const auto& [id, l] : mLegs) out.push_back(id);
        return out;
    }
    // A call number no call has, for a call the server is about to make.
    uint32_t reserveCallId()
    {
        mReserved.insert(++mNextCall);
        return mNextCall;
    }
    // The park status of a call to the openers of the line that parked it.
    void sendLinePark(SimEmitter& out, const SimLine& parker, const SimLeg& held, uint32_t status);
    // An existing-call record of a leg, as a line open reports it.
    void existingCall(const SimLeg& leg, CtiExistingCallEventSigs& out) const;
    // State events sent that break the node's table of changes
    // (SimCallStates.h), each also said on the standard error; the last.
    uint64_t offTableChanges() const { return mOffTable; }
    const std::string& lastOffTable() const { return mLastOffTable; }

    // Where the park process and the pickup manager are told.
    SdlProcessId parkProcess;
    std::function<SdlProcessId(const SdlProcessId& opener)> pickupManagerOf;

    // How long a held call waits before its reversion notice; 0: never.
    uint32_t holdReversionMs = 0;
    // How long an announcement plays before its ended notice.
    uint32_t announcementMs = 3000;
    // How long a line forwarded on no answer rings before the call moves on.
    uint32_t noAnswerMs = 12000;
    // How long a call rings at a line not forwarded on no answer before the
    // node clears it (the alerting time of call control, three minutes).
    uint32_t alertingMs = 180000;
    // How long the node waits for a number's next digit.
    uint32_t interDigitMs = 15000;

private:
    std::vector<const SimLeg*> legsAt(const SimLine& line, bool (*keep)(CtiCallState)) const;
    SimLeg& newLeg(SimCall& c, SimLine* line, CtiCallState state, bool origin);
    SimCall& newCall(uint32_t reservedId = 0);
    SimLeg* find(uint32_t legId);
    // The leg at the other end of a two-party call, or null.
    SimLeg* farLeg(const SimLeg& leg);
    bool busy(const SimLine& line) const;
    // The line has a call in talk or on hold other than the leg besides.
    bool inTalk(const SimLine& line, uint32_t besides) const;
    // The calls waiting at a line ring once it has no call in talk.
    void waitingRings(SimEmitter& out, const SimLine& line);
    // The line a number rings in the search space, forwards followed; null
    // when nothing answers. first, when given, is where the number itself led.
    SimLine* ringTarget(const std::string& digits, std::string& forwardedFrom, const std::string& searchSpace = {},
                        SimRoute* first = nullptr);
    // The caller's call, its number as dialled so far, routed on.
    void routeCall(SimEmitter& out, SimLeg& caller);
    // The reason is worked out from the call's numbers when it is 0.
    void ring(SimEmitter& out, SimCall& c, SimLine& target, uint32_t reason = 0);
    void removeLeg(SimEmitter& out, uint32_t legId, uint32_t closeReason);
    // The legs of the call still ringing at the line or another appearance
    // of its number go.
    void removeRinging(SimEmitter& out, SimCall& c, const SimLine& line, uint32_t closeReason);
    // Fewer than three parties are left: the controller hears the end.
    void conferenceEnds(SimEmitter& out, SimCall& c);
    void endCallIfAlone(SimEmitter& out, SimCall& c);
    void tellRemote(SimEmitter& out, const SimLeg& stub, uint32_t kind, const std::string& numbers = std::string());
    // A leg standing for another node's party has gone, untold: the call
    // ends, or its caller hears why when no node can take it any more.
    void remoteGone(SimEmitter& out, SimLeg& stub, CtiCallState callerState, uint32_t cause);
    // The pause or resume notice to every leg at a line in the stub's call.
    void orphanNotice(SimEmitter& out, const SimLeg& stub, bool pause);

    // Events of a leg to every opener of its line.
    template <class S>
    void toLine(SimEmitter& out, const SimLeg& leg, S& signal);
    void sendNewCall(SimEmitter& out, const SimLeg& leg, uint32_t reason);
    void sendState(SimEmitter& out, const SimLeg& leg, CtiCallState state, uint32_t cause = 0);
    void sendRinging(SimEmitter& out, const SimLeg& leg);
    void sendInfoChange(SimEmitter& out, const SimLeg& leg);
    void sendGchChange(SimEmitter& out, const SimLeg& leg, uint32_t oldCallId);
    void sendClose(SimEmitter& out, const SimLeg& leg, uint32_t reason);
    void sendPark(SimEmitter& out, const SimLeg& leg, uint32_t event);
    void sendPickupAlert(SimEmitter& out, const SimCall& c, const SimLine& ringing);
    // The other appearances of a shared line watch the leg answered there.
    void appearancesWatch(SimEmitter& out, SimLeg& answered);
    // The state of every appearance watching the leg's call at its line.
    void watchersOf(SimEmitter& out, const SimLeg& leg, CtiCallState state);

    // A leg gone from the model and from its line's legs.
    void eraseLeg(uint32_t legId);
    // The state the leg's openers are told, held to the table of changes.
    void noteSent(const SimLeg& leg, CtiCallState state, bool appears);

    SimNodeModel& mModel;
    std::map<uint32_t, SimLeg> mLegs;
    // The ids of each line's legs, so that a line's calls are found without a walk over every leg.
    std::unordered_map<const SimLine*, std::vector<uint32_t>> mLegsAt;
    std::map<uint32_t, SimCall> mCalls;
    std::set<uint32_t> mPeersUp;
    // Peers whose link has been in service once; until then a call for a
    // device registered elsewhere waits, proceeding, for them to come up.
    std::set<uint32_t> mPeersSeen;
    std::vector<std::pair<uint32_t, std::string>> mAwaitingPeers;   // caller leg, setup numbers
    uint32_t mNextLeg = 0;
    uint32_t mNextCall = 0;
    // Call ids handed out for calls not made yet.
    std::set<uint32_t> mReserved;
    // The last state each leg's openers were told.
    std::unordered_map<uint32_t, CtiCallState> mSent;
    uint64_t mOffTable = 0;
    std::string mLastOffTable;
};
