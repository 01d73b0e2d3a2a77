#pragma once
// The process that stands for one connected socket: it registers its
// descriptor with the network service, runs the owner's handshake, passes
// the owner's requests to its socket protocol and the protocol's I/O to the
// network service, and ends with a close handshake with the owner.

#include <memory>
#include <string>

#include "Sdl/net/SdlConnectionRateGuard.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/net/SdlSocketProcessT.h"
#include "Sdl/runtime/SdlStateMachine.h"

class SdlConnectionInd;
class SdlConnectionErrInd;

// The time a connection closing behind its last frame waits for the peer to
// take it.
class SdlLastWriteTimerType : public SdlSignalTypeNoCreate {
public:
    SdlLastWriteTimerType() : SdlSignalTypeNoCreate("SdlLastWriteTimer", kTimerSignal) {}
};

// Tells a connection's protocol to look again at what it waits for (a reader
// that stopped while the queues it feeds were long).
class SdlProtocolWakeup : public SdlSignal {
    SDL_SIGNAL_CLASS(SdlProtocolWakeup, SdlSignal)
    uint32_t traceFlag() const override { return kNetEventTraceFlag; }
};

class SdlLastWriteTimer : public SdlTimer {
public:
    static SdlLastWriteTimerType myType;
    SdlLastWriteTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SdlLastWriteTimer(*this); }
    uint32_t traceFlag() const override { return kNetEventTraceFlag; }
};

// The time a closing connection waits for the frames queued before its close.
class SdlCloseDrainTimerType : public SdlSignalTypeNoCreate {
public:
    SdlCloseDrainTimerType() : SdlSignalTypeNoCreate("SdlCloseDrainTimer", kTimerSignal) {}
};

class SdlCloseDrainTimer : public SdlTimer {
public:
    static SdlCloseDrainTimerType myType;
    SdlCloseDrainTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SdlCloseDrainTimer(*this); }
    uint32_t traceFlag() const override { return kNetEventTraceFlag; }
};

// What a connection process is made from: its socket and both ends, the
// owner, the owner's correlator and socket protocol, the limits its
// listener keeps, and bytes that came before it existed.
struct SdlConnectionSetup {
    // A socket between the two addresses, for the owner; the rest as by default.
    SdlConnectionSetup(const SdlProcessId& parent, const SdlProcessId& owner, int handle, const ACE_INET_Addr& peer,
                       const ACE_INET_Addr& local);

    SdlProcessId parent;
    SdlProcessId owner;
    int handle = -1;
    SdlStringBuffer peerAddress;
    unsigned peerPort = 0;
    SdlStringBuffer localAddress;
    unsigned localPort = 0;
    // A stream accepted on every address learns its own address of the
    // socket when it is first asked (localAddress is empty till then).
    bool localAddressLater = false;
    unsigned appCorr = 0;
    SdlStringBuffer protocolName;
    int family = 2;
    int protocol = 6;
    const SdlDoSConnectionsMap* dosMap = nullptr;
    unsigned dataRateInterval = 0;
    unsigned dataRateAllowed = 0;
    const char* data = nullptr;
    int len = 0;
    // A stream its listener accepted tells the owner of itself when it
    // starts, naming the listener; otherwise the listener tells it first.
    bool announces = false;
    SdlStringBuffer listenAddress;
    unsigned listenPort = 0;
    unsigned listenAppCorr = 0;

    // The owner's indication of the accepted connection, from its listener.
    void fillIndication(SdlConnectionInd& ind) const;
};

// Every accept makes a process of a plain stream (SdlTCPConnection): it is
// kept small, its timers made where they start and stop (a timer is known by
// its type and process), so the allocator serves it from a bin of its size.
class SdlConnectionBase : public SdlSocket {
public:
    SdlConnectionBase(const SdlProcessType& type, const SdlConnectionSetup& setup);
    ~SdlConnectionBase() override;

    // Used by the socket protocol.
    bool initiateRead(int numBytes, bool allowPartialRead, int maxBytes) override;
    bool initiateWrite(const char* data, int len) override;
    bool initiateWrite(const char* data, int len, const sockaddr_storage* addr, unsigned addrLen) override;
    bool initiateSendfile(const char* path, int& err, unsigned offset) override;
    bool initiateWritev(SdlWriteChunks& chunks) override;
    bool flushLater() override;
    void initiateClose(int err) override;
    // The protocol writes its last frame and then closes with err; a peer
    // that takes nothing more holds the close back at most limitMs.
    void closeAfterLastWrite(int err, long limitMs) override;
    int handle() const override { return mHandle; }

    // Called by the network service.
    void handleWriteComplete(int fd) override;
    void handleSendfileComplete(int fd) override;
    void handleReadComplete(int fd, const char* data, int len) override;
    void handleReadComplete(int fd, const char* data, int len, const sockaddr_storage* addr, unsigned addrLen) override;
    void handleCloseComplete(int fd, int err) override;
    void handleFlush() override;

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
    void active_SdlLastWriteTimer(SdlSignal& s);
    void active_SdlProtocolWakeup(SdlSignal& s);
    void star_SdlCloseDrainTimer(SdlSignal& s);

