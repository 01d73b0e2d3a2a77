// The file header line (zone, date, identity, host, start time, file
// number) and the lines that open and close the application's trace.
#include "Sdl/runtime/SdlSystemLog.h"

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLogShared.h"

// Returns a filled line that is not yet queued, or null if none could be had; the caller must
// enqueue it. The line type is a command to the writer: writeToFile opens a new trace file on
// either type, and with cleanRequest it removes the old files first.
SdlTraceLine* SdlSystemLog::formatFileHeader(bool cleanRequest)
{
    SdlTraceLine* l = takeLine(true, false, mLogMutex.heldByMe());
    if (!l) return nullptr;
    SdlRecursiveSpinLockGuard g(mLogMutex);
    // Counted only once a line is in hand, so a failed attempt uses up no number.
    ++mFileCount;
    l->beginTraceLineDefinition(false, label(FileHead),
                                cleanRequest ? SdlTraceLine::FILE_HEAD_WITH_CLEAN_REQ : SdlTraceLine::FILE_HEAD);
    timeval now;
    tm local;
    mTimeOfDay.gettimeofday(now, local);
    // Seconds become minutes: -12600 gives -210, written as a minus sign, then 3 hours and 30
    // minutes. The sign goes out before the value is negated, as the unsigned casts below need a
    // positive number.
    long offset = local.tm_gmtoff / 60;
    l->addData("UTC:");
    l->addData(offset < 0 ? '-' : '+');
    if (offset < 0) offset = -offset;
    l->uLongToA(static_cast<unsigned long>(offset / 60), 2);
    l->addData(':');
    l->uLongToA(static_cast<unsigned long>(offset % 60), 2);
    l->addData(',');
    l->addData("Date: ");
    l->addData(mTimeOfDay.getTimestamp_YYYYMD(false), 10);
    l->addData(", AppName: ");
    l->addData(sdlRuntime().identity().appName);
    l->addData(", AppId: ");
    l->addData(sdlRuntime().appId());
    l->addData(", AppNodeId: ");
    l->addData(sdlRuntime().nodeId());
    l->addData(", AppVersion: ");
    l->addData(sdlRuntime().identity().appVersion);
    l->addData(", HostName: ");
    l->addData(mLocalHostName);
    l->addData(", HostIPAddress: ");
    l->addData(mLocalServerIp);
    l->addData(", AppStartTime: ");
    // The tm fields count years from 1900 and months from 0, hence the + 1900 here and the + 1
    // below.
    l->uLongToA(static_cast<unsigned long>(mStartTime.tm_year + 1900));
    const struct {
        char separator;
        int value;
    } parts[] = {{'/', mStartTime.tm_mon + 1}, {'/', mStartTime.tm_mday}, {' ', mStartTime.tm_hour},
                 {':', mStartTime.tm_min},     {':', mStartTime.tm_sec}};
    for (const auto& p : parts) {
        l->addData(p.separator);
        l->uLongToA(static_cast<unsigned long>(p.value), 2);
    }
    l->addData(", FileNumber: ");
    // Counts headers formatted, unlike the index in the file name, which nextFileIndex starts
    // again at 1 after the last allowed file.
    l->addData(mFileCount);
    l->addData(", TraceVer: 3.0");
    return l;
}

void SdlSystemLog::sdlAppStarted()
{
    if (off()) return;
    // The header goes first because the writer opens the file when it meets it, and writes no line
    // while no file is open.
    if (SdlTraceLine* head = formatFileHeader(false)) {
        unsigned long zero = 0;
        enqueueTraceLine(head, 0, zero);
    }
    SdlTraceLine* l = takeLine(true, false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(AppStarted));
    enqueueAppTrace(l);
}

void SdlSystemLog::sdlAppStopped(const char* text)
{
    if (mDisableTrace) return;
    // Later lines would never be written: from here on every operation returns at once.
    if (mAppStopped.exchange(true)) return;
    SdlTraceLine* l = takeLine(true, true);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(AppStopped));
    l->addData(text ? text : "Application Stopped");
    // Makes the writer flush its batch and leave its main loop, so it must be set before the line
    // is queued.
    l->header().state = kLineLast;
    enqueueAppTrace(l);
}

// The new path is not passed on: the writer reads the configured directory again when it reaches
// this header.
void SdlSystemLog::traceFilePathChanged()
{
    if (off()) return;
    if (SdlTraceLine* head = formatFileHeader(false)) {
        unsigned long zero = 0;
        enqueueTraceLine(head, 0, zero);
    }
}
