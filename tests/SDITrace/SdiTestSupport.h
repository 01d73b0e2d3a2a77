#pragma once
// The server's trace set-up for tests: a redirecting base SDI object in the
// SDI_CIID_APP slot, and an SDI-deciding SDL system log that writes no files
// and keeps every line it queues.

#include <memory>
#include <string>
#include <vector>

#include "SDITrace/SDIGOFSingleton.h"
#include "SDITrace/SdiSdlForceIntercept.h"
#include "SDITrace/SdiSdlLogInterleaved.h"
#include "Sdl/runtime/SdlService.h"
#include "TempRoot.h"
#include "support/runtime/LineRecorder.h"
#include "support/InstalledRuntime.h"

class CapturingLog : public LineRecorder<SdiSdlLogInterleaved> {
public:
    CapturingLog() : LineRecorder(64u, 2000u) {}
    // The texts of application lines, in order ("AppInfo" or "AppError").
    std::vector<std::string> texts(const std::string& label)
    {
        std::vector<std::string> out;
        for (const std::string& l : with("|" + label)) {
            size_t at = l.find('|', l.find("|" + label) + 1);
            out.push_back(at == std::string::npos ? std::string() : l.substr(at + 1));
        }
        return out;
    }
};

// A fresh intercepting base object per test; the SDL system log exists only
// after startSdl().
class InterceptedTrace : public TempRoot {
protected:
    void SetUp() override
    {
        TempRoot::SetUp();
        intercept = new SdiSdlForceIntercept();
        SDIGOFSingleton<SDIBase>::install(SDI_CIID_APP, intercept);
        sdlRuntime().trace().on = true;
        sdlRuntime().trace().typeFlags = 0xFFFFFFFF;
    }
    void TearDown() override
    {
        plexor::test::useService(&SdlRuntimeServices::systemLog, nullptr);
        SDIGOFSingleton<SDIBase>::destroyAll();
        log.reset();
        TempRoot::TearDown();
    }
    void startSdl()
    {
        log = std::make_unique<CapturingLog>();
        plexor::test::useService(&SdlRuntimeServices::systemLog, log.get());
        intercept->switchToSdl();
    }
    // Levels (shifted-down bits) and categories as the settings set them.
    void configure(SDI_SystemBitType levels, SDI_SystemBitType categories, bool withFile = true)
    {
        if (withFile) {
            auto* f = new SDIFile("/trace/sdi/plexor", "plexor", 0);
            f->SetRollingFile(2, 0, 1);
            intercept->add(f);
        }
        intercept->setMask(SDITraceSettingsMask(levels, categories));
        intercept->setUserCategory(categories);
        intercept->setTraceLevel(levels);
        intercept->setUserBitmaskEnabled(true);
        intercept->setEnabled(true);
    }
    static SDI_SystemBitType SDITraceSettingsMask(SDI_SystemBitType levels, SDI_SystemBitType categories)
    {
        return (levels << 16) | (categories & 0xFFFF);
    }

    SdiSdlForceIntercept* intercept = nullptr;
    std::unique_ptr<CapturingLog> log;
};
