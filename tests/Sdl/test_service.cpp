/*
 * Exercises two sets of static calls on the service, host address lookup and the trace
 * directories, whose results stay in process-wide state and carry over from one call to the next.
 * Where log output matters, a log on the test's stack is installed as the system log service and
 * must be taken out with nullptr before it goes out of scope.
 */
#include <gtest/gtest.h>

#include "Sdl/runtime/SdlService.h"
#include "support/runtime/SdlTestRuntime.h"
#include "support/InstalledRuntime.h"

TEST(SdlService, HostAddressConfigurationHoldsUpperCaseForms)
{
    std::string name, address;
    sdlRuntime().clearHostAddresses();   // an earlier runtime of this program may have filled it
    ASSERT_EQ(SdlService::configHAC("localhost", name, address), 0);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_TRUE(sdlRuntime().knownHost("LOCALHOST"));
    EXPECT_TRUE(sdlRuntime().knownHost("127.0.0.1"));
    EXPECT_TRUE(sdlRuntime().knownHost(name));
    // Three results are told apart: 0 above for a host newly added, 1 here despite the different
    // case, -1 below for a name that does not resolve.
    EXPECT_EQ(SdlService::configHAC("LocalHost", name, address), 1);   // already known

    RecordingLog log;
    plexor::test::useService(&SdlRuntimeServices::systemLog, &log);
    EXPECT_EQ(SdlService::configHAC("no-such-host.invalid", name, address), -1);
    EXPECT_EQ(log.count("hostInfo: no-such-host.invalid unable to resolve"), 1);
    plexor::test::useService(&SdlRuntimeServices::systemLog, nullptr);
}

TEST(SdlService, TraceFilePathGetsItsSlashOnce)
{
    struct Counting : RecordingLog {
        int changes = 0;
        void traceFilePathChanged() override { ++changes; }
    } log;
    plexor::test::useService(&SdlRuntimeServices::systemLog, &log);
    SdlService::traceFilePath("/tmp/trace", nullptr);
    EXPECT_EQ(SdlService::getTraceFilePath(), "/tmp/trace/");
    SdlService::traceFilePath("/tmp/trace/", nullptr);   // same directory: no new header
    EXPECT_EQ(log.changes, 1);
    std::string tooLong(254, 'x');
    // An overlong path is refused whole rather than cut, so the directory set earlier stays.
    SdlService::traceFilePath(tooLong.c_str(), nullptr);
    EXPECT_EQ(SdlService::getTraceFilePath(), "/tmp/trace/");
    // A null trace path is no "leave as is": it sets "./".
    SdlService::traceFilePath(nullptr, "/dev/shm/t");
    EXPECT_EQ(SdlService::getTraceFilePath(), "./");
    EXPECT_EQ(SdlService::getRamfsDestPath(), "/dev/shm/t/");
    plexor::test::useService(&SdlRuntimeServices::systemLog, nullptr);
}
