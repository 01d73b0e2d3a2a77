#pragma once
// Framing of one client connection: reads the 8-byte prefix, then exactly the
// announced body (at most 20,480 bytes), and hands each whole frame to the
// owner; writes frames one at a time in arrival order. It talks to its
// connection through QbeStreamPort, which the socket protocol of the network
// service implements over the connection process and tests over a fake.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qbe/QbeFrame.h"

class QbeStreamPort {
public:
    virtual ~QbeStreamPort() = default;
    // Read exactly count bytes (whole), at most max; false (and the connection
    // closed) when count is negative or above max.
    virtual bool initiateRead(int count, bool partial, int max) = 0;
    // False when a write is already in progress.
    virtual bool initiateWrite(const char* data, int length) = 0;
    virtual bool isTls() const = 0;
    // To the owner: one whole frame (prefix and body), or the TLS connection's
    // certificate notice.
    virtual void deliverFrame(std::vector<char> frame) = 0;
    virtual void deliverCertificateInfo() = 0;
};

class QbeTCPProtocol {
public:
    explicit QbeTCPProtocol(QbeStreamPort& port) : mPort(port) {}

    void start();
    void handleReadComplete(const char* data, int length);
    // The frame is copied; the caller keeps its bytes.
    void handleWriteReq(const char* data, int length);
    void handleWriteComplete();

    size_t queuedWrites() const;
    bool writing() const;

private:
    void startNextWrite();

    QbeStreamPort& mPort;
    QbeTCPPrefix mCurTCPPrefix;
    bool mReadingHeader = false;
    bool mFirstRead = true;
    mutable std::mutex mWriteMutex;
    std::unique_ptr<std::string> mCurWrite;
    std::deque<std::unique_ptr<std::string>> mWriteQueue;
};
