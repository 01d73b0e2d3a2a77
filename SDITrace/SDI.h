#pragma once
// The SDI trace output: trace mask (user categories and levels), display
// flags, identity texts of the header lines, the device filter, and the
// printf-style entry points. Concrete outputs derive from it.

#include <cstdarg>
#include <cstddef>
#include <mutex>

#define SDI_PRINTF(f, a) __attribute__((format(printf, f, a)))

// Bits 0-15 user categories, bits 16-22 levels, 16-25 the system part.
typedef unsigned int SDI_SystemBitType;

constexpr SDI_SystemBitType SDI_LEVEL_NONE = 0;
constexpr SDI_SystemBitType SDI_LEVEL_ERROR = 0x10000;
constexpr SDI_SystemBitType SDI_LEVEL_SPECIAL = 0x20000;
constexpr SDI_SystemBitType SDI_LEVEL_STATE_TRANS = 0x40000;
constexpr SDI_SystemBitType SDI_LEVEL_SIGNIFICANT = 0x80000;
constexpr SDI_SystemBitType SDI_LEVEL_ENTRY_EXIT = 0x100000;
constexpr SDI_SystemBitType SDI_LEVEL_ARBITRARY = 0x200000;
constexpr SDI_SystemBitType SDI_LEVEL_DETAILED = 0x400000;
constexpr SDI_SystemBitType SDI_LEVEL_ALL = 0x3FF0000;
constexpr SDI_SystemBitType SDI_EVENTLOG_ALARMS = 0x20000000;
constexpr SDI_SystemBitType SDI_SHOW_DATE = 0x40000000;
constexpr SDI_SystemBitType SDI_SHOW_TIME = 0x80000000;
constexpr SDI_SystemBitType SDI_EVENT_EMERG = 0;
constexpr SDI_SystemBitType SDI_EVENT_ALERT = 0x4000000;
constexpr SDI_SystemBitType SDI_EVENT_CRIT = 0x8000000;
constexpr SDI_SystemBitType SDI_EVENT_ERR = 0xC000000;
constexpr SDI_SystemBitType SDI_EVENT_WARNING = 0x10000000;
constexpr SDI_SystemBitType SDI_EVENT_NOTICE = 0x14000000;
constexpr SDI_SystemBitType SDI_EVENT_INFO = 0x18000000;
constexpr SDI_SystemBitType SDI_EVENT_DEBUG = 0x1C000000;
constexpr SDI_SystemBitType SDI_EVENT_ALL = 0x1C000000;
constexpr SDI_SystemBitType SDI_EVENTA_EMERG = 0x20000000;
constexpr SDI_SystemBitType SDI_EVENTA_ALERT = 0x24000000;
constexpr SDI_SystemBitType SDI_EVENTA_CRIT = 0x28000000;
constexpr SDI_SystemBitType SDI_EVENTA_ERR = 0x2C000000;
constexpr SDI_SystemBitType SDI_EVENTA_WARNING = 0x30000000;
constexpr SDI_SystemBitType SDI_EVENTA_NOTICE = 0x34000000;
constexpr SDI_SystemBitType SDI_EVENTA_INFO = 0x38000000;
constexpr SDI_SystemBitType SDI_EVENTA_DEBUG = 0x3C000000;

constexpr unsigned SDI_MAX_DEVICES = 100;
constexpr size_t SDI_DEVICE_NAME_SIZE = 131;
constexpr size_t SDI_TRACEF_BUFFER_SIZE = 1024;
constexpr size_t SDI_HEADER_SIZE = 448;
constexpr size_t SDI_TEXT_SIZE = 81;

class SDIUtility {
public:
    // Both return the number of characters written; the destination stays
    // terminated within size.
    static unsigned safeStrCat(char* destination, const char* source, unsigned int size);
    static unsigned safeStrCpy(char* destination, const char* source, unsigned int size);
};

class SDI {
public:
    SDI(const char* name, SDI_SystemBitType level);
    virtual ~SDI();
    SDI(const SDI&) = delete;
    SDI& operator=(const SDI&) = delete;

