#pragma once
// Developer statistics of signal deliveries and copies, switched on by
// SDL_COLLECT_STATS=1, with a menu on standard input and output.

#include <sys/time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "Sdl/runtime/SdlOS.h"

struct SdlStats {
    uint32_t processNumber = 0;
    uint32_t stateId = 0;
    uint32_t count = 0;
    double total = 0, low = 0, high = 0;
    SdlStats* prev = nullptr;
    SdlStats* next = nullptr;
};

// Count and total (seconds, or bytes for marshalling) per signal id.
struct SdlStatsSum {
    uint32_t count = 0;
    double total = 0;
};
typedef SdlStatsSum CreateCopyStats;
typedef SdlStatsSum DumpDataStats;
typedef SdlStatsSum MarshallingStats;

struct SdlPerfTimer {
    timeval start{};
    timeval stop{};
};

// The collector's switches: read on every thread for every signal, flipped
// from the menu.
struct SdlStatsSwitches {
    std::atomic<bool> enabled{false};   // the collector runs
    std::atomic<bool> collect{false};
    std::atomic<bool> createCopy{false};
    std::atomic<bool> dumpData{false};
    std::atomic<bool> marshalling{false};
    std::atomic<bool> enforceFieldSize{false};
    std::atomic<bool> ignoreSdlLevel{true};
};

class SdlStatsCollector {
public:
    static bool startStatsThread();
    static void addStats(unsigned signalId, unsigned processNumber, unsigned stateId, double seconds);
    static void addCreateCopyStats(unsigned signalId, double seconds);
    static void addDumpDataStats(unsigned signalId, double seconds);
    static void addMarshallingStats(unsigned signalId, unsigned bytes);
    static void dumpStats(FILE* out = nullptr);
    static void dumpStatsFile(bool csv);
    static void eraseStats();
    static void* statsThread(void*);

    static SdlStatsSwitches& switches() { return sSwitches; }
    // The tables for every signal id registered so far; false when out of memory.
    static bool allocateTables();
    static void freeTables();
    // Starts the captured period now and collects.
    static void startCollecting();
    // The menu loop over the given streams; returns when q is read or input ends.
    static void menu(FILE* in, FILE* out);
    static std::string statsFileName(const tm& local, bool csv);
    // Seconds of the captured period.
    static double capturedSeconds();

    // What the tables hold: their size (0: none), the rows added, and a
    // copy of a signal's first delivery row and of its copy times.
    static uint32_t recordsSize();
    static uint32_t recordsAdded();
    static bool deliveryRow(unsigned signalId, SdlStats& row);
    static bool createCopyRow(unsigned signalId, SdlStatsSum& row);

    static double now();

private:
    static inline SdlStatsSwitches sSwitches;
    struct Tables;
    static Tables& tables();
    static void writeTable(FILE* out);
    static void writeCsv(FILE* out);
    static void addSum(SdlStatsSum** table, SdlMutex& mutex, const std::atomic<bool>& flag, unsigned signalId,
                       double value);
};

// Times one call for the statistics when the collector runs.
class SdlStatsTimer {
public:
    SdlStatsTimer()
        : mActive(SdlStatsCollector::switches().enabled.load(std::memory_order_relaxed)),
          mStart(mActive ? SdlStatsCollector::now() : 0)
    {
    }
    bool active() const { return mActive; }
    double elapsed() const { return SdlStatsCollector::now() - mStart; }

private:
    bool mActive;
    double mStart;
};
