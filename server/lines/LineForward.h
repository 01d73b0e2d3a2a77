#pragma once
// What a line keeps while call forward, message waiting and the intercom
// speed dial wait for call control's digit analysis, and the search-space
// rules of forward all.

#include <cstdint>
#include <list>
#include <string>

#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/ccvalues/CcPtyNum.h"

namespace lineforward {

// The forward types of an entry.
enum : uint32_t {
    kAllOff = 0,
    kAllOn = 1,
    kBusyOn = 2,
    kBusyOff = 3,
    kNoAnswerOn = 4,
    kNoAnswerOff = 5,
};
inline bool isOn(uint32_t type) { return type != kAllOff && type != kBusyOff && type != kNoAnswerOff; }

// What a digit-analysis answer settles.
enum RequestType : uint32_t {
    kNoRequest = 0,
    kForwardRequest = 1,
    kMessageWaitingRequest = 2,
    kIntercomSpeeddialRequest = 3,
};

// One entry waiting for a digit-analysis answer.
struct SeqNoNode {
    uint32_t dwSequenceNumber = 0;
    std::string cFwdSrc;
    uint32_t dwLampMode = 0;
    CtiMessageCounts voice, highPriorityVoice, fax, highPriorityFax;
    RequestType reqType = kNoRequest;
};

// A set-forward waiting for its digit analysis.
struct CFwdPendingReqNode {
    uint32_t dwSequenceNumber = 0;
    uint32_t dwNFwdEntries = 0;
    uint32_t dwNPendingDaReq = 0;
    CtiForwardEntries cfwdDestn;
    CCtiApiLineHandle lineHandle;
    bool daResFailed = false;
    bool awaitingDatabase = false;   // the write is sent, its answer not in yet
};

// The one set-forward of a line that waits for the search spaces.
struct SetForwardDestReq {
    uint32_t mAppRequestId = 0;
    uint32_t mLocalRequestId = 0;
    uint32_t mLength = 0;
    CtiForwardEntries mForwardInfo;
    CCtiApiLineHandle mLineHandle;
};

// The line's data a set-forward or a digit-analysis answer needs.
struct LineCallForwardInfo {
    std::string mFullyQualifiedDirNum;
    std::string mPath;
    std::string mPartition;
    std::string mPartitionSearchSpace;
    std::string mFWDAllCSS;
    std::string mFWDAllsCSS;
    int32_t mtkCFACSSActivationPolicy = 0;
    std::string mDirectoryNumber;
};

// The line's own policy when it is 1 or 2, otherwise the service
// parameter's, read now.
int32_t effectivePolicy(int32_t linePolicy);
// The search space a forward destination is analysed in.
std::string daSearchSpace(const LineCallForwardInfo& info);
// The two search spaces written with forward all.
void databaseSearchSpaces(const LineCallForwardInfo& info, std::string& css, std::string& secondary);

}  // namespace lineforward
