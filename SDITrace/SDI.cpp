#include "SDITrace/SDI.h"

#include <sys/time.h>
#include <time.h>

#include <cstdarg>
#include <cstring>

#include "Sdl/runtime/FastSprintfBuf.h"

namespace {

struct LevelName {
    SDI_SystemBitType bit;
    const char* text;
};

// Highest level first: a header names the highest level set.
constexpr LevelName kLevelNames[] = {
    {SDI_LEVEL_DETAILED, "Detailed"},       {SDI_LEVEL_ARBITRARY, "Arbitrary"},
    {SDI_LEVEL_ENTRY_EXIT, "Entry_Exit"},   {SDI_LEVEL_SIGNIFICANT, "Significant"},
    {SDI_LEVEL_STATE_TRANS, "State Transition"}, {SDI_LEVEL_SPECIAL, "Special"},
    {SDI_LEVEL_ERROR, "Error"},
};

struct LocalNow {
    tm local;
    int milliseconds;
};

LocalNow localNow()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    LocalNow now{};
    time_t seconds = tv.tv_sec;
    localtime_r(&seconds, &now.local);
    now.milliseconds = static_cast<int>(tv.tv_usec / 1000);
    return now;
}

// Copies up to SDI_TEXT_SIZE - 1 characters; returns whether a text was set.
bool copyIdentity(char* field, const char* text)
{
    field[0] = '\0';
    if (text == nullptr || *text == '\0') return false;
    SDIUtility::safeStrCpy(field, text, SDI_TEXT_SIZE);
    return true;
}

void formatInto(char* buffer, size_t size, const char* format, va_list args)
{
    FastSprintfBuf b(buffer, static_cast<int>(size));
    b.FAST_vsnprintf(format, args);
    buffer[size - 1] = '\0';
}

}  // namespace

unsigned SDIUtility::safeStrCat(char* destination, const char* source, unsigned int size)
{
    if (destination == nullptr || source == nullptr || size == 0 || *source == '\0') return 0;
    size_t used = strnlen(destination, size);
    if (used >= size - 1) return 0;
    size_t n = strnlen(source, size - 1 - used);
    std::memcpy(destination + used, source, n);
    destination[used + n] = '\0';
    return static_cast<unsigned>(n);
}

unsigned SDIUtility::safeStrCpy(char* destination, const char* source, unsigned int size)
{
    if (destination == nullptr || source == nullptr || size == 0) return 0;
    size_t n = strnlen(source, size - 1);
    std::memcpy(destination, source, n);
    destination[n] = '\0';
    return static_cast<unsigned>(n);
}

SDI::SDI(const char* name, SDI_SystemBitType level)
{
    m_TracefBuffer[0] = m_MessageHeader[0] = m_FileHeader[0] = '\0';
    m_ClusterID[0] = m_NodeID[0] = m_Version[0] = m_SystemName[0] = m_Name[0] = '\0';
    std::memset(m_DeviceList, 0, sizeof m_DeviceList);
    SDI::setName(name);
    SDI::setSystemMask(level);
}

SDI::~SDI() { emptyDeviceList(); }

bool SDI::vtracef(SDI_SystemBitType mask, const char* format, va_list args)
{
    if (format == nullptr || !willTrace(mask)) return false;
    formatInto(m_TracefBuffer, sizeof m_TracefBuffer, format, args);
    return trace(mask, m_TracefBuffer);
}

bool SDI::tracef(int mask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = vtracef(static_cast<SDI_SystemBitType>(mask), format, args);
    va_end(args);
    return r;
}

bool SDI::tracef(SDI_SystemBitType mask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = vtracef(mask, format, args);
    va_end(args);
    return r;
}

int SDI::genLogf(const char*, ...) { return 0; }

void SDI::setUserMask(SDI_SystemBitType mask) { m_TraceMask = systemMaskPart(m_TraceMask) | userMaskPart(mask); }

void SDI::setSystemMask(SDI_SystemBitType level)
{
    SDI_SystemBitType system = systemMaskPart(level);
    if (!m_TreatSystemLevelAsBitmask && system != 0) {
        SDI_SystemBitType top = 1u << (31 - __builtin_clz(system));
        system = ((top << 1) - 1) & SDI_LEVEL_ALL;
    }
    m_TraceMask = userMaskPart(m_TraceMask) | system;
}

void SDI::setMask(SDI_SystemBitType mask) { m_TraceMask = systemMaskPart(mask) | userMaskPart(mask); }

void SDI::setName(const char* name)
{
    m_Name[0] = '\0';
    m_NameLen = name != nullptr ? SDIUtility::safeStrCpy(m_Name, name, sizeof m_Name) : 0;
}

