#pragma once
// The SDI output that prints trace lines to standard output, each after
// the message header; texts are written as data.

#include <string>

#include "SDITrace/SDI.h"

class SDIConsole : public SDI {
public:
    SDIConsole(const char* name, SDI_SystemBitType level);
    ~SDIConsole() override;

    bool willTrace(SDI_SystemBitType mask) override;
    bool willTraceLayer(const char* device, SDI_SystemBitType user, SDI_SystemBitType level) override;
    // Prints the line; never takes it from the outputs after it.
    bool write(const SDILine& line) override;

private:
    // Header, cluster and node fields, the given fields, "|", text, line end.
    void layerLine(const char* nodeIntro, const char* tag, const char* second, const char* device, const char* text);
    void plainLine(SDI_SystemBitType mask, const char* text);
    void mapLine(const char* tag, const char* device, const char* key, const char* value);
    void print(const std::string& line);
};
