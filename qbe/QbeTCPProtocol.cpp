#include "qbe/QbeTCPProtocol.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/CQBEInterface.h"
#include "Sdl/net/SdlIntakeGate.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetTrace.h"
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
    bool flushLater() override { return mSocket->flushLater(); }
    bool isTls() const override { return mSocket->getMyType() == SdlSSLTCPConnection::myType(); }
    // A client that sends faster than the server handles is held back too.
    bool mayRead(bool& paused) override { return SdlIntakeGate::mayRead(mSocket->processId(), paused); }

    void deliverFrame(std::vector<char> frame) override
    {
        auto ind = std::make_unique<SdlDataInd>();
        ind->sdlDataBuffer.modifyDataBlock(static_cast<int32_t>(frame.size()), frame.data());
        toOwner(std::move(ind));
    }
    // One buffer, filled in place, in the signal that goes on.
    void deliverFrameParts(const QbeTCPPrefix& prefix, const char* body, int length) override
    {
        auto ind = std::make_unique<SdlDataInd>();
        ind->sdlDataBuffer.modifyDataBlock(static_cast<int32_t>(Qbe::kPrefixSize) + length, nullptr);
        storePrefix(ind->sdlDataBuffer.mBuffer, prefix);
        if (length > 0) std::memcpy(ind->sdlDataBuffer.mBuffer + Qbe::kPrefixSize, body, static_cast<size_t>(length));
        toOwner(std::move(ind));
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
    void backlogDropped(size_t frames, size_t bytes, size_t bound) override
    {
        const SdlProcessId& id = mSocket->processId();
        SdlNetTrace::netErrorf(id,
                               "QBE connection [%u,%u,%u,%u] peer %s:%u reads too slowly: %zu unsent frames (%zu bytes) "
                               "past its bound of %zu bytes dropped; provider closed with reason 10",
                               id.mSdlNodeId, id.mSdlAppId, id.mSdlProcessNumber, id.mSdlProcessInstance,
                               mSocket->mPeerIPAddress.c_str(), mSocket->mPeerPort, frames, bytes, bound);
        mSocket->closeAfterLastWrite(ENOBUFS, QbeTCPProtocolFactory::kLastFrameWaitMs);
    }
    // The owner hears the close with ENOBUFS: the backlog was dropped.
    void lastFrameWritten() override { mSocket->initiateClose(ENOBUFS); }

private:
    void toOwner(std::unique_ptr<SdlDataInd> ind)
    {
        ind->appCorr = mSocket->mAppCorr;
        mSocket->outputOwned(std::move(ind), mSocket->mOwnerPid, kNormalPriority);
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

namespace {
size_t boundOf(SdlSocketProtocolFactory* factory)
{
    auto* qbe = dynamic_cast<QbeTCPProtocolFactory*>(factory);
    return qbe ? qbe->unsentBound() : 0;
}

// Room for a frame of the largest size, the frame in flight and the closed event.
constexpr size_t kLeastBound = 65536;
}  // namespace

QbeTCPProtocol::QbeTCPProtocol(SdlSocket* socket, SdlSocketProtocolFactory* factory)
    : SdlSocketProtocol(socket, factory),
      mSocketPort(std::make_unique<QbeSocketPort>(socket)),
      mPort(*mSocketPort),
      mUnsentBound(effectiveBound(boundOf(factory))),
      mLane(std::make_shared<QbeWriteLane>(mUnsentBound))
{
}

QbeTCPProtocol::QbeTCPProtocol(QbeStreamPort& port, SdlStreamTransport& transport, size_t unsentBound)
    : SdlSocketProtocol(nullptr, nullptr),
      mPort(port),
      mPortTransport(&transport),
      mUnsentBound(effectiveBound(unsentBound)),
      mLane(std::make_shared<QbeWriteLane>(mUnsentBound))
{
}

size_t QbeTCPProtocol::effectiveBound(size_t bound) { return bound == 0 ? 0 : std::max(bound, kLeastBound); }

const std::string& QbeTCPProtocol::backlogClosedFrame()
{
    static const std::string frame = [] {
        CCtiApiProviderClosedEvent closed;
        closed.mReason = CtiHandlerShutdownReason_AllOtherReasons;
        auto buffer = std::make_unique<CCtiInterfaceMsgBuffer>();
        CQBEInterface codec;
        if (codec.Build(buffer.get(), &closed) != 0 || buffer->mMsgSize < Qbe::kPrefixSize) return std::string();
        Qbe::store32(buffer->mBuffer + Qbe::kOffLen, buffer->mMsgSize - Qbe::kPrefixSize);
        return std::string(reinterpret_cast<const char*>(buffer->mBuffer), buffer->mMsgSize);
    }();
    return frame;
}

QbeTCPProtocol::~QbeTCPProtocol() { mLane->stop(); }

void QbeTCPProtocol::opened()
{
    if (mSdlSocket && mSdlSocket->ioOnOwnerThread()) mLane->open(mSdlSocket->processId(), this);
}

// Frames a sender gave the lane before the start go out first.
void QbeTCPProtocol::start()
{
    mLane->start(mSdlSocket ? mSdlSocket->streamTransport() : mPortTransport);
    flush();
    readPrefix();
}

void QbeTCPProtocol::closing() { mLane->closing(); }

void QbeTCPProtocol::stop() { mLane->stop(); }

void QbeTCPProtocol::readPrefix()
{
    mReadingHeader = true;
    // A connection still logging in reads its provider init and open ahead
    // of the pause: the session's wait for the open runs meanwhile, and the
    // server's own back-pressure must not fail the login. A bounded few
    // frames a connection.
    if (mFramesRead >= kLoginFrames && !mPort.mayRead(mReadPaused)) return;
    mPort.initiateRead(Qbe::kPrefixSize, false, Qbe::kMaxBody);
}

// Also the lane's ask: a drop it made to tell, or frames the socket did not take.
void QbeTCPProtocol::wakeup()
{
    if (mReadPaused && mReadingHeader) readPrefix();
    flush();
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
            ++mFramesRead;
            mPort.deliverFrameParts(mCurTCPPrefix, nullptr, 0);
            readPrefix();
            return;
        }
        mReadingHeader = false;
        mPort.initiateRead(mCurTCPPrefix.msgSize, false, Qbe::kMaxBody);
        return;
    }
    ++mFramesRead;
    mPort.deliverFrameParts(mCurTCPPrefix, data, length > 0 ? length : 0);
    readPrefix();
}

