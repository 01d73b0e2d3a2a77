// Device, line and call requests through a ready session: each row of the
// request table becomes its signal, the session passes it on to the device
// and line manager (a probe here) when the handle it names is one the session
// opened, and answers it as unknown otherwise.

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "server/session/CTIHandlerRequests.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsSupplementaryBridge.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationNotify.h"
#include "db/MmmanService.h"
#include "support/qbe/QbeMessages.h"
#include "support/qbe/QbeTestClient.h"
#include "tests/server/SessionFixture.h"

using namespace session_test;

namespace {

// The ids behind the handles a test session owns. The negative cases use 8 and 10, one above each,
// as handles that were never opened.
constexpr uint32_t kOwnDevice = 7;
constexpr uint32_t kOwnLine = 9;
// The manager's answer in reopen gives the session this enumeration, and the fetch and close rows
// have to name the same one.
constexpr uint32_t kLineEnumeration = 5;
// Takes the place of the session's provider id in a handle, so that a device or line number that
// is right still belongs to somebody else.
constexpr uint32_t kOtherSession = 0x02000001;
constexpr CTI_ULONG kCallControl = 1;
// A call leg carries its node in its top byte.
constexpr CTI_ULONG kCallLeg = (kCallControl << 24) | 55;
// The two answers to an unknown handle: the first for requests that name a device, the second for
// those that name a line, including a call on it.
constexpr uint32_t kUnknownDevice = 0x8CCC0004;
constexpr uint32_t kLineNotOpen = 0x8CCC0071;

// No check is made that the signal is of type S. The row test compares the signal's name before it
// lets a row's check cast.
template <class S>
const S& as(const SdlSignal& s)
{
    return static_cast<const S&>(s);
}

// Gives a session in the ready state that owns one device, one line and one line enumeration, with
// the manager's probe in place to catch what the session passes on.
class SessionRequests : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        openProvider();
        // The provider id is known only once the provider is open, and it is half of both handles.
        // They are therefore built here and not as constants.
        provider = session()->providerId();
        ownDevice = CCtiApiDeviceHandle(provider, kOwnDevice);
        ownLine = CCtiApiLineHandle(provider, kOwnLine);
        // The device the line open names is one the session may open lines of.
        session()->providerDevices().store(CCtiApiDeviceName("SEP1"), AppDeviceInfo());
        // The devices the registrations name are the user's, and it may send algorithm ids.
        for (const char* port : {"CTIPORT1", "CTIPORT2"})
            session()->providerDevices().store(CCtiApiDeviceName(port), AppDeviceInfo());
        // Without this right the algorithm ids of a register request aren't expected to travel;
        // the device register row counts ten of them.
        session()->userSettings().mbSecurityEnabled = true;
        // The user may monitor and record, so those rows reach the manager.
        session()->userSettings().mbCallMonitoringEnabled = true;
        session()->userSettings().mbCallRec = true;
        // Last, because the answers it sends carry the handles filled in above.
        reopen();
    }

    // The manager's answers to two opens make these handles the session's.
    void reopen()
    {
        CtiDeviceOpenDeviceRes device;
        device.mDeviceHandle = ownDevice;
        // Sent out by the probe, so that the answer reaches the session with the manager as its
        // sender. The result field is left as constructed, unlike in the failed open further down,
        // which sets it.
        probe("CTIDeviceLineMgr").output(device, sessionPid, kNormalPriority);
        CtiLineOpenLineResMsg lineMsg;
        lineMsg.mLineHandle = ownLine;
        probe("CTIDeviceLineMgr").output(CtiLineOpenLineRes(lineMsg), sessionPid, kNormalPriority);
        // The line enumeration the fetch and close rows name.
        DeviceGetLinesRes enumeration;
        enumeration.mEnumerationHandle = kLineEnumeration;
        probe("CTIDeviceLineMgr").output(enumeration, sessionPid, kNormalPriority);
        rt.drain();
        // Signals the session sent to the manager during the set-up are dropped, so a test starts
        // with an empty list.
        probe("CTIDeviceLineMgr").received.clear();
    }

    // Sends the client's frame as the manager hands it on and returns what
    // reached the process it is passed on to.
    const SdlSignal* passOn(const std::string& frame, const char* destination = "CTIDeviceLineMgr")
    {
        Probe& manager = probe(destination);
        // Clearing destroys the signals of the request before, so a pointer from an earlier call
        // is no longer valid after this. reopen clears the manager's list too.
        manager.received.clear();
        sendFrame(std::vector<unsigned char>(frame.begin(), frame.end()));
        // Null means anything but exactly one signal, two as well as none. A test that needs to
        // know nothing arrived must also look at the probe's list.
        return manager.received.size() == 1 ? manager.received[0].get() : nullptr;
    }

    uint32_t provider = 0;
    CCtiApiDeviceHandle ownDevice;
    CCtiApiLineHandle ownLine;
};

// The request's own handles as a test fills them.
struct Handles {
    // A request uses the handle its layout has a place for, so a negative case can spoil one of
    // the three and leave the others right.
    CCtiApiDeviceHandle device;
    CCtiApiLineHandle line;
    CCtiApiCallHandle call;
};

using qbetest::RequestFrame;

// The heads of the three kinds of request, packed at their offsets.
RequestFrame deviceFrame(uint32_t pdu, uint32_t fixed, uint32_t sequence, const Handles& h)
{
    RequestFrame f(pdu, fixed, sequence);
    // The handle is two words, the session's id at 36 and the device's own at 40. That makes the
    // smallest device request 12 bytes: its number at 32 and these two.
    f.handle(36, h.device.mCtiHandlerId, h.device.mApiDeviceId);
    return f;
}
RequestFrame lineFrame(uint32_t pdu, uint32_t fixed, uint32_t sequence, const Handles& h)
{
    RequestFrame f(pdu, fixed, sequence);
    // Lines sit at the same offset as devices do, so the PDU number alone tells the session which
    // table the handle belongs to.
    f.handle(36, h.line.mCtiHandlerId, h.line.mApiLineId);
    return f;
}
RequestFrame callFrame(uint32_t pdu, uint32_t fixed, uint32_t sequence, const Handles& h)
{
    RequestFrame f = lineFrame(pdu, fixed, sequence, h);
    // The call's handle follows the 8 bytes of the line's, which is why a call request carries
    // both and is refused when the line is unknown.
    f.handle(44, h.call.mDorvaneId, h.call.mCallLegId);
    return f;
}
// A request that names its device: the name's item at 36.
RequestFrame namedFrame(uint32_t pdu, uint32_t fixed, uint32_t sequence, const char* device)
{
    return RequestFrame(pdu, fixed, sequence).text(36, device);
}
// A device register: the name, the IPv4 media destination's address at 44
// and port at 48, the terminate-media mode at 84.
RequestFrame registerFrame(uint32_t sequence, const char* device, uint32_t address, uint32_t port, uint32_t media)
{
    // The media mode decides what becomes of the address and the port: with mode 1 they are kept,
    // with mode 2 they arrive as 0.
    return namedFrame(18, 92, sequence, device).word(44, address).word(48, port).word(84, media);
}
// A pickup notification register or unregister: the group's number at 36,
// its partition at 44, each an item only when given.
RequestFrame pickupFrame(uint32_t pdu, uint32_t sequence, const char* group = nullptr, const char* partition = nullptr)
{
    // 20 bytes hold the request number and two items of 8 bytes, at 36 and 44. With no group given
    // the item stays as the frame was made, which is the case answered with 0x8CCC00B4.
    RequestFrame f(pdu, 20, sequence);
    if (group) f.text(36, group);
    if (partition) f.text(44, partition);
    return f;
}

