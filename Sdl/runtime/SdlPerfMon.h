/*
 * Keeps one monitor's names, counters, throttling flag and queue pointer; the class stores and
 * returns these values and computes none of them. The fields are public, so code outside the class
 * can change them without the setters.
 */
#pragma once
// Per-queue performance monitor that the router and threaded processes can
// carry, and the runtime's post-signal analysis point.

#include <list>
#include <string>

class SdlMsgQueueBase;

enum CodeYellowType : int {
    kNoCodeYellow = 0,
    kCodeYellow1 = 1,
    kCodeYellow2 = 2,
    kCodeYellow3 = 3,
};

class SdlPerfMon {
public:
    SdlPerfMon(const char* consoleName, const char* alarmName, CodeYellowType type);

    const std::string& consoleName() const { return mConsoleName; }
    const std::string& alarmName() const { return mAlarmName; }
    CodeYellowType codeYellowType() const { return mCodeYellowType; }
    bool getCallThrottlingFlag() const { return mCallThrottlingFlag; }
    void setCallThrottlingFlag(bool flag) { mCallThrottlingFlag = flag; }
    // Stores the pointer without taking ownership: the class has no destructor that deletes the
    // queue, so the queue has to outlive its use through queue().
    void attachQueue(SdlMsgQueueBase* queue) { mQueue = queue; }
    SdlMsgQueueBase* queue() const { return mQueue; }

    std::list<int> mDelaySamples;
    int mAverageExpectedDelay = 0;
    int mTotalCodeYellowEntries = 0;
    int mTotalCodeYellowExits = 0;
    int mCallsRejected = 0;
    int mCount = 0;
    int mCodeRedEntry = 0;
    bool mRegressionTest = false;
    long mCodeYellowEntryTime = 0;
    bool mCallThrottlingFlag = false;
    SdlMsgQueueBase* mQueue = nullptr;
    long mTimeValue = 1000;
    std::string mConsoleName;
    std::string mAlarmName;
    CodeYellowType mCodeYellowType;
};

// The analysis point after each handled signal is never taken.
bool will_post_signal_analysis();
// Returns 0 and leaves out unwritten, so a caller that reads the buffer must have filled it
// beforehand.
int post_signal_analysis(void* context, const char* text1, const char* text2, const char* text3, const char* text4,
                         char* out, const char* text5, const char* text6, const char* text7);
