#include "SDITrace/SDIComposite.h"

#include <algorithm>

SDIComposite::SDIComposite(const char* name, SDI_SystemBitType level) : SDI(name, level) {}

SDIComposite::~SDIComposite()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (m_DeleteAllSDIWithSelf) {
        while (entries() != 0) delete removeFirst();
    } else {
        removeAll();
    }
}

#define SDI_FAN_OUT(setter, Type)                                                        \
    void SDIComposite::setter(Type value)                                                \
    {                                                                                    \
        fanOut([&] { SDI::setter(value); }, [&](SDI* s) { s->setter(value); });          \
    }

SDI_FAN_OUT(setUserMask, SDI_SystemBitType)
SDI_FAN_OUT(setSystemMask, SDI_SystemBitType)
SDI_FAN_OUT(setMask, SDI_SystemBitType)
SDI_FAN_OUT(setName, const char*)
SDI_FAN_OUT(setSupportNumLines, bool)
SDI_FAN_OUT(setShowTimeEnabled, bool)
SDI_FAN_OUT(setIncludeSuffix, bool)
SDI_FAN_OUT(setShowDateEnabled, bool)
SDI_FAN_OUT(setShowTraceLevelEnabled, bool)
SDI_FAN_OUT(setShowUserMaskEnabled, bool)
SDI_FAN_OUT(setEnabled, bool)
SDI_FAN_OUT(setTreatSystemLevelAsBitmaskEnabled, bool)
SDI_FAN_OUT(setUserBitmaskEnabled, bool)
SDI_FAN_OUT(setClusterID, const char*)
SDI_FAN_OUT(setCompressionEnabled, bool)
SDI_FAN_OUT(setNodeID, const char*)
SDI_FAN_OUT(setVersion, const char*)
SDI_FAN_OUT(setSystemName, const char*)
SDI_FAN_OUT(setPrintHeader, bool)
SDI_FAN_OUT(setDeviceTypeTrace, bool)
SDI_FAN_OUT(setDeviceNameTrace, bool)
SDI_FAN_OUT(setNonDeviceIncld, bool)
SDI_FAN_OUT(setXmlTrace, bool)
SDI_FAN_OUT(setUserCategory, SDI_SystemBitType)
SDI_FAN_OUT(setTraceLevel, SDI_SystemBitType)

#undef SDI_FAN_OUT

bool SDIComposite::setDeviceList(char** names, unsigned int count)
{
    fanOut([&] { SDI::setDeviceList(names, count); }, [&](SDI* s) { s->setDeviceList(names, count); });
    return true;
}

bool SDIComposite::trace(SDI_SystemBitType mask, const char* text)
{
    return untilTaken([&](SDI* s) { return s->trace(mask, text); });
}

bool SDIComposite::bigTrace(SDI_SystemBitType mask, const char* text)
{
    return untilTaken([&](SDI* s) { return s->bigTrace(mask, text); });
}

bool SDIComposite::traceLayer(const char* tag, const char* second, const char* device, int user, int mask,
                              const char* text)
{
    return untilTaken([&](SDI* s) { return s->traceLayer(tag, second, device, user, mask, text); });
}

bool SDIComposite::traceLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                              const char* text)
{
    return untilTaken([&](SDI* s) { return s->traceLayer(tag, second, device, mask, text); });
}

bool SDIComposite::bigTracef(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                             const char* text)
{
    return untilTaken([&](SDI* s) { return s->bigTracef(tag, second, device, mask, text); });
}

bool SDIComposite::mapTrace(const char* tag, const char* device, char* key, char* value)
{
    return untilTaken([&](SDI* s) { return s->mapTrace(tag, device, key, value); });
}

unsigned SDIComposite::entries()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    return m_ListCnt;
}

void SDIComposite::removeAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    m_List.clear();
    m_ListCnt = 0;
}

SDI* SDIComposite::removeFirst()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (m_List.empty()) return nullptr;
    return remove(m_List.front());
}

SDI* SDIComposite::get(int n)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (n < 1 || static_cast<size_t>(n) > m_List.size()) return nullptr;
    return m_List[static_cast<size_t>(n - 1)];
}

void SDIComposite::deleteAllSDIWithSelf(bool on) { m_DeleteAllSDIWithSelf = on; }

SDI* SDIComposite::remove(SDI* sdi)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    auto end = std::remove(m_List.begin(), m_List.end(), sdi);
    if (end == m_List.end()) return nullptr;
    m_List.erase(end, m_List.end());
    m_ListCnt = static_cast<unsigned>(m_List.size());
    return sdi;
}

SDI* SDIComposite::add(SDI* sdi)
{
    if (sdi == nullptr) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    m_List.push_back(sdi);
    m_ListCnt = static_cast<unsigned>(m_List.size());
    sdi->setName(name());
    sdi->setShowDateEnabled(showDateEnabled());
    sdi->setShowTimeEnabled(showTimeEnabled());
    sdi->setIncludeSuffix(showIncludeSuffix());
    sdi->setShowTraceLevelEnabled(showTraceLevelEnabled());
    sdi->setShowUserMaskEnabled(showUserMaskEnabled());
    sdi->setEnabled(enabled());
    sdi->setTreatSystemLevelAsBitmaskEnabled(treatSystemLevelAsBitmaskEnabled());
    sdi->setMask(mask());
    sdi->setUserBitmaskEnabled(userBitmaskEnabled());
    sdi->setSupportNumLines(numLinesEnabled());
    return sdi;
}

void SDIComposite::EventLevel(SDI_SystemBitType level)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    SDI::setMask(level);
    for (SDI* s : m_List) s->m_EventLevel = level;
}