// A request encoded by the test client from its fields: the request id and
// the request's own line and call handles, as its layout has them.
using qbetest::Message;
std::string request(const char* name, uint32_t sequence, const Handles& h, Message m = {})
{
    // The message comes in by value, so adding the common fields here doesn't touch the caller's.
    // Rows that name no line or call pass empty handles.
    m.with("mApiRequestID", sequence)
        .with("mApiLineHandle", h.line.mCtiHandlerId, h.line.mApiLineId)
        .with("mApiCallHandle", h.call.mDorvaneId, h.call.mCallLegId);
    return qbetest::encode(name, m);
}

bool sameDevice(const CCtiApiDeviceHandle& a, const Handles& h) { return a == h.device; }
bool sameCall(const SdlSignal& s, const Handles& h, const SdlProcessId& pid)
{
    // Fits only signals whose head matches the disconnect request's. Rows such as dial, park and
    // redirect compare their own fields instead of going through this cast.
    const auto& c = static_cast<const CtiLineCallDisconnectReq&>(s);   // every call head is laid out alike
    return c.mLineHandle == h.line && c.mCallHandle == h.call && c.mCtiInterface == pid;
}

// The handle a request names: a device's, a line's (calls too), or none.
enum class Names { Device, Line, None };

// One row describes a request from both ends: the frame the client sends and a check of the signal
// that comes out. Both are plain function pointers, so the lambdas can't capture and get the
// handles and the session's process id as arguments.
struct RowCase {
    const char* name;
    const char* signal;
    Names names;
    // Called again for every use, with a new number each time, so that an answer can be matched to
    // its request.
    std::string (*frame)(uint32_t sequence, const Handles&);
    bool (*fields)(const SdlSignal&, const Handles&, const SdlProcessId& session);
    // Rows for the device and line manager leave this out. The pickup rows name another process,
    // and passOn then watches that probe.
    const char* destination = "CTIDeviceLineMgr";
};

// Two character pointers compared with == would compare addresses; as a string on one side the
// texts are compared.
std::string str(const char* s) { return s; }

