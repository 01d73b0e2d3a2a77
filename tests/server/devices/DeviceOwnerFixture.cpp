/*
 * Runs the device objects by delivering signals to them: the constructor of the owner process
 * fills a table from signal type id to handler, and fireSignal looks up each arriving signal
 * there. A handler finds a router by device name, or a party object by its local handle, its
 * application handle or an enumeration number, and calls it. An acquire has to come before an
 * open, because opening needs the router that acquiring makes. The fixture methods build requests
 * and answers, queue them to the owner under a chosen sender id and drain the queue, so a test can
 * check results as soon as a call returns. Signals that find no handler, and many that find no
 * target, leave a text in unrouted.
 */
#include "tests/server/devices/DeviceOwnerFixture.h"

#include "Sdl/link/SdlLinkSignals.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationMedia.h"

namespace devtest {

const SdlProcessType& TestDeviceOwner::type()
{
    // A function-local static, so the type is created once, on first use, although SetUp makes a
    // new owner for each test.
    static SdlProcessType t = SdlProcessControl::createProcessType("TestDeviceOwner", sizeof(TestDeviceOwner));
    return t;
}

// The handlers capture this, so the owner must stay at one address for as long as signals can
// arrive.
TestDeviceOwner::TestDeviceOwner() : SdlProcess(type(), SdlProcessId()), mRefs(serverDeviceLineObjectFactory())
{
    mRefs.setManager(this);
    // The key decides the cast: each handler casts the signal to the class whose type id it was
    // registered under, so the two must name the same class. Registering an id a second time
    // replaces the earlier handler.
    auto on = [this](const SdlSignalType& t, std::function<void(SdlSignal&)> f) { mRoutes[t.id] = std::move(f); };
    // Sessions.
    on(AcquireDeviceReq::myType, [this](SdlSignal& s) {
        auto& q = static_cast<AcquireDeviceReq&>(s);
        DeviceEventRouter* r = findDeviceEventRouter(q.mDeviceName);
        // The first acquire of a name makes the router and later ones share it. With acquirePhone,
        // session 0 causes the creation and session 1 finds the router already there. The raw
        // pointer is taken before the move, which empties made but leaves the router itself where
        // it is.
        if (!r) {
            auto made = makeServerDeviceEventRouter(*this, q.mDeviceName);
            r = made.get();
            mRouters[q.mDeviceName] = std::move(made);
        }
        r->acquireDevice(q);
    });
    on(DbSimpleDeviceServerRes::myType, [this](SdlSignal& s) {
        auto& a = static_cast<DbSimpleDeviceServerRes&>(s);
        DeviceEventRouter* r = findDeviceEventRouter(a.mDeviceName);
        // A false result ends the router: erasing the map entry destroys it, so r must not be used
        // afterwards. An answer for a name without a router is dropped and not noted in unrouted.
        if (r && !r->dbSimpleDeviceServerRes(a)) mRouters.erase(a.mDeviceName);
    });
    on(DeAcquireDeviceReq::myType, [this](SdlSignal& s) {
        auto& q = static_cast<DeAcquireDeviceReq&>(s);
        // Stops after 100 names even if deviceCount is larger, and does nothing for a count of 0.
        // Each router is handed the whole request, and a true result destroys that router.
        for (int i = 0; i < q.mDeviceList.deviceCount && i < 100; ++i) {
            DeviceEventRouter* r = findDeviceEventRouter(q.mDeviceList.mDeviceName[i]);
            if (r && r->deAcquireDevice(q)) mRouters.erase(q.mDeviceList.mDeviceName[i]);
        }
    });
    on(CtiDeviceOpenDeviceReq::myType, [this](SdlSignal& s) {
        auto& q = static_cast<CtiDeviceOpenDeviceReq&>(s);
        DeviceEventRouter* r = findDeviceEventRouter(q.mDeviceName);
        if (!r) return unrouted.push_back("open without router");
        const bool reg = q.mRequestType == DEVICE_REGISTER_REQUEST;
        CCtiApiDeviceHandle local = localOf(q.mDeviceName);
        // A default handle means the name has no entry yet. Only then does the request type choose
        // the kind of party to add; later opens of the same name reuse the local handle, so
        // several application handles can lead to one local handle.
        if (local == CCtiApiDeviceHandle()) {
            local = reg ? mRefs.AddFirstParty(*this, r, q.mDeviceName) : mRefs.AddThirdParty(*this, r, q.mDeviceName);
            mNameToLocal[q.mDeviceName] = local;
        }
        DeviceObjectRef* e = mRefs.find(local);
        CCtiApiDeviceHandle app;
        // A register request for a device that has only a third-party object converts it instead
        // of opening it. The new application handle is obtained first, and the third-party object
        // is destroyed only once that has worked, so a refusal leaves it in place.
        if (reg && !e->mpFirstPartyDev && e->mpThirdPartyDev) {
            app = e->mpThirdPartyDev->transitionToFirstParty(q);
            if (app == CCtiApiDeviceHandle()) {
                // The refusal is answered from here, with the request's own mAsyncResp so that the
                // sender can match it. The first-party slot is emptied again, which puts the entry
                // back to third-party only, and no application handle is recorded.
                CtiDeviceOpenDeviceRes refused;
                refused.mAsyncResp = q.mAsyncResp;
                refused.mOpenResult = 0x8CCC0022;
                output(refused, q.mSenderPid);
                e->mpFirstPartyDev.reset();
                return;
            }
            e->mpThirdPartyDev.reset();
        } else {
            app = mRefs.getPartyObject(local)->openDevice(q);
        }
        if (app == CCtiApiDeviceHandle()) {
            mRefs.cleanupDeviceObjRef(local);
            // cleanupDeviceObjRef may keep the entry, so the name is forgotten only when the entry
            // is really gone. The two must stay in step: a name left behind would make the next
            // open reuse a handle with no entry instead of adding a party.
            if (!mRefs.contains(local)) mNameToLocal.erase(q.mDeviceName);
            return;
        }
        // From here on, requests that carry the application handle can be resolved by partyByApp.
        mAppToLocal[app] = local;
    });
    on(CtiDeviceCloseDeviceReq::myType, [this](SdlSignal& s) {
        auto& q = static_cast<CtiDeviceCloseDeviceReq&>(s);
        auto it = mAppToLocal.find(q.mDeviceHandle);
        if (it == mAppToLocal.end()) return unrouted.push_back("close of unknown handle");
        // Copied out before closeDevice runs, because the objects can remove entries of
        // mAppToLocal through eraseAppDeviceHandle, and that would invalidate the iterator.
        const CCtiApiDeviceHandle local = it->second;
        DevicePartyObject* p = mRefs.getPartyObject(local);
        if (p && p->closeDevice(q, q.mSenderPid)) {
            mRefs.cleanupDeviceObjRef(local);
            // The close request is resolved by handle, not by name, so the name is found by
            // searching the map for the local handle. The loop must end right after the erase,
            // since n is no longer valid then.
            if (!mRefs.contains(local))
                for (auto n = mNameToLocal.begin(); n != mNameToLocal.end(); ++n)
                    if (n->second == local) {
                        mNameToLocal.erase(n);
                        break;
                    }
        }
    });
// Makes a handler for a request that carries an application handle. The op runs as a statement
// with q and p in scope, which is why it may begin with an if. A handle that leads to no party
// puts the signal's name in unrouted.
#define APP_REQUEST(Sig, op)                                                                \
    on(Sig::myType, [this](SdlSignal& s) {                                                  \
        auto& q = static_cast<Sig&>(s);                                                     \
        DevicePartyObject* p = partyByApp(q.mDeviceHandle);                                 \
        if (!p) return unrouted.push_back(s.mSignalName);                                   \
        op;                                                                                 \
    });
// Makes the call only on a third-party object. A request that reaches a first-party object through
// TP is ignored without an entry in unrouted, because a party was found. TP stays defined for the
// local-handle handlers below.
#define TP(call) if (auto* tp = p->asThirdParty()) tp->call
    APP_REQUEST(CtiUpdateDeviceFilterBitmapReq, p->updateDeviceFilterReq(q))
    APP_REQUEST(DeviceGetDeviceStateReq, p->deviceGetDeviceStateReq(q))
    APP_REQUEST(CtiDeviceDNDSetReq, p->setDeviceDNDStatusReq(q))
    APP_REQUEST(CtiDeviceGetDNDOptionReq, p->deviceGetDNDOptionReq(q))
    APP_REQUEST(CtiDeviceHuntLogStatusUpdateRequest, p->updateDeviceHuntLogStatusRequest(q))
    APP_REQUEST(CtiDeviceGetSnapshotReq, p->getSnapshotReq(q))
    APP_REQUEST(CtiSetLampReq, TP(setLampReq(q)))
    APP_REQUEST(CtiDeviceDisplayStringReq, TP(displayStringReq(q)))
    APP_REQUEST(CtiDeviceDataPassThroughReq, TP(dataPassThroughReq(q)))
    APP_REQUEST(CtiDeviceSetRTPForCallReq, if (auto* fp = p->asFirstParty()) fp->setRTPForCallReq(q))
    APP_REQUEST(CtiDeviceSetGetPortSupportReq, if (auto* fp = p->asFirstParty()) fp->setGetPortSupportReq(q))
#undef APP_REQUEST
    // Answers and notices of the station, by the local handle.
#define LOCAL(Sig, field, op)                                                               \
    on(Sig::myType, [this](SdlSignal& s) {                                                  \
        auto& q = static_cast<Sig&>(s);                                                     \
        DevicePartyObject* p = partyByLocal(q.field);                                       \
        if (!p) return unrouted.push_back(s.mSignalName);                                   \
        op;                                                                                 \
    });
    LOCAL(CtiDeviceOpenDeviceRes, mDeviceHandle, p->deviceOpenDeviceRes(q))
#define FP(call) if (auto* fp = p->asFirstParty()) fp->call
    LOCAL(CtiDeviceCloseDeviceRes, mDeviceHandle, FP(deviceCloseDeviceRes(q)))
    LOCAL(CtiDeviceSetRTPForCallRes, mDeviceHandle, FP(setRTPForCallRes(q)))
    LOCAL(CtiDeviceSetGetPortSupportRes, mDeviceHandle, FP(setGetPortSupportRes(q)))
    LOCAL(CtiStationShutdownNotify, mDeviceHandle, FP(stationShutdownNotify(q)))
    LOCAL(CtiResetDeviceCloseNotify, mDeviceHandle, FP(deviceResetNotify(q)))
    LOCAL(CheckDeviceOwnerAliveReq, mMediaTerminatingDeviceHandle, FP(checkDeviceOwnerAliveReq(q)))
    LOCAL(CtiUpdateDeviceFilterBitmapRes, mDeviceHandle, p->updateDeviceFilterRes(q))
    LOCAL(CtiDeviceUpdateDeviceRes, mDeviceHandle, p->deviceUpdateDeviceRes(q))
    LOCAL(CtiDeviceDNDSetRes, mDeviceHandle, p->setDeviceDNDStatusRes(q))
    LOCAL(CtiDeviceHuntLogStatusUpdateResponse, mDeviceHandle, p->updateDeviceHuntLogStatusResp(q))
    LOCAL(CtiDeviceGetSnapshotRes, mDeviceHandle, p->getSnapshotRes(q))
    LOCAL(CtiSetLampRes, mDeviceHandle, TP(setLampRes(q)))
    LOCAL(CtiDeviceDisplayStringRes, mDeviceHandle, TP(displayStringRes(q)))
    LOCAL(CtiDeviceDataPassThroughResp, mDeviceHandle, TP(dataPassThroughRes(q)))
    LOCAL(CtiDeviceEnableSoftKeyRes, mDeviceHandle, TP(enableSoftKeyResp(q)))
    LOCAL(CtiDeviceDisableSoftKeyRes, mDeviceHandle, TP(disableSoftKeyResp(q)))
    LOCAL(CtiDeviceStateChangedNotify, deviceHandle, p->deviceStateChangedNotify(q))
    LOCAL(CtiDeviceStateNotify, deviceHandle, p->notifyState(q))
    LOCAL(CtiDeviceDataPassThroughNotify, mDeviceHandle, TP(dataPassThroughNotify(q)))
#undef LOCAL
#undef TP
#undef FP
    // Media notices: the router's fan-out when the party object is ready.
    on(CtiStartTransmissionNotify::myType, [this](SdlSignal& s) {
        // Goes to the router kept in the device's entry, not to the party, and only while the
        // party reports itself ready. Otherwise the notice is dropped silently, unlike in the
        // handlers above, which note an unknown handle.
        auto& n = static_cast<CtiStartTransmissionNotify&>(s);
        const CCtiApiDeviceHandle local = n.mStartTransmissionEvent.deviceHandle;
        DeviceObjectRef* e = mRefs.find(local);
        DevicePartyObject* p = partyByLocal(local);
        if (e && p && p->isDeviceStateReady()) e->mpDeviceEventRouter->startTransmissionNotify(n);
    });
    // Registration.
    on(CtiDeviceRegistrationStatusRes::myType, [this](SdlSignal& s) {
        auto& a = static_cast<CtiDeviceRegistrationStatusRes&>(s);
        const CCtiApiDeviceName name(a.mDeviceName.c_str());
        // Matches by prefix, ignoring case, because the name may arrive cut short: answerRegStatus
        // sends at most 15 characters. "LONGDEVICENAME_0001" is answered as "LONGDEVICENAME_" and
        // still matches. The other side of this is that an answer for "SEPPHONE1" also reaches an
        // open "SEPPHONE12". The called party must not remove names from mNameToLocal while the
        // loop walks it.
        for (auto& [n, local] : mNameToLocal)
            if (DevicePartyObject* p = partyByLocal(local))
                if (CCtiApiDeviceName(n).UpperCase().rfind(name.UpperCase(), 0) == 0) p->deviceRegStatusRes(a);
        if (DeviceEventRouter* r = findDeviceEventRouter(name)) r->deviceRegistrationStatusRes(a);
    });
    on(CtiDeviceRegistrationStatusNotify::myType, [this](SdlSignal& s) {
        auto& a = static_cast<CtiDeviceRegistrationStatusNotify&>(s);
        const CCtiApiDeviceName name(a.mDeviceName.c_str());
        // The same prefix match as for the status answer, so one notice can reach several open
        // devices.
        for (auto& [n, local] : mNameToLocal)
            if (DevicePartyObject* p = partyByLocal(local))
                if (CCtiApiDeviceName(n).UpperCase().rfind(name.UpperCase(), 0) == 0) {
                    if (auto* tp = p->asThirdParty()) tp->deviceRegStatusNotify(a);
                    if (auto* fp = p->asFirstParty()) fp->deviceRegStatusNotify(a);
                }
        if (DeviceEventRouter* r = findDeviceEventRouter(name)) r->deviceRegistrationStatusNotify(a);
    });
    on(CtiDeviceUnRegisterNotify::myType, [this](SdlSignal& s) {
        auto& n = static_cast<CtiDeviceUnRegisterNotify&>(s);
        // Looks up the full name here, with no prefix match. An unknown name gives the default
        // handle, and partyByLocal checks for an entry before fetching, so a device that is not
        // open is skipped. The party hears of it before the router does.
        if (DevicePartyObject* p = partyByLocal(localOf(n.deviceName)))
            if (auto* tp = p->asThirdParty()) tp->deviceUnRegisterNotify(n);
        if (DeviceEventRouter* r = findDeviceEventRouter(n.deviceName)) r->deviceUnRegisterNotify(n);
    });
    on(CtiDeviceRegisterNotifyWithLineInfo::myType, [this](SdlSignal& s) {
        auto& n = static_cast<CtiDeviceRegisterNotifyWithLineInfo&>(s);
        const CCtiApiDeviceName name(n.mDeviceAndLineInfoMsg.mDeviceName.c_str());
        if (DevicePartyObject* p = partyByLocal(localOf(name)))
            if (auto* tp = p->asThirdParty()) tp->deviceRegisterNotify(n);
    });
    on(CtiUpdateDeviceRegisterInfoNotify::myType, [this](SdlSignal& s) {
        auto& n = static_cast<CtiUpdateDeviceRegisterInfoNotify&>(s);
        if (DeviceEventRouter* r = findDeviceEventRouter(n.deviceName)) r->updateDeviceRegisterInfoNotify(n);
    });
    // Database notices.
    on(CtiDbDeviceConfigurationChangeNotify::myType, [this](SdlSignal& s) {
        // This notice and the two after it are ignored when the device has no router, so a test
        // will not find them in unrouted.
        auto& n = static_cast<CtiDbDeviceConfigurationChangeNotify&>(s);
        if (DeviceEventRouter* r = findDeviceEventRouter(n.mDeviceName)) r->deviceConfigurationChanged(n);
    });
    on(CtiIPAddrModeChangedNotify::myType, [this](SdlSignal& s) {
        auto& n = static_cast<CtiIPAddrModeChangedNotify&>(s);
        if (DeviceEventRouter* r = findDeviceEventRouter(n.mDeviceName)) r->deviceIpAddrModeChanged(n);
    });
    on(CtiDeviceDeletedFromDbNotify::myType, [this](SdlSignal& s) {
        auto& n = static_cast<CtiDeviceDeletedFromDbNotify&>(s);
        if (DeviceEventRouter* r = findDeviceEventRouter(n.mDeviceName)) r->deviceDeletedFromDb(n);
    });
    // The objects' own signals.
    on(CtiDeviceInServiceNotify::myType, [this](SdlSignal& s) {
        auto& n = static_cast<CtiDeviceInServiceNotify&>(s);
        if (DeviceEventRouter* r = findDeviceEventRouter(n.deviceName)) r->deviceInServiceNotify(n, n.appDeviceHandle);
    });
    on(CtiCleanupThirdPartyDevice::myType, [this](SdlSignal& s) {
        auto& n = static_cast<CtiCleanupThirdPartyDevice&>(s);
        const CCtiApiDeviceHandle local = localOf(n.mDeviceName);
        // The third-party object goes first, so that cleanupDeviceObjRef judges the entry without
        // it. The name then follows the same rule as after a close.
        if (DeviceObjectRef* e = mRefs.find(local)) e->mpThirdPartyDev.reset();
        mRefs.cleanupDeviceObjRef(local);
        if (!mRefs.contains(local)) mNameToLocal.erase(n.mDeviceName);
    });
    // Collects the pointers before calling, so a call may change the entries of mRefs without
    // disturbing the walk. It must not destroy a first party that is still waiting in the list.
    auto eachFirstParty = [this](auto call) {
        std::vector<DeviceFirstParty*> fps;
        for (auto& [local, e] : mRefs.entries())
            if (e.mpFirstPartyDev) fps.push_back(e.mpFirstPartyDev.get());
        for (DeviceFirstParty* fp : fps) call(*fp);
    };
    // eachFirstParty is captured by copy because it is a local of the constructor, while the
    // handler lives as long as the owner.
    on(SdlLinkOOS::myType, [this, eachFirstParty](SdlSignal& s) {
        auto& n = static_cast<SdlLinkOOS&>(s);
        // The node list is updated before the parties are told, since they can read it through
        // zqClust and would otherwise still see the node in service. The in-service handler keeps
        // the same order.
        mZq.NodeOutOfSvc(n.sdlLinkId.nodeId);
        eachFirstParty([&](DeviceFirstParty& fp) { fp.LinkOOS(n); });
    });
    on(SdlLinkISV::myType, [this, eachFirstParty](SdlSignal& s) {
        auto& n = static_cast<SdlLinkISV&>(s);
        mZq.NodeInSvc(n.sdlLinkId.nodeId);
        eachFirstParty([&](DeviceFirstParty& fp) { fp.LinkISV(n); });
    });
    on(CtiPauseTimeout::myType, [this](SdlSignal& s) {
        auto& t = static_cast<CtiPauseTimeout&>(s);
        DevicePartyObject* p = partyByLocal(t.mDeviceHandle);
        if (!p || !p->asFirstParty()) return unrouted.push_back("CtiPauseTimeout");
        p->asFirstParty()->pauseTimerExpired(t);
    });
    on(CtiCleanupFirstPartyDevice::myType, [this](SdlSignal& s) {
        auto& n = static_cast<CtiCleanupFirstPartyDevice&>(s);
        const CCtiApiDeviceHandle local = localOf(n.mDeviceName);
        // No reset here, unlike in the third-party clean-up: what becomes of the first-party
        // object is left to cleanupDeviceObjRef.
        mRefs.cleanupDeviceObjRef(local);
        if (!mRefs.contains(local)) mNameToLocal.erase(n.mDeviceName);
    });
    // Line enumerations, numbered as the manager numbers them, and the
    // router's own queries and their timers, by device name.
    on(DeviceGetLinesReq::myType, [this](SdlSignal& s) {
        auto& q = static_cast<DeviceGetLinesReq&>(s);
        DeviceEventRouter* r = findDeviceEventRouter(q.mDeviceName);
        if (!r) return unrouted.push_back("DeviceGetLinesReq");
        // Counting up before use makes the first enumeration 1 and the second 2, and a closed
        // number is not handed out again. The entry holds the name, not the router pointer, so it
        // cannot dangle when the router is destroyed.
        mEnumerations[++mLastEnumeration] = q.mDeviceName;
        r->getLinesReq(q, mLastEnumeration);
    });
    // Gives null both for an unknown number and for a number whose router has since been removed.
    auto byEnumeration = [this](uint32_t handle) -> DeviceEventRouter* {
        auto it = mEnumerations.find(handle);
        return it == mEnumerations.end() ? nullptr : findDeviceEventRouter(it->second);
    };
// The enumeration number comes back under different field names: mEnumerationHandle in requests,
// mSeqNumb in database answers and mAsyncResp in the line assignments answer. The field argument
// tells the macro which one to read.
#define ENUMERATION(Sig, field, op)                                                         \
    on(Sig::myType, [this, byEnumeration](SdlSignal& s) {                                   \
        auto& q = static_cast<Sig&>(s);                                                     \
        DeviceEventRouter* r = byEnumeration(q.field);                                      \
        if (!r) return unrouted.push_back(s.mSignalName);                                   \
        op;                                                                                 \
    });
    // In the close entry that follows, the outer parentheses keep the comma expression together as
    // one macro argument. The router is called before the number is erased.
    ENUMERATION(DeviceGetLinesFetchReq, mEnumerationHandle, r->getLinesFetchReq(q))
    ENUMERATION(DeviceGetLinesCloseReq, mEnumerationHandle, (r->getLinesCloseReq(q), mEnumerations.erase(q.mEnumerationHandle)))
    ENUMERATION(CtiDbDnRes, mSeqNumb, r->dbDnRes(q))
    ENUMERATION(DbNoMoreDns, mSeqNumb, r->dbNoMoreDns(q))
    ENUMERATION(CtiDeviceLineAssignmentsRes, mAsyncResp, r->deviceLineAssignmentsRes(q))
#undef ENUMERATION
    on(CtiProviderGetSingleDeviceAndLinesRequest::myType, [this](SdlSignal& s) {
        auto& q = static_cast<CtiProviderGetSingleDeviceAndLinesRequest&>(s);
        if (DeviceEventRouter* r = findDeviceEventRouter(q.mDeviceName)) r->providerGetSingleDeviceAndLinesRequest(q);
    });
    on(CtiGetDeviceAndLineInfoRes::myType, [this](SdlSignal& s) {
        auto& a = static_cast<CtiGetDeviceAndLineInfoRes&>(s);
        if (DeviceEventRouter* r = findDeviceEventRouter(a.mResMsg.mDeviceName)) r->getDeviceAndLineInfoRes(a);
    });
    on(CtiRequestTimer::myType, [this](SdlSignal& s) {
        auto& t = static_cast<CtiRequestTimer&>(s);
        // A timer belongs to a router when it has a device name and bAppHandle is false. Otherwise
        // it belongs to a party, and bAppHandle tells whether mDeviceHandle is an application or a
        // local handle; a name sent along with bAppHandle set is not looked at. A missing router
        // is ignored, a missing party is noted.
        if (!t.bAppHandle && t.mDeviceName.length() != 0) {
            if (DeviceEventRouter* r = findDeviceEventRouter(t.mDeviceName)) r->requestTimer(t);
            return;
        }
        DevicePartyObject* p = t.bAppHandle ? partyByApp(t.mDeviceHandle) : partyByLocal(t.mDeviceHandle);
        if (!p) return unrouted.push_back("CtiRequestTimer");
        p->requestTimer(t);
    });
}

void TestDeviceOwner::fireSignal(SdlSignal& s)
{
    // The start signal has no handler, so without this test it would add an entry to unrouted.
    if (s.mSignalId == SdlStartSig::myType.id) return;
    route(s);
}

void TestDeviceOwner::route(SdlSignal& s)
{
    auto it = mRoutes.find(s.mSignalId);
    if (it == mRoutes.end()) return unrouted.push_back(s.mSignalName);
    it->second(s);
}

DeviceEventRouter* TestDeviceOwner::findDeviceEventRouter(const CCtiApiDeviceName& name)
{
    // The map keeps ownership. The pointer is good until a failed configuration answer or a
    // de-acquire erases the router, so it should be looked up again after each signal.
    auto it = mRouters.find(name);
    return it == mRouters.end() ? nullptr : it->second.get();
}

DeviceEventRouterImpl* TestDeviceOwner::router(const char* name)
{
    // Null when there is no such router or when it is of another class; a null pointer passes
    // through dynamic_cast unchanged.
    return dynamic_cast<DeviceEventRouterImpl*>(findDeviceEventRouter(CCtiApiDeviceName(name)));
}

CCtiApiDeviceHandle TestDeviceOwner::localOf(const CCtiApiDeviceName& name) const
{
    auto it = mNameToLocal.find(name);
    // The default handle stands for "not open", and the open handler tests for exactly this value.
    return it == mNameToLocal.end() ? CCtiApiDeviceHandle() : it->second;
}

DevicePartyObject* TestDeviceOwner::partyByLocal(const CCtiApiDeviceHandle& local)
{
    // The check matters because an application handle may still be mapped after its device's entry
    // has been removed; such a handle ends here as null.
    if (!mRefs.contains(local)) return nullptr;
    return mRefs.getPartyObject(local);
}

DevicePartyObject* TestDeviceOwner::partyByApp(const CCtiApiDeviceHandle& app)
{
    auto it = mAppToLocal.find(app);
    return it == mAppToLocal.end() ? nullptr : partyByLocal(it->second);
}

DeviceFirstPartyImpl* TestDeviceOwner::firstParty(const char* name)
{
    // Also null when the device is open as a third party, so the result tells a test which kind of
    // object the device has.
    return dynamic_cast<DeviceFirstPartyImpl*>(partyByLocal(localOf(CCtiApiDeviceName(name))));
}

DeviceThirdPartyImpl* TestDeviceOwner::party(const char* name)
{
    // Becomes null for a device once a register request has turned its third-party object into a
    // first-party one.
    return dynamic_cast<DeviceThirdPartyImpl*>(partyByLocal(localOf(CCtiApiDeviceName(name))));
}

// ------------------------------------------------------------ the fixture

namespace {
const SdlProcessType& sessionType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("DevTestSession", sizeof(Probe));
    return t;
}
}  // namespace

