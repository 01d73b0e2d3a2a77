#pragma once
// One redirect of a call, from the application's request to call control's
// final answer. Call control takes a redirect only with the call's current
// information, so the object asks for it, for the database id of a named
// redirect device and, for an offered call at a CTI port or route point,
// for a restart of the station's no-answer timer; the redirect request goes
// out once every answer it waits for is in. Kept by value in the opened
// line under its SS key and copied out and back for every answer.

#include <cstdint>

#include "server/objects/DeviceLineResults.h"
#include "CtiInterface/CtiHashMap.h"
#include "server/lines/LineObjectCall.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "signals/SignalsSupplementaryRedirect.h"

class DeviceLineMgrServices;
class CtiLineCallRedirectReq;
class SsCallInfoRes;
class CtiDbQueryDevicePkidRes;
class CtiRestartNCATimerRes;
class CtiDelayRedirectTimer;

enum RedirectCallState : uint32_t {
    redirectCallState_start = 0,
    redirectCallState_outOfService = 1,
    redirectCallState_inService = 2,
    redirectCallState_stopping = 3,
};

// Which of the two answers that gate a named-device redirect has come.
enum SsStateDefinition : uint32_t { WaitingState = 0, SsCallInfoRecv = 1, PkidResRecv = 2 };

class RedirectCall {
public:
    static constexpr uint32_t kSecondRequest = 0x8CCC0045;
    static constexpr uint32_t kOutOfService = CTIERR_LINE_OUT_OF_SERVICE;
    static constexpr uint32_t kNotOpen = 0x8CCC0071;
    static constexpr uint32_t kUnknownDevice = 0x8CCC0146;
    static constexpr uint32_t kBlindTransferReason = 34;
    static constexpr uint32_t kDeflectionReason = 18;
    static constexpr uint32_t kEmergencyIgnore = 8;
    static constexpr uint32_t kPrefixChars = 49;

    RedirectCall() = default;
    RedirectCall(DeviceLineMgrServices* mgr, const SdlProcessId& stationPid, const CCtiApiLineHandle& localLineHandle);
    RedirectCall(const RedirectCall&) = default;
    RedirectCall& operator=(const RedirectCall&) = default;
    // The authorization and client matter codes are wiped.
    ~RedirectCall();

    // Each is true only when its in-service body ran and succeeded; a
    // false one has answered the application.
    bool redirectCallRequest(const CtiLineCallRedirectReq& request, uint32_t ssType, const CCtiApiCtiLineDir& lineDn,
                             uint32_t ccNodeId, uint32_t appRequestId, bool ncaAnswered, bool delayed);
    // retry is set when the answer came too early to redirect on: the
    // manager then asks again.
    bool ssCallInfoRes(const SsCallInfoRes& answer, uint32_t ssType, bool& retry);
    bool ctiDbQueryDevicePkidRes(const CtiDbQueryDevicePkidRes& answer, uint32_t appRequestId);
    bool restartNCATimerRes(const CtiRestartNCATimerRes& answer);
    bool retryRedirectRequest(const CtiDelayRedirectTimer& timer, uint32_t ccNodeId);

    // The application's answer: its request id and the result.
    void answerApplication(uint32_t appRequestId, uint32_t result, const char* operation) const;

    static const char* stateText(uint32_t state);

    // The state table: for each operation and state its handler. Every pair
    // has one: a redirect that is not in service answers its application.
    enum Op : uint32_t { opRedirectRequest, opSsCallInfoRes, opDevicePkidRes, opRestartNCATimerRes, opRetry, kOps };
    static constexpr size_t kStates = redirectCallState_stopping + 1;
    typedef StateTable<RedirectCall, LineObjectCall, kOps, kStates> Table;
    static const Table& table();

    void star_run(LineObjectCall& c);
    void inService_secondRequest(LineObjectCall& c);
    void star_refuse(LineObjectCall& c);

    RedirectCallState mState = redirectCallState_start;
    SdlProcessId mClientPid;
    SdlProcessId mStationPid;
    uint32_t mSsapiRequestDataKey = 0;
    CCtiApiCallHandle mAppCallHandle;
    SdlProcessId mCcPid;
    uint32_t mSsType = 0;
    uint32_t mSsKey = 0;
    uint32_t mSs = 0;
    uint32_t mSequenceNumber = 0;
    std::string mAddress;
    CCtiApiCtiLineDir mPrefOrigCdpn;
    SdlProcessId mControlingLineControl;
    bool mUnconditionalRedirect = false;
    uint32_t mOriginalCalled = 0;
    std::string mPartitionSearchSpace;
    CdPNumDigitsVar mRedirectRequestingDn;
    uint32_t mRedirectReason = 0;
    uint32_t mCallingSearchSpace = 0;
    DeviceLineMgrServices* mpDeviceLineMgr = nullptr;
    CCtiApiCtiLineDir mModifiedCallingNum;
    uint32_t mModifiedCallingType = 0;
    CCtiApiFacCmc mFac;
    CCtiApiFacCmc mCmc;
    CCtiApiApplicationXMLData mApplicationXMLData;
    uint32_t mRedirectedSs = 0;
    bool mSsCallInfoReqReceived = false;
    bool mNCATimerReqReceived = false;
    SsRedirectCallReqMsg mSsRedirectCallReqMsg;
    CCtiApiDeviceName mRedirectDeviceName;
    CCtiApiLineHandle mLocalLineHandle;
    CtiHashMap<uint32_t, uint32_t, UINT32Hash> mSsKeyToRequestData;
    CtiHashMap<uint32_t, SsStateDefinition, UINT32Hash> mSsKeyToSignalState;

private:
    void start_redirectCallReq(const CtiLineCallRedirectReq& request, uint32_t ssType, const CCtiApiCtiLineDir& lineDn,
                               uint32_t ccNodeId, bool delayed);
    bool inService_ssCallInfoRes(const SsCallInfoRes& answer, uint32_t ssType, bool& retry);
    bool inService_ctiDbQueryDevicePkidRes(const CtiDbQueryDevicePkidRes& answer);
    bool inService_restartNCATimerRes(const CtiRestartNCATimerRes& answer);
    bool inService_retryRedirectCallReq(const CtiDelayRedirectTimer& timer, uint32_t ccNodeId);
    // The answer of a state that is not in service.
    uint32_t stateCode() const;
    // Runs op's handler in the redirect's state: the body where it runs,
    // else the refusal with the state's code in the call.
    template <class Body, class Refusal>
    bool runIn(Op op, const char* operation, Body&& body, Refusal&& refusal);

    void FillInSsRedirectCallReq();
    void appendApplicationXml();
    void sendCallInfoReq(uint32_t ccNodeId);
    void sendNcaRestart();
    void sendDevicePkidQuery();
    void sendRedirect();

    void printObjectInfo(const char* operation, const char* signalName) const;
    void printSDLTraceInfo(uint32_t level, const char* operation, const char* format, ...) const
        __attribute__((format(printf, 4, 5)));
    void printSDLTraceError(const char* operation, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void wipeCodes();
};
