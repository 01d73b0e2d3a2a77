/*
 * One background thread, started by the constructor, receives a datagram, decodes its question,
 * asks the script for an answer and sends the reply back to the sender. A test reads the port from
 * address() and builds the script's records with the static packers. The script runs on that
 * thread, so state it shares with the test needs its own synchronisation.
 */
#pragma once
// A small DNS responder on a loopback UDP port: each query is answered with
// the scripted response code and answer records, packed by hand from the
// DNS message layout (names of the answers point at the question's name).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DnsResponder {
public:
    // Only the low four bits of rcode reach the reply.
    struct Answer {
        int rcode = 0;
        std::vector<std::string> records;   // each a whole resource record
    };
    using Script = std::function<Answer(const std::string& name, uint16_t type)>;

    explicit DnsResponder(Script script) : mScript(std::move(script))
    {
        mFd = socket(AF_INET, SOCK_DGRAM, 0);
        mAddr.sin_family = AF_INET;
        mAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the system picks a free one; getsockname then writes it
        // into mAddr for address().
        bind(mFd, reinterpret_cast<sockaddr*>(&mAddr), sizeof mAddr);
        socklen_t len = sizeof mAddr;
        getsockname(mFd, reinterpret_cast<sockaddr*>(&mAddr), &len);
        // A 100 ms receive timeout lets run() look at mStop again; without it the destructor's
        // join could wait forever on a silent socket.
        timeval tv{0, 100000};
        setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        mThread = std::thread([this] { run(); });
    }
    ~DnsResponder()
    {
        // The socket is closed only after the join, since the thread uses it until then.
        mStop = true;
        mThread.join();
        close(mFd);
    }
    const sockaddr_in& address() const { return mAddr; }
    int queries() const { return mQueries; }

    static std::string u16(uint16_t v) { return std::string{char(v >> 8), char(v & 0xff)}; }
    static std::string u32(uint32_t v) { return u16(static_cast<uint16_t>(v >> 16)) + u16(static_cast<uint16_t>(v)); }
    // Each label gets a length byte in front and a zero byte ends the name: "a.test" becomes 1 a 4
    // test 0, and an empty string just the zero.
    static std::string name(const std::string& dotted)
    {
        std::string out;
        size_t start = 0;
        while (start < dotted.size()) {
            size_t dot = dotted.find('.', start);
            if (dot == std::string::npos) dot = dotted.size();
            out += char(dot - start);
            out += dotted.substr(start, dot - start);
            start = dot + 1;
        }
        return out + '\0';
    }
    // A record owned by the question's name (pointer to offset 12).
    static std::string record(uint16_t type, const std::string& data)
    {
        return u16(0xC00C) + u16(type) + u16(1) + u32(60) + u16(static_cast<uint16_t>(data.size())) + data;
    }
    static std::string srv(uint16_t prio, uint16_t weight, uint16_t port, const std::string& target)
    {
        return record(33, u16(prio) + u16(weight) + u16(port) + name(target));
    }
    static std::string a(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
    {
        return record(1, std::string{char(b0), char(b1), char(b2), char(b3)});
    }

private:
    void run()
    {
        while (!mStop) {
            char q[1500];
            sockaddr_in from{};
            socklen_t flen = sizeof from;
            ssize_t n = recvfrom(mFd, q, sizeof q, 0, reinterpret_cast<sockaddr*>(&from), &flen);
            // A timeout (-1) or a datagram shorter than the 12-byte header is neither counted nor
            // answered.
            if (n < 12) continue;
            ++mQueries;
            // The question: labels from offset 12, then type and class.
            size_t p = 12;
            std::string qname;
            while (p < static_cast<size_t>(n) && q[p]) {
                size_t l = static_cast<unsigned char>(q[p]);
                if (!qname.empty()) qname += '.';
                qname.append(q + p + 1, l);
                p += l + 1;
            }
            p += 1;
            // A query cut off before its type and class gets no reply, though it has been counted.
            if (p + 4 > static_cast<size_t>(n)) continue;
            uint16_t type = static_cast<uint16_t>((static_cast<unsigned char>(q[p]) << 8) | static_cast<unsigned char>(q[p + 1]));
            std::string question(q + 12, p + 4 - 12);
            Answer ans = mScript(qname, type);
            // The query's id comes first so the client can match the reply; rcode 3 makes the
            // flags 0x8183. Echoing the question right after the 12 header bytes is what makes the
            // 0xC00C pointer in record() valid.
            std::string r = std::string(q, 2) + u16(static_cast<uint16_t>(0x8180 | (ans.rcode & 0xf))) + u16(1) +
                            u16(static_cast<uint16_t>(ans.records.size())) + u16(0) + u16(0) + question;
            for (const std::string& rec : ans.records) r += rec;
            sendto(mFd, r.data(), r.size(), 0, reinterpret_cast<sockaddr*>(&from), flen);
        }
    }

    Script mScript;
    int mFd = -1;
    sockaddr_in mAddr{};
    std::atomic<bool> mStop{false};
    std::atomic<int> mQueries{0};
    std::thread mThread;
};