// Shared by several tests. The handle tests choose rows by their Names value, and the close test
// finds "device close" and "line close" by name, so those two names must stay as they are.
const RowCase kRows[] = {
    {"device close", "CtiDeviceCloseDeviceReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(22, 12, n, h).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The 12-byte frame has room for no flag, so the immediate close expected here is added
         // by the session's side and isn't a wish of the client.
         const auto& c = as<CtiDeviceCloseDeviceReq>(s);
         return sameDevice(c.mDeviceHandle, h) && c.mCtiInterface == pid && c.mbCloseImmediate;
     }},
    {"display", "CtiDeviceDisplayStringReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(26, 40, n, h).text(44, "hello").word(52, 12).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         // The text is an item at 44 and takes 8 bytes there, which puts the timeout at 52.
         const auto& d = as<CtiDeviceDisplayStringReq>(s);
         return sameDevice(d.mDeviceHandle, h) && d.mDisplayTimeout == 12 && std::string(d.mDisplayString.c_str()) == "hello";
     }},
    {"lamp", "CtiSetLampReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(28, 24, n, h).word(44, 3).word(48, 4).word(52, 5).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         // Three different values at 44, 48 and 52, so that two fields taken in the wrong order
         // would show.
         const auto& l = as<CtiSetLampReq>(s);
         return sameDevice(l.mDeviceHandle, h) && l.mDeviceStimulus == 3 && l.mStimulusInstance == 4 && l.mLampMode == 5;
     }},
    {"device state", "DeviceGetDeviceStateReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(210, 12, n, h).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         return sameDevice(as<DeviceGetDeviceStateReq>(s).mDeviceHandle, h);
     }},
    {"snapshot", "CtiDeviceGetSnapshotReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(217, 12, n, h).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& g = as<CtiDeviceGetSnapshotReq>(s);
         return sameDevice(g.mDeviceHandle, h) && g.mCtiInterface == pid;
     }},
    {"do not disturb", "CtiDeviceDNDSetReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(242, 16, n, h).word(44, 1).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The word 1 is read as true here, and the get port row below does the same with a word
         // of all ones.
         const auto& d = as<CtiDeviceDNDSetReq>(s);
         return sameDevice(d.mDeviceHandle, h) && d.mDNDStatus && d.mCtiInterface == pid;
     }},
    {"do not disturb option", "CtiDeviceGetDNDOptionReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(247, 12, n, h).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameDevice(as<CtiDeviceGetDNDOptionReq>(s).mDeviceHandle, h) && as<CtiDeviceGetDNDOptionReq>(s).mCtiInterface == pid;
     }},
    {"get port", "CtiDeviceSetGetPortSupportReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(277, 16, n, h).word(44, 0xFFFFFFFF).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         return sameDevice(as<CtiDeviceSetGetPortSupportReq>(s).mDeviceHandle, h) && as<CtiDeviceSetGetPortSupportReq>(s).mbGetPortEnabled;
     }},
    {"hunt log", "CtiDeviceHuntLogStatusUpdateRequest", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(314, 16, n, h).word(44, 2).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         // Unlike the flags above this is a number: the 2 has to arrive as 2.
         const auto& u = as<CtiDeviceHuntLogStatusUpdateRequest>(s);
         return sameDevice(u.mDeviceHandle, h) && u.mHuntLogStatus == 2;
     }},
    {"line close", "CtiLineCloseLineReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCloseRequest", n, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) { return as<CtiLineCloseLineReq>(s).mLineHandle == h.line; }},
    {"line info", "CtiLineInfoReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineGetInfoRequest", n, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) { return as<CtiLineInfoReq>(s).mLineHandle == h.line; }},
    {"ringer", "CtiLineRingerReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineRingerRequest", n, h, Message().with("mRingerState", 1)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         return as<CtiLineRingerReq>(s).mLineHandle == h.line && as<CtiLineRingerReq>(s).mRingOverride == 1;
     }},
    {"initiate call", "CtiLineCallInitiateReq", Names::Line,
     [](uint32_t n, const Handles& h) {
         return request("LineInitiateCallRequest", n, h,
                            Message().with("mGlobalCallHandle", kCallControl, 901).with("mCallingAddr", "1000").with("mDestinationAddr", "2000").with("mFeaturePriority", 2));
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // A destination in the request both fills the called party and marks it as specified. The
         // setup transfer row shows the opposite, with no destination and no mark.
         const auto& i = as<CtiLineCallInitiateReq>(s);
         return i.mLineHandle == h.line && i.mCtiInterface == pid && i.mFeaturePriority == 2 &&
                std::string(i.mCallParms.calledParty.c_str()) == "2000" && i.mCallParms.calledPartySpecified;
     }},
    {"accept", "CtiLineCallAcceptReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallAcceptRequest", n, h); }, &sameCall},
    {"answer", "CtiLineCallAnswerReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallAnswerRequest", n, h, Message().with("mMediaResourceId", 8)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The head is compared by sameCall, and the resource id is then looked up inside the
         // structure the signal wraps it in.
         return sameCall(s, h, pid) && as<CtiLineCallAnswerReq>(s).mMediaResourceID.mResourceID == 8;
     }},
    {"call close", "CtiLineCloseCallReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallCloseRequest", n, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& c = as<CtiLineCloseCallReq>(s);
         return c.mLineHandle == h.line && c.mCallHandle == h.call && c.mCtiInterface == pid;
     }},
    {"complete conference", "CtiLineCallConferenceCompleteReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallCompleteConferenceRequest", n, h, Message().with("mConsultCallHandle", kCallControl, 56)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The second call's leg is 56, while the request's own call ends in 55, so mixing up the
         // two handles would fail the row.
         return sameCall(s, h, pid) && as<CtiLineCallConferenceCompleteReq>(s).mConsultCallHandle.mCallLegId == 56;
     }},
    {"complete transfer", "CtiLineCallTransferCompleteReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallCompleteTransferRequest", n, h, Message().with("mConsultCallHandle", kCallControl, 57)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && as<CtiLineCallTransferCompleteReq>(s).mConsultCallHandle.mCallLegId == 57;
     }},
    {"dial", "CtiLineCallDialReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallDialRequest", n, h, Message().with("mDestinationAddr", "3003")); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The dialled number arrives in mLineDir, so the row compares that field with the
         // request's destination address.
         const auto& d = as<CtiLineCallDialReq>(s);
         return d.mLineHandle == h.line && d.mCallHandle == h.call && d.mCtiInterface == pid &&
                std::string(d.mLineDir.c_str()) == "3003";
     }},
    {"disconnect", "CtiLineCallDisconnectReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallDisconnectRequest", n, h); }, &sameCall},
    {"tone", "CtiLinePlayTone", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallPlayToneRequest", n, h, Message().with("mTone", 6).with("mToneDirection", 1)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && as<CtiLinePlayTone>(s).mTone == 6 && as<CtiLinePlayTone>(s).mToneDirection == 1;
     }},
    {"call info", "CtiLineCallInfoReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallGetInfoRequest", n, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& c = as<CtiLineCallInfoReq>(s);
         return c.mLineHandle == h.line && c.mCallHandle == h.call && c.mCtiInterface == pid;
     }},
    {"hold", "CtiLineCallHoldReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallHoldRequest", n, h, Message().with("mContentId", "music")); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && std::string(as<CtiLineCallHoldReq>(s).mContentId.c_str()) == "music";
     }},
    {"setup transfer", "CtiLineCallTransferSetupReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallSetupTransferRequest", n, h, Message().with("mGlobalCallHandle", kCallControl, 907).with("mbConsultWithoutMedia", 0xFFFFFFFF)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The client's word of all ones becomes the true flag for a consultation without media.
         const auto& t = as<CtiLineCallTransferSetupReq>(s);
         // No destination: the called party is not specified.
         return sameCall(s, h, pid) && t.mConsultWithoutMedia && !t.mCallParms.calledPartySpecified;
     }},
    {"unhold", "CtiLineCallHoldRetrieveReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallUnHoldRequest", n, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && as<CtiLineCallHoldRetrieveReq>(s).mScbId == 0;
     }},
    {"direct transfer", "CtiLineCallDirectTransferReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallDirectTransferRequest", n, h, Message().with("mConsultCallHandle", kCallControl, 58)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         return sameCall(s, h, pid) && as<CtiLineCallDirectTransferReq>(s).mConsultCallHandle.mCallLegId == 58;
     }},
    {"talkback", "CtiLineCallTalkbackReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallTalkbackRequest", n, h); }, &sameCall},
    // An open asks for no media of its own, whatever the client sent.
    {"device open", "CtiDeviceOpenDeviceReq", Names::None,
     [](uint32_t n, const Handles&) {
         return namedFrame(16, 28, n, "SEP1").structure(44, {0xFFFFFFFF, 0, 0xFFFFFFFF}).word(56, 77).bytes();
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The first and third flags of the client's structure give bits 0 and 2, together 0x5.
         // The application id 77 is used twice, alone and as the one entry of the id list, and the
         // one provider id in its list is the session's own.
         const auto& o = as<CtiDeviceOpenDeviceReq>(s);
         return std::string(o.mDeviceName.c_str()) == "SEP1" && o.mCtiInterface == pid && o.mRequestType == DEVICE_OPEN_REQUEST &&
                o.mTerminateMedia == 5 && o.mRtpDestination.mIpAddr == 1 && o.mRtpDestination.mRtpPortNumber == 1 &&
                o.mSoftKeyApplicationID == 77 && o.mApplicationIdListCount == 1 && o.mApplicationIdList[0] == 77 &&
                o.mProviderIdListCount == 1 && o.mProviderIdList[0] == h.device.mCtiHandlerId &&
                o.mFilterBitmap.words[0] == 0x5 && o.mApplnIpAddrMode == 3 && o.mAlgorithmIdCount == 0;
     }},
    // Dynamic media has no fixed destination; 20 capabilities are cut to 18.
    {"device register", "CtiDeviceOpenDeviceReq", Names::None,
     [](uint32_t n, const Handles&) {
         // Twenty elements of three words each, 12 bytes an element, which is the size given to
         // array below.
         std::vector<uint32_t> caps;
         for (uint32_t i = 0; i < 20; ++i) caps.insert(caps.end(), {4, 20, 0});
         return registerFrame(n, "CTIPORT1", 0x0100007F, 20000, 2)
             .array(56, caps, 12)
             .array(92, {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}, 4)
             .bytes();
     },
     [](const SdlSignal& s, const Handles&, const SdlProcessId&) {
         // The client did send an address and port 20000, but media mode 2 clears both. Of the 12
         // algorithm ids 10 are kept; the tenth in the list 1 to 6, 1 to 4 is 4, so index 9 holds
         // 4.
         const auto& o = as<CtiDeviceOpenDeviceReq>(s);
         return o.mRequestType == DEVICE_REGISTER_REQUEST && o.mTerminateMedia == 2 && o.mRtpDestination.mIpAddr == 0 &&
                o.mRtpDestination.mRtpPortNumber == 0 && o.mMediaCaps.capCount == 18 &&
                o.mMediaCaps.caps[17].maxFramesPerPacket == 20 && o.mAlgorithmIdCount == 10 && o.mAlgorithmIdList[9] == 4 &&
                o.mSoftKeyApplicationID == 0;
     }},
    // Closes of the line and its calls are always asked for (bits 3 and 4).
    {"line open", "CtiLineOpenLineReq", Names::None,
     [](uint32_t n, const Handles&) {
         return request("LineOpenRequest", n, {}, Message().with("mDeviceName", "SEP1").with("mLineName", "1000")
                                     .with("mLineEventFilter.w0", 0xFFFFFFFF).with("mAutoAcceptStatus", 1).with("mPartition", "P1"));
     },
     [](const SdlSignal& s, const Handles&, const SdlProcessId& pid) {
         // The client set only the first flag, which is bit 2. Bits 3 and 4 are on without being
         // asked for, and bit 5 shows that the remaining flags stay off.
         const auto& o = as<CtiLineOpenLineReq>(s);
         return std::string(o.mLinePatt.c_str()) == "1000" && std::string(o.mDeviceName.c_str()) == "SEP1" &&
                std::string(o.mLinePartition.c_str()) == "P1" && o.mCtiInterface == pid && o.mAutoAcceptCallStatus == 1 &&
                o.mLineFilterBitmap.test(2) && o.mLineFilterBitmap.test(3) && o.mLineFilterBitmap.test(4) &&
                !o.mLineFilterBitmap.test(5);
     }},
    {"device filter change", "CtiUpdateDeviceFilterBitmapReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(20, 24, n, h).structure(44, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF}).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // Position and bit part company here: the twelfth flag, index 11, lands on bit 12 and
         // gives 0x1000, while in the device open row the indexes 0 and 2 land on bits 0 and 2.
         const auto& f = as<CtiUpdateDeviceFilterBitmapReq>(s);
         // The open-logical-channel flag sits at bit 12 of the mask.
         return sameDevice(f.mDeviceHandle, h) && f.mCtiInterface == pid && f.mDeviceFilterBitmap.words[0] == 1u << 12;
     }},
    {"line filter change", "CtiUpdateLineFilterBitmapReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineChangeEventFilterRequest", n, h, Message().with("mLineEventFilter.w3", 0xFFFFFFFF)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         // The flag w3 alone gives bit 10. Bit 25 stands for the flags that weren't sent and must
         // stay clear.
         const auto& f = as<CtiUpdateLineFilterBitmapReq>(s);
         return f.mLineHandle == h.line && f.mLineFilterBitmap.test(10) && !f.mLineFilterBitmap.test(25);
     }},
    {"lines of a device", "DeviceGetLinesReq", Names::None,
     [](uint32_t n, const Handles&) { return namedFrame(24, 12, n, "SEP5").bytes(); },
     [](const SdlSignal& s, const Handles&, const SdlProcessId&) {
         // The device is named and not given by a handle, so the unknown-handle test leaves this
         // row out. The row test has to put SEP5 in the session's table before it can pass.
         return std::string(as<DeviceGetLinesReq>(s).mDeviceName.c_str()) == "SEP5";
     }},
    {"lines fetch", "DeviceGetLinesFetchReq", Names::None,
     [](uint32_t n, const Handles&) { return request("GetLineInfoFetchRequest", n, {}, Message().with("mEnumHandle", kLineEnumeration).with("mMaxLinesInResponse", 20)); },
     [](const SdlSignal& s, const Handles&, const SdlProcessId&) {
         // The enumeration must be one the session was given. reopen supplies it again after every
         // row, so this row and the close that follows don't depend on each other.
         return as<DeviceGetLinesFetchReq>(s).mEnumerationHandle == kLineEnumeration && as<DeviceGetLinesFetchReq>(s).mCount == 20;
     }},
    {"lines close", "DeviceGetLinesCloseReq", Names::None,
     [](uint32_t n, const Handles&) { return request("GetLineInfoCloseRequest", n, {}, Message().with("mEnumHandle", kLineEnumeration)); },
     [](const SdlSignal& s, const Handles&, const SdlProcessId&) { return as<DeviceGetLinesCloseReq>(s).mEnumerationHandle == kLineEnumeration; }},
    {"device configuration", "DeviceGetConfigReq", Names::None,
     [](uint32_t n, const Handles&) { return namedFrame(194, 12, n, "SEP6").bytes(); },
     [](const SdlSignal& s, const Handles&, const SdlProcessId&) {
         return std::string(as<DeviceGetConfigReq>(s).mDeviceName.c_str()) == "SEP6";
     }},
    {"forward information", "CtiLineGetForwardInfoReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineGetForwardInfoRequest", n, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) { return as<CtiLineGetForwardInfoReq>(s).mLineHandle == h.line; }},
    {"auto-accept", "CtiLineUpdateAutoAcceptCallStatusReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineChangeAutoAcceptCallStatusRequest", n, h, Message().with("mAutoAcceptCallStatus", 1)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // This signal names the session in mRequesterPid and not in mCtiInterface, so sameCall or
         // a copied check wouldn't do.
         const auto& a = as<CtiLineUpdateAutoAcceptCallStatusReq>(s);
         return a.mLineHandle == h.line && a.mRequesterPid == pid && a.mAutoAcceptCallStatus == 1;
     }},
    {"park", "CtiLineCallParkReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallParkRequest", n, h, Message().with("mParkType", 1).with("mParkDN", "7000")); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& p = as<CtiLineCallParkReq>(s);
         return p.mLineHandle == h.line && p.mCallHandle == h.call && p.mCtiInterface == pid && p.mCallParkType == 1 &&
                std::string(p.mCallParkDN.c_str()) == "7000";
     }},
    // The park number is the called party, named only with a calling number.
    {"unpark", "CtiLineCallUnParkReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineUnParkCallRequest", n, h, Message().with("mNewGlobalCallHandle", kCallControl, 902).with("mParkDN", "7000")); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The park number fills the called party, yet the mark stays off because no calling
         // number was sent. The user data count must be 0 for a request that has none to give.
         const auto& u = as<CtiLineCallUnParkReq>(s);
         return u.mLineHandle == h.line && u.mCtiInterface == pid && u.mGCH.mCallId == 902 &&
                std::string(u.mCallParms.calledParty.c_str()) == "7000" && !u.mCallParms.calledPartySpecified &&
                u.mCallParms.userData.mCount == 0;
     }},
    {"pickup", "CtiLineCallPickupRequest", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallPickupRequest", n, h, Message().with("mPickupType", 1).with("mPickupGroupDN", "8000")); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& p = as<CtiLineCallPickupRequest>(s);
         return p.mLineHandle == h.line && p.mCtiInterface == pid && p.mPickupType == 1 &&
                std::string(p.mPickupGroupDN.c_str()) == "8000";
     }},
    {"drop party", "CtiLineCallConferenceDropPartyReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallConferenceDropPartyRequest", n, h, Message().with("mPartyToDropCH", kCallControl, (kCallControl << 24) | 59)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The party to drop is a call leg of its own, with the node in the top byte and 59 below
         // it: 0x0100003B. It must not be taken for the conference call's leg, which ends in 55.
         const auto& d = as<CtiLineCallConferenceDropPartyReq>(s);
         return d.mLineHandle == h.line && d.mCallHandle == h.call && d.mCtiInterface == pid &&
                d.mDropPartyCallHandle.mCallLegId == ((kCallControl << 24) | 59) && d.mSsKey == 0;
     }},
    // The digit list ends with its end mark.
    {"dtmf", "CtiLinePlayDTMF", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallPlayDTMFRequest", n, h,
                            Message().withCount("mDtmfDigits", 3).with("mDtmfDigits[0]", 1).with("mDtmfDigits[1]", 2)
                                .with("mDtmfDigits[2]", 16).with("mPlayRate", 3)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // Three digits give a size of 3, and the 255 stands at index 3, after them and outside
         // the count. 16 is the highest digit accepted; a test below sends 17.
         const auto& d = as<CtiLinePlayDTMF>(s);
         return d.mLineHandle == h.line && d.mCallHandle == h.call && d.mCtiInterface == pid && d.mPlayRate == 3 &&
                d.mRoutingSeqNo == d.mSequenceNumber && d.mDtmfList.dtmfListSize == 3 && d.mDtmfList.dtmfList[2] == 16 &&
                d.mDtmfList.dtmfList[3] == 255;
     }},
    // ---- redirect, consult conference, join
    {"redirect", "CtiLineCallRedirectReq", Names::Line,
     [](uint32_t n, const Handles& h) {
         // The XML data is built with an explicit length of 6, because a plain literal would end
         // at the zero byte and lose the y behind it.
         return request("LineCallRedirectRequest", n, h,
                        Message().with("mDestinationAddr", "4000").with("mbUnconditionalRedirect", 0xFFFFFFFF)
                            .with("mOriginalCalled", 2).with("mPreferredOrigCdpn", "5000").with("mFeaturePriority", 2)
                            .with("mApplicationXMLData", std::string("<x/>\0y", 6)).with("mRedirectDeviceName", "SEP9"));
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // Byte 5 is the y behind the zero, which proves that the data is carried by length and
         // not as a terminated text.
         const auto& r = as<CtiLineCallRedirectReq>(s);
         return r.mLineHandle == h.line && r.mCallHandle == h.call && r.mCtiInterface == pid && str(r.mDestAddr.c_str()) == "4000" &&
                r.mUnconditionalRedirect && r.mOriginalCalled == 2 && str(r.mPreferredOriginalCalled.c_str()) == "5000" &&
                r.mFeaturePriority == 2 && r.mApplicationXMLData.length() == 6 && r.mApplicationXMLData.get()[5] == 'y' &&
                str(r.mRedirectDeviceName.c_str()) == "SEP9";
     }},
    {"setup conference", "CtiLineCallConferenceSetupReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineCallSetupConferenceRequest", n, h, Message().with("mGlobalCallHandle", kCallControl, 906).with("mDestinationAddr", "2000")); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& c = as<CtiLineCallConferenceSetupReq>(s);
         return sameCall(s, h, pid) && c.mGCH.mCallId == 906 && str(c.mCallParms.calledParty.c_str()) == "2000" &&
                c.mCallParms.calledPartySpecified;
     }},
    {"join", "CtiLineCallJoinReq", Names::Line,
     [](uint32_t n, const Handles& h) {
         // The count is given before the elements it makes room for, then each handle is filled in
         // by its index.
         return request("LineCallJoinRequest", n, h,
                        Message().withCount("mConsultCallHandles", 2).with("mConsultCallHandles[0]", kCallControl, 56)
                            .with("mConsultCallHandles[1]", kCallControl, 57));
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // Checking the second entry shows that the list is stepped through at the right element
         // size and keeps the client's order.
         const auto& j = as<CtiLineCallJoinReq>(s);
         return j.mLineHandle == h.line && j.mCallHandle == h.call && j.mCtiInterface == pid && j.mNumConsultCalls == 2 &&
                j.mConsultCallHandles[1].mCallLegId == 57 && j.mScbId == 0;
     }},
    // ---- monitoring, recording, media to the bridge, announcements
    {"start monitoring", "CtiLineCallStartMonitoringReq", Names::Line,
     [](uint32_t n, const Handles& h) {
         return request("LineCallStartMonitoringRequest", n, h,
                        Message().with("mGlobalCallHandle", kCallControl, 903).with("mCallingAddr", "1000").with("mDestinationAddr", "2000")
                            .with("mDeviceName", "SEP3").with("mCallID", 77).with("mMonitorMode", 2).with("mTone", 1));
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The monitored call is named by device and call id, not by a call handle, so the row
         // compares the line's handle, these two fields and the new global call.
         const auto& m = as<CtiLineCallStartMonitoringReq>(s);
         return m.mLineHandle == h.line && m.mCtiInterface == pid && m.mGCH.mCallId == 903 && str(m.mCallingAddr.c_str()) == "1000" &&
                str(m.mDeviceName.c_str()) == "SEP3" && m.mCallID == 77 && m.mMonitorMode == 2 && m.mTone == 1;
     }},
    {"monitor update", "CtiCallMonitorUpdateReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("CallMonitorUpdateRequest", n, h, Message().with("mMonitorMode", 2).with("mTone", 2)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& m = as<CtiCallMonitorUpdateReq>(s);
         return m.mLineHandle == h.line && m.mCallHandle == h.call && m.mCtiInterface == pid && m.mMonitorMode == 2 && m.mTone == 2;
     }},
    {"start recording", "CtiCallStartRecordingReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("CallStartRecordingRequest", n, h, Message().with("mTone", 1).with("mInvocationType", 2)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // Tone and invocation type have different values, 1 and 2, so the row would notice if
         // they were swapped.
         const auto& r = as<CtiCallStartRecordingReq>(s);
         return r.mLineHandle == h.line && r.mCallHandle == h.call && r.mCtiInterface == pid && r.mTone == 1 && r.mInvocationType == 2;
     }},
    {"stop recording", "CtiCallStopRecordingReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("CallStopRecordingRequest", n, h, Message().with("mInvocationType", 2)); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         return as<CtiCallStopRecordingReq>(s).mCallHandle == h.call && as<CtiCallStopRecordingReq>(s).mInvocationType == 2;
     }},
    {"start media to the bridge", "CtiCallStartSendMediaToBIBReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("CallStartSendMediaToBIBRequest", n, h, Message().with("mCgpnToIVR", "1000").with("mIvrDN", "8888")); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The timeout the signal also carries isn't looked at here; it depends on the service's
         // request timeout and has its own test below.
         const auto& b = as<CtiCallStartSendMediaToBIBReq>(s);
         return b.mCallHandle == h.call && b.mCtiInterface == pid && str(b.mCgpnToIVR.c_str()) == "1000" &&
                str(b.mIvrDN.c_str()) == "8888";
     }},
    {"stop media to the bridge", "CtiCallStopSendMediaToBIBReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("CallStopSendMediaToBIBRequest", n, h); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& b = as<CtiCallStopSendMediaToBIBReq>(s);
         return b.mLineHandle == h.line && b.mCallHandle == h.call && b.mCtiInterface == pid;
     }},
    {"stop announcement", "CtiCallStopAnnouncementReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("CallStopAnnouncementRequest", n, h); }, &sameCall},
    // Played into the call of the global handle: no call handle of the line's.
    {"play announcement", "CtiLinePlayAnnouncementReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LinePlayAnnouncementRequest", n, h, Message().with("mGlobalCallHandle", kCallControl, 904).with("mAnnId", "welcome")); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& a = as<CtiLinePlayAnnouncementReq>(s);
         return a.mLineHandle == h.line && a.mCtiInterface == pid && a.mCallHandle == CCtiApiCallHandle() &&
                a.mGCH.mCallId == 904 && str(a.mAnnId.c_str()) == "welcome";
     }},
    // ---- line features
    {"message waiting", "CtiLineSetMessageWaitingReq", Names::Line,
     [](uint32_t n, const Handles& h) {
         return request("LineSetMessageWaitingRequest", n, h,
                        Message().with("mLineName", "1000").with("mLampMode", 2).with("mbVoiceCounts", 0xFFFFFFFF)
                            .with("mTotalNewVoiceMsgs", 3).with("mTotalOldVoiceMsgs", 4));
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         // The voice counts were sent with their flag and the fax counts weren't sent at all, so
         // one is present and the other is not. New and old get different numbers to keep them
         // apart.
         const auto& m = as<CtiLineSetMessageWaitingReq>(s);
         return m.mLineHandle == h.line && str(m.mLineDir.c_str()) == "1000" && m.mLampMode == 2 && m.mVoiceCounts.mPresent &&
                m.mVoiceCounts.mNew == 3 && m.mVoiceCounts.mOld == 4 && !m.mFaxCounts.mPresent;
     }},
    // One element: type 2 and its destination "1000" right behind it.
    {"set forward", "CtiLineSetForwardReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineSetForwardRequest", n, h,
                            Message().withCount("mCallForwardInfo", 1).with("mCallForwardInfo[0].mcfwdType", 2)
                                .with("mCallForwardInfo[0].mForwardAddr", "1000")); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         // The entry after the last one given holds type 255 and closes the list, much as the
         // digit list of the dtmf row ends.
         const auto& f = as<CtiLineSetForwardReq>(s);
         return f.mLineHandle == h.line && f.mlength == 1 && f.mForwardInfo.entry[0].mcfwdType == 2 &&
                str(f.mForwardInfo.entry[0].mForwardAddr.c_str()) == "1000" && f.mForwardInfo.entry[1].mcfwdType == 255;
     }},
    // The speed dial "3000" sits right behind its 32-byte element.
    {"intercom speed dial", "CtiLineChangeIntercomSpeeddialReq", Names::Line,
     [](uint32_t n, const Handles& h) {
         return request("LineChangeIntercomSpeeddialRequest", n, h,
                        Message().with("mIntercomSpeeddial.mSpeeddial", "3000").with("mbOverrideIntercomSpeeddial", 0xFFFFFFFF));
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The client's handle is expected as the application's line. The local line handle and
         // the line number stay empty at this point, since the client sends neither.
         const auto& d = as<CtiLineChangeIntercomSpeeddialReq>(s);
         return d.mAppLineHandle == h.line && d.mLocalLineHandle == CCtiApiLineHandle() && d.mLineNumber == 0 &&
                d.mCtiInterface == pid && str(d.mIntercomSpeeddial.mSpeeddial.c_str()) == "3000" && d.mbOverrideIntercomSpeeddial;
     }},
    {"create persistent connection", "CtiLineCreatePersistentConnectionReq", Names::Line,
     [](uint32_t n, const Handles& h) {
         return request("LineCreatePersistentConnectionRequest", n, h,
                        Message().with("mGlobalCallHandle", kCallControl, 905).with("mCallingAddr", "1000").with("mCallingAddrName", "Alice"));
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         const auto& c = as<CtiLineCreatePersistentConnectionReq>(s);
         return c.mLineHandle == h.line && c.mCtiInterface == pid && c.mGCH.mCallId == 905 &&
                str(c.mCallingPartyDN.c_str()) == "1000" && str(c.mCallingPartyName.c_str()) == "Alice";
     }},
    {"disconnect persistent connection", "CtiLineDisconnectPersistentConnectionReq", Names::Line,
     [](uint32_t n, const Handles& h) { return request("LineDisconnectPersistentConnectionRequest", n, h); }, &sameCall},
    // ---- device media
    {"data pass-through", "CtiDeviceDataPassThroughReq", Names::Device,
     [](uint32_t n, const Handles& h) {
         // The data has a zero byte in the middle and is passed with its length of 4; the feature
         // data is a second item at 56, behind the resource id at 52.
         return deviceFrame(134, 32, n, h).bytes(44, std::string("ab\0c", 4)).word(52, 8).bytes(56, "fd").bytes();
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         const auto& p = as<CtiDeviceDataPassThroughReq>(s);
         return sameDevice(p.mDeviceHandle, h) && p.mDeviceDataSize == 4 && p.mDeviceData.get()[3] == 'c' &&
                p.mMediaResourceID.mResourceID == 8 && p.mFeatureData.length() == 2;
     }},
    {"rtp for a call", "CtiDeviceSetRTPForCallReq", Names::Device,
     [](uint32_t n, const Handles& h) {
         return deviceFrame(164, 40, n, h).handle(44, kCallControl, kCallLeg).word(52, 0x0100007F).word(56, 24000).bytes();
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId& pid) {
         // The call's handle travels inside a device request here. Address and port arrive as they
         // were sent, unlike those of a device registered with media mode 2.
         const auto& r = as<CtiDeviceSetRTPForCallReq>(s);
         return sameDevice(r.mDeviceHandle, h) && r.mCtiInterface == pid && r.mCallHandle == h.call &&
                r.mRtpDestination.mIpAddr == 0x0100007F && r.mRtpDestination.mRtpPortNumber == 24000;
     }},
    {"allocate media resource", "AllocateMediaResourceReq", Names::Device,
     [](uint32_t n, const Handles& h) {
         return deviceFrame(180, 44, n, h).word(44, 1).text(48, "RES1").word(56, 4).bytes(60, "app").bytes(68, "dev").bytes();
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         // The type 1 sent at 44 comes out as RT_IVR. Application data and pass-through data are
         // separate items, each 3 bytes long, at 60 and 68.
         const auto& m = as<AllocateMediaResourceReq>(s).varAllocateMediaResourceReqMsg;
         return sameDevice(m.deviceHandle, h) && str(m.appConfID.c_str()) == "RES1" &&
                m.numberOfStreamsRequested == 4 && m.resourceType == RT_IVR && m.appData.length() == 3 && m.dataLength == 3;
     }},
    {"update media resource", "ModifyMediaResourceReq", Names::Device,
     [](uint32_t n, const Handles& h) {
         return deviceFrame(186, 36, n, h).word(44, 5).word(48, 6).bytes(52, "app").bytes(60, "device").bytes();
     },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         // The six bytes of "device" are checked by their length and their last character, index
         // 5. An update carries no conference id, so that field has to be empty.
         const auto& m = as<ModifyMediaResourceReq>(s).varModifyMediaResourceReqMsg;
         return sameDevice(m.deviceHandle, h) && m.mediaResourceID == 5 && m.numberOfStreamsRequested == 6 &&
                m.appConfID.isEmpty() && m.dataLength == 6 && m.passThruData.get()[5] == 'e';
     }},
    {"deallocate media resource", "DeallocateMediaResourceReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(183, 16, n, h).word(44, 5).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         const auto& m = as<DeallocateMediaResourceReq>(s).varDeallocateMediaResourceReqMsg;
         return sameDevice(m.deviceHandle, h) && m.mediaResourceID == 5;
     }},
    {"remove media connection", "DropParticipantReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(189, 20, n, h).word(44, 5).word(48, 66).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         const auto& m = as<DropParticipantReq>(s).varDropParticipantReqMsg;
         return sameDevice(m.deviceHandle, h) && m.mediaResourceID == 5 && m.ci == 66;
     }},
    {"existing media resources", "ExistingMediaResourceReq", Names::Device,
     [](uint32_t n, const Handles& h) { return deviceFrame(198, 20, n, h).word(44, 2).word(48, 5).bytes(); },
     [](const SdlSignal& s, const Handles& h, const SdlProcessId&) {
         // The 2 sent at 44 is expected as a true allResources, with the resource id still filled
         // in. The routing handle isn't the client's to give and stays empty.
         const auto& m = as<ExistingMediaResourceReq>(s).varExistingMediaResourceReqMsg;
         return sameDevice(m.deviceHandle, h) && m.allResources && m.mediaResourceID == 5 &&
                m.routingHandle == CCtiApiDeviceHandle();
     }},
    // ---- pickup notifications go to the pickup manager, naming this session
    {"pickup notification", "CtiProviderPickupNotificationRegisterRequest", Names::None,
     [](uint32_t n, const Handles&) { return pickupFrame(259, n, "8000", "P1").bytes(); },
     [](const SdlSignal& s, const Handles&, const SdlProcessId& pid) {
         // The pickup manager learns from this process id which session to answer.
         const auto& p = as<CtiProviderPickupNotificationRegisterRequest>(s);
         return str(p.mPickupGroupDN.c_str()) == "8000" && str(p.mPickupGroupPartition.c_str()) == "P1" && p.mCtiHandlerPid == pid;
     },
     "CTIPickupMgr"},
    {"pickup notification off", "CtiProviderPickupNotificationUnRegisterRequest", Names::None,
     [](uint32_t n, const Handles&) { return pickupFrame(261, n, "8000").bytes(); },
     [](const SdlSignal& s, const Handles&, const SdlProcessId& pid) {
         // The frame is built without a partition, which shows that a group alone is enough for
         // this request.
         const auto& p = as<CtiProviderPickupNotificationUnRegisterRequest>(s);
         return str(p.mPickupGroupDN.c_str()) == "8000" && p.mCtiHandlerPid == pid;
     },
     "CTIPickupMgr"},
};

}  // namespace

