#pragma once
// The server's writer of the provider, device and line status tables: one
// row per application connection, device and line, found again through the
// search maps; every activity raises the state id of the server's status
// file; rows of closed and failed objects are kept up to a configured count
// and purged once a day by a thread of their own; a change of the cleanup
// time in the configuration database wakes that thread.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "AlarmInterface/StatusTableWriter.h"
#include "platform/CDBString.h"

// The change-notification client the access listens through.
class VtxNotifySource {
public:
    virtual ~VtxNotifySource() = default;
    virtual bool Subscribe(const std::string& table) = 0;
    // The next change record; waits until one is there or the source stops.
    virtual CDBString GetBlocked(int waitMs) = 0;
    virtual bool isRunning() const = 0;
    virtual void Stop() = 0;
};
using VtxNotifyFactory = std::function<std::unique_ptr<VtxNotifySource>(const std::string& clientName)>;

// A source that delivers nothing until it stops.
std::unique_ptr<VtxNotifySource> makeIdleNotifySource(const std::string& clientName);
// The configuration database's change-notification client under that name
// (the idle source where the platform has none).
std::unique_ptr<VtxNotifySource> makeDbNotifySource(const std::string& clientName);

// Time as the access reads it.
class VtxClock {
public:
    virtual ~VtxClock() = default;
    virtual time_t now() const { return ::time(nullptr); }
    // Seconds since local midnight; false when the local time can't be had.
    virtual bool localSecondsOfDay(int& seconds) const;
};

struct VtxAccessOptions {
    VtxNotifyFactory notify;                 // null: the installed one, else makeDbNotifySource
    std::shared_ptr<const VtxClock> clock;   // null: the system clock
    bool startThreads = true;
};

// The factory the server installs for the change-notification client.
void installVtxNotifyFactory(VtxNotifyFactory factory);

enum EVENT_TYPE { ET_NONE = 0, ET_SERV_PARAM_CHANGE = 1, ET_SHUTDOWN = 2 };

class PlexorProviderTable;
class PlexorDeviceTable;
class PlexorLineTable;
class PlexorProviderMap;
class PlexorDeviceMap;
class PlexorLineMap;
class mmfControl;

class VtxPlexorAccess : public StatusTableWriter {
public:
    VtxPlexorAccess();
    explicit VtxPlexorAccess(VtxAccessOptions options);
    ~VtxPlexorAccess() override;
    VtxPlexorAccess(const VtxPlexorAccess&) = delete;
    VtxPlexorAccess& operator=(const VtxPlexorAccess&) = delete;

    void ProviderOpenActivity(OpenActivity activity, int connectionId, const char* appId, const char* ipv4,
                              const char* ipv6, const char* loginUserId, int reason, long timeStamp) override;
    void DeviceOpenActivity(OpenActivity activity, int connectionId, const char* deviceName, const char* appId,
                            const char* rtpAddress, const char* associatedAddress, bool mediaControlled,
                            int deviceType, int reason, long timeStamp) override;
    void LineOpenActivity(OpenActivity activity, int connectionId, const char* dirNum, const char* deviceName,
                          const char* appId, int reason, long timeStamp) override;

    void UpdateServiceParams();
    uint32_t CalculateCleanupTimeoutInterval();
    void CleanupDeviceTables();
    void ShutdownPurgeDeviceThread();

    // The values in force.
    int32_t storePeriod() const;
    uint32_t maxUnusedRecords() const;
    bool purgeThreadRunning() const;
    bool changeThreadRunning() const;

    PlexorProviderTable& providerTable();
    PlexorDeviceTable& deviceTable();
    PlexorLineTable& lineTable();
    PlexorProviderMap& providerMap();
    PlexorDeviceMap& deviceMap();
    PlexorLineMap& lineMap();
    mmfControl& statusFile();

    struct Core;

private:
    std::shared_ptr<Core> m;
};

// The store period in seconds for a number of days, computed in 64 bits and
// clamped to the signed 32-bit range.
int32_t vtxStorePeriodSeconds(long long days);
