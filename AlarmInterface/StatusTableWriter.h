#pragma once
// What the data-collector sink needs of the provider, device and line status
// tables. The tables live above this layer (VTXDCAccess), so the sink sees
// this interface and the server's alarm set-up hands it a factory that makes
// the real writer; RecordingStatusTables stands in until then and in tests.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum OpenActivity { Opened = 1, Closed = 2, OpenFailed = 3 };

class StatusTableWriter {
public:
    virtual ~StatusTableWriter() = default;
    virtual void ProviderOpenActivity(OpenActivity activity, int connectionId, const char* appId,
                                      const char* ipv4, const char* ipv6, const char* loginUserId, int reason,
                                      long timeStamp) = 0;
    virtual void DeviceOpenActivity(OpenActivity activity, int connectionId, const char* deviceName,
                                    const char* appId, const char* rtpAddress, const char* associatedAddress,
                                    bool mediaControlled, int deviceType, int reason, long timeStamp) = 0;
    virtual void LineOpenActivity(OpenActivity activity, int connectionId, const char* dirNum,
                                  const char* deviceName, const char* appId, int reason, long timeStamp) = 0;
};

// Made on the sink's worker thread, once, before its first alarm.
using StatusTableFactory = std::function<std::unique_ptr<StatusTableWriter>()>;

// Keeps every call as a text, in order: "Provider 1 7 A I J U 0 <time>".
class RecordingStatusTables : public StatusTableWriter {
public:
    void ProviderOpenActivity(OpenActivity activity, int connectionId, const char* appId, const char* ipv4,
                              const char* ipv6, const char* loginUserId, int reason, long timeStamp) override;
    void DeviceOpenActivity(OpenActivity activity, int connectionId, const char* deviceName, const char* appId,
                            const char* rtpAddress, const char* associatedAddress, bool mediaControlled,
                            int deviceType, int reason, long timeStamp) override;
    void LineOpenActivity(OpenActivity activity, int connectionId, const char* dirNum, const char* deviceName,
                          const char* appId, int reason, long timeStamp) override;

    std::vector<std::string> calls();

private:
    void add(std::string call);
    std::mutex mMutex;
    std::vector<std::string> mCalls;
};
