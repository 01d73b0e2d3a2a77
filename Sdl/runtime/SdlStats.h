#pragma once
// Developer statistics of signal deliveries and copies, switched on by
// SDL_COLLECT_STATS=1, with a menu on standard input and output.

#include <sys/time.h>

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

    // The tables for every signal id registered so far; false when out of memory.
    static bool allocateTables();
    static void freeTables();
    // The menu loop over the given streams; returns when q is read or input ends.
    static void menu(FILE* in, FILE* out);
    static std::string statsFileName(const tm& local, bool csv);
    // Seconds of the captured period.
    static double capturedSeconds();

    static double now();

    static bool StatsCollectorEnabled;
    static bool StatsCollect;
    static bool CreateCopyStatsCollect;
    static bool DumpDataStatsCollect;
    static bool MarshallingStatsCollect;
    static bool EnforceFieldSize;
    static bool IgnoreSdlLevel;
    static uint32_t StatsRecordsSize;
    static uint32_t StatsRecordsAdded;
    static SdlStats** SdlStatsRecords;
    static CreateCopyStats** CreateCopyStatsRecords;
    static DumpDataStats** DumpDataStatsRecords;
    static MarshallingStats** MarshallingStatsRecords;
    static SdlPerfTimer totalStatsTime;
    static SdlMutex SdlStatsMutex;
    static SdlMutex SdlCreateCopyStatsMutex;
    static SdlMutex SdlDumpDataStatsMutex;
    static SdlMutex SdlMarshallingStatsMutex;

private:
    static void writeTable(FILE* out);
    static void writeCsv(FILE* out);
    static void addSum(SdlStatsSum** table, SdlMutex& mutex, bool flag, unsigned signalId, double value);
};

// Times one call for the statistics when the collector runs.
class SdlStatsTimer {
public:
    SdlStatsTimer() : mStart(SdlStatsCollector::StatsCollectorEnabled ? SdlStatsCollector::now() : 0) {}
    bool active() const { return mStart != 0; }
    double elapsed() const { return SdlStatsCollector::now() - mStart; }

private:
    double mStart;
};
