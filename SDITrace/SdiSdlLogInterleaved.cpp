#include "SDITrace/SdiSdlLogInterleaved.h"

#include "SDITrace/SDIGOFSingleton.h"

SdiSdlLogInterleaved::SdiSdlLogInterleaved(unsigned numBuffers, unsigned bufferSize, FastClockSource* clock)
    : SdlSystemLog(numBuffers, bufferSize, clock)
{
}

SdiSdlLogInterleaved::~SdiSdlLogInterleaved() = default;

const char* SdiSdlLogInterleaved::currentDevice(const SdlProcessBase* process)
{
    return process != nullptr ? getCurSignalTag().userInfo1 : nullptr;
}

bool SdiSdlLogInterleaved::willAppTrace(SdlProcessBase* process, uint32_t mask)
{
    if (mDisableTrace) return false;
    return SDIGOFSingleton<SDIBase>::instance()->willTraceFunction(currentDevice(process), mask);
}

bool SdiSdlLogInterleaved::willAppTrace(SdlProcessBase* process, uint32_t user, uint32_t level)
{
    if (mDisableTrace) return false;
    return SDIGOFSingleton<SDIBase>::instance()->willTraceFunction(currentDevice(process), user, level);
}
