#pragma once
// The "Sys Log" alarm sink: one syslog line per alarm, written on the raising
// thread to up to five remote servers over UDP (514), TCP (601) or TLS
// (6514); one protocol for the process, from the platform's protocol file.
// A reconnect thread re-establishes slots that a write found down.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <openssl/ssl.h>

#include "AlarmInterface/AlarmMonitorBase.h"

enum class SyslogProtocol { Udp, Tcp, Tls };

// The protocol named by the first line of the file: exactly "tcp" or
// "tls"; anything else, or no file, is UDP.
SyslogProtocol readSyslogProtocol(const std::string& path);

// Where the sink finds its settings and how long it waits; tests point these
// at their own files, ports and a short time-out.
struct SysLogSettings {
    SysLogSettings();
    std::string protocolFile;
    std::string trustDirectory;
    bool useDefaultVerifyPaths = true;
    int port = 0;   // 0: the protocol's own port
    std::chrono::milliseconds connectTimeout{3000};
};

struct SyslogServer {
    int m_SocketHandle = -1;
    SSL* m_ssl = nullptr;
    bool m_Connected = false;
    char m_ServerName[255] = {};
};

class SysLogAlarmMonitor : public AlarmMonitorBase {
public:
    static constexpr int kServers = 5;
    static constexpr int kLineSize = 2048;

    // serverList: names separated by '%', or null.
    SysLogAlarmMonitor(const char* sourceName, const char* serverList);
    SysLogAlarmMonitor(const char* sourceName, const char* serverList, const SysLogSettings& settings);
    ~SysLogAlarmMonitor() override;

    void handleEvent(AlarmDefStruct& alarm, const char* extra) override;
    void ServerName(const char* name) override;
    void AlternateLogSettings(bool enable) override { m_bAlternateLog = enable; }
    bool IsServerNameRequired() override { return true; }
    bool IsAlternateSyslogSettingsRequired() override { return true; }
    void ServerName(std::string* names) override;

    // One line at the priority (local7 added when it has no facility).
    void sendEvent(int priority, long time, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void FacilityName(const char*) { m_FacilityName = "QV"; }

    SyslogProtocol protocol() const { return mProtocol; }
    bool isConnected(int slot);
    bool hasTls(int slot);
    bool reconnectThreadRunning();

private:
    void vsyslogLocked(int priority, long time, const char* message);
    void writeLine(const char* line, size_t length);
    void wakeReconnect();
    void connectSlot(SyslogServer& slot);
    void createSocket(SyslogServer& slot, const sockaddr_in& address);
    bool sslConnection(int socket, SyslogServer& slot);
    void closelog(SyslogServer& slot);
    void SyslogAlarmThreadProc();
    static void deliveryNotice(const char* kind, const char* server);

    std::condition_variable mSignalNotification;
    std::mutex mMutex;
    bool mWakePending = false;
    bool mStopThread = false;
    int LogStat = 0;
    bool mLogTagSet = false;
    int LogFacility = 184;
    int LogCnt = 0;
    std::string m_FacilityName = "QV";
    bool m_bAlternateLog = false;
    bool mThreadIsRunning = false;
    std::thread mThread;
    SyslogServer syslogServers[kServers];
    SyslogProtocol mProtocol = SyslogProtocol::Udp;
    SysLogSettings mSettings;

    // Shared by every syslog sink: the line counter, the slots and writes.
    static std::mutex mSyslogMutex;
};
