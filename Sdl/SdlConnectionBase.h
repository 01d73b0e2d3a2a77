#pragma once
// The process that stands for one connected socket: it registers its
// descriptor with the network service, runs the owner's handshake, passes
// the owner's requests to its socket protocol and the protocol's I/O to the
// network service, and ends with a close handshake with the owner.

#include "Sdl/SdlConnectionRateGuard.h"
#include "Sdl/SdlNetDataSignals.h"
#include "Sdl/SdlNetworkBase.h"
#include "Sdl/SdlStateMachine.h"

class SdlConnectionInd;
class SdlConnectionErrInd;

class SdlConnectionBase : public SdlSocket {
public:
    SdlConnectionBase(const SdlProcessId& parent, const SdlProcessId& owner, int handle,
                      const SdlStringBuffer& peerAddress, unsigned peerPort, const SdlStringBuffer& localAddress,
                      unsigned localPort, unsigned appCorr, const SdlStringBuffer& protocolName,
                      const SdlProcessType& type, int family, int protocol, const SdlDoSConnectionsMap* dosMap,
                      unsigned dataRateInterval, unsigned dataRateAllowed, const char* data = nullptr, int len = 0);
    ~SdlConnectionBase() override;

    // Used by the socket protocol.
    bool initiateRead(int numBytes, bool allowPartialRead, int maxBytes) override;
    bool initiateWrite(const char* data, int len) override;
    bool initiateWrite(const char* data, int len, const sockaddr_storage* addr, unsigned addrLen) override;
    bool initiateSendfile(const char* path, int& err, unsigned offset) override;
    void initiateClose(int err) override;

    // Called by the network service.
    void handleWriteComplete(int fd) override;
    void handleSendfileComplete(int fd) override;
    void handleReadComplete(int fd, const char* data, int len) override;
    void handleReadComplete(int fd, const char* data, int len, const sockaddr_storage* addr, unsigned addrLen) override;
    void handleCloseComplete(int fd, int err) override;

    // Handlers (each derived table binds them).
    void StartTransition(SdlSignal& s);
    void initing_SdlConnectionInd(SdlSignal& s);
    void initing_SdlConnectReq(SdlSignal& s);
    void initing_SdlConnectionErrInd(SdlSignal& s);
    void wfConnAck_SdlConnectionAck(SdlSignal& s);
    void wfConnAck_SdlConnectionRej(SdlSignal& s);
    void active_SdlReadReq(SdlSignal& s);
    void active_SdlWriteReq(SdlSignal& s);
    void active_SdlSendfileReq(SdlSignal& s);
    void active_SdlCloseReq(SdlSignal& s);
    void active_SdlReassociateReq(SdlSignal& s);
    void active_SdlReassociateAck(SdlSignal& s);
    void closing_SdlCloseReq(SdlSignal& s) {}
    void wfCloseAck_SdlCloseAck(SdlSignal& s);
    void consume(SdlSignal& s) { consumeSignal(s); }

    // The connection's states.
    static const SdlState& initing();
    static const SdlState& wfConnAck();
    static const SdlState& active();
    static const SdlState& closing();
    static const SdlState& wfCloseAck();

    // Binds the handlers of the connection base into a derived class's table.
    template <class P>
    static void buildTable(SdlStateMachine<P>& f, bool withSendfile, void (P::*start)(SdlSignal&));

    int mFamily;
    int mProtocol;
    bool mWriteInProgress = false;
    bool mReadInProgress = false;
    int mHandle;
    SdlDataBuffer mRxBuf;
    ACE_INET_Addr mPeerAddr;
    int mSendfileFD = -1;
    size_t mSendfileSize = 0;
    size_t mSendfileOffset = 0;
    SdlDoSConnectionsMap mDoSConnectionsMap;
    SdlDoSConnectionsMap mDataRateLimitMap;

protected:
    virtual bool readIt(int numBytes, bool allowPartialRead);
    virtual bool writeIt(const char* data, int len);
    virtual bool writeIt(const char* data, int len, const sockaddr_storage* addr, unsigned addrLen);
    virtual bool sendIt();
    virtual void outputSdlConnectionRsp();
    void doStart();
    void closeStream();
    const char* mStartCaller = "SdlConnectionBase::StartTransition";

private:
    bool mStreamClosed = false;
};

template <class P>
void SdlConnectionBase::buildTable(SdlStateMachine<P>& f, bool withSendfile, void (P::*start)(SdlSignal&))
{
    f.state(SdlState::start);
    f.input(SdlStartSig::myType.id);
    f.transition(start, 1);
    f.state(initing());
    f.input(SdlConnectionInd::myType.id);
    f.transition(&P::initing_SdlConnectionInd, 1);
    f.input(SdlConnectReq::myType.id);
    f.transition(&P::initing_SdlConnectReq, 1);
    f.state(wfConnAck());
    f.input(SdlConnectionAck::myType.id);
    f.transition(&P::wfConnAck_SdlConnectionAck, 1);
    f.input(SdlConnectionRej::myType.id);
    f.transition(&P::wfConnAck_SdlConnectionRej, 1);
    // The owner is gone before it answered: nobody will ever take the connection.
    f.input(SdlProcessNE::myType.id);
    f.transition(&P::wfConnAck_SdlConnectionRej, 1);
    f.state(active());
    f.input(SdlReadReq::myType.id);
    f.transition(&P::active_SdlReadReq, 1);
    f.input(SdlWriteReq::myType.id);
    f.transition(&P::active_SdlWriteReq, 1);
    if (withSendfile) {
        f.input(SdlSendfileReq::myType.id);
        f.transition(&P::active_SdlSendfileReq, 1);
    }
    f.input(SdlCloseReq::myType.id);
    f.transition(&P::active_SdlCloseReq, 1);
    f.input(SdlReassociateReq::myType.id);
    f.transition(&P::active_SdlReassociateReq, 1);
    f.input(SdlReassociateAck::myType.id);
    f.transition(&P::active_SdlReassociateAck, 1);
    f.state(closing());
    f.input(SdlCloseReq::myType.id);
    f.transition(&P::closing_SdlCloseReq, 1);
    f.input(kAllSignals);
    f.transition(&P::consume, 1);
    f.state(wfCloseAck());
    f.input(SdlCloseReq::myType.id);
    f.transition(&P::closing_SdlCloseReq, 1);
    f.input(SdlCloseAck::myType.id);
    f.transition(&P::wfCloseAck_SdlCloseAck, 1);
    // An owner that is gone cannot acknowledge the close: finish it here.
    f.input(SdlProcessNE::myType.id);
    f.transition(&P::wfCloseAck_SdlCloseAck, 1);
    f.input(kAllSignals);
    f.transition(&P::consume, 1);
    f.definitionDone();
}
