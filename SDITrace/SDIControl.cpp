/*
 * Carries trace settings from a configuration source to the trace object of one instance. init
 * repeats Read until it succeeds or the retries run out, and RereadNow reads once; both then go
 * through applyRead, which calls Init only after a good read. Read replaces mSettings, and Init
 * pushes them to the trace object and creates, renames or drops the file sink mFile.
 * SDI_TraceNameHere is one global shared by the controllers: Read fills it and Init uses it, so
 * Read has to come first.
 */
#include "SDITrace/SDIControl.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "SDITrace/SDIBaseFileDirect.h"
#include "SDITrace/SDILogEvent.h"
#include "SDITrace/SDIScope.h"

char SDI_TraceNameHere[20] = "";

namespace {

constexpr size_t kNameMax = 500;
constexpr size_t kSystemNameMax = 80;
constexpr size_t kHostNameMax = 99;

// Looks at no more than max characters, so a longer text is cut: 100 characters with a max of 80
// give the first 80. Null gives an empty string.
std::string cut(const char* text, size_t max) { return text == nullptr ? std::string() : std::string(text, strnlen(text, max)); }

void sleepOneSecond() { sleep(1); }

unsigned threadId() { return static_cast<unsigned>(syscall(SYS_gettid)); }

}  // namespace

SDIControlBase::SDIControlBase(const char* traceName, SDI_SystemBitType ownMask, bool reread, bool systemTypeInName,
                               bool pidInName, bool processNameInName, _SDIConfigInstanceID_ instance,
                               bool settingsThread)
    : mReread(reread), mSystemTypeInName(systemTypeInName), mPidInName(pidInName),
      mProcessNameInName(processNameInName), mOwnMask(ownMask), mName(cut(traceName, kNameMax)),
      mInstance(instance), mSettingsThread(settingsThread)
{
    SDIGOFSingleton<SDIBase>::ensure(instance);
    SDIScope scope(mInstance, "SDIControlBase::SDIControlBase", mOwnMask);
}

SDIControlBase::~SDIControlBase()
{
    {
        // The inner block ends this scope object before the closing log line is written.
        SDIScope scope(mInstance, "SDIControlBase::~SDIControlBase", mOwnMask);
        dropFileSink();
    }
    SDILogEvent::LogEvent(SDILog_Debug, "SDI trace Terminated");
}

SDIBase* SDIControlBase::traceObject() const { return SDIGOFSingleton<SDIBase>::forScope(mInstance); }

void SDIControlBase::dropFileSink()
{
    if (mFile == nullptr) return;
    SDIBase* t = SDIGOFSingleton<SDIBase>::live(mInstance);
    if (t == nullptr) {
        // The trace object went first, with the outputs it held.
        mFile = nullptr;
        return;
    }
    // A direct-file object owns the sinks added to it and lets them go itself.
    bool ownedByTraceObject = t->supportsDirectOutput();
    // Ownership has to be asked before this call, and an owned sink must not be touched after it:
    // removing it may already have deleted it. A sink the trace object does not own is only
    // unlisted and is deleted here.
    t->remove(mFile);
    if (!ownedByTraceObject) delete mFile;
    mFile = nullptr;
}

int SDIControlBase::Init()
{
    SDIScope scope(mInstance, mOwnMask, "SDIControlBase::Init(%x)", threadId());
    SDIBase* t = traceObject();
    if (t == nullptr) return 0;
    SDITraceSettings& s = mSettings;

    // Switching off clears the masks, level and device filters and lets the file go. Names,
    // display flags and the rest stay on the trace object as they were.
    if (!s.traceEnabled) {
        t->setMask(0);
        t->setEnabled(false);
        t->setUserCategory(0);
        t->setTraceLevel(0);
        t->setDeviceNameTrace(false);
        t->setDeviceTypeTrace(false);
        dropFileSink();
        return 0;
    }

    t->setName(mName.c_str());
    // An existing sink is kept and just given the new path. Without one, a sink is created only if
    // numFiles is above zero; otherwise fileOutput is turned off in the controller's own copy, and
    // settings() shows that until the next good read.
    if (s.fileOutput) {
        if (mFile != nullptr) {
            mFile->FileName(s.traceFilePath.c_str());
        } else if (s.numFiles > 0) {
            mFile = new SDIFile(s.traceFilePath.c_str(), SDI_TraceNameHere, 0);
            // From here a trace object with direct output owns the sink, and mFile is only a
            // borrowed pointer to it. dropFileSink tells the two cases apart.
            t->add(mFile);
            mFile->FinalPath(s.finalPath.c_str());
        } else {
            s.fileOutput = false;
        }
    } else {
        dropFileSink();
    }
    // The line limit is passed on only when line counting is supported: 10000 lines per file with
    // supportLineCount off arrives as 0. The size limit is passed either way.
    if (s.numFiles > 0 && mFile != nullptr)
        mFile->SetRollingFile(s.numFiles, s.supportLineCount && s.linesPerFile > 0 ? s.linesPerFile : 0,
                              s.fileSizeMB);

    t->setMask(s.traceMask);
    t->setUserCategory(s.userCategories);
    t->setTraceLevel(s.traceLevel);
    t->setShowTimeEnabled(s.showTime);
    t->setIncludeSuffix(s.includeSuffix);
    t->setShowTraceLevelEnabled(s.showTraceLevel);
    t->setShowUserMaskEnabled(s.showUserMask);
    t->setSupportNumLines(s.supportLineCount);
    t->setUserBitmaskEnabled(true);
    // When tracing was off, the mask, categories and level are in place before this turns it on
    // again.
    t->setEnabled(true);
    t->setPrintHeader(mPrintHeader);
    t->setVersion(s.version.c_str());
    t->setCompressionEnabled(s.compressionEnabled);
    t->setClusterID(s.clusterId.c_str());
    t->setNodeID(s.nodeName.c_str());
    t->setSystemName(mSystemName.c_str());
    t->setDeviceNameTrace(s.deviceNameFilter);
    t->setDeviceTypeTrace(s.deviceTypeFilter);
    t->setNonDeviceIncld(s.nonDeviceTraces);
    t->setXmlTrace(false);
    if (s.deviceNameFilter) {
        // setDeviceList takes an array of char pointers, so one is built over the strings in
        // mSettings.devices. The array itself lasts only for this block. With the filter off, no
        // new list is sent.
        std::vector<char*> names;
        for (std::string& d : s.devices) names.push_back(d.data());
        t->setDeviceList(names.data(), static_cast<unsigned>(names.size()));
    }
    // Replaces the constructor's name set at the top, which a sink created above has already
    // received through add, with the trace name from the last read.
    t->setName(SDI_TraceNameHere);
    return 0;
}

