#pragma once
// Finds the alarms the sources raise: every call of a raise function (the
// table in AlarmRaiseScanner.cpp), the alarm name it passes (a literal, a
// table row's field, or a literal its callers pass through a parameter) and
// the parameters it passes, with the type each is raised as.

#include <string>
#include <vector>

#include "AlarmInterface/AlarmValue.h"

namespace alarmscan {

struct ScannedParam {
    std::string name;
    AlarmValue::ParamType type = AlarmValue::String;
};

struct ScannedRaise {
    std::string where;  // file:line
    std::string catalog;
    std::string alarm;
    std::vector<ScannedParam> params;
};

struct SourceFile {
    std::string path;  // relative to the source root
    std::string text;
};

struct ScanResult {
    std::vector<ScannedRaise> raises;
    // Raise sites the scanner cannot read (a name it cannot resolve, a
    // receiver without a known catalog).
    std::vector<std::string> unreadable;
};

ScanResult scan(const std::vector<SourceFile>& files);

// Every .cpp and .h under the root except tests/, bench/ and build folders.
std::vector<SourceFile> readSourceTree(const std::string& root);

}  // namespace alarmscan