void SDI::setSupportNumLines(bool on) { m_SupportNumLines = on; }
void SDI::setShowTimeEnabled(bool on) { m_ShowTime = on; }
void SDI::setIncludeSuffix(bool on) { m_IncludeSuffix = on; }
void SDI::setShowDateEnabled(bool on) { m_ShowDate = on; }
void SDI::setShowTraceLevelEnabled(bool on) { m_ShowLevel = on; }
void SDI::setShowUserMaskEnabled(bool on) { m_ShowUserMask = on; }
void SDI::setEnabled(bool on) { m_MasterEnable = on; }
void SDI::setTreatSystemLevelAsBitmaskEnabled(bool on) { m_TreatSystemLevelAsBitmask = on; }
void SDI::setUserBitmaskEnabled(bool on) { m_EnableUserBitmask = on; }

bool SDI::willTrace(SDI_SystemBitType mask)
{
    if (!m_MasterEnable) return false;
    if (m_EnableUserBitmask && userMaskPart(mask & m_TraceMask) == 0) return false;
    return systemMaskPart(mask & m_TraceMask) != 0;
}

bool SDI::trace(int mask, const char* text) { return trace(static_cast<SDI_SystemBitType>(mask), text); }

bool SDI::bigTrace(SDI_SystemBitType, const char*) { return false; }

bool SDI::willTraceLayer(const char*, SDI_SystemBitType, SDI_SystemBitType) { return true; }

bool SDI::vtraceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                         const char* format, va_list args)
{
    if (format == nullptr || !willTraceLayer(device, userMaskPart(mask), systemMaskPart(mask) >> 16)) return false;
    formatInto(m_TracefBuffer, sizeof m_TracefBuffer, format, args);
    return traceLayer(tag, second, device, mask, m_TracefBuffer);
}

bool SDI::traceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                        const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = vtraceFunction(tag, second, device, mask, format, args);
    va_end(args);
    return r;
}

bool SDI::traceFunction(const char* tag, const char* second, const char* device, int mask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = vtraceFunction(tag, second, device, static_cast<SDI_SystemBitType>(mask), format, args);
    va_end(args);
    return r;
}

bool SDI::traceFunction(const char* tag, const char* second, const char* device, int user, int mask,
                        const char* format, ...)
{
    if (format == nullptr ||
        !willTraceLayer(device, static_cast<SDI_SystemBitType>(user), static_cast<SDI_SystemBitType>(mask) >> 16))
        return false;
    va_list args;
    va_start(args, format);
    formatInto(m_TracefBuffer, sizeof m_TracefBuffer, format, args);
    va_end(args);
    return traceLayer(tag, second, device, user, mask, m_TracefBuffer);
}

bool SDI::traceLayer(const char*, const char*, const char*, int, int, const char*) { return false; }
bool SDI::traceLayer(const char*, const char*, const char*, SDI_SystemBitType, const char*) { return false; }
bool SDI::bigTracef(const char*, const char*, const char*, SDI_SystemBitType, const char*) { return false; }
bool SDI::mapTrace(const char*, const char*, char*, char*) { return false; }

void SDI::setClusterID(const char* text) { m_bValidClusterID = copyIdentity(m_ClusterID, text); }
void SDI::setCompressionEnabled(bool on) { m_bCompressionEnabled = on; }
void SDI::setNodeID(const char* text) { m_bValidNodeID = copyIdentity(m_NodeID, text); }
void SDI::setVersion(const char* text) { m_bValidVersion = copyIdentity(m_Version, text); }
void SDI::setSystemName(const char* text) { copyIdentity(m_SystemName, text); }
void SDI::setPrintHeader(bool on) { m_bPrintHeader = on; }
void SDI::setDeviceTypeTrace(bool on) { m_bDeviceTypeTrace = on; }
void SDI::setDeviceNameTrace(bool on) { m_bDeviceNameTrace = on; }
void SDI::setNonDeviceIncld(bool on) { m_bNonDeviceTrace = on; }
void SDI::setXmlTrace(bool on) { m_bXmlTrace = on; }
void SDI::setUserCategory(SDI_SystemBitType mask) { m_UserMask = mask; }
void SDI::setTraceLevel(SDI_SystemBitType level) { m_SystemLevel = level; }

bool SDI::setDeviceList(char** names, unsigned int count)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    emptyDeviceList();
    if (names == nullptr) return true;
    for (unsigned i = 0; i < count && m_DeviceCnt < SDI_MAX_DEVICES; ++i) {
        if (names[i] == nullptr) continue;
        char* copy = new char[SDI_DEVICE_NAME_SIZE];
        SDIUtility::safeStrCpy(copy, names[i], SDI_DEVICE_NAME_SIZE);
        m_DeviceList[m_DeviceCnt] = copy;
        ++m_DeviceCnt;
    }
    return true;
}

