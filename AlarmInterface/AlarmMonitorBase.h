#pragma once
// Base of every alarm sink. handleEvent runs under the alarm interface's
// lock: a sink never calls back into AlarmInterface from it.

#include <string>

#include "AlarmInterface/AlarmDefStruct.h"

class AlarmMonitorBase {
public:
    static constexpr int kSourceNameSize = 81;

    explicit AlarmMonitorBase(const char* sourceName);
    virtual ~AlarmMonitorBase() = default;
    AlarmMonitorBase(const AlarmMonitorBase&) = delete;
    AlarmMonitorBase& operator=(const AlarmMonitorBase&) = delete;

    virtual void handleEvent(AlarmDefStruct& alarm, const char* extra) = 0;
    virtual void ServerName(const char* name) {}
    virtual void AlternateLogSettings(bool enable) {}
    virtual bool IsServerNameRequired() { return false; }
    virtual bool IsAlternateSyslogSettingsRequired() { return false; }
    // The five server names of the monitor's settings.
    virtual void ServerName(std::string* names) {}

    const char* sourceName() const { return m_sourceName; }

protected:
    char m_sourceName[kSourceNameSize] = {};
    char m_monitorName[kSourceNameSize] = {};
};
