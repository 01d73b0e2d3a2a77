#pragma once
// The server's counter writer: the database procedures' counter seam over
// the write interface, the server's shipped category files, and the release
// of the categories on a normal stop.

#include <atomic>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "db/DbSettings.h"

class PlexorCounterWriter : public DbCounters {
public:
    // A missing index file answers -1 (and every later update -1).
    int statsInit(ITrace* trace, const char* category, bool flag) override;
    int statsUpdate(int instance, int variable, StatAction action, const char* text, long value) override;
    // After a clear-all the instances created through this writer are made
    // again, so the counters read 0 and go on counting.
    int statsClearAll() override;

    // A further category of the store, written by name alone (the first
    // stays the one the procedures' updates go to); 0 on success.
    int initCategory(ITrace* trace, const char* category);
    int updateIn(const char* category, int classEnum, unsigned instance, unsigned counter, StatAction action,
                 const char* text, unsigned value);

    // Releases every category of the writer side (crash-check file removed,
    // crash lock released); later updates answer -1.
    void release();
    bool released() const { return m_released.load(); }

    // The server's one writer.
    static PlexorCounterWriter& instance();

private:
    std::shared_mutex m_lifeLock;
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_failed{false};
    std::mutex m_instancesLock;
    std::map<int, std::string> m_instances;
};

// Writes "PIStore.xml", the "Plexor" and "PlexorMetrics" category files to
// <root>/usr/local/zq/conf/ (folders made when missing); true when both are
// in place.
bool installCounterCatalogs();
