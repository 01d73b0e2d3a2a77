// The network-service signal set: registration order, byte forms packed by
// hand, bounded reading, copies and trace texts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <deque>
#include <thread>

#include "Sdl/net/dns/SdlDnsQuery.h"
#include "Sdl/net/SdlConnectionRateGuard.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetResolveSignals.h"
#include "Sdl/net/SdlNetSignals.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"

namespace {
std::string bytesOf(const SdlSignal& s)
{
    std::string out;
    SdlByteWriter w(out);
    s.insert(w);
    return out;
}

std::string dumpOf(const SdlSignal& s)
{
    char area[4096];
    SdlDumpDataBuffer b(area, sizeof area);
    s.dumpData(b);
    return std::string(b.text());
}

std::string le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string text(const char* t)
{
    std::string s(t);
    return le32(static_cast<uint32_t>(s.size() + 1)) + s + '\0';
}
}  // namespace

TEST(NetSignals, RegisteredInTheSetsOrderWithConsecutiveIds)
{
    const SdlSignalType* order[] = {
        &SdlGetHostByNameReq::myType, &SdlGetHostByNameRsp::myType, &SdlGetHostByNameErr::myType,
        &SdlListenReq::myType,        &SdlListenRsp::myType,        &SdlListenErrRsp::myType,
        &SdlConnectReq::myType,       &SdlConnectRsp::myType,       &SdlConnectErrRsp::myType,
        &SdlConnectionInd::myType,    &SdlConnectionErrInd::myType, &SdlConnectionRej::myType,
        &SdlConnectionAck::myType,    &SdlCloseInd::myType,         &SdlCloseAck::myType,
        &SdlCloseRsp::myType,         &SdlCloseReq::myType,         &SdlReadRsp::myType,
        &SdlReadReq::myType,          &SdlDataInd::myType,          &SdlWriteReq::myType,
        &SdlTFTPWriteRsp::myType,     &SdlSendfileReq::myType,      &SdlSendfileRsp::myType,
        &SdlSendfileErrRsp::myType,   &SdlReassociateReq::myType,   &SdlReassociateRsp::myType,
        &SdlReassociateInd::myType,   &SdlReassociateAck::myType,   &SdlDnsSrvRecordReq::myType,
        &SdlDnsSrvRecordRsp::myType,  &SdlCertificateInfo::myType,  &SdlGetHostByAddrReq::myType,
        &SdlGetHostByAddrRsp::myType, &SdlGetHostByAddrErr::myType};
    ASSERT_EQ(std::size(order), 35u);
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_EQ(order[i]->signalId(), order[0]->signalId() + i) << order[i]->name();
    for (const SdlSignalType* t : order) {
        EXPECT_EQ(t->kind(), kStandardSignal);
        std::unique_ptr<SdlSignal> s(t->create());
        ASSERT_TRUE(s) << t->name();
        EXPECT_STREQ(s->mSignalName, t->name());
        bool data = t == &SdlReadReq::myType || t == &SdlReadRsp::myType || t == &SdlDataInd::myType ||
                    t == &SdlWriteReq::myType || t == &SdlSendfileReq::myType || t == &SdlSendfileRsp::myType ||
                    t == &SdlSendfileErrRsp::myType;
        EXPECT_EQ(s->traceFlag(), data ? 0x10000000u : 0x20000000u) << t->name();
    }
    EXPECT_EQ(SdlSignalType::create("SdlDoSInd"), nullptr);
    EXPECT_EQ(SdlSignalType::create("SdlConnectTimer"), nullptr);
}

TEST(NetSignals, DefaultListenRequestByteForm)
{
    SdlListenReq r;
    EXPECT_EQ(r.listenBacklog, 5);
    EXPECT_TRUE(r.tcpNoDelay);
    EXPECT_TRUE(r.mVerifyPeer);
    EXPECT_EQ(r.mDoSConnsAllowed, 1u);
    EXPECT_EQ(r.mFamily, 2);
    EXPECT_EQ(r.mProtocol, 6);
    EXPECT_EQ(r.mDataRateAllowed, 1u);
    std::string expected(140, '\0');
    expected.replace(132, 4, le32(2));   // priority
    expected += std::string(12, '\0');                       // three empty texts
    expected += le32(0) + le32(0) + le32(5) + le32(0);       // port, appCorr, backlog, tos
    expected += '\1';                                        // no-delay
    expected += std::string(16, '\0');                       // keepalive
    expected += std::string(20, '\0');                       // five empty texts
    expected += le32(0) + le32(1);                           // DoS interval, allowed
    expected += '\0';                                        // DoS reset
    expected += le32(2) + le32(6);                           // family, protocol
    EXPECT_EQ(bytesOf(r), expected);
    EXPECT_EQ(r.dataSize(), 0u);
}