    // The longest a close waits for the frames queued before it to go out.
    static constexpr long kCloseDrainLimitMs = 10000;
    // True while a close waits for the frames queued before it.
    bool draining() const { return mDraining; }

    // The connection's states.
    static const SdlState& initing() { return sdlNamedState<"initing">(); }
    static const SdlState& wfConnAck() { return sdlNamedState<"wfConnAck">(); }
    static const SdlState& active() { return sdlNamedState<"active">(); }
    static const SdlState& closing() { return sdlNamedState<"closing">(); }
    static const SdlState& wfCloseAck() { return sdlNamedState<"wfCloseAck">(); }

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
    // A stream's chunks go to the network service as one gather write; other
    // sockets join them.
    virtual bool writevIt(SdlWriteChunks& chunks);
    // The chunks joined into one write of writeIt.
    bool writeJoined(SdlWriteChunks& chunks);
    virtual bool sendIt();
    virtual void outputSdlConnectionRsp();
    // Answers the owner's connect request with rsp, filled with both ends.
    void outputConnectRsp(SdlConnectRsp& rsp);
    // Registers the socket with the network service; false when it cannot be.
    virtual bool openStream();
    // The descriptor is given up to the network service, which closes it
    // and answers with handleCloseComplete.
    virtual void releaseStream();
    // A close that waited for the queued frames is made once none is left.
    void noteIfDrained();
    // The socket's own address, asked of it the first time it is wanted.
    void learnLocalAddress();
    // Bytes written that wait below the protocol, for the socket (a TLS
    // session's record not yet out): a close waits for them too.
    virtual bool bytesHeldBelow() const { return false; }
    bool streamClosed() const { return mStreamClosed; }
    void doStart();
    void closeStream();
    // A close asked while frames are queued or a write is in flight waits
    // for them, bounded by the drain limit, and is made again (with err)
    // once they are out; true when it waits.
    bool waitForQueuedFrames(int err);

private:
    // The close waiting for the queued frames is made again.
    void endDrain();
    // The owner hears that the connection closes (err: why); the process
    // waits for its acknowledgement unless the owner answers none.
    void tellOwnerOfClose(int err);

    bool mStreamClosed = false;
    bool mLastWriteTimed = false;
    int mLastWriteErr = 0;
    // False once the peer cannot take more (its stream ended, or it took
    // nothing within a limit) or a drain ended: a close no longer waits.
    bool mMayDrain = true;
    bool mDraining = false;
    int mDrainErr = 0;
    bool mClosesUnanswered = false;
    bool mLocalAddressLater = false;
    // What the owner hears at the start of a connection that announces itself.
    std::unique_ptr<SdlConnectionInd> mAnnouncement;
};

template <class P>
void SdlConnectionBase::buildTable(SdlStateMachine<P>& f, bool withSendfile, void (P::*start)(SdlSignal&))
{
    const SdlSignalFate discard = SdlSignalFate::discard;
    f.rows({
        {SdlState::start, SdlStartSig::myType.id, start},
        {initing(), SdlConnectionInd::myType.id, &P::initing_SdlConnectionInd},
        {initing(), SdlConnectReq::myType.id, &P::initing_SdlConnectReq},
        {wfConnAck(), SdlConnectionAck::myType.id, &P::wfConnAck_SdlConnectionAck},
        {wfConnAck(), SdlConnectionRej::myType.id, &P::wfConnAck_SdlConnectionRej},
        // An owner gone before it answered never takes the connection.
        {wfConnAck(), SdlProcessNE::myType.id, &P::wfConnAck_SdlConnectionRej},
        {active(), SdlReadReq::myType.id, &P::active_SdlReadReq},
        {active(), SdlWriteReq::myType.id, &P::active_SdlWriteReq},
        {active(), SdlCloseReq::myType.id, &P::active_SdlCloseReq},
        {active(), SdlReassociateReq::myType.id, &P::active_SdlReassociateReq},
        {active(), SdlReassociateAck::myType.id, &P::active_SdlReassociateAck},
        {active(), SdlLastWriteTimer::myType.id, &P::active_SdlLastWriteTimer},
        {active(), SdlProtocolWakeup::myType.id, &P::active_SdlProtocolWakeup},
        {SdlState::star, SdlCloseDrainTimer::myType.id, &P::star_SdlCloseDrainTimer},
    });
    if (withSendfile) f.rows({{active(), SdlSendfileReq::myType.id, &P::active_SdlSendfileReq}});
    f.rows({
        {closing(), SdlCloseReq::myType.id, &P::closing_SdlCloseReq},
        {closing(), kAllSignals, discard},
        {wfCloseAck(), SdlCloseReq::myType.id, &P::closing_SdlCloseReq},
        {wfCloseAck(), SdlCloseAck::myType.id, &P::wfCloseAck_SdlCloseAck},
        // An owner that is gone cannot acknowledge the close: it is finished here.
        {wfCloseAck(), SdlProcessNE::myType.id, &P::wfCloseAck_SdlCloseAck},
        {wfCloseAck(), kAllSignals, discard},
    });
    f.definitionDone();
}