// Every device, line and call row, sent as the client's frame: on the
// session's own handles the signal reaches the manager at normal priority
// with the client's number, the session's id and the request's fields.
TEST_F(SessionRequests, EachRequestOnOwnHandlesReachesTheManagerAsItsSignal)
{
    // The call's handle isn't opened anywhere in the set-up: the session looks at the line a call
    // request names and passes the call's handle on as it is.
    const Handles own{ownDevice, ownLine, CCtiApiCallHandle(kCallControl, kCallLeg)};
    // A device's lines are asked for a device of the session's table, by a
    // client of the old device and line fetch.
    session()->appUsingOldDeviceLineFetch() = true;
    // Done before the loop, because the rows for the lines and the configuration of a device are
    // refused or answered elsewhere when the table doesn't hold the device.
    session()->providerDevices().add(CCtiApiDeviceName("SEP5"), CtiDeviceGroup_Controllable, AppDeviceInfo(), false);
    // A device's configuration goes to the manager for a device of the table.
    session()->providerDevices().add(CCtiApiDeviceName("SEP6"), CtiDeviceGroup_Controllable, AppDeviceInfo(), false);
    uint32_t sequence = 100;
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.name);
        // The signal stays in the probe's list and is used up to the end of this turn; reopen
        // clears that list.
        const SdlSignal* s = passOn(c.frame(++sequence, own), c.destination);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->mSignalName, c.signal);
        EXPECT_EQ(s->priority(), kNormalPriority);
        // The request table is searched by the signal's id, and the row found knows where its kind
        // of signal keeps the client's number. That makes one check serve signals with different
        // layouts.
        const CtiRequestRow* row = CTIHandlerRequests::forSignal(s->mSignalId);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->sequenceOf(*s), sequence);
        EXPECT_TRUE(c.fields(*s, own, sessionPid));
        // The generic failure must not go out as well: a request that was passed on gets its
        // answer from the manager.
        EXPECT_TRUE(writtenWithPdu(kPduFailure).empty());
        // Closes give the handle up; open it again for the rows after.
        reopen();
    }
}