void DeviceObjects::SetUp()
{
    // The settings are reset first and the timeout set after that, as the reset would undo it. The
    // counters and the recording link control are in place before a process starts, so they see
    // its first signals too.
    MmmanService::restoreInitialValues();
    MmmanService::setCTIRequestTimeout(kRequestTimeoutSeconds);
    DbCounters::install(&counters);
    rt.installed.use(&SdlRuntimeServices::linkControl, &links);
    links.sent.clear();
    dbAccess = Probe::startAs("CTIDbAccess");
    regManager = Probe::startAs("CTIDeviceRegManager");
    for (Probe*& s : apps) {
        // The three sessions share one process type and are told apart only by process id, which
        // app(k) returns.
        s = new Probe(sessionType());
        s->startProcess();
    }
    owner = new TestDeviceOwner();
    owner->startProcess();
    // Delivers what the starts have queued, so that a test begins with an empty queue.
    rt.drain();
}

void DeviceObjects::TearDown()
{
    // The owner stops first, while the probes it may still signal exist. The drain comes before
    // the counters are taken out, so late updates are still counted. The counters must be
    // uninstalled here, because they are a member of the fixture and end with it.
    owner->stopProcess();
    dbAccess->stopProcess();
    regManager->stopProcess();
    for (Probe* s : apps) s->stopProcess();
    rt.drain();
    DbCounters::install(nullptr);
    MmmanService::restoreInitialValues();
}

