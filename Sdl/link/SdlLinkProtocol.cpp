#include "Sdl/link/SdlLinkProtocol.h"

#include <errno.h>
#include <sys/socket.h>

#include <map>
#include <string>

#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/net/SdlIntakeGate.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

bool SdlLinkProtocol::mInitialized = false;

namespace {
SdlMutex& lanesMutex()
{
    static SdlMutex m;
    return m;
}

std::map<SdlProcessId, std::shared_ptr<SdlLinkWriteLane>>& lanes()
{
    static auto* m = new std::map<SdlProcessId, std::shared_ptr<SdlLinkWriteLane>>;
    return *m;
}
}  // namespace

SdlLinkWriteLane::Outcome SdlLinkWriteLane::write(const char* data, size_t length)
{
    SdlMutexGuard g(mMutex);
    if (mFd < 0 || mHandedOver > 0 || mConnectionWrites || !mTail.empty() || length == 0) {
        ++mHandedOver;
        return HandOver;
    }
    ssize_t n;
    do {
        n = ::send(mFd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0)
        if (SdlNetworkService* net = SdlNetworkService::instance())
            net->rawDataDump(mConnection, mFd, true, data, static_cast<size_t>(n));
    if (n == static_cast<ssize_t>(length)) return Written;
    ++mHandedOver;
    // No room, or a failure the connection's own write meets again.
    if (n <= 0) return HandOver;
    mTail.assign(data + n, length - static_cast<size_t>(n));
    return WrittenInPart;
}

std::shared_ptr<SdlLinkWriteLane> SdlLinkProtocol::laneOf(const SdlProcessId& connection)
{
    SdlMutexGuard g(lanesMutex());
    auto it = lanes().find(connection);
    return it == lanes().end() ? nullptr : it->second;
}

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
    stop();
    SdlMutexGuard g(mLane->mMutex);
    delete mCurWriteSignal;
    mCurWriteSignal = nullptr;
    for (SdlWriteReq* r : mWriteQueue) delete r;
    mWriteQueue.clear();
}

void SdlLinkProtocol::readHeader()
{
    mReadingHeader = true;
    if (!SdlIntakeGate::mayRead(mSdlSocket->processId(), mPaused)) return;
    mSdlSocket->initiateRead(SdlLinkMsg::kHeaderSize, false, SdlLinkMsg::kHeaderReadMax);
}

void SdlLinkProtocol::wakeup()
{
    if (mPaused && mReadingHeader) readHeader();
}

void SdlLinkProtocol::opened()
{
    mRegistered = mSdlSocket->processId();
    {
        SdlMutexGuard g(mLane->mMutex);
        mLane->mConnection = mRegistered;
    }
    SdlMutexGuard g(lanesMutex());
    lanes()[mRegistered] = mLane;
}

void SdlLinkProtocol::start()
{
    {
        SdlMutexGuard g(mLane->mMutex);
        mLane->mFd = mSdlSocket->handle();
    }
    readHeader();
}

void SdlLinkProtocol::stop()
{
    {
        SdlMutexGuard g(mLane->mMutex);
        mLane->mFd = -1;
    }
    if (mRegistered.isNull()) return;
    SdlIntakeGate::forget(mRegistered);
    SdlMutexGuard g(lanesMutex());
    auto it = lanes().find(mRegistered);
    if (it != lanes().end() && it->second == mLane) lanes().erase(it);
    mRegistered.reset();
}

void SdlLinkProtocol::deliver(const char* data, int length)
{
    SdlDataInd ind;
    ind.appCorr = mSdlSocket->mAppCorr;
    ind.appReadCorr = 0;
    ind.sdlDataBuffer.modifyDataBlock(length, data);
    // To the link control's own queue: its thread decodes and routes the
    // message, while this thread goes on with the other sockets.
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

SdlWriteReq* SdlLinkProtocol::takeTail()
{
    if (mCurWriteSignal || mLane->mTail.empty()) return nullptr;
    mCurWriteSignal = new SdlWriteReq(mLane->mTail.data(), static_cast<int32_t>(mLane->mTail.size()));
    mLane->mTail.clear();
    return mCurWriteSignal;
}

void SdlLinkProtocol::noteWriting() { mLane->mConnectionWrites = mCurWriteSignal || !mWriteQueue.empty(); }

void SdlLinkProtocol::handleWriteReq(SdlWriteReq& request)
{
    SdlWriteReq* now = nullptr;
    const bool fromOwner = request.mSenderPid == mSdlSocket->mOwnerPid;
    {
        SdlMutexGuard g(mLane->mMutex);
        if (fromOwner && mLane->mHandedOver > 0) --mLane->mHandedOver;
        now = takeTail();
        // An empty request of the handler's only asks for the tail to be written.
        if (!(fromOwner && request.sdlDataBuffer.length() == 0)) {
            SdlWriteReq* copy = static_cast<SdlWriteReq*>(request.createCopy());
            if (mCurWriteSignal) {
                const SdlDataBuffer& b = copy->sdlDataBuffer;
                if (SdlLinkMsg::messageType(b.data(), b.length()) == SdlLinkMsg::SdlSig)
                    mWriteQueue.push_back(copy);
                else
                    mWriteQueue.push_front(copy);
            } else {
                mCurWriteSignal = now = copy;
            }
        }
        noteWriting();
    }
    if (now) write(now);
}

void SdlLinkProtocol::handleWriteComplete()
{
    SdlWriteReq* next = nullptr;
    {
        SdlMutexGuard g(mLane->mMutex);
        delete mCurWriteSignal;
        mCurWriteSignal = nullptr;
        next = takeTail();
        if (!next && !mWriteQueue.empty()) {
            next = mCurWriteSignal = mWriteQueue.front();
            mWriteQueue.pop_front();
        }
        noteWriting();
    }
    if (next) write(next);
}

void SdlLinkProtocol::cleanupWriteSignal()
{
    SdlMutexGuard g(mLane->mMutex);
    delete mCurWriteSignal;
    mCurWriteSignal = nullptr;
    noteWriting();
}

size_t SdlLinkProtocol::queuedWrites()
{
    SdlMutexGuard g(mLane->mMutex);
    return mWriteQueue.size();
}
