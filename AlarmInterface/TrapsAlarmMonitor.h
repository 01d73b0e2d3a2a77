#pragma once
// The "SNMP Traps" alarm sink: one XML-like record per alarm, one UDP
// datagram to the node's trap agent (127.0.0.1, port 61441 by default).

#include <mutex>

#include <netinet/in.h>

#include "AlarmInterface/AlarmMonitorBase.h"

class TrapsAlarmMonitor : public AlarmMonitorBase {
public:
    static constexpr int kDefaultPort = 61441;
    static constexpr int kBufferSize = 5000;

    // A port below 1 is the default port.
    TrapsAlarmMonitor(const char* sourceName, int port);
    ~TrapsAlarmMonitor() override;

    void handleEvent(AlarmDefStruct& alarm, const char* extra) override;
    void ServerName(const char* name) override;
    using AlarmMonitorBase::ServerName;

    void openlog(int options, const char* server);
    void closelog();
    void FacilityName(const char* name);
    void SubFacilityName(const char* name);
    const char* ServerName() const { return m_ServerName; }
    const char* FacilityName() const { return m_FacilityName; }
    const char* SubFacilityName() const { return m_SubFacilityName; }
    int port() const { return m_nPort; }
    // The record of the last alarm handled.
    const char* lastRecord() const { return m_AlarmBuf; }

private:
    int m_SocketHandle = -1;
    sockaddr_in TrapsLogAddr{};
    int LogStat = 0;
    char m_FacilityName[32] = {};
    char m_SubFacilityName[32] = {};
    bool m_Connected = false;
    char m_ServerName[255] = {};
    int m_nPort;
    char m_AlarmBuf[kBufferSize] = {};

    static std::recursive_mutex mTrapsMonitorMutex;
};