void DeviceObjects::from(const SdlProcessId& sender, const SdlSignal& s)
{
    // A copy is queued because callers pass signals that are local variables, as acquire does. The
    // sender id is simply written in, which lets a remote station or registrar appear to have sent
    // the signal without such a process existing.
    SdlSignal* c = s.createCopy();
    c->mSenderPid = sender;
    c->mDestinationPid = owner->processId();
    c->mPriority = kNormalPriority;
    rt.router.enqueueSignal(c);
    rt.drain();
}

void DeviceObjects::advanceMs(int64_t ms)
{
    // The order matters: the clock moves, the poll finds the timers that are now due, and the
    // drain delivers their signals. To pass a request timeout a test adds one wheel period; with a
    // period of 100 ms that makes 5 * 1000 + 100 = 5100 ms.
    rt.clock.advanceMs(ms);
    rt.timers.poll();
    rt.drain();
}

void DeviceObjects::clearAll()
{
    // Clears only the recorded signals. The owner's unrouted list and the open-devices counter
    // carry on through the whole test.
    for (Probe* p : apps) p->received.clear();
    dbAccess->received.clear();
    regManager->received.clear();
    links.sent.clear();
}

void DeviceObjects::acquire(int k, const char* name, uint32_t requestId)
{
    AcquireDeviceReq q;
    q.mRequestId = requestId;
    q.mDeviceName = name;
    q.mCtiHandlerPid = app(k);
    q.mDeviceGroup = 1;
    q.mEMTypes = 0;
    fromApp(k, q);
}

