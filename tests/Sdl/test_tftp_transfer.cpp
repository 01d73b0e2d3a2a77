// TFTP read transfers: the packets of a transfer record packed by hand
// (block sizes, the closing empty block, resends, ERROR packets), names
// confined to the served root, and whole transfers to the tftp-hpa client
// over loopback.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Sdl/net/SdlUDP.h"
#include "Sdl/net/tftp/SdlTftpServerProtocol.h"
#include "tests/Sdl/test_tls_support.h"
#include "support/certs/TestCerts.h"

namespace {
// A whole transfer of the largest file by the tftp client, on a loaded machine.
constexpr int kTransferWaitMs = 120000;

// The braces build the string from a list of four chars, so its zero bytes stay in it. The block
// number goes high byte first: ack(1) is 0 4 0 1 and ack(258) is 0 4 1 2.
std::string ack(uint16_t block) { return std::string{0, 4, static_cast<char>(block >> 8), static_cast<char>(block & 0xff)}; }

// Only the low 16 bits of the block number reach the packet, again high byte first.
std::string data(int block, const std::string& bytes)
{
    return std::string{0, 3, static_cast<char>(block >> 8), static_cast<char>(block & 0xff)} + bytes;
}

// Feeds one client packet to the transfer; an empty string becomes a null pointer, which asks for
// the first block. A null result turns into "size N", so one string comparison covers a packet,
// the normal end ("size 0") and a failure ("size -1").
std::string next(TFTPTransfer& t, const std::string& a)
{
    int size = 0;
    const unsigned char* p = t.nextPacketFor(a.empty() ? nullptr : a.data(), static_cast<int>(a.size()), size);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(size)) : "size " + std::to_string(size);
}

std::string pattern(size_t n)
{
    std::string s(n, '\0');
    // i * 7 alone repeats every 256 bytes, which would make all 512-byte blocks alike. The i / 511
    // term shifts them: byte 0 is 0 but byte 512 is 1, so a block sent twice or out of order shows
    // up in a comparison.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 511) & 0xff);
    return s;
}
}  // namespace