    virtual bool tracef(int mask, const char* format, ...) SDI_PRINTF(3, 4);
    virtual int genLogf(const char* format, ...) SDI_PRINTF(2, 3);
    virtual void setUserMask(SDI_SystemBitType mask);
    virtual void setSystemMask(SDI_SystemBitType level);
    virtual void setMask(SDI_SystemBitType mask);
    virtual void setName(const char* name);
    virtual void setSupportNumLines(bool on);
    virtual void setShowTimeEnabled(bool on);
    virtual void setIncludeSuffix(bool on);
    virtual void setShowDateEnabled(bool on);
    virtual void setShowTraceLevelEnabled(bool on);
    virtual void setShowUserMaskEnabled(bool on);
    virtual void setEnabled(bool on);
    virtual void setTreatSystemLevelAsBitmaskEnabled(bool on);
    virtual void setUserBitmaskEnabled(bool on);
    virtual bool willTrace(SDI_SystemBitType mask);
    virtual bool trace(SDI_SystemBitType mask, const char* text) = 0;
    virtual bool trace(int mask, const char* text);
    virtual int genLog(const char* text) = 0;
    virtual bool tracef(SDI_SystemBitType mask, const char* format, ...) SDI_PRINTF(3, 4);
    virtual bool bigTrace(SDI_SystemBitType mask, const char* text);
    // level is the shifted-down form: bit 0 Error ... bit 6 Detailed.
    virtual bool willTraceLayer(const char* device, SDI_SystemBitType user, SDI_SystemBitType level);
    virtual bool traceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                               const char* format, ...) SDI_PRINTF(6, 7);
    virtual bool traceFunction(const char* tag, const char* second, const char* device, int mask,
                               const char* format, ...) SDI_PRINTF(6, 7);
    virtual bool traceFunction(const char* tag, const char* second, const char* device, int user, int mask,
                               const char* format, ...) SDI_PRINTF(7, 8);
    virtual bool traceLayer(const char* tag, const char* second, const char* device, int user, int mask,
                            const char* text);
    virtual bool traceLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                            const char* text);
    virtual bool bigTracef(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                           const char* text);
    virtual bool mapTrace(const char* tag, const char* device, char* key, char* value);
    virtual void setClusterID(const char* text);
    virtual void setCompressionEnabled(bool on);
    virtual void setNodeID(const char* text);
    virtual void setVersion(const char* text);
    virtual void setSystemName(const char* text);
    virtual void setPrintHeader(bool on);
    virtual void setDeviceTypeTrace(bool on);
    virtual void setDeviceNameTrace(bool on);
    virtual void setNonDeviceIncld(bool on);
    virtual void setXmlTrace(bool on);
    virtual void setUserCategory(SDI_SystemBitType mask);
    virtual void setTraceLevel(SDI_SystemBitType level);
    // Keeps at most SDI_MAX_DEVICES names; null entries are skipped.
    virtual bool setDeviceList(char** names, unsigned int count);
    virtual bool isForFileDirect() { return false; }

    SDI_SystemBitType mask() const { return m_TraceMask; }
    SDI_SystemBitType userMask() const { return userMaskPart(m_TraceMask); }
    SDI_SystemBitType systemMask() const { return systemMaskPart(m_TraceMask); }
    static SDI_SystemBitType userMaskPart(SDI_SystemBitType m) { return m & 0xFFFF; }
    static SDI_SystemBitType systemMaskPart(SDI_SystemBitType m) { return m & SDI_LEVEL_ALL; }
    const char* name() const { return m_Name; }
    const char* MessageHeader() const { return m_MessageHeader; }
    const char* FileHeader() const { return m_FileHeader; }

    bool showTimeEnabled() const { return m_ShowTime; }
    bool showIncludeSuffix() const { return m_IncludeSuffix; }
    bool showDateEnabled() const { return m_ShowDate; }
    bool showTraceLevelEnabled() const { return m_ShowLevel; }
    bool showUserMaskEnabled() const { return m_ShowUserMask; }
    bool enabled() const { return m_MasterEnable; }
    bool treatSystemLevelAsBitmaskEnabled() const { return m_TreatSystemLevelAsBitmask; }
    bool userBitmaskEnabled() const { return m_EnableUserBitmask; }
    bool numLinesEnabled() const { return m_SupportNumLines; }

    // Read accessors of the stored settings.
    const char* clusterID() const { return m_ClusterID; }
    const char* nodeID() const { return m_NodeID; }
    const char* version() const { return m_Version; }
    const char* systemName() const { return m_SystemName; }
    SDI_SystemBitType userCategory() const { return m_UserMask; }
    SDI_SystemBitType traceLevel() const { return m_SystemLevel; }
    SDI_SystemBitType eventLevel() const { return m_EventLevel; }
    unsigned deviceCount() const { return m_DeviceCnt; }
    bool deviceTypeTrace() const { return m_bDeviceTypeTrace; }
    bool deviceNameTrace() const { return m_bDeviceNameTrace; }
    bool nonDeviceTrace() const { return m_bNonDeviceTrace; }
    bool xmlTrace() const { return m_bXmlTrace; }
    bool compressionEnabled() const { return m_bCompressionEnabled; }
    bool printHeaderDue() const { return m_bPrintHeader; }

    void setSDIDBData(const char* clusterId, const char* nodeId, const char* systemName, bool deviceType,
                      bool deviceName, bool nonDevice, bool xml);
    static const char* getTraceLevelText(SDI_SystemBitType mask);
    void emptyDeviceList();
    bool checkDeviceInList(const char* device);

    void createFileHeader();
    void createFileHeaderNoTimeDate(char* buffer, unsigned int size);
    void createMessageHeader();
    void createMessageHeader(SDI_SystemBitType bits);