void DeviceObjects::answerConfig(const char* name, bool found, std::function<void(DbSimpleDeviceServerRes&)> edit)
{
    DbSimpleDeviceServerRes a;
    a.mDeviceName = name;
    a.mRC = found;
    a.mDeviceType = 7;
    a.mDeviceId = 42;
    a.mProtocol = CtiDeviceProtocolType_None;
    a.mSupportsFeature = 8;
    a.mNodeId[0] = kNode;
    // Runs after the defaults are filled in, so a test changes only the fields it cares about. The
    // same record is sent when found is false; only mRC differs.
    if (edit) edit(a);
    from(dbAccess->processId(), a);
}

void DeviceObjects::acquirePhone(const char* name, std::function<void(DbSimpleDeviceServerRes&)> edit)
{
    // Both acquires are sent before the answer, so the router already has two requests when the
    // configuration arrives.
    acquire(0, name, 1);
    acquire(1, name, 2);
    answerConfig(name, true, std::move(edit));
}

CtiDeviceOpenDeviceReq DeviceObjects::openRequest(const char* name, uint32_t requestId, uint32_t appId,
                                                  uint32_t providerId, uint32_t softKey)
{
    CtiDeviceOpenDeviceReq q;
    q.mAsyncResp = requestId;
    q.mDeviceName = name;
    q.mRequestType = DEVICE_OPEN_REQUEST;
    // An id of 0 means none: the slot is written anyway, but the count stays 0. With appId 5 and
    // providerId 0 the application list counts 1 and the provider list 0.
    q.mApplicationIdList[0] = appId;
    q.mApplicationIdListCount = appId ? 1 : 0;
    q.mProviderIdList[0] = providerId;
    q.mProviderIdListCount = providerId ? 1 : 0;
    q.mSoftKeyApplicationID = softKey;
    q.mAppLoginUserId = L"alice";
    // mCtiInterface is left to the caller, as the session is not known here; open fills it in.
    return q;
}

