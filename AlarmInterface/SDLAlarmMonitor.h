#pragma once
// The "SDL" alarm sink: one alarm line in the SDL system log.

#include "AlarmInterface/AlarmMonitorBase.h"

class SdlSystemLog;

class SDLAlarmMonitor : public AlarmMonitorBase {
public:
    explicit SDLAlarmMonitor(const char* sourceName) : AlarmMonitorBase(sourceName) {}
    ~SDLAlarmMonitor() override;
    void handleEvent(AlarmDefStruct& alarm, const char* extra) override;

    // The severity word of the line ("Emergency" for anything off the scale).
    static const char* severityWord(int severity);
};
