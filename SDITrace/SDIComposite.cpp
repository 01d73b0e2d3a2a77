/*
 * Keeps an ordered list of raw output pointers and passes settings and lines to them under one
 * recursive lock. add copies the current settings into a new output, and configure sends later
 * changes first to this object and then to the outputs. m_ListCnt is updated with m_List under the
 * same lock.
 */
#include "SDITrace/SDIComposite.h"

#include <algorithm>

SDIComposite::SDIComposite(const char* name, SDI_SystemBitType level) : SDI(name, level) {}

SDIComposite::~SDIComposite()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // During this destructor the virtual remove resolves to SDIComposite's own version, so a
    // derived class no longer has a say in who deletes an output.
    if (m_DeleteAllSDIWithSelf) {
        while (entries() != 0) delete removeFirst();
    } else {
        removeAll();
    }
}

void SDIComposite::configure(const SDISetting& setting)
{
    fanOut([&] { SDI::configure(setting); }, [&](SDI* s) { s->configure(setting); });
}

bool SDIComposite::write(const SDILine& line)
{
    if (line.form == SDILineForm::Log) return false;
    return untilTaken([&](SDI* s) { return s->write(line); });
}

unsigned SDIComposite::entries()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    return m_ListCnt;
}

void SDIComposite::removeAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // Only the pointers are forgotten; the outputs live on with whoever owns them.
    m_List.clear();
    m_ListCnt = 0;
}

SDI* SDIComposite::removeFirst()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (m_List.empty()) return nullptr;
    // Goes through the virtual remove, so the result can be null although the list got shorter, as
    // with a file sink in SDIBaseFileDirect.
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
    // Takes out every occurrence, since add accepts duplicates: removing a from [a, b, a] leaves
    // [b].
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
    SDI::configure({SDIOption::Mask, level});
    // The outputs get the field set directly, so their own configure does not run for this change.
    for (SDI* s : m_List) s->m_EventLevel = level;
}