void SDI::emptyDeviceList()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    for (unsigned i = 0; i < m_DeviceCnt; ++i) {
        delete[] m_DeviceList[i];
        m_DeviceList[i] = nullptr;
    }
    m_DeviceCnt = 0;
}

bool SDI::checkDeviceInList(const char* device)
{
    if (device == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    for (unsigned i = 0; i < m_DeviceCnt; ++i)
        if (std::strcmp(m_DeviceList[i], device) == 0) return true;
    return false;
}

void SDI::setSDIDBData(const char* clusterId, const char* nodeId, const char* systemName, bool deviceType,
                       bool deviceName, bool nonDevice, bool xml)
{
    setClusterID(clusterId);
    setNodeID(nodeId);
    setSystemName(systemName);
    setDeviceTypeTrace(deviceType);
    setDeviceNameTrace(deviceName);
    setNonDeviceIncld(nonDevice);
    setXmlTrace(xml);
}

const char* SDI::getTraceLevelText(SDI_SystemBitType mask)
{
    for (const LevelName& l : kLevelNames)
        if (mask & l.bit) return l.text;
    return "Unknown";
}

void SDI::appendFileHeaderTail(char* buffer, unsigned int size)
{
    if (m_bValidClusterID) {
        SDIUtility::safeStrCat(buffer, ",", size);
        SDIUtility::safeStrCat(buffer, m_ClusterID, size);
    }
    if (m_bValidNodeID) {
        SDIUtility::safeStrCat(buffer, ",", size);
        SDIUtility::safeStrCat(buffer, m_NodeID, size);
    }
    SDIUtility::safeStrCat(buffer, ",", size);
    SDIUtility::safeStrCat(buffer, getTraceLevelText(m_TraceMask), size);
    if (m_bValidVersion) {
        SDIUtility::safeStrCat(buffer, ",", size);
        SDIUtility::safeStrCat(buffer, m_Version, size);
    }
    SDIUtility::safeStrCat(buffer, m_IncludeSuffix ? "|*^*^*\n" : "\n", size);
}

void SDI::createFileHeader()
{
    LocalNow now = localNow();
    FastSprintfBuf::FAST_snprintf(m_MessageHeader, sizeof m_MessageHeader, "%02d:%02d:%02d.%03d HDR|%02d/%02d/%04d %s",
                                  now.local.tm_hour, now.local.tm_min, now.local.tm_sec, now.milliseconds,
                                  now.local.tm_mon + 1, now.local.tm_mday, now.local.tm_year + 1900, m_Name);
    appendFileHeaderTail(m_MessageHeader, sizeof m_MessageHeader);
    m_bPrintHeader = false;
    m_LastRecordedDate = now.local.tm_mday;
}

void SDI::createFileHeaderNoTimeDate(char* buffer, unsigned int size)
{
    if (buffer == nullptr || size == 0) return;
    FastSprintfBuf::FAST_snprintf(buffer, static_cast<int>(size), " %s", m_Name);
    appendFileHeaderTail(buffer, size);
    m_bPrintHeader = false;
}

void SDI::createMessageHeader()
{
    m_MessageHeader[0] = '\0';
    if (!m_ShowTime) return;
    LocalNow now = localNow();
    if (now.local.tm_mday != m_LastRecordedDate || m_bPrintHeader) createFileHeader();
    size_t used = std::strlen(m_MessageHeader);
    FastSprintfBuf b(m_MessageHeader + used, static_cast<int>(sizeof m_MessageHeader - used));
    b.FAST_snprintf("%02d:%02d:%02d.%03d |", now.local.tm_hour, now.local.tm_min, now.local.tm_sec,
                    now.milliseconds);
}

void SDI::createMessageHeader(SDI_SystemBitType bits)
{
    m_MessageHeader[0] = '\0';
    bool showTime = m_ShowTime || (bits & SDI_SHOW_TIME);
    if (!(showTime || m_ShowDate || (bits & SDI_SHOW_DATE))) return;
    LocalNow now = localNow();
    if (now.local.tm_mday != m_LastRecordedDate || m_bPrintHeader) createFileHeader();
    size_t used = std::strlen(m_MessageHeader);
    FastSprintfBuf b(m_MessageHeader + used, static_cast<int>(sizeof m_MessageHeader - used));
    if (showTime)
        b.FAST_snprintf("%02d:%02d:%02d.%03d ", now.local.tm_hour, now.local.tm_min, now.local.tm_sec,
                        now.milliseconds);
    if (used + static_cast<size_t>(b.length()) > 0) b.FAST_snprintf("|");
}
