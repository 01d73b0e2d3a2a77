#pragma once
// A station process: one per registered device. It tells the device's
// subscribers that the device registered (its lines in parts) and that it
// went, and answers every device and line request the server relays to it.

#include <string>

#include "sim/SimNodeModel.h"
#include "sim/SimProcess.h"

struct CtiLineData;
class CtiDeviceRegisterNotifyWithLineInfo;

class SimStation : public SimProcess {
public:
    // The device's register notices go out when the station starts, in
    // parts of linesPerPart lines (at most 36).
    SimStation(SimNodeModel& model, SimDevice& device, uint32_t linesPerPart);
    static SdlProcessId create(SimNodeModel& model, SimDevice& device, uint32_t linesPerPart);
    static const SdlProcessType& myType();

    void StartTransition(SdlSignal& s);
    // Device requests.
    void ready_CtiSetLampReq(SdlSignal& s);
    void ready_CtiDeviceDisplayStringReq(SdlSignal& s);
    void ready_CtiDeviceDataPassThroughReq(SdlSignal& s);
    void ready_CtiDeviceDNDSetReq(SdlSignal& s);
    void ready_CtiDeviceHuntLogStatusUpdateRequest(SdlSignal& s);
    void ready_CtiDeviceSetRTPForCallReq(SdlSignal& s);
    void ready_CtiDeviceSetGetPortSupportReq(SdlSignal& s);
    void ready_CtiDeviceEnableSoftKeyReq(SdlSignal& s);
    void ready_CtiDeviceDisableSoftKeyReq(SdlSignal& s);
    void ready_CtiDeviceUpdateDeviceReq(SdlSignal& s);
    void ready_CtiUpdateDeviceFilterBitmapReq(SdlSignal& s);
    void ready_CtiDeviceGetSnapshotReq(SdlSignal& s);
    void ready_CtiDeviceLineAssignmentsReq(SdlSignal& s);
    void ready_CtiGetDeviceAndLineInfoReq(SdlSignal& s);
    void ready_CtiReportDeviceRegisterInd(SdlSignal& s);
    // Line requests.
    void ready_CtiUpdateLineFilterBitmapReq(SdlSignal& s);
    void ready_CtiLineUpdateAutoAcceptCallStatusReq(SdlSignal& s);
    void ready_CtiLineChangeIntercomSpeeddialReq(SdlSignal& s);
    void ready_CtiLineRingerReq(SdlSignal& s);
    void ready_CtiExistingCallEventReq(SdlSignal& s);
    // The test's registration changes, relayed by the registrar.
    void ready_SimDeviceReq(SdlSignal& s);
    void ready_recordOnly(SdlSignal& s);

    // The device's lines as the station reports them.
    static CtiLineData lineData(const SimLine& line);
    // The register notice of the device with lines [from, from + count).
    static void fillRegisterNotice(CtiDeviceRegisterNotifyWithLineInfo& n, const SimDevice& device,
                                   const SdlProcessId& station, size_t from, size_t count);

private:
    void dispatch(SdlSignal& s) override;
    static SdlStateMachine<SimStation>& FSM();
    // The result of a device request naming this handle: 0 when the sender
    // opened this device under it.
    uint32_t deviceCheck(const SdlSignal& request, const CCtiApiDeviceHandle& handle);
    uint32_t lineCheck(const SdlSignal& request, const CCtiApiLineHandle& handle);
    template <class Res, class Req>
    void answerDevice(const Req& request);
    // The register notices to one process, for one session.
    void sendRegisterNotices(const SdlProcessId& to, const SdlProcessId& session);
    // Unregister notices to every interested process, the device's opens
    // dropped, the station stopped.
    void goAway(uint32_t reason, bool shutdown);

    SimNodeModel& mModel;
    std::string mDeviceName;
    uint32_t mLinesPerPart;
};
