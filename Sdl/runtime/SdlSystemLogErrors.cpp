// Error and alarm lines: process and state-machine errors, network
// errors and the alarm events.
#include "Sdl/runtime/SdlSystemLog.h"

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLogShared.h"

namespace {

// Which columns an exception line fills, and its description.
struct ErrorColumns {
    // Builds the lines for process errors, state-machine exceptions, network errors and alarms.
    // Each method follows the same path: leave if the log is off, take a buffer, leave if none is
    // free, define the header columns, add the text and queue the line. The exception path also
    // consults a table that decides which columns its error code can fill.
    int32_t code;
    bool signalColumn;
    bool stateColumn;
};

// A code missing from this table is reported as unknown, with neither column filled. A code listed
// with two false flags, such as 40, still gets its own description.
const ErrorColumns kErrorColumns[] = {
    {20, true, false}, {30, true, false}, {40, false, false}, {45, false, false}, {60, true, true},
    {70, false, false}, {75, true, true},  {80, true, true},   {99, true, true},
};

}  // namespace

void SdlSystemLog::sdlProcessError(const SdlProcessId& pid, const char* text)
{
    if (off()) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(SdlError), nullptr, nullptr, pid, kSdlLogNullPid, kSdlLogNullTag);
    if (text) l->addData(text);
    enqueueAppTrace(l);
}

void SdlSystemLog::sdlErrorTrace(const char* text, const SdlSignal* signal, const char* stateName)
{
    if (off()) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    // The signal's destination goes in the first process column and its sender in the second.
    // Without a signal both are the null process and the tag is null too.
    if (signal)
        l->beginTraceLineDefinition(prettyPrint(), label(SdlError), signal->mSignalName, stateName,
                                    signal->mDestinationPid, signal->mSenderPid, signal->mSdlSignalTag);
    else
        l->beginTraceLineDefinition(prettyPrint(), label(SdlError), nullptr, stateName, kSdlLogNullPid, kSdlLogNullPid,
                                    kSdlLogNullTag);
    if (text) l->addData(text);
    enqueueAppTrace(l);
}

void SdlSystemLog::sdlError(const SdlExceptionStateMachine& e, const SdlProcessId& pid)
{
    if (off()) return;
    const ErrorColumns* columns = nullptr;
    // No match leaves columns null, which the description and both column choices below test
    // before use.
    for (const ErrorColumns& c : kErrorColumns)
        if (c.code == e.mErrorId) columns = &c;
    const char* description = " Unknown Error.";
    // Code 75 has its wording here; the other listed codes take theirs from the exception.
    if (columns)
        description = e.mErrorId == 75 ? " Description: State definition for signal conflicts with Star state definition"
                                       : e.description();
    // Node and application are this runtime's own and the name comes from the exception, with ""
    // for a null one. Number and instance are copied from pid.
    SdlProcessId where;
    where.setProcessId(sdlRuntime().nodeId(), sdlRuntime().appId(), e.mProcessName ? e.mProcessName : "", 0,
                       pid.mSdlProcessInstance);
    where.mSdlProcessNumber = pid.mSdlProcessNumber;
    where.mSdlProcessInstance = pid.mSdlProcessInstance;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    // The signal and state names are looked up only if the table marks their column; otherwise
    // null leaves it out.
    l->beginTraceLineDefinition(prettyPrint(), label(SdlError),
                                columns && columns->signalColumn ? SdlSignalType::getSignalName(e.mSignalId) : nullptr,
                                columns && columns->stateColumn ? e.mState.name() : nullptr, where, kSdlLogNullPid,
                                kSdlLogNullTag);
    l->addData("Error: ");
    l->addData(description);
    enqueueAppTrace(l);
}

void SdlSystemLog::traceSdlNetErr(const SdlProcessId& pid, const char* text)
{
    if (off()) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    // The tag is that of the operation or signal this thread is handling, which ties the network
    // error to its cause.
    l->beginTraceLineDefinition(prettyPrint(), label(SdlNetErr), nullptr, nullptr, pid, kSdlLogNullPid,
                                sdlLogCurrentNetTag());
    if (text) l->addData(text);
    enqueueAppTrace(l);
}

void SdlSystemLog::alarmLine(TraceType type, bool longForm, const char* alarmClass, const char* alarmName,
                             const char* severity, const char* message)
{
    if (off()) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    // Info alarms pass true and get a header with null processes and tag, queued as an application
    // line. Warnings and errors get the short header and are queued alone.
    if (longForm)
        l->beginTraceLineDefinition(prettyPrint(), label(type), nullptr, nullptr, kSdlLogNullPid, kSdlLogNullPid,
                                    kSdlLogNullTag);
    else
        l->beginTraceLineDefinition(prettyPrint(), label(type));
    l->formatAlarmEventInfo(alarmClass, alarmName, severity, message);
    queue(l, longForm ? kAppLine : kAlone);
}

void SdlSystemLog::infoAlarmEvent(const char* c, const char* n, const char* s, const char* m)
{
    alarmLine(AlarmInfo, true, c, n, s, m);
}

void SdlSystemLog::warnAlarmEvent(const char* c, const char* n, const char* s, const char* m)
{
    alarmLine(AlarmWarn, false, c, n, s, m);
}

void SdlSystemLog::errAlarmEvent(const char* c, const char* n, const char* s, const char* m)
{
    alarmLine(AlarmErr, false, c, n, s, m);
}