// A handle this session did not open, another session's or a guessed one,
// is answered as unknown under the request's number and goes no further:
// devices with 0x8CCC0004, lines and the calls on them with 0x8CCC0071.
TEST_F(SessionRequests, ARequestOnAHandleNotOpenedHereIsAnsweredUnknownAndNotPassedOn)
{
    const CCtiApiCallHandle call(kCallControl, kCallLeg);
    const struct {
        const char* name;
        Handles handles;
        // Says which handle is wrong and so which rows take part; the other handles of the case
        // are valid ones.
        Names spoiled;
    } cases[] = {
        {"another session's device", {CCtiApiDeviceHandle(kOtherSession, kOwnDevice), ownLine, call}, Names::Device},
        {"a device never opened", {CCtiApiDeviceHandle(provider, kOwnDevice + 1), ownLine, call}, Names::Device},
        {"another session's line", {ownDevice, CCtiApiLineHandle(kOtherSession, kOwnLine), call}, Names::Line},
        {"a line never opened", {ownDevice, CCtiApiLineHandle(provider, kOwnLine + 1), call}, Names::Line},
    };
    uint32_t sequence = 200;
    for (const auto& c : cases) {
        for (const RowCase& row : kRows) {
            if (row.names != c.spoiled) continue;   // rows naming no handle are not checked
            SCOPED_TRACE(std::string(c.name) + ": " + row.name);
            // The socket's list is emptied for every row, so that the count of one failure below
            // belongs to this request.
            socket().received.clear();
            EXPECT_EQ(passOn(row.frame(++sequence, c.handles)), nullptr);
            // passOn also gives null for two signals, so the empty list is what proves that
            // nothing went through.
            EXPECT_TRUE(probe("CTIDeviceLineMgr").received.empty());
            const auto failures = writtenWithPdu(kPduFailure);
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].requestId(), sequence);
            EXPECT_EQ(failures[0].result(), c.spoiled == Names::Device ? kUnknownDevice : kLineNotOpen);
        }
    }
    // A refused handle costs the client one failure answer and not its session, even after all
    // these rows.
    EXPECT_EQ(state(), CTIHandler::ready());
}

