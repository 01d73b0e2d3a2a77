// Runtime event lines, each behind its trace switch: process creation,
// network events and the link lines.
#include "Sdl/runtime/SdlSystemLog.h"

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLogShared.h"

// Fills the same places as a signal line: pid stands where signalLine puts the destination, and
// the parent where it puts the sender.
void SdlSystemLog::sdlProcessEventTrace(TraceType type, const SdlProcessType& processType, const SdlProcessId& pid,
                                        const SdlProcessType&, const SdlProcessId& parent)
{
    // Both tests come before a buffer is taken, so a trace that is switched off uses up no line.
    if (off() || !sdlLogFlagOn(traceCreate)) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(type), nullptr, nullptr, pid, parent, kSdlLogNullTag);
    l->addData("NumOfCurrentInstances: ");
    // An atomic read gives a snapshot; the number may have changed by the time the line is
    // written.
    l->addData(static_cast<int>(processType->numOfCurrentInstances.load()));
    enqueueAppTrace(l);
}

void SdlSystemLog::traceSdlNetEvent(const SdlProcessId& pid, const char* text)
{
    if (off() || !sdlLogFlagOn(traceSdlNetEvents)) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(SdlNetEvent), nullptr, nullptr, pid, kSdlLogNullPid,
                                sdlLogCurrentNetTag());
    // A null text still leaves a line with the process and the current tag.
    if (text) l->addData(text);
    enqueueAppTrace(l);
}

void SdlSystemLog::sdlLinkStateTrace(const char* text)
{
    // Queued as kAppLine, while the low-level, poll and message lines below go kAlone.
    if (sdlLogFlagOn(traceSdlLinkState)) shortLine(LnkState, text, kAppLine);
}

void SdlSystemLog::sdlLowLevelTrace(const char* text)
{
    if (sdlLogFlagOn(traceSdlLowLevel)) shortLine(SdlLowLev, text, kAlone);
}

void SdlSystemLog::sdlLinkPollInTrace(const char* text)
{
    // Polls in and out share the traceSdlLinkPoll switch; only the label tells them apart.
    if (sdlLogFlagOn(traceSdlLinkPoll)) shortLine(LnkPolIn, text, kAlone);
}

void SdlSystemLog::sdlLinkPollOutTrace(const char* text)
{
    if (sdlLogFlagOn(traceSdlLinkPoll)) shortLine(LnkPolOut, text, kAlone);
}

void SdlSystemLog::sdlLinkMsgSentTrace(const char* text)
{
    // Sent and received messages likewise share one switch.
    if (sdlLogFlagOn(traceSdlLinkMsg)) shortLine(LnkMsgSnt, text, kAlone);
}

void SdlSystemLog::sdlLinkMsgRcvTrace(const char* text)
{
    if (sdlLogFlagOn(traceSdlLinkMsg)) shortLine(LnkMsgRcv, text, kAlone);
}