private:
    // The bodies of the formatting overloads, with the overload's mask as bits.
    bool vtracef(SDI_SystemBitType mask, const char* format, va_list args);
    bool vtraceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                        const char* format, va_list args);

protected:
    friend class SDIComposite;

    // Appends the rest of the file header (identity, level, line end).
    void appendFileHeaderTail(char* buffer, unsigned int size);

    char m_TracefBuffer[SDI_TRACEF_BUFFER_SIZE];
    char m_MessageHeader[SDI_HEADER_SIZE];
    char m_FileHeader[SDI_HEADER_SIZE];
    char m_ClusterID[SDI_TEXT_SIZE];
    char m_NodeID[SDI_TEXT_SIZE];
    char m_Version[SDI_TEXT_SIZE];
    char m_SystemName[SDI_TEXT_SIZE];
    bool m_bDeviceTypeTrace = false;
    bool m_bDeviceNameTrace = false;
    bool m_bNonDeviceTrace = false;
    bool m_bXmlTrace = true;
    char* m_DeviceList[SDI_MAX_DEVICES];
    unsigned m_DeviceCnt = 0;
    SDI_SystemBitType m_UserMask = 0;
    SDI_SystemBitType m_SystemLevel = 0;
    bool m_bValidClusterID = false;
    bool m_bValidNodeID = false;
    bool m_bValidVersion = false;
    bool m_bCompressionEnabled = false;
    int m_LastRecordedDate = -1;
    bool m_bPrintHeader = true;
    SDI_SystemBitType m_TraceMask = 0;
    SDI_SystemBitType m_EventLevel = 0;
    char m_Name[SDI_TEXT_SIZE];
    size_t m_NameLen = 0;
    bool m_ShowTime = true;
    bool m_IncludeSuffix = false;
    bool m_ShowDate = true;
    bool m_ShowLevel = true;
    bool m_ShowUserMask = true;
    bool m_EnableUserBitmask = false;
    bool m_MasterEnable = false;
    bool m_TreatSystemLevelAsBitmask = false;
    bool m_SupportNumLines = false;
    std::recursive_mutex m_cs;
};