int QbeTCPProtocol::SendTLSConnectionInfo()
{
    mPort.deliverCertificateInfo();
    return 0;
}

// The request gives its frame up: it is sent from the block it came in.
void QbeTCPProtocol::handleWriteReq(SdlWriteReq& request) { handleWriteReq(std::move(request.sdlDataBuffer)); }

void QbeTCPProtocol::handleWriteReq(const char* data, int length)
{
    act(mLane->queue(data, length > 0 ? static_cast<size_t>(length) : 0));
    flushIfMuch();
}

void QbeTCPProtocol::handleWriteReq(SdlDataBuffer&& frame)
{
    act(mLane->queue(std::move(frame)));
    flushIfMuch();
}

// A delivery that writes much is not held back to its end.
void QbeTCPProtocol::flushIfMuch()
{
    if (mLane->started() && mLane->unsentBytes() >= QbeWriteLane::kMostHeldBytes) flush();
}

void QbeTCPProtocol::act(const QbeWriteLane::Due& due)
{
    if (due.droppedFrames) mPort.backlogDropped(due.droppedFrames, due.droppedBytes, mUnsentBound);
    if (due.flush && !mPort.flushLater()) flush();
}

void QbeTCPProtocol::flush()
{
    mLane->flushing();
    if (mLane->sendOwn()) mPort.lastFrameWritten();
}

void QbeTCPProtocol::writable() { flush(); }

// The frames never go through the connection's own write.
void QbeTCPProtocol::handleWriteComplete() {}

size_t QbeTCPProtocol::queuedWrites() const { return mLane->queuedWrites(); }

size_t QbeTCPProtocol::writesStarted() const { return mLane->writesStarted(); }

size_t QbeTCPProtocol::unsentBytes() const { return mLane->unsentBytes(); }

bool QbeTCPProtocol::hasUnsent() const { return mLane->hasUnsent(); }

bool QbeTCPProtocol::droppingBacklog() const { return mLane->droppingBacklog(); }

QbeTCPProtocolFactory& QbeTCPProtocolFactory::instance()
{
    static QbeTCPProtocolFactory factory;
    return factory;
}
