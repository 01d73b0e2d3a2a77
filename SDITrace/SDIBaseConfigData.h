#pragma once
// A source of SDI trace settings: the settings record and the one
// operation that fills it from wherever the settings live.

#include <cstdint>
#include <string>
#include <vector>

#include "SDITrace/SDI.h"

// The settings as read; texts are cut to their sizes by the readers.
struct SDITraceSettings {
    static constexpr size_t kIdentityMax = 100;
    static constexpr size_t kTraceNameMax = 20;
    static constexpr size_t kPathMax = 255;
    static constexpr size_t kDeviceNameMax = SDI_DEVICE_NAME_SIZE - 1;

    std::string clusterId;
    std::string nodeName;
    std::string version;
    std::string traceName;
    std::string traceFilePath;
    std::string finalPath;
    // At most SDI_MAX_DEVICES names of at most kDeviceNameMax characters.
    std::vector<std::string> devices;
    bool traceEnabled = false;
    bool showTime = true;
    bool showTraceLevel = true;
    bool showUserMask = true;
    bool includeSuffix = false;
    bool fileOutput = false;
    bool deviceTypeFilter = false;
    bool deviceNameFilter = false;
    bool nonDeviceTraces = false;
    bool supportLineCount = false;
    bool supportMinutes = false;
    bool compressionEnabled = false;
    uint32_t numFiles = 0;
    uint32_t linesPerFile = 0;
    uint32_t minutesPerFile = 0;
    uint32_t userCategories = 0;
    uint32_t traceLevel = 0;
    uint32_t traceMask = 0;
    uint32_t fileSizeMB = 1;

    static uint32_t maskOf(uint32_t level, uint32_t categories) { return (level << 16) | (categories & 0xFFFF); }
};

class SDIBaseConfigData : public SDITraceSettings {
public:
    virtual ~SDIBaseConfigData() = default;
    // 0, or the code of the failure (the record may then be half filled).
    virtual int Read() = 0;
};

// Result codes of the settings sources and of the controller.
enum SDIConfigResult {
    kSDIConfigOk = 0,
    kSDIConfigNoName = 1,
    kSDIConfigNoSource = 2,
    kSDIConfigNoThread = 3,
    kSDIConfigNoNodeId = 5,
    kSDIConfigNoClusterResult = 9,
    kSDIConfigDatabase = 10,
    kSDIConfigOther = 11,
    kSDIConfigNodeIdFailed = 14,
    kSDIConfigNoNodeRow = 15,
    kSDIConfigNoServiceRow = 17,
    kSDIConfigNoTypeServiceRow = 18,
};
