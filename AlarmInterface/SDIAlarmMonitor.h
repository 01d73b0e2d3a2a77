#pragma once
// The "SDI" alarm sink: one alarm line in the SDI trace, tagged with the
// alarm's address or device.

#include "AlarmInterface/AlarmMonitorBase.h"

class SDIAlarmMonitor : public AlarmMonitorBase {
public:
    explicit SDIAlarmMonitor(const char* sourceName) : AlarmMonitorBase(sourceName) {}
    ~SDIAlarmMonitor() override;
    void handleEvent(AlarmDefStruct& alarm, const char* extra) override;
};
