/*
 * Stands in for the routers, parties and lines that the device line manager works with, so that a
 * test can steer them and watch the calls. FactoryDouble builds the objects and hands them one
 * shared Script by reference; they read their answers from it at the time of a call and write
 * their journal lines to it through note(). The macro-made relays go through touch(), which
 * journals the call, and then seen(), which overloads for a few signals to change state.
 * Destructors write to the Script as well, so it must outlive the factory and the objects made
 * from it.
 */
#pragma once
// Doubles of the device and line objects behind the manager's seam: each
// records its calls, one line each ("fp 1|3 openDevice"), in a journal the
// test reads, and answers as the test scripts. Party objects read their
// router on every call, so a use after the router's end shows under the
// sanitizers.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CtiInterface/CtiCallRequest.h"
#include "db/MmmanService.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "server/objects/DeviceLineObjects.h"
#include "server/objects/DeviceObjectRef.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationLine.h"

namespace dlmtest {

// The journal shows a device or line handle as two numbers with a bar between them: (1, 3) gives
// "1|3".
inline std::string handleText(CTI_ULONG a, CTI_ULONG b) { return std::to_string(a) + "|" + std::to_string(b); }
inline std::string text(const CCtiApiDeviceHandle& h) { return handleText(h.mCtiHandlerId, h.mApiDeviceId); }
inline std::string text(const CCtiApiLineHandle& h) { return handleText(h.mCtiHandlerId, h.mApiLineId); }

// What the doubles do, and what they did.
struct Script {
    // In the order of the calls, across all objects that share the script. The doubles only
    // append, so a test that wants the lines of one step has to clear it first.
    std::vector<std::string> journal;
    // Routers.
    bool dbSimpleOk = true;
    // Read once, in the router's constructor: set it before the router is made, as a later change
    // doesn't reach routers that exist.
    uint32_t deviceType = 0;
    // Party objects.
    bool refuseOpen = false;
    // The first party is still made in the entry; only its openDevice is skipped and an empty
    // handle returned.
    bool failTransition = false;
    // The application's handle is taken out all the same; only the answer changes.
    bool keepOnClose = false;   // closeDevice answers false
    bool partyNotReady = false; // isDeviceStateReady answers false
    // A first party gives up its registration on a station shutdown and
    // makes the third party in its entry, as the real one does.
    bool shutdownMakesThirdParty = false;
    // Lines.
    bool refuseLineOpen = false;
    bool openLineRespOk = true;
    // When false, the line keeps the partition it took from its first open request.
    bool answerSetsPartition = false;   // the open answer's partition becomes the line's, as on a node
    // One value for the macro-made requests, callRequest and the forwarding, message waiting,
    // intercom and persistent connection requests; redirectCall and ssCallInfoRes have their own
    // answers below.
    uint32_t lineRequestId = 0;   // what line requests return
    bool registerClosesLine = false;
    // Calls, redirects and digit analysis.
    uint32_t redirectKey = 0;         // what redirectCall returns
    bool redirectDelayed = false;     // the call is orphan-paused
    uint32_t callInfoAccepted = 1;    // what ssCallInfoRes returns
    bool callInfoDelayed = false;
    bool retrySent = true;
    bool pkidAccepted = true;
    bool ncaAccepted = true;
    // daRes then sets its done argument to false; otherwise it leaves the caller's value as it
    // was.
    bool daClearsDone = false;
    bool closeNotifyRemoves = false;
    bool closedForGood = false;
    bool assertLine = true;
    // Every router and party object alive, by address.
    std::set<const void*> alive;
    // Raised before use, so the first handle gets 1001. The parties of a script share the count,
    // so two devices don't get the same number.
    uint32_t nextAppDevice = 1000;
    bool quiet = false;   // keeps no journal (benchmarks)