SDIControl::SDIControl(const char* traceName, SDI_SystemBitType ownMask, bool reread, int maxWaitSeconds,
                       bool systemTypeInName, bool pidInName, bool processNameInName, _SDIConfigInstanceID_ instance,
                       const char* hostName, bool settingsThread)
    : SDIControlBase(traceName, ownMask, reread, systemTypeInName, pidInName, processNameInName, instance,
                     settingsThread),
      mMaxWait(maxWaitSeconds), mSleep(sleepOneSecond)
{
    SDIScope scope(mInstance, "SDIControl::SDIControl", mOwnMask);
    // The code stored here makes init return before it reads, so a controller without a name
    // applies no settings.
    if (traceName == nullptr) {
        SDILogEvent::LogEvent(SDILog_Error, "SDIControl::SDIControl()-(traceName == 0)");
        mResult = kSDIConfigNoName;
        return;
    }
    // The log source name is set only by the application's own instance; other instances leave it
    // alone.
    if (instance == SDI_CIID_APP) SDILogEvent::setSourceName(cut(traceName, kSystemNameMax).c_str());
    mSystemName = cut(traceName, kSystemNameMax);
    SDI_TraceNameHere[0] = '\0';
    mResult = kSDIConfigOk;
    mReady = false;
    mHostName = cut(hostName, kHostNameMax);
}

SDIControl::~SDIControl() { SDIScope scope(mInstance, "SDIControl::~SDIControl()", mOwnMask); }

int SDIControl::init(SDIBaseConfigData* source)
{
    mSource = source;
    if (mSource == nullptr) {
        mResult = kSDIConfigNoSource;
        return mResult;
    }
    if (mResult != kSDIConfigOk) return mResult;
    int code = Read();
    // mMaxWait counts the retries, not the reads: 3 allows four reads with three sleeps between
    // them, and 0 allows a single read.
    for (int retry = 0; code != kSDIConfigOk && retry < mMaxWait; ++retry) {
        mSleep();
        code = Read();
    }
    // Init is skipped after a failure, so the trace object keeps what it had.
    if (code != kSDIConfigOk) return code;
    mReady = true;
    return applyRead(code);
}

int SDIControl::Read()
{
    SDIScope scope(mInstance, "SDIControl::ReadDatabase", mOwnMask);
    if (mSource == nullptr) {
        mResult = kSDIConfigNoSource;
        return mResult;
    }
    int code = mSource->Read();
    // The code is recorded even for a failed read, while the settings below are touched only after
    // a good one.
    mResult = code;
    if (code != kSDIConfigOk) return code;

    const SDITraceSettings& from = *mSource;
    // Compared before mSettings is overwritten, as afterwards there would be no old values to
    // compare with. The header is asked for when level, cluster or node changed.
    mPrintHeader = from.traceLevel != mSettings.traceLevel || from.clusterId != mSettings.clusterId ||
                   from.nodeName != mSettings.nodeName;
    mSettings = from;
    mSettings.version = mSettings.version.substr(0, 79);
    mSettings.nodeName = mSettings.nodeName.substr(0, 80);
    mSettings.clusterId = mSettings.clusterId.substr(0, 80);
    // A host name given to the constructor wins. Otherwise the first non-empty node name read is
    // kept, and later node changes do not alter it.
    if (mHostName.empty()) mHostName = from.nodeName.substr(0, kHostNameMax);
    SDIUtility::safeStrCpy(SDI_TraceNameHere, from.traceName.c_str(), sizeof SDI_TraceNameHere);
    // Recomputed from level and categories, so a mask delivered by the source is not relied on.
    mSettings.traceMask = SDITraceSettings::maskOf(mSettings.traceLevel, mSettings.userCategories);
    SDILogEvent::LogEvent(SDILog_Debug, "SDIControl::Read successful. ApplicationID=%s", mSystemName.c_str());
    return kSDIConfigOk;
}

int SDIControl::applyRead(int code)
{
    if (code != kSDIConfigOk) return code;
    Init();
    return kSDIConfigOk;
}

int SDIControl::RereadNow()
{
    const int code = applyRead(Read());
    SDILogEvent::LogEvent(SDILog_Information, "SDIControl::RereadNow called. Return code = %d", code);
    return code;
}
