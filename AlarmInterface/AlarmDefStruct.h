#pragma once
// The alarm record handed to the sinks. It lives on the stack of one send and
// its text pointers point into the bound catalog: a sink that keeps anything
// beyond handleEvent copies it.

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmValue.h"

// Monitor names an alarm is withheld from.
using RouteListMap = std::set<std::string>;

struct AlarmDefStruct {
    enum Severity : int {
        Emergency = 0, Alert = 1, Critical = 2, Error = 3, Warning = 4, Notice = 5, Informational = 6,
        Debug = 7,
        // The catalog entry's severity applies.
        CatalogSeverity = 8,
    };
    static constexpr int kNameSize = 51;

    char strCatalog[kNameSize] = {};
    char strName[kNameSize] = {};
    Severity severity = Emergency;
    time_t lTimeStamp = 0;
    const char* strDescription = nullptr;
    const char* strExplanation = nullptr;
    const char* strRecommendedAction = nullptr;
    std::string strSubFacility;
    bool bAlternateLogMonitorPresent = false;
    const char* strKeyParameter = nullptr;
    std::vector<AlarmValue*> vParams;
    RouteListMap mRouteListMap;
};