TEST(TftpTransfer, BlocksOfABufferTransfer)
{
    // 1000 bytes make one full block of 512 and a short one of 488; the short one already tells
    // the client that the file has ended.
    const std::string bytes = pattern(1000);
    TFTPTransfer t(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EXPECT_EQ(next(t, ""), data(1, bytes.substr(0, 512)));
    EXPECT_EQ(next(t, ack(1)), data(2, bytes.substr(512)));
    // The client missed block 2: the same packet again, counted.
    EXPECT_EQ(next(t, ack(1)), data(2, bytes.substr(512)));
    EXPECT_EQ(t.resends(), 1);
    EXPECT_EQ(next(t, ack(2)), "size 0");
    // An acknowledgement that moves the transfer on clears the resend count, so only repeats in a
    // row add up.
    EXPECT_EQ(t.resends(), 0);
    EXPECT_FALSE(t.lastBlockWasFull());

    // 1024 bytes fill two blocks exactly, so no short block marks the end. nextPacketFor still
    // reports 0 after block 2; the caller sees lastBlockWasFull() and has emptyBlock() build the
    // closing packet, four header bytes numbered 3, which packet() then returns.
    const std::string full = pattern(1024);
    TFTPTransfer f(reinterpret_cast<const unsigned char*>(full.data()), full.size());
    EXPECT_EQ(next(f, ""), data(1, full.substr(0, 512)));
    EXPECT_EQ(next(f, ack(1)), data(2, full.substr(512)));
    EXPECT_EQ(next(f, ack(2)), "size 0");
    EXPECT_TRUE(f.lastBlockWasFull());
    EXPECT_EQ(f.emptyBlock(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.packet()), 4), data(3, ""));

    // With no bytes at all, block 1 is itself the short closing block, so no further empty block
    // is due.
    TFTPTransfer empty;
    EXPECT_EQ(next(empty, ""), data(1, ""));
    EXPECT_EQ(next(empty, ack(1)), "size 0");
    EXPECT_FALSE(empty.lastBlockWasFull());

    // An ERROR packet from the client, or 31 resends in a row, fail the transfer.
    TFTPTransfer bad(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    next(bad, "");
    // An ERROR packet: opcode 5, code 0, the message "x" and its terminating zero.
    EXPECT_EQ(next(bad, std::string{0, 5, 0, 0, 'x', 0}), "size -1");
    TFTPTransfer stubborn(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    next(stubborn, "");
    // Acknowledging block 0 asks for block 1 again. The 31 repeats are all answered with the same
    // packet; the request after them gets -1.
    for (int i = 0; i < 31; ++i) EXPECT_EQ(next(stubborn, ack(0)), data(1, bytes.substr(0, 512)));
    EXPECT_EQ(next(stubborn, ack(0)), "size -1");
}

TEST(TftpTransfer, ErrorPacketsRequestsAndTheRecordForm)
{
    struct Case {
        short code;
        // A null text marks a code for which errorResponse() returns no packet.
        const char* text;
    } cases[] = {{1, "File not found"}, {3, "processing allocation exceeded, try again later"}, {2, nullptr}, {7, nullptr}};
    for (const Case& k : cases) {
        TFTPTransfer t;
        t.setErrorCode(k.code);
        const unsigned char* p = t.errorResponse();
        if (!k.text) {
            EXPECT_EQ(p, nullptr) << k.code;
            continue;
        }
        ASSERT_TRUE(p);
        std::string expected = std::string{0, 5, 0, static_cast<char>(k.code)} + k.text;
        // The text is padded with zeros to 516 bytes, a 4-byte header plus a 512-byte block, so
        // the comparison also catches stray bytes behind the message.
        expected.resize(516, '\0');
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 516), expected);
    }

    std::string name;
    // The length is given because the literal holds zero bytes; without it the string would end
    // before the first byte.
    std::string rrq("\0\1a.bin\0octet\0", 14);
    EXPECT_TRUE(TFTPTransfer::getRequest(rrq.data(), static_cast<int>(rrq.size()), name));
    EXPECT_EQ(name, "a.bin");
    EXPECT_FALSE(TFTPTransfer::getRequest(ack(1).data(), 4, name));
    // The eight bytes hold no zero after the name, so the request is refused, and name keeps the
    // value of the last request that was accepted.
    std::string cut("\0\1no-end", 8);
    EXPECT_FALSE(TFTPTransfer::getRequest(cut.data(), static_cast<int>(cut.size()), name));
    EXPECT_EQ(name, "a.bin");

    TFTPTransfer file;
    // The length set here decides how much of the longer string counts as the path: five bytes of
    // "a.bin-and-more" give "a.bin".
    file.setFilePathLength(5);
    file.setFilePath(reinterpret_cast<const unsigned char*>("a.bin-and-more"));
    file.setServedRoot("/srv/root");
    file.setIsSkipEnvelope(true);
    SdlDataBuffer b;
    file.writeTo(b);
    TFTPTransfer back;
    ASSERT_TRUE(back.readFrom(b));
    EXPECT_EQ(back.getDataSource(), FILESYSTEM);
    EXPECT_STREQ(back.getFilePath(), "a.bin");
    EXPECT_EQ(back.getServedRoot(), "/srv/root");
    EXPECT_TRUE(back.getIsSkipEnvelope());
    SdlDataBuffer truncated;
    // The record ends with the 32-bit length of its empty data, so dropping three bytes leaves one
    // byte of that field.
    truncated.modifyDataBlock(b.length() - 3, b.data());
    EXPECT_FALSE(TFTPTransfer().readFrom(truncated));
}

TEST(TftpTransfer, RecordLengthsPastTheBytesLeftFailBeforeAnyBuffer)
{
    // source, code, skip, then the path, the served root and the data, each
    // a 32-bit length and its bytes.
    auto record = [](uint32_t path, uint32_t root, uint32_t data, const std::string& tail) {
        auto le = [](uint32_t v) {
            // Low byte first: 4000 becomes A0 0F 00 00.
            return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        };
        return std::string("\0\0\0\0", 4) + le(path) + le(root) + le(data) + tail;
    };
    // 0x7A000000 is still positive as a signed 32-bit number while 0xFFFFFFFF would be -1, so both
    // kinds of oversized length are tried. The 4097 cases bring enough bytes to hold the name
    // itself, unlike the one of 4000.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"data of 1.9 GB in a 22-byte record", record(0, 0, 0x7A000000u, std::string(6, 'd'))},
        {"data of 4 GB", record(0, 0, 0xFFFFFFFFu, "")},
        {"data one past the end", record(0, 0, 4, "abc")},
        {"path past the end", record(4000, 0, 0, "")},
        {"path above 4096", record(4097, 0, 0, std::string(4097 + 8, 'p'))},
        {"root above 4096", record(0, 4097, 0, std::string(4097 + 4, 'r'))},
    };
    for (const auto& c : cases) {
        SdlDataBuffer b;
        b.modifyDataBlock(static_cast<int32_t>(c.bytes.size()), c.bytes.data());
        EXPECT_FALSE(TFTPTransfer().readFrom(b)) << c.what;
    }
    // The counterpart of "one past the end": four bytes claimed and four present are accepted, and
    // are then served as block 1.
    const std::string whole = record(0, 0, 4, "abcd");
    SdlDataBuffer b;
    b.modifyDataBlock(static_cast<int32_t>(whole.size()), whole.data());
    TFTPTransfer t;
    ASSERT_TRUE(t.readFrom(b));
    EXPECT_EQ(next(t, ""), data(1, "abcd"));
}

