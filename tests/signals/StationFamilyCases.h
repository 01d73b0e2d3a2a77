#pragma once
// The station family table test's rows: each registered class's name and
// kind, stated sizes, a filled instance and its buffer dump. The family's
// parts give their rows from their own files.

#include <functional>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlSignal.h"

// A dump text that stands for the instance's own.
inline const std::string kOwnDump = "\x01";

struct StationCase {
    const char* name;
    SignalType kind;
    uint32_t dataSize;
    uint32_t bytes;   // written by insert
    std::function<SdlSignal*(bool filled)> make;   // empty: the type builds no instance
    const SdlSignalType* type;
    std::string dump;
    std::string dumpAfterTrip;   // empty: as dump
    std::string streamDump = "";   // most of the family writes its buffer dump only
};

template <class S>
inline StationCase row(const char* name, uint32_t size, uint32_t bytes, std::function<void(S&)> fill, std::string dump,
                std::string afterTrip = "")
{
    return {name, std::is_base_of_v<SdlTimer, S> ? kTimerSignal : kStandardSignal, size, bytes,
            [fill](bool filled) {
                S* s = new S();
                if (filled && fill) fill(*s);
                return static_cast<SdlSignal*>(s);
            },
            &S::myType, std::move(dump), std::move(afterTrip), ""};
}
template <class S>
StationCase nameOnly(const char* name)
{
    return {name, kTimerSignal, 0, 0, nullptr, &S::myType, "", "", ""};
}


// The rows of the line and call parts.
std::vector<StationCase> lineCases();
std::vector<StationCase> parkCases();
std::vector<StationCase> callCases();
std::vector<StationCase> callEventCases();
std::vector<StationCase> deviceLineCases();
