/*
 * Turns trace calls into SDILine records, filters the formatted ones and builds the header text
 * that precedes messages. A printf-style call goes through writef, which asks wants and then has
 * writeComposed format the text on the stack and hand it to the virtual write; calls with ready
 * text go straight to write. Settings arrive through configure, and the masks and flags it stores
 * steer both the filter and the headers. TreatSystemLevelAsBitmask has to be set before the system
 * mask, because that mask is widened at the moment it is stored. Here m_cs guards just the device
 * list.
 */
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

// Reads the clock once, so the broken-down time and the milliseconds belong to the same instant:
// 123456 microseconds give 123. localtime_r fills the caller's own tm rather than a shared one.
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
    // Cleared first, so a null or empty text removes the old identity; the false result then keeps
    // that field out of the file header.
    field[0] = '\0';
    if (text == nullptr || *text == '\0') return false;
    SDIUtility::safeStrCpy(field, text, SDI_TEXT_SIZE);
    return true;
}

void formatInto(char* buffer, size_t size, const char* format, va_list args)
{
    FastSprintfBuf b(buffer, static_cast<int>(size));
    b.FAST_vsnprintf(format, args);
    // Ends the text inside the buffer whatever the formatter wrote, so size must be at least 1.
    buffer[size - 1] = '\0';
}

}  // namespace

// size is the whole destination, not the room left. With size 8, "abcde" and "wxyz", used is 5 and
// n is 2, which gives "abcdewx" and a result of 2.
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
    // A zero size has to leave here, because size - 1 would wrap to a huge unsigned value. An
    // empty source goes on and still writes the terminator.
    if (destination == nullptr || source == nullptr || size == 0) return 0;
    size_t n = strnlen(source, size - 1);
    std::memcpy(destination, source, n);
    destination[n] = '\0';
    return static_cast<unsigned>(n);
}

// The text arrays have no initialisers, so they are terminated here before anything reads them.
// The level is widened, as the bitmask flag starts false, and SDI::willTrace refuses everything
// until Enabled is set.
SDI::SDI(const char* name, SDI_SystemBitType level)
{
    m_MessageHeader[0] = m_FileHeader[0] = '\0';
    m_ClusterID[0] = m_NodeID[0] = m_Version[0] = m_SystemName[0] = m_Name[0] = '\0';
    std::memset(m_DeviceList, 0, sizeof m_DeviceList);
    SDI::configure({SDIOption::Name, 0, name});
    SDI::configure({SDIOption::SystemMask, level});
}

SDI::~SDI() { emptyDeviceList(); }

// Splits the mask as each form packs it: a Layer mask of 0x20001 asks for user 0x1 and level 0x2,
// while LayerUser takes its categories from user. Other forms are refused, so the default writef
// turns down a formatted Log line.
bool SDI::wants(const SDILine& line)
{
    switch (line.form) {
    case SDILineForm::Plain:
        return willTrace(line.mask);
    case SDILineForm::Layer:
        return willTraceLayer(line.device, userMaskPart(line.mask), systemMaskPart(line.mask) >> 16);
    case SDILineForm::LayerUser:
        return willTraceLayer(line.device, line.user, line.mask >> 16);
    default:
        return false;
    }
}

bool SDI::writeComposed(const SDILine& line, const char* format, va_list args)
{
    char text[SDI_TRACEF_BUFFER_SIZE];
    formatInto(text, sizeof text, format, args);
    // The text lives in this call's stack buffer, so the pointer in the copied line is good only
    // until write returns.
    SDILine composed = line;
    composed.text = text;
    return write(composed);
}

bool SDI::writef(const SDILine& line, const char* format, va_list args)
{
    // Asked before formatting, so an unwanted line costs no formatting.
    if (format == nullptr || !wants(line)) return false;
    return writeComposed(line, format, args);
}

bool SDI::tracef(int mask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = writef({.form = SDILineForm::Plain, .mask = static_cast<SDI_SystemBitType>(mask)}, format, args);
    // The list is read inside writef, so va_end has to wait for its return; the other variadic
    // front ends keep this order.
    va_end(args);
    return r;
}

bool SDI::tracef(SDI_SystemBitType mask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = writef({.form = SDILineForm::Plain, .mask = mask}, format, args);
    va_end(args);
    return r;
}

int SDI::genLogf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = writef({.form = SDILineForm::Log}, format, args);
    va_end(args);
    return r ? 1 : 0;
}

