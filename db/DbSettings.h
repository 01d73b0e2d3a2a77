#pragma once
// What the database procedures read and write of the server's settings store.
// Unless a test installs its own, the process-wide settings store
// (MmmanService) serves.

#include <string>

#include "AlarmInterface/StatusTableWriter.h"

class DbSettings {
public:
    virtual ~DbSettings() = default;
    virtual bool getEnableIpv6() = 0;
    virtual bool getEPBIBEnabled() = 0;
    virtual void setPluginLocation(const std::string& location) = 0;
    virtual void setCTIFIPSMode(bool on) = 0;
    // User rights and certificate logins; the in-memory store's defaults
    // until the settings store overrides them.
    virtual bool getIsUnRestrictedDVNY() { return false; }
    virtual unsigned getInstanceIdRetryCount() { return 0; }

    static DbSettings& instance();
    static void install(DbSettings* store);   // null restores the in-memory store
};

class DbMemorySettings : public DbSettings {
public:
    bool getEnableIpv6() override { return mEnableIpv6; }
    bool getEPBIBEnabled() override { return mBibEnabled; }
    void setPluginLocation(const std::string& location) override { mPluginLocation = location.substr(0, 255); }
    void setCTIFIPSMode(bool on) override { mFips = on; }
    bool getIsUnRestrictedDVNY() override { return mUnrestricted; }
    unsigned getInstanceIdRetryCount() override { return mInstanceIdRetryCount; }

    bool mEnableIpv6 = false;
    bool mBibEnabled = false;
    bool mFips = false;
    bool mUnrestricted = false;
    unsigned mInstanceIdRetryCount = 0;
    std::string mPluginLocation;
};

// The performance-counter writer the procedures start; the counter layer
// above installs the real one. 0 means success.
class DbCounters {
public:
    enum StatAction { CREATE_INSTANCE = 0, DELETE_INSTANCE, INCREMENT, DECREMENT, SET_VALUE, CLEAR };
    virtual ~DbCounters() = default;
    virtual int statsInit(class ITrace* trace, const char* category, bool flag) = 0;
    virtual int statsUpdate(int instance, int variable, StatAction action, const char* text, long value) = 0;
    virtual int statsClearAll() { return 0; }

    static DbCounters& instance();
    static void install(DbCounters* counters);
};

// The status-table writer the data-collector alarm monitor makes on its
// thread; the status-table layer above installs the real one. Without one
// the monitor records into RecordingStatusTables.
class DbStatusTables {
public:
    static void install(StatusTableFactory factory);
    static StatusTableFactory factory();
};
