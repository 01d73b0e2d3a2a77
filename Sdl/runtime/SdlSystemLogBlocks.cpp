// The per-thread trace block: the signal or operation the thread handles
// and the number its lines are queued under.
#include "Sdl/runtime/SdlSystemLog.h"

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlSystemLogShared.h"

namespace {
thread_local SdlSystemLogTraceBlock* tlsBlock = nullptr;
}  // namespace

// The current tag of network lines.
const SdlSignalTagBase& sdlLogCurrentNetTag()
{
    if (tlsBlock) {
        if (tlsBlock->mAsyncOper) return tlsBlock->mAsyncOper->mSignalTag;
        if (tlsBlock->mSdlSignal) return tlsBlock->mSdlSignal->mSdlSignalTag;
    }
    return kSdlLogNullTag;
}

void SdlSystemLog::createTraceBlock()
{
    if (!tlsBlock) tlsBlock = new SdlSystemLogTraceBlock();
}

void SdlSystemLog::deleteTraceBlock()
{
    delete tlsBlock;
    tlsBlock = nullptr;
}

void SdlSystemLog::beginTraceBlock(const SdlSignal* signal, uint32_t stateId, SignalTraceType type)
{
    createTraceBlock();
    tlsBlock->mSdlSignal = signal;
    tlsBlock->mAsyncOper = nullptr;
    tlsBlock->mSdlStateId = stateId;
    tlsBlock->mTraceType = type;
    tlsBlock->mLineCount = 0;
    tlsBlock->mLineSubCount = 0;
}

void SdlSystemLog::beginTraceBlock(const AsyncOperation* operation)
{
    createTraceBlock();
    tlsBlock->mAsyncOper = operation;
    tlsBlock->mSdlSignal = nullptr;
    tlsBlock->mSdlStateId = 0;
    tlsBlock->mSaveQueue = false;
    tlsBlock->mLineCount = 0;
    tlsBlock->mLineSubCount = 0;
}

void SdlSystemLog::endTraceBlock()
{
    if (!tlsBlock) return;
    const SignalTraceType keep = tlsBlock->mTraceType;
    *tlsBlock = SdlSystemLogTraceBlock();
    tlsBlock->mTraceType = keep;
}

SdlSystemLogTraceBlock* SdlSystemLog::currentTraceBlock() { return tlsBlock; }

const SdlSignalTagBase& SdlSystemLog::getCurSignalTag()
{
    if (tlsBlock && tlsBlock->mSdlSignal) return tlsBlock->mSdlSignal->mSdlSignalTag;
    return kSdlLogNullTag;
}

void SdlSystemLog::updateCurSignalTagUserInfo(const char* text1, const char* text2)
{
    if (!tlsBlock || !tlsBlock->mSdlSignal) return;
    // The block holds the signal being handled, which its handler may mark.
    SdlSignalTagBase& tag = const_cast<SdlSignal*>(tlsBlock->mSdlSignal)->mSdlSignalTag;
    if (text1) tag.setUserInfo1(text1);
    if (text2) tag.setUserInfo2(text2);
}