TEST(TftpTransfer, NamesStayBeneathTheServedRoot)
{
    // A writable array, since mkdtemp puts the real name in place of the X's.
    char tmpl[] = "/tmp/plexor-tftp-names-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string root = std::string(tmpl) + "/root";
    mkdir(root.c_str(), 0700);
    mkdir((root + "/sub").c_str(), 0700);
    testcerts::writeFile(root + "/sub/f.bin", "inside");
    // The secret really exists one level above the root, so a refusal of "../secret" comes from
    // the confinement and not from a missing file.
    testcerts::writeFile(std::string(tmpl) + "/secret", "outside");
    symlink((std::string(tmpl) + "/secret").c_str(), (root + "/link-out").c_str());
    symlink(tmpl, (root + "/dir-out").c_str());
    // Besides escapes through "..", absolute paths and symbolic links, a directory, an empty name
    // and an empty path component are refused, though a plain open would take "sub//f.bin".
    struct Case {
        const char* name;
        bool opens;
    } cases[] = {{"sub/f.bin", true}, {"../secret", false}, {"sub/../../secret", false}, {"/etc/passwd", false},
                 {"link-out", false},  {"dir-out/secret", false}, {"sub", false}, {"", false}, {"sub//f.bin", false}};
    for (const Case& k : cases) {
        int fd = sdlTftpOpenBeneath(root.c_str(), k.name);
        EXPECT_EQ(fd >= 0, k.opens) << k.name;
        if (fd >= 0) close(fd);
    }
    testcerts::run({"rm", "-rf", "--", tmpl}, "/dev/null");
}

namespace {
// Plays the owner of a UDP listener for a real client. Only dir/root is served; the client's
// output and the received file lie beside it in dir.
class Tftp : public SockOwnerTest {
protected:
    void SetUp() override
    {
        SockOwnerTest::SetUp();
        char tmpl[] = "/tmp/plexor-tftp-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        root = dir + "/root";
        mkdir(root.c_str(), 0700);
        SdlListenRsp* l = listenUdp("SdlTFTPServerProtocol");
        ASSERT_TRUE(l);
        port = l->listenPort;
    }
    void TearDown() override
    {
        SockOwnerTest::TearDown();
        testcerts::run({"rm", "-rf", "--", dir}, "/dev/null");
    }

