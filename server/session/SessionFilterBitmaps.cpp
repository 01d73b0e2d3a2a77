#include "server/session/SessionFilterBitmaps.h"

#include <initializer_list>

namespace session {

namespace {

typedef CCtiApiDeviceEventFilter DeviceFilter;
typedef CCtiApiLineEventFilter LineFilter;

// The device mask's bit of each flag, in the record's order; most are the
// flag's own position, a few events sit elsewhere in the mask.
struct DeviceBit {
    bool DeviceFilter::*flag;
    unsigned bit;
};
constexpr DeviceBit kDeviceBits[] = {
    {&DeviceFilter::bDeviceModeChanged, 0},
    {&DeviceFilter::bKeyPressed, 1},
    {&DeviceFilter::bFeatureButtonPressed, 2},
    {&DeviceFilter::bLampModeChanged, 3},
    {&DeviceFilter::bRingModeChanged, 4},
    {&DeviceFilter::bDisplayChanged, 5},
    {&DeviceFilter::bStartTransmission, 6},
    {&DeviceFilter::bStopTransmission, 7},
    {&DeviceFilter::bStartReception, 8},
    {&DeviceFilter::bStopReception, 9},
    {&DeviceFilter::bSoftkeyPressed, 10},
    {&DeviceFilter::bOpenLogicalChannel, 12},
    {&DeviceFilter::bDeviceData, 11},
    {&DeviceFilter::bMediaResourceAllocated, 13},
    {&DeviceFilter::bMediaResourceDeallocated, 14},
    {&DeviceFilter::bMediaResourceUpdated, 15},
    {&DeviceFilter::bMediaConnectionAdded, 16},
    {&DeviceFilter::bMediaConnectionRemoved, 17},
    {&DeviceFilter::bExistingMediaResource, 18},
    {&DeviceFilter::bExistingMediaResourceCompleted, 19},
    {&DeviceFilter::bSnapshotEvents, 25},
    {&DeviceFilter::bReceptionKeyEvent, 27},
    {&DeviceFilter::bTransmissionKeyEvent, 26},
    {&DeviceFilter::bDeviceIdleState, 20},
    {&DeviceFilter::bDeviceActiveState, 21},
    {&DeviceFilter::bDeviceAlertingState, 22},
    {&DeviceFilter::bDeviceHeldState, 23},
    {&DeviceFilter::bDeviceWhisperState, 28},
    {&DeviceFilter::bDeviceDNDStatusChange, 29},
    {&DeviceFilter::bDeviceDNDOptionChange, 30},
    {&DeviceFilter::bDeviceOpenMediaPortForCallEvent, 31},
    {&DeviceFilter::bDeviceMultiMediaStreamsInfo, 32},
    {&DeviceFilter::bDeviceHuntLogStatusChange, 33},
};

// Line events: a flag may stand for several bits.
constexpr unsigned kNoBit = ~0u;
struct LineBits {
    bool LineFilter::*flag;
    unsigned bits[3];
};
constexpr LineBits kLineBits[] = {
    {&LineFilter::bGlobalCallHandleChanged, {0, kNoBit, kNoBit}},
    {&LineFilter::bPartyInfoChanged, {1, kNoBit, kNoBit}},
    {&LineFilter::bCallStateChanged, {2, kNoBit, kNoBit}},
    {&LineFilter::bDtmf, {5, kNoBit, kNoBit}},
    {&LineFilter::bRing, {6, kNoBit, kNoBit}},
    {&LineFilter::bLineForwardStatus, {7, kNoBit, kNoBit}},
    {&LineFilter::bExistingCallEvent, {8, kNoBit, kNoBit}},
    {&LineFilter::bNewCallEvent, {9, kNoBit, kNoBit}},
    {&LineFilter::bTransferStarted, {11, kNoBit, kNoBit}},
    {&LineFilter::bTransferEnded, {12, kNoBit, kNoBit}},
    {&LineFilter::bTransferFailed, {13, kNoBit, kNoBit}},
    {&LineFilter::bConferenceStarted, {14, kNoBit, kNoBit}},
    {&LineFilter::bConferenceEnded, {15, kNoBit, kNoBit}},
    {&LineFilter::bConferenceFailed, {16, kNoBit, kNoBit}},
    {&LineFilter::bBargeStarted, {17, kNoBit, kNoBit}},
    {&LineFilter::bBargeEnded, {18, kNoBit, kNoBit}},
    {&LineFilter::bCBargeStarted, {19, kNoBit, kNoBit}},
    {&LineFilter::bCBargeEnded, {20, kNoBit, kNoBit}},
    {&LineFilter::bPrivacyChanged, {21, kNoBit, kNoBit}},
    {&LineFilter::bCallSelectChanged, {22, kNoBit, kNoBit}},
    {&LineFilter::bExistingCallCompleted, {24, kNoBit, kNoBit}},
    {&LineFilter::bHoldReversion, {27, kNoBit, kNoBit}},
    // The intercom speed-dial change and its failed restoration.
    {&LineFilter::bFlag28, {29, kNoBit, kNoBit}},
    {&LineFilter::bFlag29, {30, kNoBit, kNoBit}},
    {&LineFilter::bMonitoringStarted, {31, kNoBit, kNoBit}},
    {&LineFilter::bMonitoringEnded, {32, kNoBit, kNoBit}},
    {&LineFilter::bRecordingStarted, {33, kNoBit, kNoBit}},
    {&LineFilter::bRecordingEnded, {34, kNoBit, kNoBit}},
    {&LineFilter::bCallAttributeInfo, {35, 36, 37}},
    {&LineFilter::bCallSecurityStatusUpdate, {38, kNoBit, kNoBit}},
    {&LineFilter::bCallPresentEvent, {39, kNoBit, kNoBit}},
    {&LineFilter::bCallFeatureCancelledEvent, {40, kNoBit, kNoBit}},
    {&LineFilter::bLineParkStatusEvent, {41, kNoBit, kNoBit}},
    {&LineFilter::bLineHuntCallStatusEvent, {42, kNoBit, kNoBit}},
    {&LineFilter::bMonitorTerminatedEvent, {43, kNoBit, kNoBit}},
    {&LineFilter::bCallOrphanStatusEvent, {44, kNoBit, kNoBit}},
    {&LineFilter::bCallMonitorUpdatedEvent, {45, kNoBit, kNoBit}},
    {&LineFilter::bSendMediaToBIBEvents, {46, kNoBit, kNoBit}},
    {&LineFilter::bPlayAnnouncementEvents, {47, kNoBit, kNoBit}},
    {&LineFilter::bCallRecordingFailedEvent, {48, kNoBit, kNoBit}},
};

// Closes of the line and its calls always reach the client.
constexpr unsigned kLineClose = 3, kCallClose = 4;
// The tone word: all ones asks for every tone; otherwise its bits ask for
// single ones.
constexpr uint32_t kAllTonesWord = 0xFFFFFFFF;
constexpr uint32_t kFacCmcTone = 1, kCallWaitingTone = 2;
constexpr unsigned kAllTones = 10, kFacCmc = 25, kCallWaiting = 26, kIntercom = 28;

}  // namespace

void buildDeviceFilterBitmap(const CCtiApiDeviceEventFilter& filter, StationDeviceFilterBitmap& out)
{
    out = StationDeviceFilterBitmap();
    for (const DeviceBit& b : kDeviceBits)
        if (filter.*b.flag) out.set(b.bit);
}

void buildLineFilterBitmap(const CCtiApiLineEventFilter& filter, LineEventFilterBitmap& out)
{
    out.clear();
    for (const LineBits& b : kLineBits)
        if (filter.*b.flag)
            for (unsigned bit : b.bits)
                if (bit != kNoBit) out.set(bit);
    for (unsigned bit : {kLineClose, kCallClose}) out.set(bit);
    const uint32_t tones = filter.dwToneChanged;
    if (tones == kAllTonesWord) {
        out.set(kAllTones);
    } else if (tones != 0) {
        if (tones & kFacCmcTone) out.set(kFacCmc);
        if (tones & kCallWaitingTone) out.set(kCallWaiting);
        if (tones & (kFacCmcTone | kCallWaitingTone)) out.set(kIntercom);
    }
}

}  // namespace session
