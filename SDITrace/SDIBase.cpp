/*
 * Filters lines on their way to the composite's outputs and answers, from the masks and the device
 * list, whether a trace call is worth making.
 */
#include "SDITrace/SDIBase.h"

SDIBase::SDIBase(const char* name, SDI_SystemBitType level) : SDIComposite(name, level) {}

SDIBase::~SDIBase() = default;

bool SDIBase::write(const SDILine& line)
{
    switch (line.form) {
    case SDILineForm::Plain:
    case SDILineForm::Layer:
    case SDILineForm::LayerUser:
        // Plain and layer forms need a text; map lines carry none and pass by default.
        return line.text != nullptr && SDIComposite::write(line);
    case SDILineForm::String: {
        if (line.text == nullptr || !wants({.form = SDILineForm::Layer, .mask = line.mask, .device = line.device}))
            return false;
        SDILine layer = line;
        layer.form = SDILineForm::Layer;
        return SDIComposite::write(layer);
    }
    default:
        return SDIComposite::write(line);
    }
}

bool SDIBase::write_stampedTagedContent(const char*, unsigned int, bool) { return false; }

bool SDIBase::willTraceFunction()
{
    std::lock_guard<std::recursive_mutex> lock(m_TraceCriticalSection);
    return enabled();
}

// With name tracing on, the list replaces the mask result: a listed device passes even when r is
// false.
bool SDIBase::deviceDecision(const char* device, bool r)
{
    if (!m_bDeviceNameTrace) return r;
    if (m_bNonDeviceTrace && (device == nullptr || *device == '\0')) return true;
    return checkDeviceInList(device);
}

bool SDIBase::willTraceFunction(const char* device, SDI_SystemBitType mask)
{
    if (!enabled()) return false;
    bool r = (!m_EnableUserBitmask || userMaskPart(mask & m_TraceMask) != 0) &&
             systemMaskPart(mask & m_TraceMask) != 0;
    return deviceDecision(device, r);
}

bool SDIBase::willTraceFunction(const char* device, SDI_SystemBitType user, SDI_SystemBitType level)
{
    if (!enabled()) return false;
    // level carries its bits from 16 up while m_SystemLevel is compared shifted down: 0x20000
    // becomes 2, which matches a stored 3.
    bool r = (!m_EnableUserBitmask || (user & m_UserMask) != 0) && ((level >> 16) & m_SystemLevel) != 0;
    return deviceDecision(device, r);
}