    // The owner's part: acknowledge, read the request, serve it from the root or answer an error.
    void serveOnce()
    {
        rt.drain();
        while (SdlConnectionInd* ind = owner->take<SdlConnectionInd>()) {
            SdlConnectionAck ack;
            owner->output(ack, ind->mSenderPid);
        }
        while (SdlDataInd* d = owner->take<SdlDataInd>()) {
            std::string name;
            TFTPTransfer t;
            if (!TFTPTransfer::getRequest(d->sdlDataBuffer.data(), d->sdlDataBuffer.length(), name)) continue;
            // The descriptor only answers whether the name may be served. It is closed below, and
            // the record carries the path and the root instead.
            int fd = sdlTftpOpenBeneath(root.c_str(), name.c_str());
            // Tested before fd, because no file called "busy" exists and the name would otherwise
            // get error 1.
            if (name == "busy") {
                t.setErrorCode(3);
            } else if (fd < 0) {
                t.setErrorCode(1);
            } else {
                t.setFilePathLength(static_cast<int>(name.size()));
                t.setFilePath(reinterpret_cast<const unsigned char*>(name.c_str()));
                t.setServedRoot(root.c_str());
            }
            if (fd >= 0) close(fd);
            SdlWriteReq w;
            t.writeTo(w.sdlDataBuffer);
            w.addr = d->addr;
            owner->output(w, d->mSenderPid);
        }
        while (SdlTFTPWriteRsp* r = owner->take<SdlTFTPWriteRsp>()) {
            statuses.push_back(r->writeReqStatus);
            SdlCloseReq c;
            owner->output(c, r->mSenderPid);
        }
        while (owner->take<SdlCloseRsp>()) {
        }
    }
    // Runs the tftp-hpa client for one get while serving; its output. The
    // client asks again after 5 s without an answer by default, so a test
    // held back that long would see two answers to one get: it waits as
    // long as the test does instead.
    std::string get(const std::string& remote, const std::string& local, int& rc)
    {
        testcerts::Child c({"tftp", "-m", "binary", "127.0.0.1", std::to_string(port)}, dir + "/tftp.out", true);
        const int waitSeconds = kTransferWaitMs / 1000;
        c.send("rexmt " + std::to_string(waitSeconds) + "\ntimeout " + std::to_string(waitSeconds) + "\nget " + remote +
               " " + local + "\nquit\n");
        c.closeStdin();
        // -1 stands for a client still running, or one that outlasted the wait; -2 for one ended
        // by a signal.
        rc = -1;
        // Taken before serving starts, since the write's answer may arrive while the client is
        // still running.
        const size_t before = statuses.size();
        eventually([&] {
            serveOnce();
            int status = 0;
            // WNOHANG matters because this same thread serves the client: a blocking wait would
            // leave both waiting for each other.
            if (waitpid(-1, &status, WNOHANG) > 0) {
                rc = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
                c.wait(0);
            }
            return rc != -1;
        }, kTransferWaitMs);
        // The client can be gone before the write's answer reaches the owner.
        eventually([&] {
            serveOnce();
            return statuses.size() != before;
        });
        // Further rounds let a surplus answer show up in statuses, whose exact size the tests
        // check after each get.
        for (int i = 0; i < 100; ++i) serveOnce();
        return c.output();
    }

    unsigned port = 0;
    std::string dir, root;
    std::vector<Write_Req_Status> statuses;
};
}  // namespace

TEST_F(Tftp, FilesOfEverySizeReachTheTftpClientWhole)
{
    size_t served = 0;
    // In order: a short last block, an exact multiple of 512 that needs the closing empty block, a
    // single empty block, and 5859 full blocks followed by one of 192 bytes.
    for (size_t size : {size_t(1000), size_t(1024), size_t(0), size_t(3000000)}) {
        std::string name = "f" + std::to_string(size) + ".bin";
        std::string bytes = pattern(size);
        testcerts::writeFile(root + "/" + name, bytes);
        int rc = 0;
        std::string out = get(name, dir + "/got.bin", rc);
        EXPECT_EQ(rc, 0) << size << " " << out;
        EXPECT_TRUE(testcerts::readFile(dir + "/got.bin") == bytes) << size;
        ASSERT_EQ(statuses.size(), ++served) << size;
        EXPECT_EQ(statuses.back(), WRITESUCCESS) << size;
    }
}

TEST_F(Tftp, RefusedNamesGetTheStatedErrorPackets)
{
    testcerts::writeFile(dir + "/secret", "outside the root");
    symlink((dir + "/secret").c_str(), (root + "/link-out").c_str());
    struct Case {
        const char* name;
        const char* clientLine;
    } cases[] = {{"missing.bin", "Error code 1: File not found"},
                 {"../secret", "Error code 1: File not found"},
                 {"/etc/passwd", "Error code 1: File not found"},
                 {"link-out", "Error code 1: File not found"},
                 {"busy", "Error code 3: processing allocation exceeded, try again later"}};
    size_t served = 0;
    for (const Case& k : cases) {
        int rc = 0;
        // Removes the previous get's file, so that the check for "outside" below sees only what
        // this get received.
        unlink((dir + "/got.bin").c_str());
        std::string out = get(k.name, dir + "/got.bin", rc);
        EXPECT_NE(out.find(k.clientLine), std::string::npos) << k.name << ": " << out;
        EXPECT_EQ(testcerts::readFile(dir + "/got.bin").find("outside"), std::string::npos) << k.name;
        ASSERT_EQ(statuses.size(), ++served) << k.name;
        // The status tells that the answer was sent, not that a file was: an ERROR packet counts
        // as a successful write too.
        EXPECT_EQ(statuses.back(), WRITESUCCESS) << k.name;
    }
}
