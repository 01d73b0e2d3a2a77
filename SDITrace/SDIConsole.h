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
    using SDI::trace;
    bool trace(SDI_SystemBitType mask, const char* text) override;
    int genLog(const char*) override { return 0; }
    bool bigTrace(SDI_SystemBitType mask, const char* text) override;
    bool willTraceLayer(const char* device, SDI_SystemBitType user, SDI_SystemBitType level) override;
    bool traceLayer(const char* tag, const char* second, const char* device, int user, int mask,
                    const char* text) override;
    bool traceLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                    const char* text) override;
    bool bigTracef(const char* tag, const char* second, const char* device, SDI_SystemBitType mask,
                   const char* text) override;
    bool mapTrace(const char* tag, const char* device, char* key, char* value) override;

private:
    // Header, cluster and node fields, the given fields, "|", text, line end.
    void layerLine(const char* nodeIntro, const char* tag, const char* second, const char* device, const char* text);
    void print(const std::string& line);
};
