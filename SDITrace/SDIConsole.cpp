/*
 * Filters trace lines by mask, level and device and prints those that pass to standard output.
 * write chooses a helper by the line's form and ignores forms it has no case for. The helpers hold
 * m_cs from building the shared m_MessageHeader until the line is out, so threads cannot mix up
 * each other's headers.
 */
#include "SDITrace/SDIConsole.h"

#include <cstdio>
#include <mutex>

namespace {

void field(std::string& line, const char* text)
{
    // A null field vanishes together with its bar, while an empty one still leaves a bar.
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
    // The user mask counts only with device type tracing on: user 0x2 against m_UserMask 0x5
    // shares no bit and is refused, 0x4 passes.
    if (m_bDeviceTypeTrace && (user & m_UserMask) == 0) return false;
    if ((level & m_SystemLevel) == 0) return false;
    if (!m_bDeviceNameTrace) return true;
    // Once names are filtered, a line without a device passes here only if m_bNonDeviceTrace is
    // on; otherwise the device list decides.
    if (m_bNonDeviceTrace && (device == nullptr || *device == '\0')) return true;
    return checkDeviceInList(device);
}

bool SDIConsole::willTrace(SDI_SystemBitType mask)
{
    // A plain line has no device, and its system part is shifted down 16 bits to the scale
    // willTraceLayer compares.
    return willTraceLayer(nullptr, userMaskPart(mask), systemMaskPart(mask) >> 16);
}

void SDIConsole::print(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); }

void SDIConsole::plainLine(SDI_SystemBitType mask, const char* text)
{
    if (text == nullptr || !willTrace(mask)) return;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    createMessageHeader();
    print(std::string(m_MessageHeader) + text + "\n");
}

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
    // The text must not be null here, as appending a null pointer is undefined; write checks it
    // before calling.
    line += std::string("|") + text + "\n";
    print(line);
}

void SDIConsole::mapLine(const char* tag, const char* device, const char* key, const char* value)
{
    if (device != nullptr && !checkDeviceInList(device)) return;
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
}

bool SDIConsole::write(const SDILine& l)
{
    switch (l.form) {
    case SDILineForm::Plain:
    case SDILineForm::Big:
        plainLine(l.mask, l.text);
        break;
    case SDILineForm::Layer:
    case SDILineForm::BigLayer:
        // The question is put with a fresh Layer line carrying only mask and device, so a BigLayer
        // is filtered by the same rule as a Layer.
        if (l.text != nullptr && wants({.form = SDILineForm::Layer, .mask = l.mask, .device = l.device}))
            layerLine("|", l.tag, l.second, l.device, l.text);
        break;
    case SDILineForm::LayerUser:
        if (l.text != nullptr && wants(l)) layerLine("NodeID is ", l.tag, l.second, l.device, l.text);
        break;
    case SDILineForm::Map:
        mapLine(l.tag, l.device, l.key, l.value);
        break;
    default:
        break;
    }
    return false;
}
