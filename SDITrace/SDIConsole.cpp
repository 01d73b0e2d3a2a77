#include "SDITrace/SDIConsole.h"

#include <cstdio>
#include <mutex>

namespace {

void field(std::string& line, const char* text)
{
    if (text == nullptr) return;
    line += '|';
    line += text;
}

}  // namespace

SDIConsole::SDIConsole(const char* name, SDI_SystemBitType level) : SDI(name, level) {}

SDIConsole::~SDIConsole() = default;

bool SDIConsole::willTraceLayer(const char* device, SDI_SystemBitType user, SDI_SystemBitType level)
{
    if (!m_MasterEnable) return false;
    if (m_bDeviceTypeTrace && (user & m_UserMask) == 0) return false;
    if ((level & m_SystemLevel) == 0) return false;
    if (!m_bDeviceNameTrace) return true;
    if (m_bNonDeviceTrace && (device == nullptr || *device == '\0')) return true;
    return checkDeviceInList(device);
}

bool SDIConsole::willTrace(SDI_SystemBitType mask)
{
    return willTraceLayer(nullptr, userMaskPart(mask), systemMaskPart(mask) >> 16);
}

void SDIConsole::print(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); }

bool SDIConsole::trace(SDI_SystemBitType mask, const char* text)
{
    if (text == nullptr || !willTrace(mask)) return false;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    createMessageHeader();
    print(std::string(m_MessageHeader) + text + "\n");
    return false;
}

bool SDIConsole::bigTrace(SDI_SystemBitType mask, const char* text) { return trace(mask, text); }

void SDIConsole::layerLine(const char* nodeIntro, const char* tag, const char* second, const char* device,
                           const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    createMessageHeader();
    std::string line = m_MessageHeader;
    line += std::string("|") + m_ClusterID + " " + nodeIntro + m_NodeID + " ";
    field(line, tag);
    field(line, second);
    field(line, device);
    line += std::string("|") + text + "\n";
    print(line);
}

bool SDIConsole::traceLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                            const char* text)
{
    if (text == nullptr || !willTraceLayer(device, userMaskPart(mask), systemMaskPart(mask) >> 16)) return false;
    layerLine("|", tag, second, device, text);
    return false;
}

bool SDIConsole::bigTracef(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                           const char* text)
{
    return traceLayer(tag, second, device, mask, text);
}

bool SDIConsole::traceLayer(const char* tag, const char* second, const char* device, int user, int mask,
                            const char* text)
{
    if (text == nullptr ||
        !willTraceLayer(device, static_cast<SDI_SystemBitType>(user), static_cast<SDI_SystemBitType>(mask) >> 16))
        return false;
    layerLine("NodeID is ", tag, second, device, text);
    return false;
}

bool SDIConsole::mapTrace(const char* tag, const char* device, char* key, char* value)
{
    if (device != nullptr && !checkDeviceInList(device)) return false;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    createMessageHeader();
    std::string line = m_MessageHeader;
    line += std::string("|") + m_ClusterID + " |" + m_NodeID + " ";
    field(line, tag);
    field(line, device);
    field(line, key);
    field(line, value);
    line += "\n";
    print(line);
    return false;
}
