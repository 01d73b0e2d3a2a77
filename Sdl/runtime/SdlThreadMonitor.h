#pragma once
// A runtime thread announces itself by name to the program's thread monitor
// log for as long as it runs. The log lives in a higher layer, which
// registers its hooks here; without them the guard only keeps the name.

#include <string>

class SdlThreadMonitor {
public:
    // started returns a handle that ended receives when the thread ends.
    typedef void* (*StartedHook)(const char* name);
    typedef void (*EndedHook)(void* handle);
    static void setHooks(StartedHook started, EndedHook ended);

    explicit SdlThreadMonitor(const char* name);
    ~SdlThreadMonitor();
    SdlThreadMonitor(const SdlThreadMonitor&) = delete;
    SdlThreadMonitor& operator=(const SdlThreadMonitor&) = delete;

    const std::string& name() const { return mName; }

private:
    void* mThreadMonitor = nullptr;
    EndedHook mEnded = nullptr;
    std::string mName;
};
