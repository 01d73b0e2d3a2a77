#pragma once
// "CTIDeviceRegManager": follows the registration at call control of every
// device an application watches. It subscribes the devices at the
// registrar of every in-service node of their pools, keeps where each is
// registered, answers status queries, and relays the stations' notices to
// "CTIDeviceLineMgr" under the paused rule. What it sends the device/line
// manager, the stations and the registrars goes paced and in order (one
// report or notice per device comes in bursts the size of a node); its
// answers to the sessions and its database fetches go at once.

#include "SDITrace/CtiLogStream.h"
#include "server/base/PacedOutput.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "server/regmgr/RegOutput.h"
#include "server/regmgr/RegistrationManager.h"
#include "server/regmgr/SubscriptionManager.h"

class CTIDeviceRegManager : public SdlProcess, private regmgr::RegOutput {
public:
    static constexpr uint32_t kUnknownSubscriptionType = 0x8CCC0000;

    // The null id when the state table cannot be built.
    static SdlProcessId create(const SdlProcessId& parent);
    ~CTIDeviceRegManager() override;
    static const SdlProcessType& myType();
    static const SdlState& ready();
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, FSM(), s); }

    void StartTransition(SdlSignal& s);
    void ready_CtiSubscribeRegUnRegNotificationReq(SdlSignal& s);
    void ready_CtiUnSubscribeRegUnRegNotificationReq(SdlSignal& s);
    void ready_CtiUnsubscribeRegUnRegNotificationInd(SdlSignal& s);
    void ready_CtiRegistrationInfoReq(SdlSignal& s);
    void ready_CtiDeviceRegistrationStatusReq(SdlSignal& s);
    void ready_CtiBulkDeviceRegistrationSubUnsubRes(SdlSignal& s);
    void ready_CtiDeviceListWithDPFetchRes(SdlSignal& s);
    void ready_CtiDevicePoolFetchRes(SdlSignal& s);
    void ready_CtiDeviceRegisterNotifyWithLineInfo(SdlSignal& s);
    void ready_CtiDeviceRegisterNotify(SdlSignal& s);
    void ready_CtiDeviceUnRegisterNotify(SdlSignal& s);
    void ready_SdlLinkOOS(SdlSignal& s);
    void ready_SdlLinkISV(SdlSignal& s);
    void ready_CtiDeviceLoginStatusReq(SdlSignal& s);
    void ready_CtiDbDevicePoolChangeNotify(SdlSignal& s);
    void ready_CtiUpdateDeviceRegisterInfoNotify(SdlSignal& s);
    void ready_CtiDeviceEMLoginStatusChangeNotify(SdlSignal& s);
    void ready_CtiUpdateDeviceMultiMediaCapabilityInfoNotify(SdlSignal& s);
    void ready_CtiPacedOutputTurn(SdlSignal& s);

    const regmgr::SubscriptionManager& subscriptions() const { return mSubManager; }
    const regmgr::RegistrationManager& registrations() const { return mRegManager; }
    const PacedOutput& pacedOutput() const { return mPaced; }

private:
    explicit CTIDeviceRegManager(const SdlProcessId& parent);

    static SdlStateMachine<CTIDeviceRegManager>& FSM();

    void send(const SdlSignal& signal, const SdlProcessId& to) override { mPaced.send(signal, to); }
    void answer(const SdlSignal& signal, const SdlProcessId& to) override { output(signal, to, kNormalPriority); }
    SdlProcessId self() const override { return processId(); }

    void answerDevice(const SdlProcessId& to, const CTIDeviceName& device, uint32_t result);
    // Queues the device at every non-zero node of its pool; true when any took it.
    bool queueAtPool(const CTIDeviceName& device, const uint32_t (&nodes)[regmgr::kPoolNodes]);
    // A device whose queuing found its subscription in place at every node
    // leaves the requests that wait for it.
    void settleIfComplete(const CTIDeviceName& device);
    void reportRegistration(const CTIDeviceName& device, const SdlProcessId& handler);
    void checkAndUnsubscribeAfterDevicePoolChangeIfNeeded(const CTIDeviceName& device, const SdlProcessId& station);
    unsigned SubscribeDevicesToNode(const std::vector<CTIDeviceName>& devices, uint32_t node);
    unsigned UnSubscribeDevicesToNode(const std::vector<CTIDeviceName>& devices, uint32_t node);

    CtiLogStream CtiTrace;
    PacedOutput mPaced{*this};
    regmgr::RegTrace mTrace;
    regmgr::SubscriptionManager mSubManager;
    regmgr::RegistrationManager mRegManager;
    SdlProcessId mDeviceLineMgrPid;
};
