#include "qbe/QbeTCPProtocol.h"

#include <cstring>

#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/net/tls/SdlSSLTCPConnection.h"

namespace {
void storePrefix(char* out, const QbeTCPPrefix& prefix)
{
    Qbe::store32(reinterpret_cast<unsigned char*>(out), static_cast<uint32_t>(prefix.msgSize));
    Qbe::store32(reinterpret_cast<unsigned char*>(out) + 4, static_cast<uint32_t>(prefix.reserved));
}

// The connection process as the framing's stream: its reads and writes, and
// signals to its owner at normal priority.
class QbeSocketPort final : public QbeStreamPort {
public:
    explicit QbeSocketPort(SdlSocket* socket) : mSocket(socket) {}

    bool initiateRead(int count, bool partial, int max) override { return mSocket->initiateRead(count, partial, max); }
    bool initiateWrite(const char* data, int length) override { return mSocket->initiateWrite(data, length); }
    bool isTls() const override { return mSocket->getMyType() == SdlSSLTCPConnection::myType(); }

    void deliverFrame(std::vector<char> frame) override
    {
        SdlDataInd ind;
        ind.sdlDataBuffer.modifyDataBlock(static_cast<int32_t>(frame.size()), frame.data());
        toOwner(ind);
    }
    // One buffer, filled in place.
    void deliverFrameParts(const QbeTCPPrefix& prefix, const char* body, int length) override
    {
        SdlDataInd ind;
        ind.sdlDataBuffer.modifyDataBlock(static_cast<int32_t>(Qbe::kPrefixSize) + length, nullptr);
        storePrefix(ind.sdlDataBuffer.mBuffer, prefix);
        if (length > 0) std::memcpy(ind.sdlDataBuffer.mBuffer + Qbe::kPrefixSize, body, static_cast<size_t>(length));
        toOwner(ind);
    }
    // The session's cipher and the peer's certificate and subject, asked of
    // the connection in its own context; empty when the peer sent none.
    void deliverCertificateInfo() override
    {
        auto* tls = static_cast<SdlSSLTCPConnection*>(mSocket);
        SdlCertificateInfo info;
        std::string cipher = tls->getCipherStr();
        if (!cipher.empty()) info.cipher = cipher;
        if (const char* name = tls->getPeerX509Name()) info.x509Name = name;
        tls->getPeerX509Cert(info.x509Cert);
        mSocket->output(info, mSocket->mOwnerPid, kNormalPriority);
    }

private:
    void toOwner(SdlDataInd& ind)
    {
        ind.appCorr = mSocket->mAppCorr;
        mSocket->output(ind, mSocket->mOwnerPid, kNormalPriority);
    }

    SdlSocket* mSocket;
};
}  // namespace

void QbeStreamPort::deliverFrameParts(const QbeTCPPrefix& prefix, const char* body, int length)
{
    std::vector<char> frame(Qbe::kPrefixSize + static_cast<size_t>(length > 0 ? length : 0));
    storePrefix(frame.data(), prefix);
    if (length > 0) std::memcpy(frame.data() + Qbe::kPrefixSize, body, static_cast<size_t>(length));
    deliverFrame(std::move(frame));
}

QbeTCPProtocol::QbeTCPProtocol(SdlSocket* socket, SdlSocketProtocolFactory* factory)
    : SdlSocketProtocol(socket, factory), mSocketPort(std::make_unique<QbeSocketPort>(socket)), mPort(*mSocketPort)
{
}

QbeTCPProtocol::QbeTCPProtocol(QbeStreamPort& port) : SdlSocketProtocol(nullptr, nullptr), mPort(port) {}

QbeTCPProtocol::~QbeTCPProtocol()
{
    std::lock_guard<std::mutex> lock(mWriteMutex);
    mCurWrite.reset();
    mWriteQueue.clear();
}

void QbeTCPProtocol::start() { readPrefix(); }

void QbeTCPProtocol::readPrefix()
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
            if (mPort.isTls()) SendTLSConnectionInfo();
        }
        mCurTCPPrefix = QbeTCPPrefix::read(reinterpret_cast<const unsigned char*>(data));
        // A frame of the prefix alone has no body to wait for (a read of
        // nothing would never complete); it goes to the owner as it is.
        if (mCurTCPPrefix.msgSize == 0) {
            mPort.deliverFrameParts(mCurTCPPrefix, nullptr, 0);
            readPrefix();
            return;
        }
        mReadingHeader = false;
        mPort.initiateRead(mCurTCPPrefix.msgSize, false, Qbe::kMaxBody);
        return;
    }
    mPort.deliverFrameParts(mCurTCPPrefix, data, length > 0 ? length : 0);
    readPrefix();
}

int QbeTCPProtocol::SendTLSConnectionInfo()
{
    mPort.deliverCertificateInfo();
    return 0;
}

void QbeTCPProtocol::handleWriteReq(SdlWriteReq& request)
{
    handleWriteReq(request.sdlDataBuffer.data(), request.sdlDataBuffer.length());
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

QbeTCPProtocolFactory& QbeTCPProtocolFactory::instance()
{
    static QbeTCPProtocolFactory factory;
    return factory;
}
