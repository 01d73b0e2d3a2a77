#include "qbe/QbeTCPProtocol.h"

#include <cstring>

void QbeTCPProtocol::start()
{
    mReadingHeader = true;
    mPort.initiateRead(Qbe::kPrefixSize, false, Qbe::kMaxBody);
}

void QbeTCPProtocol::handleReadComplete(const char* data, int length)
{
    if (mReadingHeader) {
        if (length != static_cast<int>(Qbe::kPrefixSize)) return;
        if (mFirstRead) {
            mFirstRead = false;
            if (mPort.isTls()) mPort.deliverCertificateInfo();
        }
        mCurTCPPrefix = QbeTCPPrefix::read(reinterpret_cast<const unsigned char*>(data));
        mReadingHeader = false;
        mPort.initiateRead(mCurTCPPrefix.msgSize, false, Qbe::kMaxBody);
        return;
    }
    if (length < 0) length = 0;
    std::vector<char> frame(Qbe::kPrefixSize + static_cast<size_t>(length));
    Qbe::store32(reinterpret_cast<unsigned char*>(frame.data()), static_cast<uint32_t>(mCurTCPPrefix.msgSize));
    Qbe::store32(reinterpret_cast<unsigned char*>(frame.data()) + 4, static_cast<uint32_t>(mCurTCPPrefix.reserved));
    if (length) std::memcpy(frame.data() + Qbe::kPrefixSize, data, static_cast<size_t>(length));
    mPort.deliverFrame(std::move(frame));
    mReadingHeader = true;
    mPort.initiateRead(Qbe::kPrefixSize, false, Qbe::kMaxBody);
}

void QbeTCPProtocol::handleWriteReq(const char* data, int length)
{
    auto copy = std::make_unique<std::string>(data, length > 0 ? static_cast<size_t>(length) : 0);
    {
        std::lock_guard<std::mutex> lock(mWriteMutex);
        mWriteQueue.push_back(std::move(copy));
        if (mCurWrite) return;
    }
    startNextWrite();
}

void QbeTCPProtocol::handleWriteComplete()
{
    {
        std::lock_guard<std::mutex> lock(mWriteMutex);
        mCurWrite.reset();
    }
    startNextWrite();
}

// The oldest queued frame goes out; one the socket refuses (its own write
// still in progress) goes back to the head of the queue, to be retried at the
// next completion or request, so no frame is lost and the queue never stalls.
void QbeTCPProtocol::startNextWrite()
{
    const std::string* next;
    {
        std::lock_guard<std::mutex> lock(mWriteMutex);
        if (mCurWrite || mWriteQueue.empty()) return;
        mCurWrite = std::move(mWriteQueue.front());
        mWriteQueue.pop_front();
        next = mCurWrite.get();
    }
    if (mPort.initiateWrite(next->data(), static_cast<int>(next->size()))) return;
    std::lock_guard<std::mutex> lock(mWriteMutex);
    mWriteQueue.push_front(std::move(mCurWrite));
}

size_t QbeTCPProtocol::queuedWrites() const
{
    std::lock_guard<std::mutex> lock(mWriteMutex);
    return mWriteQueue.size();
}

bool QbeTCPProtocol::writing() const
{
    std::lock_guard<std::mutex> lock(mWriteMutex);
    return mCurWrite != nullptr;
}