TEST_F(SessionRequests, AClosedDeviceOrLineIsNoLongerTheSessions)
{
    const Handles own{ownDevice, ownLine, CCtiApiCallHandle(kCallControl, kCallLeg)};
    for (const char* close : {"device close", "line close"}) {
        SCOPED_TRACE(close);
        // Found by name in the shared table, so the ASSERT below catches a row that was renamed.
        const RowCase* closing = nullptr;
        for (const RowCase& c : kRows)
            if (std::string(c.name) == close) closing = &c;
        ASSERT_NE(closing, nullptr);
        EXPECT_NE(passOn(closing->frame(1, own)), nullptr);
        // A device's handle goes with the manager's answer to its close.
        if (std::string(close) == "device close") {
            // The two handles end at different moments. A line's is gone as soon as its close has
            // been passed on; a device's stays the session's until the manager confirms, so the
            // confirmation is played here before the second close.
            CtiDeviceCloseDeviceRes closed;
            closed.mDeviceHandle = ownDevice;
            probe("CTIDeviceLineMgr").output(closed, sessionPid, kNormalPriority);
            rt.drain();
        }
        socket().received.clear();
        // The same close again, under a new number, is now answered as unknown and doesn't reach
        // the manager.
        EXPECT_EQ(passOn(closing->frame(2, own)), nullptr);
        EXPECT_EQ(writtenWithPdu(kPduFailure).size(), 1u);
    }
}