CtiDeviceOpenDeviceReq DeviceObjects::registerRequest(const char* name, uint32_t requestId, uint32_t terminateMedia,
                                                      uint32_t appId)
{
    CtiDeviceOpenDeviceReq q = openRequest(name, requestId, appId);
    q.mRequestType = DEVICE_REGISTER_REQUEST;
    q.mTerminateMedia = terminateMedia;
    q.mApplnIpAddrMode = 0;
    q.mAppIPAddress.ipv4 = 0x0A000001;
    q.mAppIPAddress.addrType = IpAddrType_V4;
    return q;
}

CCtiApiDeviceHandle DeviceObjects::open(int k, const char* name, uint32_t requestId, uint32_t appId, uint32_t softKey,
                                        uint32_t providerId)
{
    CtiDeviceOpenDeviceReq q = openRequest(name, requestId, appId, providerId, softKey);
    q.mCtiInterface = app(k);
    // toApp returns all open answers recorded since the last clear, so the new one is recognised
    // by the count. With two earlier answers there must now be three; no answer, or more than one,
    // gives the default handle.
    const size_t before = toApp<CtiDeviceOpenDeviceRes>(k).size();
    fromApp(k, q);
    auto answers = toApp<CtiDeviceOpenDeviceRes>(k);
    if (answers.size() != before + 1) return CCtiApiDeviceHandle();
    return answers.back()->mDeviceHandle;
}