TEST(NetSignals, PassPhraseIsNeitherWrittenNorTraced)
{
    SdlListenReq r(7, "TAG", 2749, "0.0.0.0", "P", 5, true, 0, false, "c.der", "k.pem", "s3cret", "ALL", "", "", "",
                   0, 1, 2);
    std::string b = bytesOf(r);
    EXPECT_EQ(b.find("s3cret"), std::string::npos);
    EXPECT_EQ(dumpOf(r).find("s3cret"), std::string::npos);
    SdlListenReq back;
    SdlByteReader rd(b);
    ASSERT_TRUE(back.extract(rd));
    EXPECT_TRUE(back.privateKeyPhrase.empty());
    EXPECT_EQ(back.portTag.str(), "TAG");
    EXPECT_EQ(back.listenPort, 2749u);
    // The long constructor carries one pair even of empty paths.
    SdlListenReq n(0, nullptr, 0, nullptr, nullptr, 5, true, 0, false, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, 0, 1, 2);
    ASSERT_EQ(n.mCerts.size(), 1u);
    EXPECT_TRUE(n.mCerts.front().empty());
}

TEST(NetSignals, PayloadIsLittleEndianFieldsAfterTheHeader)
{
    struct Case {
        const char* name;
        std::function<SdlSignal*()> make;
        std::string payload;
    };
    SdlProcessId pid(1, 200, 33, 4);
    std::string pidImage = le32(0) + le32(1) + le32(200) + le32(33) + le32(4);
    std::vector<Case> cases = {
        {"ListenRsp", [] { auto* s = new SdlListenRsp(); s->listenAddress = "1.2.3.4"; s->listenPort = 80; s->appCorr = 9; s->mFamily = 2; return s; },
         text("1.2.3.4") + le32(80) + le32(9) + le32(2)},
        {"ConnectionAck", [] { auto* s = new SdlConnectionAck(); s->appCorr = 0x11223344; s->mDoSIgnore = true; return s; },
         le32(0x11223344)},
        {"CloseInd", [] { auto* s = new SdlCloseInd(); s->appCorr = 5; s->mErrno = 104; return s; }, le32(5)},
        {"ReassociateReq", [pid] { auto* s = new SdlReassociateReq(); s->newHandlePID = pid; return s; }, pidImage},
        {"ReassociateAck", [] { auto* s = new SdlReassociateAck(); s->appCorr = 3; s->mModifyAppCorr = true; return s; },
         le32(3) + std::string("\1\0\0\0", 4)},
        {"ReadReq", [] { auto* s = new SdlReadReq(); s->numBytes = 10; s->appReadCorr = 6; s->allowPartialRead = true; return s; },
         le32(10) + le32(6) + '\1'},
        {"WriteReqEmpty", [] { return new SdlWriteReq(nullptr, 0); },
         le32(0) + le32(0) + le32(0) + le32(0) + le32(10) + le32(28) + std::string("\x0a\0", 2) + std::string(26, '\0')},
        {"TFTPWriteRsp", [] { auto* s = new SdlTFTPWriteRsp(); s->appCorr = 8; s->writeReqStatus = WRITESUCCESS; return s; }, le32(8)},
        {"GetHostByNameReq", [] { auto* s = new SdlGetHostByNameReq(); s->appCorr = 2; s->hostname = "h"; return s; },
         le32(2) + text("h") + le32(2)},
        {"DnsSrvRecordReq", [] { auto* s = new SdlDnsSrvRecordReq(); s->isTcp = true; s->reqType = 33; s->target = "t"; return s; },
         std::string("\1") + le32(33) + text("t")},
        {"ListenErrRspKeepsErrnoHome", [] { auto* s = new SdlListenErrRsp(); s->listenAddress = "a"; s->listenPort = 1; s->appCorr = 2; s->mFamily = 10; s->mErrno = 98; return s; },
         text("a") + le32(1) + le32(2) + le32(10)},
        {"ConnectRsp", [] { auto* s = new SdlConnectRsp(); s->peerIPAddress = "p"; s->peerPort = 5; s->localIPAddress = "l"; s->localPort = 6; s->appCorr = 7; s->mFamily = 2; return s; },
         text("p") + le32(5) + text("l") + le32(6) + le32(7) + le32(2)},
        {"ReassociateInd", [] { auto* s = new SdlReassociateInd(); s->peerIPAddress = "p"; s->peerPort = 5; s->localIPAddress = "l"; s->localPort = 6; s->appCorr = 7; s->mFamily = 10; return s; },
         text("p") + le32(5) + text("l") + le32(6) + le32(7) + le32(10)},
        {"GetHostByAddrErr", [] { auto* s = new SdlGetHostByAddrErr(); s->appCorr = 3; s->hostaddr = "1.2.3.4"; return s; },
         le32(3) + text("1.2.3.4") + le32(2)},
        {"DnsSrvRecordRsp", [] { auto* s = new SdlDnsSrvRecordRsp(); s->reqType = 35; s->target = "t"; s->appCorr = 9; return s; },
         std::string(1, '\0') + le32(35) + text("t")},
        {"CloseReq", [] { return new SdlCloseReq(); }, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SdlSignal> s(c.make());
        std::string b = bytesOf(*s);
        ASSERT_GE(b.size(), 140u) << c.name;
        EXPECT_EQ(b.substr(140), c.payload) << c.name;
        // Read back and written again, the bytes are the same.
        std::unique_ptr<SdlSignal> back(s->mSignalName ? SdlSignalType::create(s->mSignalName) : nullptr);
        ASSERT_TRUE(back) << c.name;
        SdlByteReader r(b);
        ASSERT_TRUE(back->extract(r)) << c.name;
        EXPECT_EQ(bytesOf(*back), b) << c.name;
        // And every shorter form is refused.
        for (size_t cut = 140; cut < b.size(); ++cut) {
            std::unique_ptr<SdlSignal> part(SdlSignalType::create(s->mSignalName));
            SdlByteReader pr(b.data(), cut);
            EXPECT_FALSE(part->extract(pr)) << c.name << " cut at " << cut;
        }
    }
    SdlCloseAck ack;
    EXPECT_EQ(bytesOf(ack), "");
}

TEST(NetSignals, LengthPastTheDataIsRefused)
{
    SdlListenRsp s;
    std::string b = bytesOf(s).substr(0, 140) + le32(1000) + "abc";
    SdlListenRsp back;
    SdlByteReader r(b);
    EXPECT_FALSE(back.extract(r));
    EXPECT_TRUE(back.listenAddress.empty());

    SdlGetHostByNameRsp h;
    std::string hb = bytesOf(h).substr(0, 140) + le32(0) + le32(2) + le32(0x7fffffff);
    SdlGetHostByNameRsp hback;
    SdlByteReader hr(hb);
    EXPECT_FALSE(hback.extract(hr));
    EXPECT_TRUE(hback.hostaddrs.empty());
}

TEST(NetSignals, NameResponseCarriesItsAddressesInOrder)
{
    SdlGetHostByNameRsp r;
    r.hostname = "peer";
    r.mFamily = 2;
    for (const char* a : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) r.hostaddrs.emplace_back(a);
    r.portNum = 5060;
    r.appCorr = 4;
    std::string b = bytesOf(r);
    EXPECT_EQ(b.substr(140), text("peer") + le32(2) + le32(3) + text("10.0.0.1") + text("10.0.0.2") +
                                 text("10.0.0.3") + le32(5060) + le32(4));
    SdlGetHostByNameRsp back;
    SdlByteReader rd(b);
    ASSERT_TRUE(back.extract(rd));
    std::vector<std::string> got;
    for (auto& a : back.hostaddrs) got.push_back(a.str());
    EXPECT_EQ(got, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    std::unique_ptr<SdlSignal> copy(r.createCopy());
    EXPECT_EQ(static_cast<SdlGetHostByNameRsp&>(*copy).hostaddrs.size(), 3u);
}

TEST(NetSignals, SendfileRequestCarriesOnlyTheWriteForm)
{
    SdlSendfileReq s;
    s.appSendCorr = 9;
    s.mFilePath = "/x";
    s.mOffset = 100;
    std::unique_ptr<SdlSignal> copy(s.createCopy());
    EXPECT_EQ(static_cast<SdlSendfileReq&>(*copy).mFilePath.str(), "/x");
    SdlSendfileReq back;
    std::string b = bytesOf(s);
    SdlByteReader r(b);
    ASSERT_TRUE(back.extract(r));
    EXPECT_TRUE(back.mFilePath.empty());
    EXPECT_EQ(back.mOffset, 0u);
    EXPECT_EQ(back.appSendCorr, 0u);
    EXPECT_STREQ(back.mSignalName, "SdlSendfileReq");
}

TEST(NetSignals, TraceTexts)
{
    struct Case {
        const char* name;
        std::function<SdlSignal*()> make;
        std::string text;
    };
    std::vector<Case> cases = {
        {"ListenReqTcp", [] { auto* s = new SdlListenReq(); s->listenAddress = "0.0.0.0"; s->listenPort = 2748; s->portTag = "T"; return s; },
         " Listening Address: 0.0.0.0 Listen Port: 2748 ProtocolName:  Appl Corr Info: 0 Port Tag: T Socket Type of "
         "Service Option: 0 TCP listen backlog: 5 TCP No Delay is true. Keepalive: N DoS Protection Interval: 0 "
         "Connections Allowed: 1 Family: IPV4 Protocol: TCP"},
        {"ListenReqUdp", [] { auto* s = new SdlListenReq(); s->mProtocol = 17; s->mFamily = 23; return s; },
         " Listening Address:  Listen Port: 0 ProtocolName:  Appl Corr Info: 0 Port Tag:  Socket Type of Service "
         "Option: 0 UDP listen backlog: 5 DoS Protection Interval: 0 Connections Allowed: 1 Family: Unknown (23) "
         "Protocol: UDP"},
        {"ConnectReqTimeout", [] { auto* s = new SdlConnectReq(); s->mProtocol = 6; s->mFamily = 2; s->mTimeout = 2000; s->mDataRateInterval = 10; s->mDataRateAllowed = 5; s->srppwd = "pw"; return s; },
         " PeerAddress:  PeerPort: 0 LocalAddress:  ProtocolName:  appCorr: 0 Socket type of Service: 0 TCP No Delay "
         "is false. Keepalive: N SRP User:  Family: IPV4 Protocol: TCP Timeout: 2000 Data Rate: 5b/10ms"},
        {"ConnectErrRspNoErrors", [] { return new SdlConnectErrRsp(); },
         " PeerAddress:  PeerPort: 0 LocalAddress:  appCorr: 0 Family: Unknown (0)"},
        {"ConnectErrRspErrno", [] { auto* s = new SdlConnectErrRsp(); s->mErrno = 110; s->mFamily = 2; return s; },
         " PeerAddress:  PeerPort: 0 LocalAddress:  appCorr: 0 Family: IPV4 errno: 110 SSL error: 0"},
        {"ConnectionInd", [] { auto* s = new SdlConnectionInd(); s->listenPID = SdlProcessId(1, 200, 7, 3); s->mFamily = 2; s->mProtocol = 6; return s; },
         " ListenAppCorr: 0 PeerIPAddr:  PeerPort: 0 LocalPort: 0 ListenIPAddr:  ListenPort: 0 Family: IPV4 Protocol: "
         "TCP Listen PID: [200:1:7:3] X509Name:  Cipher:  SRP User: "},
        {"ReassociateAckKeep", [] { return new SdlReassociateAck(); }, " Using Original Application Network Correlation Id."},
        {"ReadReqNo", [] { return new SdlReadReq(); }, " AppReadCorr: 0 NumBytesToRead: 0 AllowPartialRead: No"},
        {"Write100", [] { std::string d(100, '\x01'); return new SdlWriteReq(d.data(), 100); },
         " AppCorr: 0 Flags: 0 Addr: :: Port: 0 - Write - Len: 100 [" +
             [] { std::string s; for (int i = 0; i < 16; ++i) s += (i ? " " : "") + std::string("01010101"); return s; }() + " ...]"},
        {"SendfileNoHeader", [] { auto* s = new SdlSendfileReq(); s->mFilePath = "/f"; return s; },
         " AppCorr: 0 AppSendCorr: 0 Addr: :: Port: 0 File: /f Offset: 0"},
        {"NameReqHex", [] { auto* s = new SdlGetHostByNameReq(); s->serversUsed = 10; s->contextId = 255; return s; },
         " Hostname:  AppCorr: 0 Family: IPV4 Protocol: Unknown (0) reqType: 0 dnsCount: 0 TCP: F questRequestor: 0 "
         "serversUsed: a context: 0x00000000 contextId: ff prefDnsType: 0"},
        {"DnsRspEmpty", [] { return new SdlDnsSrvRecordRsp(); },
         "appCorr: 0count=0retCode: -1 reqType: 0 target:  dnsCount: 0 TCP: F questRequestor: 0 serversUsed: 0 "
         "context: 0x00000000 contextId: 0 prefDnsType: 0"},
        {"NameRspUnsignedRequestor", [] { auto* s = new SdlGetHostByNameRsp(); s->questRequestor = 0x80000000u; s->portNum = 5060; s->hostaddrs.emplace_back("10.0.0.1"); s->mFamily = 10; return s; },
         " AppCorr: 0 Hostname:  IP Address: 10.0.0.1 Port Number: 5060 reqType: 0 dnsCount: 0 TCP: F questRequestor: "
         "2147483648 serversUsed:  Family: IPV6 Protocol: Unknown (0)0 context: 0x00000000 contextId: 0 prefDnsType: 0"},
        {"NameErrHasNoPreferredType", [] { auto* s = new SdlGetHostByNameErr(); s->hostname = "h"; s->appCorr = 4; s->isTcp = true; s->serversUsed = 10; s->contextId = 255; return s; },
         " Hostname: h UserApplInfo: 4 reqType: 0 dnsCount: 0 TCP: T questRequestor: 0 serversUsed:  Family: IPV4a "
         "context: 0x00000000 contextId: ff"},
        {"DnsReqSignedRequestor", [] { auto* s = new SdlDnsSrvRecordReq(); s->appCorr = 1; s->reqType = 33; s->target = "t"; s->dnsCount = -2; s->questRequestor = -5; s->prefDnsType = 28; return s; },
         "appCorr: 1 reqType: 33 target: t dnsCount: -2 TCP: F questRequestor: -5 serversUsed: 0 context: 0x00000000 "
         "contextId: 0 prefDnsType: 1c"},
        {"AddrReq", [] { auto* s = new SdlGetHostByAddrReq(); s->hostaddr = "9.9.9.9"; s->appCorr = 4; return s; },
         " Hostaddr: 9.9.9.9 AppCorr: 4 Family: IPV4"},
        {"AddrErr", [] { auto* s = new SdlGetHostByAddrErr(); s->hostaddr = "9.9.9.9"; s->appCorr = 4; return s; },
         " Hostaddr: 9.9.9.9 UserApplInfo: 4 Family: IPV4"},
        {"ConnectRsp", [] { auto* s = new SdlConnectRsp(); s->peerIPAddress = "p"; s->peerPort = 5; s->appCorr = 7; return s; },
         " AppCorr: 7 PeerIPAddr: p PeerPort: 5 LocalIPAddr:  LocalPort: 0 Family: Unknown (0) X509Name:  Cipher:  SRP "
         "User: "},
        {"ReassociateInd", [] { auto* s = new SdlReassociateInd(); s->localIPAddress = "l"; s->localPort = 6; s->mFamily = 2; return s; },
         " AppCorr: 0 PeerIPAddr:  PeerPort: 0 LocalIPAddr: l LocalPort: 6 Family: IPV4"},
        {"DoSInd", [] { return new SdlDoSInd(3, SdlStringBuffer("9.9.9.9")); }, "AppCorr: 3 PeerIPAddr: 9.9.9.9"},
        {"CloseReq", [] { return new SdlCloseReq(); }, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SdlSignal> s(c.make());
        EXPECT_EQ(dumpOf(*s), c.text) << c.name;
    }
}

TEST(NetBuffers, BuffersTextsAndPairs)
{
    EXPECT_TRUE(SdlStringBuffer("").empty());
    EXPECT_TRUE(SdlStringBuffer(static_cast<const char*>(nullptr)).empty());
    SdlStringBuffer ab("ab");
    EXPECT_EQ(ab.mLen, 3);
    EXPECT_EQ(ab.mBuffer[2], '\0');
    ab.setBuffer("xyz", 3);
    EXPECT_EQ(ab.str(), "ab");
    SdlDataBuffer d;
    d.modifyDataBlock(5, nullptr);
    EXPECT_EQ(std::string(d.data(), 5), std::string(5, '\0'));
    d.modifyDataBlock(-1, "abc");
    EXPECT_TRUE(d.empty());

    char area[256];
    SdlDumpDataBuffer b(area, sizeof area);
    const char six[] = {1, 2, 3, 4, 5, 6};
    SdlDataBuffer sb;
    sb.modifyDataBlock(6, six);
    SdlNetworkServiceSigs::dumpBuffer(b, sb);
    SdlNetworkServiceSigs::dumpDataRateLimit(b, 0, 7);
    EXPECT_EQ(std::string(b.text()), " [01020304 0506]");

    SdlStringBufferList certs, keys;
    SdlStringBuffer c, k("keep");
    EXPECT_FALSE(SdlNetworkServiceSigs::popCertKey(certs, keys, c, k));
    EXPECT_EQ(k.str(), "keep");
    SdlNetworkServiceSigs::pushCertKey(certs, keys, "c1", "k1");
    SdlNetworkServiceSigs::pushCertKey(certs, keys, "c2", "k2");
    ASSERT_TRUE(SdlNetworkServiceSigs::popCertKey(certs, keys, c, k));
    EXPECT_EQ(c.str() + k.str(), "c1k1");
    ASSERT_TRUE(SdlNetworkServiceSigs::popCertKey(certs, keys, c, k));
    EXPECT_EQ(c.str() + k.str(), "c2k2");
    EXPECT_FALSE(SdlNetworkServiceSigs::popCertKey(certs, keys, c, k));
}

namespace {
std::string patterned(size_t n, unsigned seed)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((seed * 131u + i * 7u) & 0xff);
    return bytes;
}
}  // namespace

// A frame's block is kept when its signal goes and handed to the next frame
// of its size: that frame sees its own bytes, or zeros, never the last one's.
TEST(NetBuffers, ABlockGivenBackComesToTheNextFrameWithNoneOfTheLastFramesBytes)
{
    const size_t sizes[] = {1, 63, 64, 65, 700, 2352, 3592, 8192, 9000};
    for (size_t n : sizes) {
        {
            SdlDataBuffer old;
            old.modifyDataBlock(static_cast<int32_t>(n), std::string(n, '\xab').data());
        }
        SdlDataBuffer blank;
        blank.modifyDataBlock(static_cast<int32_t>(n), nullptr);
        EXPECT_EQ(std::string(blank.data(), static_cast<size_t>(blank.length())), std::string(n, '\0')) << n;
        blank.clear();
        const std::string shorter = patterned(n > 1 ? n - 1 : 1, static_cast<unsigned>(n));
        SdlDataBuffer next;
        next.modifyDataBlock(static_cast<int32_t>(shorter.size()), shorter.data());
        EXPECT_EQ(std::string(next.data(), static_cast<size_t>(next.length())), shorter) << n;
        SdlDataBuffer copy(next);
        next.modifyDataBlock(static_cast<int32_t>(n), patterned(n, 1).data());
        EXPECT_EQ(std::string(copy.data(), static_cast<size_t>(copy.length())), shorter) << n;
    }
}

// As a session's frames go: made on one thread, written and deleted on
// another, so blocks travel back to their maker while it makes more.
TEST(NetBuffers, FramesMadeOnOneThreadAndDeletedOnAnotherKeepTheirOrderAndBytes)
{
    constexpr unsigned kFrames = 20000;
    const size_t sizes[] = {24, 180, 700, 1500, 2352, 3592, 9000};
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::unique_ptr<SdlWriteReq>> queue;
    std::thread maker([&] {
        for (unsigned k = 0; k < kFrames; ++k) {
            const std::string bytes = patterned(sizes[k % std::size(sizes)], k);
            auto frame = std::make_unique<SdlWriteReq>(bytes.data(), static_cast<int32_t>(bytes.size()));
            std::lock_guard<std::mutex> g(m);
            queue.push_back(std::move(frame));
            cv.notify_one();
        }
    });
    unsigned wrong = 0, taken = 0;
    for (; taken < kFrames; ++taken) {
        std::unique_ptr<SdlWriteReq> frame;
        {
            std::unique_lock<std::mutex> g(m);
            if (!cv.wait_for(g, std::chrono::seconds(60), [&] { return !queue.empty(); })) break;
            frame = std::move(queue.front());
            queue.pop_front();
        }
        const SdlDataBuffer& b = frame->sdlDataBuffer;
        if (std::string(b.data(), static_cast<size_t>(b.length())) != patterned(sizes[taken % std::size(sizes)], taken))
            ++wrong;
    }
    maker.join();
    EXPECT_EQ(taken, kFrames);
    EXPECT_EQ(wrong, 0u);
}