// The bridge is given a second less than the client's request timeout, at
// most 15; a timeout of 1 second or none gives it 5.
TEST_F(SessionRequests, MediaToTheBridgeGetsATimeoutBelowTheRequestTimeout)
{
    // Worked through: 2 gives 1, 5 gives 4 and 15 gives 14, each one less. 16 gives 15, which is
    // the limit, and 30 would give 29 but is held to 15. 0 and 1 would leave nothing, so 5 is
    // used.
    const struct {
        unsigned requestTimeout;
        int32_t bridge;
    } cases[] = {{0, 5}, {1, 5}, {2, 1}, {5, 4}, {16, 15}, {15, 14}, {30, 15}};
    const Handles own{ownDevice, ownLine, CCtiApiCallHandle(kCallControl, kCallLeg)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requestTimeout);
        // Changed while the session runs, so the value has to be read for each request and not
        // once when the session starts.
        MmmanService::setCTIRequestTimeout(c.requestTimeout);
        const SdlSignal* s = passOn(callFrame(267, 36, 5, own).text(60, "8888").bytes());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(as<CtiCallStartSendMediaToBIBReq>(*s).mTimeout, c.bridge);
    }
    // The timeout is shared by the whole process and would otherwise carry over into the tests
    // that follow.
    MmmanService::restoreInitialValues();
}

// A pickup notification without a group is answered at once with 0x8CCC00B4
// under its number; nothing reaches the pickup manager.
TEST_F(SessionRequests, APickupNotificationWithoutAGroupIsAnsweredAtOnce)
{
    constexpr uint32_t kNoGroup = 0x8CCC00B4;
    const struct {
        const char* name;
        // Each request is answered with its own response, whose number is one above the request's:
        // 260 for 259 and 262 for 261.
        uint32_t pdu, answerPdu;
    } cases[] = {{"register", 259, 260}, {"unregister", 261, 262}};
    uint32_t sequence = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        socket().received.clear();
        // Null because the request stops in the session. The probe watched is the pickup
        // manager's, where the two pickup rows of the table do arrive.
        EXPECT_EQ(passOn(pickupFrame(c.pdu, ++sequence).bytes(), "CTIPickupMgr"), nullptr);
        const auto answers = writtenWithPdu(c.answerPdu);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].requestId(), sequence);
        EXPECT_EQ(answers[0].result(), kNoGroup);
        // The refusal uses the request's own response PDU, so the generic failure mustn't be sent
        // besides it.
        EXPECT_TRUE(writtenWithPdu(kPduFailure).empty());
    }
}

// The pickup manager's answer reaches the client with its result.
TEST_F(SessionRequests, ThePickupManagersAnswerReachesTheClient)
{
    CtiProviderPickupNotificationRegisterResponse answer;
    // No request with the number 44 was sent in this test. The session takes the number from the
    // answer itself and doesn't need to have kept one.
    answer.mAsyncResp = 44;
    answer.mCtiHandlerPid = sessionPid;
    answer.mResult = 0x8CCC00FD;
    probe("CTIPickupMgr").output(answer, sessionPid, kNormalPriority);
    rt.drain();
    const auto answers = writtenWithPdu(260);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requestId(), 44u);
    EXPECT_EQ(answers[0].result(), 0x8CCC00FDu);
}

// A digit above 16 refuses the whole request: nothing goes on.
TEST_F(SessionRequests, ADtmfDigitAbove16IsRefusedAndNothingPassedOn)
{
    const Handles own{ownDevice, ownLine, CCtiApiCallHandle(kCallControl, kCallLeg)};
    // The 17 stands between two valid digits, so the list has to be checked to its end before
    // anything is sent; the 1 before it doesn't go out either.
    EXPECT_EQ(passOn(callFrame(68, 40, 31, own).array(52, {1, 17, 2}, 4).bytes()), nullptr);
    const auto failures = writtenWithPdu(kPduFailure);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].requestId(), 31u);
    EXPECT_EQ(failures[0].result(), 0x8CCC0097u);
}