void DeviceObjects::answerRegStatus(const char* name, DeviceRegistrationStatus status, const SdlProcessId& st)
{
    CtiDeviceRegistrationStatusRes a;
    a.mRegistrationStatus = status;
    a.mStationPid = st;
    // Shortens the name to 15 characters; a shorter one such as "SEPPHONE1" is unchanged. This is
    // what the owner's prefix match has to cope with.
    a.mDeviceName = std::string(name).substr(0, 15);
    from(regManager->processId(), a);
}

void DeviceObjects::answerOpen(const char* name, uint32_t result, uint32_t dss, const SdlProcessId& st)
{
    CtiDeviceOpenDeviceRes a;
    a.mStationPid = st;
    // The station side answers with the local handle, not the one the application was given, so
    // the device must be open already. For a device that is not open the default handle is sent.
    // The sender is the registrar on the station's node.
    a.mDeviceHandle = owner->localOf(CCtiApiDeviceName(name));
    a.mDeviceName = name;
    a.mOpenResult = result;
    a.mDSSDeviceState = dss;
    a.mEncodingType = 2;
    from(registrar(st.nodeId()), a);
}

CCtiApiDeviceHandle DeviceObjects::openReady(const char* name, uint32_t softKey)
{
    // Needs an acquired device, for example after acquirePhone. The application handle has to
    // arrive during the open itself, since open returns before the registration status and the
    // station's answer are sent, in that order.
    const CCtiApiDeviceHandle h = open(0, name, 10, 5, softKey);
    answerRegStatus(name, DeviceRegistration_Registered);
    answerOpen(name);
    return h;
}

}  // namespace devtest