// User categories count only while the user bitmask is on; a shared level bit is needed either
// way. With m_TraceMask 0x30001, mask 0x10002 passes while the bitmask is off and fails once it is
// on, as 0x2 and 0x1 share no bit.
bool SDI::willTrace(SDI_SystemBitType mask)
{
    if (!m_MasterEnable) return false;
    if (m_EnableUserBitmask && userMaskPart(mask & m_TraceMask) == 0) return false;
    return systemMaskPart(mask & m_TraceMask) != 0;
}

// Accepts a fielded line whatever its mask and whatever m_MasterEnable says; a derived output that
// filters by device or level has to override it.
bool SDI::willTraceLayer(const char*, SDI_SystemBitType, SDI_SystemBitType) { return true; }

bool SDI::traceFunction(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                        const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = writef({.form = SDILineForm::Layer, .mask = mask, .tag = tag, .second = second, .device = device},
                    format, args);
    va_end(args);
    return r;
}

bool SDI::traceFunction(const char* tag, const char* second, const char* device, int mask, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool r = writef({.form = SDILineForm::Layer,
                     .mask = static_cast<SDI_SystemBitType>(mask),
                     .tag = tag,
                     .second = second,
                     .device = device},
                    format, args);
    va_end(args);
    return r;
}

bool SDI::traceFunction(const char* tag, const char* second, const char* device, int user, int mask,
                        const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The cast to unsigned comes before wants shifts the mask, so a set top bit brings in zeros
    // and not sign bits.
    bool r = writef({.form = SDILineForm::LayerUser,
                     .mask = static_cast<SDI_SystemBitType>(mask),
                     .user = static_cast<SDI_SystemBitType>(user),
                     .tag = tag,
                     .second = second,
                     .device = device},
                    format, args);
    va_end(args);
    return r;
}

// The text is ready, so no filter is asked here and the decision is left to write.
bool SDI::traceLayer(const char* tag, const char* second, const char* device, int user, int mask, const char* text)
{
    return write({.form = SDILineForm::LayerUser,
                  .mask = static_cast<SDI_SystemBitType>(mask),
                  .user = static_cast<SDI_SystemBitType>(user),
                  .tag = tag,
                  .second = second,
                  .device = device,
                  .text = text});
}

bool SDI::traceLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                     const char* text)
{
    return write(
        {.form = SDILineForm::Layer, .mask = mask, .tag = tag, .second = second, .device = device, .text = text});
}

// text is not a format: it is passed on as it stands, percent signs included.
bool SDI::bigTracef(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                    const char* text)
{
    return write(
        {.form = SDILineForm::BigLayer, .mask = mask, .tag = tag, .second = second, .device = device, .text = text});
}

// text stays null on a map line; the content travels in key and value, as the caller's own
// pointers.
bool SDI::mapTrace(const char* tag, const char* device, char* key, char* value)
{
    return write({.form = SDILineForm::Map, .tag = tag, .device = device, .key = key, .value = value});
}

void SDI::configure(const SDISetting& s)
{
    bool on = s.value != 0;
    switch (s.option) {
    case SDIOption::UserMask: m_TraceMask = systemMaskPart(m_TraceMask) | userMaskPart(s.value); break;
    case SDIOption::SystemMask: applySystemMask(s.value); break;
    // Unlike SystemMask, this stores the level bits as given, without adding the lower levels, and
    // drops bits 26 to 31.
    case SDIOption::Mask: m_TraceMask = systemMaskPart(s.value) | userMaskPart(s.value); break;
    case SDIOption::Name:
        m_Name[0] = '\0';
        m_NameLen = s.text != nullptr ? SDIUtility::safeStrCpy(m_Name, s.text, sizeof m_Name) : 0;
        break;
    case SDIOption::SupportNumLines: m_SupportNumLines = on; break;
    case SDIOption::ShowTime: m_ShowTime = on; break;
    case SDIOption::IncludeSuffix: m_IncludeSuffix = on; break;
    case SDIOption::ShowDate: m_ShowDate = on; break;
    case SDIOption::ShowTraceLevel: m_ShowLevel = on; break;
    case SDIOption::ShowUserMask: m_ShowUserMask = on; break;
    case SDIOption::Enabled: m_MasterEnable = on; break;
    case SDIOption::TreatSystemLevelAsBitmask: m_TreatSystemLevelAsBitmask = on; break;
    case SDIOption::UserBitmask: m_EnableUserBitmask = on; break;
    case SDIOption::ClusterID: m_bValidClusterID = copyIdentity(m_ClusterID, s.text); break;
    case SDIOption::Compression: m_bCompressionEnabled = on; break;
    case SDIOption::NodeID: m_bValidNodeID = copyIdentity(m_NodeID, s.text); break;
    case SDIOption::Version: m_bValidVersion = copyIdentity(m_Version, s.text); break;
    case SDIOption::SystemName: copyIdentity(m_SystemName, s.text); break;
    case SDIOption::PrintHeader: m_bPrintHeader = on; break;
    case SDIOption::DeviceTypeTrace: m_bDeviceTypeTrace = on; break;
    case SDIOption::DeviceNameTrace: m_bDeviceNameTrace = on; break;
    case SDIOption::NonDeviceIncld: m_bNonDeviceTrace = on; break;
    case SDIOption::XmlTrace: m_bXmlTrace = on; break;
    // Category and trace level are kept apart from m_TraceMask, so setting them does not change
    // what SDI::willTrace answers.
    case SDIOption::UserCategory: m_UserMask = s.value; break;
    case SDIOption::TraceLevel: m_SystemLevel = s.value; break;
    case SDIOption::DeviceList: storeDeviceList(s.names, s.value); break;
    }
}

