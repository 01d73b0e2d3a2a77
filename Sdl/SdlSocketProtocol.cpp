#include "Sdl/SdlSocketProtocol.h"

#include <cstdio>
#include <cstring>

#include "Sdl/SdlNetDataSignals.h"
#include "Sdl/SdlNetTrace.h"
#include "Sdl/SdlNetworkBase.h"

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
    {
        SdlRecursiveMutexGuard g(readMutex);
        delete mCurReadSignal;
        for (SdlReadReq* r : mReadQueue) delete r;
        mReadQueue.clear();
    }
    SdlRecursiveMutexGuard g(writeMutex);
    delete mCurWriteSignal;
    for (SdlWriteReq* w : mWriteQueue) delete w;
    mWriteQueue.clear();
}

void SdlDefaultSocketProtocol::startRead(SdlReadReq* req)
{
    if (mSdlSocket->initiateRead(req->numBytes, req->allowPartialRead, kMaxRead)) return;
    SdlRecursiveMutexGuard g(readMutex);
    if (mCurReadSignal == req) mCurReadSignal = nullptr;
    delete req;
}

void SdlDefaultSocketProtocol::handleReadReq(SdlReadReq& req)
{
    SdlReadReq* copy = static_cast<SdlReadReq*>(req.createCopy());
    {
        SdlRecursiveMutexGuard g(readMutex);
        if (mCurReadSignal) {
            mReadQueue.push_back(copy);
            return;
        }
        mCurReadSignal = copy;
    }
    startRead(copy);
}

void SdlDefaultSocketProtocol::handleReadComplete(const char* data, int len)
{
    SdlReadReq* done;
    SdlReadReq* next = nullptr;
    {
        SdlRecursiveMutexGuard g(readMutex);
        done = mCurReadSignal;
        mCurReadSignal = nullptr;
        if (!mReadQueue.empty()) {
            next = mReadQueue.front();
            mReadQueue.pop_front();
            mCurReadSignal = next;
        }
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
    {
        SdlRecursiveMutexGuard g(writeMutex);
        if (mCurWriteSignal == req) mCurWriteSignal = nullptr;
    }
    delete req;
}

void SdlDefaultSocketProtocol::handleWriteReq(SdlWriteReq& req)
{
    SdlWriteReq* copy = static_cast<SdlWriteReq*>(req.createCopy());
    {
        SdlRecursiveMutexGuard g(writeMutex);
        if (mCurWriteSignal) {
            mWriteQueue.push_back(copy);
            return;
        }
        mCurWriteSignal = copy;
    }
    startWrite(copy);
}

void SdlDefaultSocketProtocol::handleSendfileReq(SdlSendfileReq& req)
{
    SdlSendfileReq* copy = static_cast<SdlSendfileReq*>(req.createCopy());
    copy->mHeaderFlag = false;
    {
        SdlRecursiveMutexGuard g(writeMutex);
        if (mCurWriteSignal) {
            mWriteQueue.push_back(copy);
            return;
        }
        mCurWriteSignal = copy;
    }
    startWrite(copy);
}

void SdlDefaultSocketProtocol::startNextWrite()
{
    SdlWriteReq* next = nullptr;
    {
        SdlRecursiveMutexGuard g(writeMutex);
        if (mCurWriteSignal || mWriteQueue.empty()) return;
        next = mWriteQueue.front();
        mWriteQueue.pop_front();
        mCurWriteSignal = next;
    }
    startWrite(next);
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