    // The journal's single way in for the doubles. With quiet set the line is dropped here, but
    // the caller has already built its text.
    void note(const std::string& line)
    {
        if (!quiet) journal.push_back(line);
    }
    // Matches anywhere in a line, so a short text can catch more than meant: "router A" also finds
    // "make router A" and "router AB destroyed". The result is a copy and stays as it is when the
    // journal grows.
    std::vector<std::string> with(const std::string& part) const
    {
        std::vector<std::string> out;
        for (const std::string& l : journal)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }
};

// Passed to the relay lists (DLM_ROUTER_RELAYS and the like), which expand it for their
// operations. The body journals the operation's name and then calls seen(), where overload
// resolution on the signal's type picks either the empty template or an overload that changes
// state. A class that uses it therefore needs both touch() and a seen() that takes any signal.
#define DLM_DOUBLE_VOID(op, Sig) \
    void op(::Sig& s) override    \
    {                             \
        touch(#op);               \
        seen(s);                  \
    }
// For operations that answer with a request id. The signal isn't looked at: the journal gets the
// name only, and the id comes from the script.
#define DLM_DOUBLE_REQUEST(op, Sig) \
    uint32_t op(::Sig&) override    \
    {                               \
        touch(#op);                 \
        return mScript.lineRequestId; \
    }

// Ready from construction on, with no database or registration step before it. Of the state it
// keeps, the relays and deAcquireDevice change only the set of applications that acquired the
// device.
class RouterDouble : public DeviceEventRouter {
public:
    RouterDouble(Script& script, DeviceLineMgrServices& mgr, const CCtiApiDeviceName& name) : mScript(script)
    {
        mDeviceName = name;
        mpDeviceLineMgr = &mgr;
        mDbDevInfoStatic.mDeviceType = script.deviceType;
        mState = DERState_ready;
        mScript.alive.insert(this);
    }
    ~RouterDouble() override
    {
        mScript.alive.erase(this);
        mScript.note(std::string("router ") + mDeviceName.c_str() + " destroyed");
    }
    void touch(const char* op) { mScript.note(std::string("router ") + mDeviceName.c_str() + " " + op); }

    DLM_ROUTER_RELAYS(DLM_DOUBLE_VOID)
    template <class S>
    void seen(S&)
    {
    }
    // A plain overload wins over the template for this signal type. The ids are kept in
    // mAcquiredAppsInfo, where deAcquireDevice looks for them.
    void seen(AcquireDeviceReq& r) { mAcquiredAppsInfo.insert(r.mCtiHandlerPid); }
    // True when no application holds the device any more. With two holders the first release
    // answers false and the second true; a release from an unknown process on a router without
    // holders also answers true.
    bool deAcquireDevice(DeAcquireDeviceReq& r) override
    {
        touch("deAcquireDevice");
        mAcquiredAppsInfo.erase(r.mCtiHandlerPid);
        return mAcquiredAppsInfo.empty();
    }
    bool dbSimpleDeviceServerRes(DbSimpleDeviceServerRes&) override
    {
        touch("dbSimpleDeviceServerRes");
        return mScript.dbSimpleOk;
    }
    void getLinesReq(DeviceGetLinesReq&, uint32_t handle) override
    {
        mScript.note(std::string("router ") + mDeviceName.c_str() + " getLinesReq " + std::to_string(handle));
    }
    void deviceDNDOptionChanged(uint32_t, const CCtiApiDeviceName&) override { touch("deviceDNDOptionChanged"); }
    void deviceDNDStatusChanged(bool) override { touch("deviceDNDStatusChanged"); }
    void verifyRemoteDestinationReachable(CtiDbApplyADRAndQueryRerouteCSSRes&,
                                          const CCtiApiRemoteDestinationNumber& number) override
    {
        mScript.note(std::string("router ") + mDeviceName.c_str() + " verifyRemoteDestinationReachable " +
                     number.c_str());
    }
    void daRes(DaRes&, const CCtiApiDeviceName&) override { touch("daRes"); }
    // The set is the test's to fill and empty: daRes only journals, so an id is still held after
    // its answer came.
    bool holdsDaRequest(uint32_t id) const override { return mDaRequests.count(id) != 0; }
    uint32_t pendingRemoteDestinationTransaction() const override { return mPendingRdTransaction; }
    std::set<uint32_t> mDaRequests;   // the digit-analysis requests it waits for
    uint32_t mPendingRdTransaction = 0;

    Script& mScript;
};

// What the first and third party doubles have in common: the local handle, and the applications
// that opened the device, kept by process id. The base depends on the template argument, so its
// members have to be reached through this->.
template <class Base>
class PartyDouble : public Base {
public:
    // Takes no router. touch() uses the base's mpDeviceEventRouter and checks it for null first,
    // so a party without one can still be called.
    PartyDouble(Script& script, DeviceLineMgrServices& mgr, const CCtiApiDeviceName& name, const char* kind)
        : mScript(script), mMgr(mgr), mName(name), mKind(kind)
    {
        mScript.alive.insert(this);
    }
    // Goes to note() and not touch(), so that ending a party doesn't read a router that may have
    // ended before it.
    ~PartyDouble() override
    {
        mScript.alive.erase(this);
        note("destroyed");
    }
    void note(const std::string& what) { mScript.note(mKind + " " + mName.c_str() + " " + what); }
    // Every call reads the router it was given, as the real objects do.
    void touch(const char* op)
    {
        // The sum has no meaning of its own; adding to a member makes the read count, so that it
        // isn't dropped as unused. It also happens when the script is quiet.
        if (this->mpDeviceEventRouter) mRouterReads += this->mpDeviceEventRouter->mState;
        note(op);
    }

    // The request names the device handle while the map is keyed by process, hence the search. A
    // handle that isn't found changes nothing and gets the same scripted answer.
    bool closeDevice(CtiDeviceCloseDeviceReq& r, const SdlProcessId&) override
    {
        touch("closeDevice");
        for (auto it = mOpened.begin(); it != mOpened.end(); ++it)
            if (it->second == r.mDeviceHandle) {
                // The manager's entry goes first, because erasing from the map ends the handle
                // that the iterator points to. The break is needed for the same reason: the
                // iterator can't be advanced after the erase.
                mMgr.eraseAppDeviceHandle(it->second);
                mOpened.erase(it);
                break;
            }
        return !mScript.keepOnClose;
    }
    CCtiApiDeviceHandle openDevice(CtiDeviceOpenDeviceReq& r) override
    {
        touch("openDevice");
        // A refusal comes before the count is raised and the map is written, so it uses up no
        // number and leaves no opened device.
        if (mScript.refuseOpen) return CCtiApiDeviceHandle();
        // The first word is the application's instance, or 1 when that is 0. On a new script an
        // open from instance 0 gives (1, 1001), and one from instance 3 after it gives (3, 1002).
        CCtiApiDeviceHandle app(r.mCtiInterface.instance() ? r.mCtiInterface.instance() : 1, ++mScript.nextAppDevice);
        // A second open by the same process replaces its handle; closeDevice no longer finds the
        // earlier one.
        mOpened[r.mCtiInterface] = app;
        return app;
    }
    template <class S>
    void seen(S&)
    {
    }
    DLM_PARTY_RELAYS(DLM_DOUBLE_VOID)
    bool isDeviceStateReady() override { return !mScript.partyNotReady; }
    // Makes a new handle on each call and forgets the one before, with the node of the manager's
    // process as its first word. Nothing is journaled.
    CCtiApiDeviceHandle createLocalDeviceHandle() override
    {
        mLocal = CCtiApiDeviceHandle(mMgr.process().processId().nodeId(), MmmanService::getNextLocalDeviceHandleId());
        return mLocal;
    }
    void setLocalDeviceHandle(const CCtiApiDeviceHandle& h) override { mLocal = h; }
    CCtiApiDeviceHandle getLocalDeviceHandle() const override { return mLocal; }
    // Looks up with find, as operator[] would add an empty entry for an unknown process and the
    // party would then seem to be still open.
    CCtiApiDeviceHandle getOpenedDevice(const SdlProcessId& pid) override
    {
        touch("getOpenedDevice");
        auto it = mOpened.find(pid);
        return it == mOpened.end() ? CCtiApiDeviceHandle() : it->second;
    }
    // Journals only: the device stays in mOpened, so the noMore...Device answers don't change.
    void cleanupOpenedDevice(const CCtiApiDeviceHandle&) override { touch("cleanupOpenedDevice"); }

    Script& mScript;
    DeviceLineMgrServices& mMgr;
    CCtiApiDeviceName mName;
    std::string mKind;
    CCtiApiDeviceHandle mLocal;
    std::map<SdlProcessId, CCtiApiDeviceHandle> mOpened;
    uint64_t mRouterReads = 0;
};

class FirstPartyDouble : public PartyDouble<DeviceFirstParty> {
public:
    FirstPartyDouble(Script& s, DeviceLineMgrServices& m, const CCtiApiDeviceName& n) : PartyDouble(s, m, n, "fp") {}
    bool noMoreFirstPartyDevice() override { return mOpened.empty(); }
    // Only journals the call; no third party is made here, unlike on a station shutdown with
    // shutdownMakesThirdParty set.
    void transitionToThirdParty() override { touch("transitionToThirdParty"); }
    using PartyDouble::seen;
    // Declaring this would hide the base's template, and relays for other signals would no longer
    // compile; the using-declaration keeps both. seen() isn't virtual, so this overload is reached
    // only from relays expanded in this class, not from those in PartyDouble.
    void seen(CtiStationShutdownNotify&)
    {
        if (mScript.shutdownMakesThirdParty)
            mMgr.deviceObjectRefs().updateThirdParty(mMgr, this->mpDeviceEventRouter, mName, mLocal);
    }
    DLM_FIRST_PARTY_RELAYS(DLM_DOUBLE_VOID)
    void deviceConfigurationChanged(CtiDbDeviceConfigurationChangeNotify&, CtiIpAddrMode) override
    {
        touch("deviceConfigurationChanged");
    }
};

class ThirdPartyDouble : public PartyDouble<DeviceThirdParty> {
public:
    ThirdPartyDouble(Script& s, DeviceLineMgrServices& m, const CCtiApiDeviceName& n) : PartyDouble(s, m, n, "tp") {}
    bool noMoreThirdPartyDevice() override { return mOpened.empty(); }
    // Puts a first party in the device's entry, with the same router, name and local handle, and
    // lets it answer the open. The journal then holds "tp X transitionToFirstParty" and, later,
    // "fp X openDevice". The second line is missing when failTransition is set.
    CCtiApiDeviceHandle transitionToFirstParty(CtiDeviceOpenDeviceReq& r) override
    {
        touch("transitionToFirstParty");
        DeviceFirstParty* fp =
            mMgr.deviceObjectRefs().updateFirstParty(mMgr, this->mpDeviceEventRouter, mName, mLocal);
        if (!fp || mScript.failTransition) return CCtiApiDeviceHandle();
        return fp->openDevice(r);
    }
    DLM_THIRD_PARTY_RELAYS(DLM_DOUBLE_VOID)
};

// One application's open of a line. The using-declarations make base members reachable for
// LineDouble, which fills in the client, and for tests.
class OpenedLineDouble : public OpenedLine {
public:
    using OpenedLine::mClientPid;
    using OpenedLine::mLineFilter;
    using OpenedLine::mState;
    bool assertOpenedLine(const char*) override { return mUsable; }
    // Follows the state, which LineDouble::openLine leaves as the base set it; a test that wants
    // events admitted has to see that it is in service.
    bool admitsEvent(const char*) override { return mState == openedLineState_inService; }
    // Knows just the calls given to know(), compared by both words, and never forgets one.
    bool knowsCall(const CCtiApiCallHandle& call) const override
    {
        return mKnownCalls.count({call.mDorvaneId, call.mCallLegId}) != 0;
    }
    void know(const CCtiApiCallHandle& call) { mKnownCalls.insert({call.mDorvaneId, call.mCallLegId}); }

    std::set<std::pair<CTI_ULONG, CTI_ULONG>> mKnownCalls;
    bool mUsable = true;
};

// A line with its opens in the base's mOpenedLines, keyed by the application's line handle.
// Opening and closing really change that map; most other calls only journal and give a scripted
// answer.
class LineDouble : public Line {
public:
    LineDouble(Script& script, DeviceLineMgrServices& mgr) : mScript(script), mMgr(mgr) {}
    using Line::mOpenedLines;
    using Line::mState;
    ~LineDouble() override { mScript.note("line " + text(mLocal) + " destroyed"); }
    void touch(const char* op) { mScript.note("line " + text(mLocal) + " " + op); }

    CCtiApiLineHandle getLocalLineHandle() const override { return mLocal; }
    bool assertLine(const char*) override { return mScript.assertLine; }
    void printObjectInfo(const char* operation, const char*) override
    {
        touch((std::string("printObjectInfo ") + operation).c_str());
    }
    // Null when the application has no open here. The cast holds because openLine puts only
    // OpenedLineDouble objects in the map; a test that adds an entry itself must keep to that.
    OpenedLineDouble* opened(const CCtiApiLineHandle& app)
    {
        auto it = mOpenedLines.find(app);
        return it == mOpenedLines.end() ? nullptr : static_cast<OpenedLineDouble*>(it->second.get());
    }
    CCtiApiLineHandle openLine(CtiLineOpenLineReq& r, DeviceEventRouter* router) override
    {
        if (mLocal.mCtiHandlerId == 0) {
            mLocal = CCtiApiLineHandle(mMgr.process().processId().nodeId(), MmmanService::getNextLocalLineHandleId());
            mDeviceName = r.mDeviceName;
            mDirectoryNumber = r.mLinePatt;
            mPartition = r.mLinePartition.c_str();
        }
        touch("openLine");
        if (router) mRouterReads += router->mState;
        // Refused only after the identity is set and the call journaled, so a refused first open
        // still leaves the line with a local handle, but with no open.
        if (mScript.refuseLineOpen) return CCtiApiLineHandle();
        auto opened = std::make_unique<OpenedLineDouble>();
        opened->mAppLineHandle = r.mAppLineHandle;
        opened->mClientPid = r.mSenderPid;
        opened->mpDeviceLineMgr = &mMgr;
        // A repeated open with the same application handle replaces the earlier object, and
        // pointers got from opened() for it end with it.
        mOpenedLines[r.mAppLineHandle] = std::move(opened);
        return r.mAppLineHandle;
    }
    bool openLineResp(CtiLineOpenLineRes& a) override
    {
        touch("openLineResp");
        if (mScript.answerSetsPartition) mPartition = a.mPartition.c_str();
        return mScript.openLineRespOk;
    }
    // True when no open is left, which includes closing an unknown handle on a line that has none.
    // It writes its own journal line to show the application's handle and the async flag.
    bool closeLine(CtiLineCloseLineReq& r) override
    {
        mScript.note("line " + text(mLocal) + " closeLine " + text(r.mLineHandle) + " async " +
                     std::to_string(r.mAsyncResp));
        mOpenedLines.erase(r.mLineHandle);
        return mOpenedLines.empty();
    }
    std::list<CCtiApiLineHandle> getOpenedAppLineHandles() const override
    {
        std::list<CCtiApiLineHandle> out;
        for (const auto& [h, o] : mOpenedLines) out.push_back(h);
        return out;
    }
    // The map is keyed by line handle, so the process is searched for. If one process has several
    // opens, the first one met is returned; an empty handle means none.
    CCtiApiLineHandle getOpenedLine(const SdlProcessId& pid) const override
    {
        for (const auto& [h, o] : mOpenedLines)
            if (static_cast<const OpenedLineDouble&>(*o).mClientPid == pid) return h;
        return CCtiApiLineHandle();
    }
    void LinkOOS(SdlLinkOOS&) override { touch("LinkOOS"); }
    void deviceUnRegisterNotify(CtiDeviceUnRegisterNotify&) override { touch("deviceUnRegisterNotify"); }
    // The scripted answer doesn't touch mOpenedLines: even when it says that the line closes, the
    // opens are still there.
    bool deviceRegisterNotify(CtiDeviceRegisterNotifyWithLineInfo&, bool deviceWasReset) override
    {
        touch(deviceWasReset ? "deviceRegisterNotify reset" : "deviceRegisterNotify");
        return mScript.registerClosesLine;
    }
    void deviceRegistrationStatusNotify(CtiDeviceRegistrationStatusNotify&) override
    {
        touch("deviceRegistrationStatusNotify");
    }
    void deviceRegistrationStatusRes(CtiDeviceRegistrationStatusRes&, DeviceEventRouter* router) override
    {
        // Shows whether a router was passed and which one. The joined text is a temporary, but it
        // lives until touch() returns, and touch() copies it.
        touch((std::string("deviceRegistrationStatusRes router ") + (router ? router->mDeviceName.c_str() : "none"))
                  .c_str());
    }
    template <class S>
    void seen(S&)
    {
    }
    // One entry point for many requests: the row supplies the journal's name for the call, so they
    // can still be told apart there. callAnswer does the same with the row's answer name.
    uint32_t callRequest(const CallRequest& row, SdlSignal&) override
    {
        touch(row.entry);
        return mScript.lineRequestId;
    }
    void callAnswer(const CallRequest& row, SdlSignal&) override { touch(row.answerEntry); }
    DLM_LINE_REQUESTS(DLM_DOUBLE_REQUEST)
    uint32_t setCFWD(CtiLineSetForwardReq&, const CtiZqList&) override
    {
        touch("setCFWD");
        return mScript.lineRequestId;
    }
    uint32_t setMWI(CtiLineSetMessageWaitingReq&, const CtiZqList&) override
    {
        touch("setMWI");
        return mScript.lineRequestId;
    }
    uint32_t changeIntercomSpeeddialReq(CtiLineChangeIntercomSpeeddialReq& r, const CtiZqList&) override
    {
        touch(("changeIntercomSpeeddialReq local " + text(r.mLocalLineHandle)).c_str());
        return mScript.lineRequestId;
    }
    uint32_t createPersistentConnection(CtiLineCreatePersistentConnectionReq&, DeviceEventRouter* router) override
    {
        touch((std::string("createPersistentConnection router ") + (router ? router->mDeviceName.c_str() : "none"))
                  .c_str());
        return mScript.lineRequestId;
    }
    uint32_t disconnectPersistentConnection(CtiLineDisconnectPersistentConnectionReq&, DeviceEventRouter* router) override
    {
        touch((std::string("disconnectPersistentConnection router ") + (router ? router->mDeviceName.c_str() : "none"))
                  .c_str());
        return mScript.lineRequestId;
    }
    DLM_LINE_ANSWERS(DLM_DOUBLE_VOID)
    DLM_LINE_EVENTS(DLM_DOUBLE_VOID)
    static std::string keysText(const std::list<uint32_t>& keys)
    {
        std::string out = "keys";
        for (uint32_t k : keys) out += " " + std::to_string(k);
        return out;
    }
    // The parts of a stored request that the journal shows. Application line (1, 7), request 42
    // and two retries give "record app 1|7 req 42 retries 2".
    static std::string recordText(const CtiCallRequest& r)
    {
        return "record app " + text(r.getAppLineHandle()) + " req " + std::to_string(r.getAppRequestId()) +
               " retries " + std::to_string(r.getRedirectRetries());
    }
    void callOrphanPauseNotify(CtiCallOrphanPauseNotify&, const std::list<uint32_t>& keys) override
    {
        touch(("callOrphanPauseNotify " + keysText(keys)).c_str());
    }
    void callOrphanResumeNotify(CtiCallOrphanResumeNotify&, const std::list<uint32_t>& keys) override
    {
        touch(("callOrphanResumeNotify " + keysText(keys)).c_str());
    }
    void daRes(DaRes&, bool& done) override
    {
        touch("daRes");
        if (mScript.daClearsDone) done = false;
    }
    uint32_t redirectCall(CtiLineCallRedirectReq&, uint32_t ssType, bool& delayed) override
    {
        touch(("redirectCall ssType " + std::to_string(ssType)).c_str());
        // Written on every call, true or false, so the caller's earlier value doesn't survive;
        // daRes differs in this.
        delayed = mScript.redirectDelayed;
        return mScript.redirectKey;
    }
    uint32_t ssCallInfoRes(SsCallInfoRes&, uint32_t ssType, const CCtiApiLineHandle& app, uint32_t appRequestId,
                           bool& delayed) override
    {
        touch(("ssCallInfoRes ssType " + std::to_string(ssType) + " app " + text(app) + " req " +
               std::to_string(appRequestId))
                  .c_str());
        delayed = mScript.callInfoDelayed;
        return mScript.callInfoAccepted;
    }
    void redirectCallResp(SsRedirectCallRes&, CtiCallRequest& r) override
    {
        touch(("redirectCallResp " + recordText(r)).c_str());
    }
    void redirectCallError(SsRedirectCallErr&, CtiCallRequest& r) override
    {
        touch(("redirectCallError " + recordText(r)).c_str());
    }
    void callInfoError(SsCallInfoErr&, CtiCallRequest& r) override { touch(("callInfoError " + recordText(r)).c_str()); }
    // Journals the timer's fields next to the stored request, so a test can check that both belong
    // to the same redirect.
    bool retryRedirectRequest(CtiDelayRedirectTimer& t, CtiCallRequest& r) override
    {
        touch(("retryRedirectRequest " + recordText(r) + " timer " + std::to_string(t.mUserDefined) + " key " +
               std::to_string(t.mSsKey) + " type " + std::to_string(t.mSsType) + " node " +
               std::to_string(t.mSsNode) + " err " + std::to_string(t.mRedirectCallErr))
                  .c_str());
        return mScript.retrySent;
    }
    bool ctiDbQueryDevicePkidRes(CtiDbQueryDevicePkidRes&, const CCtiApiLineHandle& app, uint32_t req) override
    {
        touch(("ctiDbQueryDevicePkidRes app " + text(app) + " req " + std::to_string(req)).c_str());
        return mScript.pkidAccepted;
    }
    bool restartNCATimerRes(CtiRestartNCATimerRes&) override
    {
        touch("restartNCATimerRes");
        return mScript.ncaAccepted;
    }
    bool closeNotify(CtiLineCloseNotify&) override
    {
        touch("closeNotify");
        return mScript.closeNotifyRemoves;
    }
    // Asking this leaves no line in the journal, like assertLine and the handle getters.
    bool closedForGood() const override { return mScript.closedForGood; }

    Script& mScript;
    DeviceLineMgrServices& mMgr;
    CCtiApiLineHandle mLocal;
    // Only openLine adds to this; the other calls that get a router read just its name.
    uint64_t mRouterReads = 0;
};

#undef DLM_DOUBLE_VOID
#undef DLM_DOUBLE_REQUEST

// The "make" line is written before the object is built, so it precedes whatever the new object
// journals. The party makers don't use the router argument, and makeLine gets no name, so a line
// has no identity until its first open.
class FactoryDouble : public DeviceLineObjectFactory {
public:
    explicit FactoryDouble(Script& script) : mScript(script) {}
    std::unique_ptr<DeviceEventRouter> makeDeviceEventRouter(DeviceLineMgrServices& mgr,
                                                             const CCtiApiDeviceName& name) override
    {
        mScript.note(std::string("make router ") + name.c_str());
        return std::make_unique<RouterDouble>(mScript, mgr, name);
    }
    std::unique_ptr<DeviceFirstParty> makeFirstParty(DeviceLineMgrServices& mgr, DeviceEventRouter*,
                                                     const CCtiApiDeviceName& name) override
    {
        mScript.note(std::string("make fp ") + name.c_str());
        return std::make_unique<FirstPartyDouble>(mScript, mgr, name);
    }
    std::unique_ptr<DeviceThirdParty> makeThirdParty(DeviceLineMgrServices& mgr, DeviceEventRouter*,
                                                     const CCtiApiDeviceName& name) override
    {
        mScript.note(std::string("make tp ") + name.c_str());
        return std::make_unique<ThirdPartyDouble>(mScript, mgr, name);
    }
    std::unique_ptr<Line> makeLine(DeviceLineMgrServices& mgr) override
    {
        mScript.note("make line");
        return std::make_unique<LineDouble>(mScript, mgr);
    }
    Script& mScript;
};

}  // namespace dlmtest
