#pragma once
// The controller of the SDI trace settings: Read takes the settings from
// its source, Init applies them to the base SDI object of its configuration
// instance (file output, masks, level, display flags, identity texts,
// device filter). A failed read keeps every earlier setting and records its
// result code. Used from one thread at a time.
//
// The periodic settings thread is not part of this build: a controller
// asked for one reads and applies once, like one without it.

#include <memory>
#include <string>

#include "SDITrace/SDIBaseConfigData.h"
#include "SDITrace/SDIFile.h"
#include "SDITrace/SDIGOFSingleton.h"

// The trace name last read.
extern char SDI_TraceNameHere[20];

class SDIControlBase {
public:
    SDIControlBase(const char* traceName, SDI_SystemBitType ownMask, bool reread, bool systemTypeInName,
                   bool pidInName, bool processNameInName, _SDIConfigInstanceID_ instance, bool settingsThread);
    virtual ~SDIControlBase();
    SDIControlBase(const SDIControlBase&) = delete;
    SDIControlBase& operator=(const SDIControlBase&) = delete;

    virtual int Read() = 0;
    // Applies the settings to the trace object; returns 0.
    int Init();

    // The trace object of this controller's instance.
    SDIBase* traceObject() const;
    // The file output this controller created and still holds, if any.
    SDIFile* fileSink() const { return mFile; }
    const SDITraceSettings& settings() const { return mSettings; }
    bool printHeader() const { return mPrintHeader; }
    int IsError() const { return mResult; }

protected:
    void dropFileSink();

    SDITraceSettings mSettings;
    bool mReread;
    bool mPrintHeader = true;
    SDIFile* mFile = nullptr;
    bool mSystemTypeInName;
    bool mPidInName;
    bool mProcessNameInName;
    SDI_SystemBitType mOwnMask;
    int mResult = 0;
    std::string mSystemName;
    std::string mName;
    _SDIConfigInstanceID_ mInstance;
    bool mSettingsThread;
};

class SDIControl : public SDIControlBase {
public:
    SDIControl(const char* traceName, SDI_SystemBitType ownMask, bool reread, int maxWaitSeconds,
               bool systemTypeInName, bool pidInName, bool processNameInName, _SDIConfigInstanceID_ instance,
               const char* hostName, bool settingsThread);
    ~SDIControl() override;

    // First read, retried up to the maximum wait (one second apart), and
    // first apply; returns the result code.
    int init(SDIBaseConfigData* source);
    // One read from the source; on success the controller takes its
    // settings, on failure it keeps its own. The code is also kept.
    int Read() override;
    // Read and, when it succeeded, Init; logs and returns the read's code.
    int RereadNow();

    const std::string& hostName() const { return mHostName; }
    // Retries of init sleep through this (a second each); tests replace it.
    void setRetrySleep(void (*sleeper)()) { mSleep = sleeper; }

private:
    // The settings of a read that gave code applied when it succeeded; the
    // start and every re-read end here. Returns the code.
    int applyRead(int code);

    std::string mHostName;
    bool mReady = false;
    int mMaxWait;
    SDIBaseConfigData* mSource = nullptr;
    void (*mSleep)();
};
