#include "Sdl/net/SdlSocketProtocol.h"

#include <cstdio>
#include <cstring>

#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlNetworkBase.h"

namespace {
// Each side (reads, writes) has one current request and a queue behind it.

// Makes req the side's current request, or queues it behind the current
// one; true when it is to start now.
template <class R>
bool takeTurn(SdlRecursiveMutex& m, R*& current, std::list<R*>& queue, R* req)
{
    SdlRecursiveMutexGuard g(m);
    if (current) {
        queue.push_back(req);
        return false;
    }
    current = req;
    return true;
}

// With the side idle, makes the first queued request current and gives it;
// null when none waits or the side is busy. The caller holds the side's lock.
template <class R>
R* nextTurn(R*& current, std::list<R*>& queue)
{
    if (current || queue.empty()) return nullptr;
    current = queue.front();
    queue.pop_front();
    return current;
}

// Drops a request that could not start; its side becomes idle.
template <class R>
void dropTurn(SdlRecursiveMutex& m, R*& current, R* req)
{
    {
        SdlRecursiveMutexGuard g(m);
        if (current == req) current = nullptr;
    }
    delete req;
}

template <class R>
void dropAll(SdlRecursiveMutex& m, R*& current, std::list<R*>& queue)
{
    SdlRecursiveMutexGuard g(m);
    delete current;
    current = nullptr;
    for (R* r : queue) delete r;
    queue.clear();
}
}  // namespace

SdlSocketProtocolFactory::SdlSocketProtocolFactory(const char* name)
{
    std::snprintf(mSocketProtocolName, sizeof mSocketProtocolName, "%s", name ? name : "");
}

const char* SdlSocketProtocol::name() const
{
    return mSdlSocketProtocolFactory ? mSdlSocketProtocolFactory->name() : "";
}

void SdlSocketProtocol::handleReadReq(SdlReadReq&)
{
    SdlNetTrace::errorf("ReadReq not supported by this SocketProtocol(%s)", name());
}

void SdlSocketProtocol::handleSendfileReq(SdlSendfileReq&)
{
    SdlNetTrace::errorf("SdlSendfileReq not supported by this SocketProtocol(%s)", name());
}

SdlDefaultSocketProtocol::~SdlDefaultSocketProtocol()
{
    dropAll(readMutex, mCurReadSignal, mReadQueue);
    dropAll(writeMutex, mCurWriteSignal, mWriteQueue);
}

void SdlDefaultSocketProtocol::startRead(SdlReadReq* req)
{
    if (!mSdlSocket->initiateRead(req->numBytes, req->allowPartialRead, kMaxRead))
        dropTurn(readMutex, mCurReadSignal, req);
}

void SdlDefaultSocketProtocol::handleReadReq(SdlReadReq& req)
{
    SdlReadReq* copy = static_cast<SdlReadReq*>(req.createCopy());
    if (takeTurn(readMutex, mCurReadSignal, mReadQueue, copy)) startRead(copy);
}

void SdlDefaultSocketProtocol::handleReadComplete(const char* data, int len)
{
    SdlReadReq* done;
    SdlReadReq* next;
    {
        SdlRecursiveMutexGuard g(readMutex);
        done = mCurReadSignal;
        mCurReadSignal = nullptr;
        next = nextTurn(mCurReadSignal, mReadQueue);
    }
    if (done && activeProtocol) {
        SdlReadRsp rsp;
        rsp.sdlDataBuffer.modifyDataBlock(len, data);
        rsp.appReadCorr = done->appReadCorr;
        rsp.appCorr = mSdlSocket->mAppCorr;
        mSdlSocket->output(rsp, done->mSenderPid);
    }
    delete done;
    if (next) startRead(next);
}

void SdlDefaultSocketProtocol::sendfileFailed(SdlSendfileReq* req, int err)
{
    SdlSendfileErrRsp rsp;
    rsp.appCorr = req->appCorr;
    rsp.appSendCorr = req->appSendCorr;
    rsp.mFilePath = req->mFilePath;
    rsp.mErrno = static_cast<uint32_t>(err);
    mSdlSocket->output(rsp, req->mSenderPid);
}

// Starts the current write-side request; a refused one is dropped (a
// sendfile with an error answer) and its side becomes idle.
void SdlDefaultSocketProtocol::startWrite(SdlWriteReq* req)
{
    bool ok;
    int err = 0;
    SdlSendfileReq* file = req->mSignalId == SdlSendfileReq::myType.id ? static_cast<SdlSendfileReq*>(req) : nullptr;
    if (!file) {
        ok = mSdlSocket->initiateWrite(req->sdlDataBuffer.data(), req->sdlDataBuffer.length());
    } else if (!file->sdlDataBuffer.empty() && !file->mHeaderFlag) {
        ok = mSdlSocket->initiateWrite(file->sdlDataBuffer.data(), file->sdlDataBuffer.length());
        if (!ok) err = -1;
    } else {
        ok = mSdlSocket->initiateSendfile(file->mFilePath.c_str(), err, file->mOffset);
    }
    if (ok) return;
    if (file) sendfileFailed(file, err);
    dropTurn(writeMutex, mCurWriteSignal, req);
}

void SdlDefaultSocketProtocol::handleWriteReq(SdlWriteReq& req)
{
    SdlWriteReq* copy = static_cast<SdlWriteReq*>(req.createCopy());
    if (takeTurn(writeMutex, mCurWriteSignal, mWriteQueue, copy)) startWrite(copy);
}

void SdlDefaultSocketProtocol::handleSendfileReq(SdlSendfileReq& req)
{
    SdlSendfileReq* copy = static_cast<SdlSendfileReq*>(req.createCopy());
    copy->mHeaderFlag = false;
    if (takeTurn<SdlWriteReq>(writeMutex, mCurWriteSignal, mWriteQueue, copy)) startWrite(copy);
}

void SdlDefaultSocketProtocol::startNextWrite()
{
    SdlWriteReq* next;
    {
        SdlRecursiveMutexGuard g(writeMutex);
        next = nextTurn(mCurWriteSignal, mWriteQueue);
    }
    if (next) startWrite(next);
}

bool SdlDefaultSocketProtocol::hasUnsent() const
{
    SdlRecursiveMutexGuard g(writeMutex);
    return mCurWriteSignal || !mWriteQueue.empty();
}

void SdlDefaultSocketProtocol::handleWriteComplete()
{
    SdlWriteReq* cur;
    {
        SdlRecursiveMutexGuard g(writeMutex);
        cur = mCurWriteSignal;
        if (!cur) return;
        if (cur->mSignalId == SdlSendfileReq::myType.id) {
            SdlSendfileReq* file = static_cast<SdlSendfileReq*>(cur);
            if (!file->sdlDataBuffer.empty() && !file->mHeaderFlag) {
                file->mHeaderFlag = true;
                int err = 0;
                if (mSdlSocket->initiateSendfile(file->mFilePath.c_str(), err, file->mOffset)) return;
                sendfileFailed(file, err);
            } else {
                SdlSendfileRsp rsp;
                rsp.appCorr = file->appCorr;
                rsp.appSendCorr = file->appSendCorr;
                rsp.mFilePath = file->mFilePath;
                mSdlSocket->output(rsp, file->mSenderPid);
            }
        }
        mCurWriteSignal = nullptr;
    }
    delete cur;
    startNextWrite();
}
