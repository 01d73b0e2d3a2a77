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

// The settings an output keeps; one value each, set through configure.
enum class SDIOption {
    UserMask, SystemMask, Mask, Name, SupportNumLines, ShowTime, IncludeSuffix, ShowDate, ShowTraceLevel,
    ShowUserMask, Enabled, TreatSystemLevelAsBitmask, UserBitmask, ClusterID, Compression, NodeID, Version,
    SystemName, PrintHeader, DeviceTypeTrace, DeviceNameTrace, NonDeviceIncld, XmlTrace, UserCategory, TraceLevel,
    DeviceList,
};

struct SDISetting {
    SDIOption option;
    SDI_SystemBitType value = 0;   // masks, levels, switches, the device count
    const char* text = nullptr;    // names and identity texts
    char** names = nullptr;        // the device list
};

// The front end a line came through: it says how the mask is read and
// which fields an output writes.
enum class SDILineForm {
    Plain,      // trace, tracef: mask
    Big,        // bigTrace: mask
    Layer,      // traceLayer, traceFunction: fields and one mask
    LayerUser,  // the two-int forms: fields, user categories and a level mask
    BigLayer,   // bigTracef: fields and one mask
    Map,        // mapTrace: tag, device, key and value
    Log,        // genLog, genLogf
    String,     // traceString: fields and one mask, asked again of the output
};

struct SDILine {
    SDILineForm form = SDILineForm::Plain;
    SDI_SystemBitType mask = 0;
    SDI_SystemBitType user = 0;    // LayerUser only
    const char* tag = nullptr;
    const char* second = nullptr;
    const char* device = nullptr;
    const char* text = nullptr;    // null while a formatted line is not yet composed
    char* key = nullptr;
    char* value = nullptr;
};

class SDI {
public:
    SDI(const char* name, SDI_SystemBitType level);
    virtual ~SDI();
    SDI(const SDI&) = delete;
    SDI& operator=(const SDI&) = delete;

    // The core each output implements.
    // Stores one setting; a composite passes it on to its outputs.
    virtual void configure(const SDISetting& setting);
    virtual bool willTrace(SDI_SystemBitType mask);
    // level is the shifted-down form: bit 0 Error ... bit 6 Detailed.
    virtual bool willTraceLayer(const char* device, SDI_SystemBitType user, SDI_SystemBitType level);
    // Writes one composed line; true when an output took it.
    virtual bool write(const SDILine& line) = 0;
    // A line still to be formatted: by default asked of willTrace or
    // willTraceLayer, composed into SDI_TRACEF_BUFFER_SIZE and written.
    virtual bool writef(const SDILine& line, const char* format, va_list args);

    // Front ends: they compose a line and call the core.
    bool tracef(int mask, const char* format, ...) SDI_PRINTF(3, 4);
    bool tracef(SDI_SystemBitType mask, const char* format, ...) SDI_PRINTF(3, 4);
    int genLogf(const char* format, ...) SDI_PRINTF(2, 3);
    bool trace(SDI_SystemBitType mask, const char* text)
    {
        return write({.form = SDILineForm::Plain, .mask = mask, .text = text});
    }
    bool trace(int mask, const char* text) { return trace(static_cast<SDI_SystemBitType>(mask), text); }
    int genLog(const char* text) { return write({.form = SDILineForm::Log, .text = text}) ? 1 : 0; }
    bool bigTrace(SDI_SystemBitType mask, const char* text)
    {
        return write({.form = SDILineForm::Big, .mask = mask, .text = text});
    }
    bool traceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                       const char* format, ...) SDI_PRINTF(6, 7);
    bool traceFunction(const char* tag, const char* second, const char* device, int mask, const char* format,
                       ...) SDI_PRINTF(6, 7);
    bool traceFunction(const char* tag, const char* second, const char* device, int user, int mask,
                       const char* format, ...) SDI_PRINTF(7, 8);
    bool traceLayer(const char* tag, const char* second, const char* device, int user, int mask, const char* text);
    bool traceLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                    const char* text);
    bool bigTracef(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                   const char* text);
    bool mapTrace(const char* tag, const char* device, char* key, char* value);

    void setUserMask(SDI_SystemBitType mask) { configure({SDIOption::UserMask, mask}); }
    void setSystemMask(SDI_SystemBitType level) { configure({SDIOption::SystemMask, level}); }
    void setMask(SDI_SystemBitType mask) { configure({SDIOption::Mask, mask}); }
    void setName(const char* name) { configure({SDIOption::Name, 0, name}); }
    void setSupportNumLines(bool on) { configure({SDIOption::SupportNumLines, on}); }
    void setShowTimeEnabled(bool on) { configure({SDIOption::ShowTime, on}); }
    void setIncludeSuffix(bool on) { configure({SDIOption::IncludeSuffix, on}); }
    void setShowDateEnabled(bool on) { configure({SDIOption::ShowDate, on}); }
    void setShowTraceLevelEnabled(bool on) { configure({SDIOption::ShowTraceLevel, on}); }
    void setShowUserMaskEnabled(bool on) { configure({SDIOption::ShowUserMask, on}); }
    void setEnabled(bool on) { configure({SDIOption::Enabled, on}); }
    void setTreatSystemLevelAsBitmaskEnabled(bool on) { configure({SDIOption::TreatSystemLevelAsBitmask, on}); }
    void setUserBitmaskEnabled(bool on) { configure({SDIOption::UserBitmask, on}); }
    void setClusterID(const char* text) { configure({SDIOption::ClusterID, 0, text}); }
    void setCompressionEnabled(bool on) { configure({SDIOption::Compression, on}); }
    void setNodeID(const char* text) { configure({SDIOption::NodeID, 0, text}); }
    void setVersion(const char* text) { configure({SDIOption::Version, 0, text}); }
    void setSystemName(const char* text) { configure({SDIOption::SystemName, 0, text}); }
    void setPrintHeader(bool on) { configure({SDIOption::PrintHeader, on}); }
    void setDeviceTypeTrace(bool on) { configure({SDIOption::DeviceTypeTrace, on}); }
    void setDeviceNameTrace(bool on) { configure({SDIOption::DeviceNameTrace, on}); }
    void setNonDeviceIncld(bool on) { configure({SDIOption::NonDeviceIncld, on}); }
    void setXmlTrace(bool on) { configure({SDIOption::XmlTrace, on}); }
    void setUserCategory(SDI_SystemBitType mask) { configure({SDIOption::UserCategory, mask}); }
    void setTraceLevel(SDI_SystemBitType level) { configure({SDIOption::TraceLevel, level}); }
    // Keeps at most SDI_MAX_DEVICES names; null entries are skipped.
    bool setDeviceList(char** names, unsigned int count)
    {
        configure({SDIOption::DeviceList, count, nullptr, names});
        return true;
    }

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

protected:
    friend class SDIComposite;

    // Whether a line still to be formatted is wanted, asked as its form says.
    bool wants(const SDILine& line);
    // Formats a line into text (SDI_TRACEF_BUFFER_SIZE bytes) and writes it.
    bool writeComposed(const SDILine& line, const char* format, va_list args);
    void applySystemMask(SDI_SystemBitType level);
    void storeDeviceList(char** names, unsigned int count);

    // Appends the rest of the file header (identity, level, line end).
    void appendFileHeaderTail(char* buffer, unsigned int size);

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
