#include "Sdl/link/SdlLinkProtocol.h"

#include <string>

#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

bool SdlLinkProtocol::mInitialized = false;

SdlLinkProtocolFactory& SdlLinkProtocolFactory::instance()
{
    static SdlLinkProtocolFactory factory;
    return factory;
}

SdlLinkProtocol::SdlLinkProtocol(SdlSocket* socket, SdlSocketProtocolFactory* factory)
    : SdlSocketProtocol(socket, factory)
{
    mInitialized = true;
}

SdlLinkProtocol::~SdlLinkProtocol()
{
    SdlMutexGuard g(mWriteMutex);
    delete mCurWriteSignal;
    mCurWriteSignal = nullptr;
    for (SdlWriteReq* r : mWriteQueue) delete r;
    mWriteQueue.clear();
}

void SdlLinkProtocol::readHeader()
{
    mReadingHeader = true;
    mSdlSocket->initiateRead(SdlLinkMsg::kHeaderSize, false, SdlLinkMsg::kHeaderReadMax);
}

void SdlLinkProtocol::start() { readHeader(); }

void SdlLinkProtocol::deliver(const char* data, int length)
{
    SdlDataInd ind;
    ind.appCorr = mSdlSocket->mAppCorr;
    ind.appReadCorr = 0;
    ind.sdlDataBuffer.modifyDataBlock(length, data);
    // The link control is handed the frame on this thread; only when it has
    // stopped taking them does the frame go to its queue (and meet its end there).
    auto* links = dynamic_cast<SdlLinkControl*>(sdlRuntime().linkControl());
    if (links && links->processId() == mSdlSocket->mOwnerPid) {
        ind.mSenderPid = mSdlSocket->processId();
        ind.mDestinationPid = mSdlSocket->mOwnerPid;
        const SdlSignalTagBase& current = SdlSystemLog::getCurSignalTag();
        if (current.tagId != 0) static_cast<SdlSignalTagBase&>(ind.mSdlSignalTag) = current;
        if (links->takeFrameNow(ind)) return;
    }
    mSdlSocket->lowPriorityOutput(ind, mSdlSocket->mOwnerPid);
}

void SdlLinkProtocol::handleReadComplete(const char* data, int length)
{
    if (mReadingHeader) {
        if (!SdlLinkMsg::readHeader(data, length, mCurHeader)) {
            mSdlSocket->initiateClose(0);
            return;
        }
        uint32_t body = 0;
        if (!SdlLinkMsg::bodySize(mCurHeader, body) || body > static_cast<uint32_t>(SdlLinkMsg::kMaxBodyRead)) {
            SdlNetTrace::netErrorf(mSdlSocket->processId(),
                                   "SdlLinkProtocol - link message size %u (type %d) outside 8..%d: connection closed",
                                   mCurHeader.totalSize, mCurHeader.msgType,
                                   SdlLinkMsg::kHeaderSize + SdlLinkMsg::kMaxBodyRead);
            mSdlSocket->initiateClose(0);
            return;
        }
        if (body == 0) {
            deliver(data, SdlLinkMsg::kHeaderSize);
            readHeader();
            return;
        }
        mReadingHeader = false;
        mSdlSocket->initiateRead(static_cast<int>(body), false, SdlLinkMsg::kMaxBodyRead);
        return;
    }
    std::string message = SdlLinkMsg::buildHeader(mCurHeader.totalSize, mCurHeader.msgType);
    if (length > 0) message.append(data, static_cast<size_t>(length));
    deliver(message.data(), static_cast<int>(message.size()));
    readHeader();
}

void SdlLinkProtocol::write(SdlWriteReq* request)
{
    if (!mSdlSocket->initiateWrite(request->sdlDataBuffer.data(), request->sdlDataBuffer.length()))
        cleanupWriteSignal();
}

void SdlLinkProtocol::handleWriteReq(SdlWriteReq& request)
{
    SdlWriteReq* copy = static_cast<SdlWriteReq*>(request.createCopy());
    {
        SdlMutexGuard g(mWriteMutex);
        if (mCurWriteSignal) {
            const SdlDataBuffer& b = copy->sdlDataBuffer;
            if (SdlLinkMsg::messageType(b.data(), b.length()) == SdlLinkMsg::SdlSig)
                mWriteQueue.push_back(copy);
            else
                mWriteQueue.push_front(copy);
            return;
        }
        mCurWriteSignal = copy;
    }
    write(copy);
}

void SdlLinkProtocol::handleWriteComplete()
{
    SdlWriteReq* next = nullptr;
    {
        SdlMutexGuard g(mWriteMutex);
        delete mCurWriteSignal;
        mCurWriteSignal = nullptr;
        if (mWriteQueue.empty()) return;
        next = mWriteQueue.front();
        mWriteQueue.pop_front();
        mCurWriteSignal = next;
    }
    write(next);
}

void SdlLinkProtocol::cleanupWriteSignal()
{
    SdlMutexGuard g(mWriteMutex);
    delete mCurWriteSignal;
    mCurWriteSignal = nullptr;
}

size_t SdlLinkProtocol::queuedWrites()
{
    SdlMutexGuard g(mWriteMutex);
    return mWriteQueue.size();
}