// Unless levels are treated as a bitmask, the highest one brings in those below it: for 0x80000
// top is 0x80000, (top << 1) - 1 is 0xFFFFF, and the level part left is 0xF0000.
void SDI::applySystemMask(SDI_SystemBitType level)
{
    SDI_SystemBitType system = systemMaskPart(level);
    // Zero is kept out because __builtin_clz is undefined for it; a zero level clears the system
    // part.
    if (!m_TreatSystemLevelAsBitmask && system != 0) {
        SDI_SystemBitType top = 1u << (31 - __builtin_clz(system));
        system = ((top << 1) - 1) & SDI_LEVEL_ALL;
    }
    m_TraceMask = userMaskPart(m_TraceMask) | system;
}

void SDI::storeDeviceList(char** names, unsigned int count)
{
    // Has to be recursive, because emptyDeviceList takes the same lock again.
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    emptyDeviceList();
    if (names == nullptr) return;
    // Nulls use up no slot: {"A", null, "B"} stores two names, at 0 and 1, so the entries below
    // m_DeviceCnt are never null. The copies belong to this object until emptyDeviceList deletes
    // them.
    for (unsigned i = 0; i < count && m_DeviceCnt < SDI_MAX_DEVICES; ++i) {
        if (names[i] == nullptr) continue;
        char* copy = new char[SDI_DEVICE_NAME_SIZE];
        SDIUtility::safeStrCpy(copy, names[i], SDI_DEVICE_NAME_SIZE);
        m_DeviceList[m_DeviceCnt] = copy;
        ++m_DeviceCnt;
    }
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

// The match is exact and case-sensitive; a null device or an empty list gives false.
bool SDI::checkDeviceInList(const char* device)
{
    if (device == nullptr) return false;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    for (unsigned i = 0; i < m_DeviceCnt; ++i)
        if (std::strcmp(m_DeviceList[i], device) == 0) return true;
    return false;
}

// Goes through the setters, so an overriding configure sees each value.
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

// The first hit wins, so 0x30000 gives Special; a mask with no named level bit gives Unknown.
const char* SDI::getTraceLevelText(SDI_SystemBitType mask)
{
    for (const LevelName& l : kLevelNames)
        if (mask & l.bit) return l.text;
    return "Unknown";
}

// A missing identity leaves out its comma too. With cluster C1, no node, mask 0x10000, version 2
// and no suffix, the tail is ",C1,Error,2" and a line end.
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
    // At full length the header takes 375 characters: 28 for the stamp, 80 for the name, 81 for
    // each of three identities, 17 for the level and 7 for the suffix. That leaves room in
    // SDI_HEADER_SIZE for the 14 of a message time.
    appendFileHeaderTail(m_MessageHeader, sizeof m_MessageHeader);
    // Marks the header as done, so later messages go without one until PrintHeader is set again or
    // the day changes.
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
    // m_LastRecordedDate starts at -1, which no day matches, so the first stamped message gets a
    // header.
    if (now.local.tm_mday != m_LastRecordedDate || m_bPrintHeader) createFileHeader();
    // createFileHeader may just have filled the buffer, so the time goes behind its text;
    // otherwise used is 0.
    size_t used = std::strlen(m_MessageHeader);
    FastSprintfBuf b(m_MessageHeader + used, static_cast<int>(sizeof m_MessageHeader - used));
    b.FAST_snprintf("%02d:%02d:%02d.%03d |", now.local.tm_hour, now.local.tm_min, now.local.tm_sec,
                    now.milliseconds);
}

// bits can switch time or date on for one message, but not off. The date itself appears only in
// the file header, so asking for it alone gives an empty text unless a header is due.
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