// A registration whose media has a fixed port keeps the client's destination.
TEST_F(SessionRequests, AStaticMediaRegistrationKeepsItsDestination)
{
    // Media mode 1, the last argument, is the one difference that counts from the device register
    // row, where mode 2 loses the address and the port.
    const SdlSignal* s = passOn(registerFrame(9, "CTIPORT2", 0x0200007F, 30000, 1).bytes());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(as<CtiDeviceOpenDeviceReq>(*s).mRtpDestination.mIpAddr, 0x0200007Fu);
    EXPECT_EQ(as<CtiDeviceOpenDeviceReq>(*s).mRtpDestination.mRtpPortNumber, 30000u);
}

// A failed open gives the session nothing to name.
TEST_F(SessionRequests, AFailedOpenAddsNoHandle)
{
    CtiDeviceOpenDeviceRes failed;
    failed.mDeviceHandle = CCtiApiDeviceHandle(provider, kOwnDevice + 5);
    // The handle in this answer looks valid and carries the session's own provider id; the result
    // alone must keep it out of the session's table.
    failed.mOpenResult = kUnknownDevice;
    sendSignal(failed);
    socket().received.clear();
    const Handles named{failed.mDeviceHandle, ownLine, {}};
    // A plain device state request on that handle is refused like one on a device that was never
    // opened.
    EXPECT_EQ(passOn(deviceFrame(210, 12, 3, named).bytes()), nullptr);
    ASSERT_EQ(writtenWithPdu(kPduFailure).size(), 1u);
    EXPECT_EQ(writtenWithPdu(kPduFailure)[0].result(), kUnknownDevice);
}

// User-to-user data is bytes: every byte the client sent travels, zero bytes
// too, with the count it gave, cut at 1,024.
TEST_F(SessionRequests, UserToUserDataTravelsAsBytesWithItsLength)
{
    const struct {
        const char* name;
        // A std::string with an explicit length, so that the zero byte in the first case counts as
        // one of the five.
        std::string data;
        uint32_t count;
    } cases[] = {
        {"a zero byte inside", std::string("ab\0de", 5), 5},
        {"above the capacity", std::string(2000, 'Z'), 1024},
        {"none", "", 0},
    };
    const Handles own{ownDevice, ownLine, CCtiApiCallHandle(kCallControl, kCallLeg)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two requests carry this data. In the transfer the call's own handle comes first and
        // moves what follows by 8 bytes: the global call from 44 to 52 and the data from 68 to 76.
        for (bool transfer : {false, true}) {
            const std::string frame =
                transfer ? callFrame(82, 56, 4, own).handle(52, kCallControl, 902).bytes(76, c.data).bytes()
                         : lineFrame(43, 60, 4, own).handle(44, kCallControl, 902).bytes(68, c.data).bytes();
            const SdlSignal* s = passOn(frame);
            ASSERT_NE(s, nullptr);
            const CtiUserToUserData& u = transfer ? as<CtiLineCallTransferSetupReq>(*s).mCallParms.userData
                                                  : as<CtiLineCallInitiateReq>(*s).mCallParms.userData;
            EXPECT_EQ(u.mCount, c.count);
            // Compares only the bytes that were kept: 1,024 of the 2,000, and none at all when the
            // count is 0. The index is printed with the first byte that differs.
            for (uint32_t i = 0; i < c.count; ++i) ASSERT_EQ(u.mData[i], static_cast<unsigned char>(c.data[i])) << i;
        }
    }
}

// Outside ready the requests are not passed on.
TEST_F(SessionTest, DeviceRequestsBeforeReadyAreNotPassedOn)
{
    createSession();
    session()->setHeartbeatIntervals(10);
    // The handle was never opened either, but the session hasn't reached ready, and that state is
    // what this case is about.
    const Handles named{CCtiApiDeviceHandle(1, kOwnDevice), {}, {}};
    const std::string f = deviceFrame(210, 12, 5, named).bytes();
    sendFrame(std::vector<unsigned char>(f.begin(), f.end()));
    EXPECT_TRUE(probe("CTIDeviceLineMgr").received.empty());
}

// The session starts from the nodes the manager handed it, and follows the
// links from there.
TEST_F(SessionTest, ASessionStartsFromTheCallControlNodesItIsHanded)
{
    CtiHandlerCreateArgs args;
    args.parent = probe("Plexor").processId();
    args.connHandle.mConnectionPid = socket().processId();
    args.connHandle.mConnectionType = session::kConnectionTcp;
    // Node 3 is in service, and node 4 has been and is no longer. The session has to take over
    // both facts, not just the nodes that are up.
    args.zqList.NodeInSvc(3);
    args.zqList.NodeInSvc(4);
    args.zqList.NodeOutOfSvc(4);
    // Creates the session from the manager's arguments and not through the fixture's
    // createSession, because the node list is part of what is handed over.
    sessionPid = CTIHandler::createForConnection(args);
    ASSERT_FALSE(sessionPid.isNull());
    rt.drain();
    EXPECT_EQ(session()->zqList().GetZqList(), args.zqList.GetZqList());
    EXPECT_EQ(session()->zqList().GetCurrentNode(), 3u);
    session()->setHeartbeatIntervals(10);
    // Goes to ready directly, without a login, since the test is about the links alone.
    session()->enterReady();
    SdlLinkOOS down;
    down.sdlLinkId = SdlLinkId{3, 100};
    sendSignal(down);
    EXPECT_FALSE(session()->zqList().IsNodeInService(3));
    // Node 4 was already out when the session started, so losing node 3 leaves none to choose and
    // the current node becomes 0.
    EXPECT_EQ(session()->zqList().GetCurrentNode(), 0u);
}

// A link to a node going out of service closes the provider of a client
// that came over a link from that node, and only that one.
TEST_F(SessionTest, ALinkOutOfServiceClosesOnlyAClientFromThatNode)
{
    // The client's node is taken from its socket's process id, which is what the node of the
    // failed link is matched with.
    const uint32_t ownNode = socket().processId().nodeId();
    // Closing needs both conditions, a connection over SDL and the same node. The second and third
    // rows each break one of them.
    const struct {
        const char* name;
        uint32_t connectionType;
        uint32_t node;
        bool closes;
    } cases[] = {
        {"an SDL client's node", session::kConnectionSdl, ownNode, true},
        {"another node", session::kConnectionSdl, ownNode + 1, false},
        {"a socket client", session::kConnectionTcp, ownNode, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTIHandlerArgs args;
        args.parent = probe("Plexor").processId();
        args.connection.mConnectionPid = socket().processId();
        args.connection.mConnectionType = c.connectionType;
        args.alarms = alarms;
        sessionPid = CTIHandler::create(args);
        ASSERT_FALSE(sessionPid.isNull());
        rt.drain();
        session()->setHeartbeatIntervals(10);
        session()->enterReady();
        rt.drain();
        SdlLinkOOS down;
        down.sdlLinkId = SdlLinkId{c.node, 100};
        sendSignal(down);
        // One comparison covers both directions: the session must close where the row says so and
        // must stay open where it doesn't.
        EXPECT_EQ(state() == CTIHandler::shutting_down(), c.closes);
        // The link comes back before the session is stopped. Nothing is expected of it beyond
        // being taken in, also by a session that is already closing.
        SdlLinkISV up;
        up.sdlLinkId = SdlLinkId{c.node, 100};
        sendSignal(up);
        // Stopped in every row, closed or not, so that the next one creates its session after the
        // old one has gone.
        session()->stopProcess();
        rt.drain();
    }
}
