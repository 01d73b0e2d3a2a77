/*
 * Holds one process-wide flag as a relaxed atomic: reads never tear, but they order no other data.
 */
#include "signals/CtiSignalSettings.h"

#include <atomic>

namespace {
std::atomic<bool> unrestrictedDVNY{false};
}

bool CtiSignalSettings::getIsUnRestrictedDVNY() { return unrestrictedDVNY.load(std::memory_order_relaxed); }
void CtiSignalSettings::setIsUnRestrictedDVNY(bool unrestricted) { unrestrictedDVNY.store(unrestricted, std::memory_order_relaxed); }
