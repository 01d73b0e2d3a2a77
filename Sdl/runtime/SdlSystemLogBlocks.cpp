// The per-thread trace block: the signal or operation the thread handles
// and the number its lines are queued under.
#include "Sdl/runtime/SdlSystemLog.h"

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlSystemLogShared.h"

namespace {
// Remembers for each thread which signal or asynchronous operation it is handling, so that lines
// and tags can refer to it. A beginTraceBlock() call makes the block on first use and fills it,
// endTraceBlock() blanks it for reuse, and deleteTraceBlock() frees it. The handled signal is also
// held in a separate pointer that works without a block.
thread_local SdlSystemLogTraceBlock* tlsBlock = nullptr;
}  // namespace

constinit thread_local const SdlSignal* tSdlHandledSignal = nullptr;

// The current tag of network lines.
const SdlSignalTagBase& sdlLogCurrentNetTag()
{
    if (tlsBlock) {
        // An operation's tag wins over that of a handled signal.
        if (tlsBlock->mAsyncOper) return tlsBlock->mAsyncOper->mSignalTag;
    }
    if (tSdlHandledSignal) return tSdlHandledSignal->mSdlSignalTag;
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
    tSdlHandledSignal = signal;
    // Only the pointer is kept, so the signal must stay alive until endTraceBlock().
    tlsBlock->mSdlSignal = signal;
    tlsBlock->mAsyncOper = nullptr;
    tlsBlock->mSdlStateId = stateId;
    tlsBlock->mTraceType = type;
    // Zeroed so that lines of this delivery do not continue the previous one's numbering.
    tlsBlock->mLineCount = 0;
    tlsBlock->mLineSubCount = 0;
}

void SdlSystemLog::beginTraceBlock(const AsyncOperation* operation)
{
    createTraceBlock();
    tSdlHandledSignal = nullptr;
    tlsBlock->mAsyncOper = operation;
    tlsBlock->mSdlSignal = nullptr;
    tlsBlock->mSdlStateId = 0;
    tlsBlock->mSaveQueue = false;
    tlsBlock->mLineCount = 0;
    tlsBlock->mLineSubCount = 0;
}

void SdlSystemLog::endTraceBlock()
{
    // Cleared before the block test, since noteHandledSignal() may have set it on a thread without
    // a block.
    tSdlHandledSignal = nullptr;
    if (!tlsBlock) return;
    const SignalTraceType keep = tlsBlock->mTraceType;
    *tlsBlock = SdlSystemLogTraceBlock();
    tlsBlock->mTraceType = keep;
}

SdlSystemLogTraceBlock* SdlSystemLog::currentTraceBlock() { return tlsBlock; }

void SdlSystemLog::updateCurSignalTagUserInfo(const char* text1, const char* text2)
{
    if (!tSdlHandledSignal) return;
    // The signal being handled, which its handler may mark.
    SdlSignalTagBase& tag = const_cast<SdlSignal*>(tSdlHandledSignal)->mSdlSignalTag;
    if (text1) tag.setUserInfo1(text1);
    if (text2) tag.setUserInfo2(text2);
}
