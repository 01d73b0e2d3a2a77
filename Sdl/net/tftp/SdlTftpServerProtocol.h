#pragma once
// TFTP read transfers (512-byte blocks, lock-step, no options) on UDP
// connections. The protocol hands each request datagram to the owner; the
// owner answers with a transfer record (bytes, a file beneath a served root,
// or an error code) in an SdlWriteReq addressed to the client, and hears the
// outcome as SdlTFTPWriteRsp. Resends happen only when the client
// acknowledges an older block.

#include <cstdint>
#include <string>
#include <vector>

#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlSocketProtocol.h"

enum Data_Source : int32_t { BUFFER = 0, FILESYSTEM = 1, RESPONSECODE = 2 };

extern const char* const TFTPErrMsgs[8];

// Opens a regular file for reading beneath root, walking the name's
// components without following links; names with "..", empty components or
// a leading "/" are refused. The descriptor, or -1 with errno set.
int sdlTftpOpenBeneath(const char* root, const char* name);

class TFTPTransfer {
public:
    static constexpr int kBlockSize = 512;
    static constexpr int kPacketSize = 516;
    static constexpr int kMaxRetries = 30;
    static constexpr size_t kMaxPathLength = 4096;   // of the record's path and served root

    TFTPTransfer() = default;
    TFTPTransfer(const unsigned char* data, unsigned long length) { setData(data, length, false); }

    bool setData(const unsigned char* data, unsigned long length, bool keep);
    void setFilePathLength(int length) { filePathLength = length; }
    void setFilePath(const unsigned char* path);
    const char* getFilePath() const { return hasPath ? filePath.c_str() : nullptr; }
    // The folder the file path is taken beneath; without one the path is opened as given.
    void setServedRoot(const char* root) { servedRoot = root ? root : ""; }
    const std::string& getServedRoot() const { return servedRoot; }
    void setErrorCode(short code)
    {
        Data_Source_value = RESPONSECODE;
        ecode = code;
    }
    short getErrorCode() const { return ecode; }
    Data_Source getDataSource() const { return Data_Source_value; }
    void setDataSource(Data_Source s) { Data_Source_value = s; }
    void setIsSkipEnvelope(bool skip) { isSkipEnvelope = skip; }
    bool getIsSkipEnvelope() const { return isSkipEnvelope; }

    // True for a read request; its file name is appended to fileName. A
    // name without its terminating zero inside the packet is refused.
    static bool getRequest(const char* packet, int length, std::string& fileName);

    // The packet to send next and its length; null when there is none (size
    // 0: data used up after a matching acknowledgement; size < 0: failed).
    const unsigned char* nextPacketFor(const char* ack, int ackLength, int& size);
    int readNext(const char* ack, int ackLength);
    // One more DATA block without data.
    int emptyBlock();
    // The 516-byte ERROR packet for the code, or null for a code not served.
    const unsigned char* errorResponse();

    const unsigned char* packet() const { return currPkt; }
    bool lastBlockWasFull() const { return !sentAny || lastDataLength == kBlockSize; }
    uint16_t nextBlock() const { return pktIndex; }
    int resends() const { return retries; }

    // The record as the bytes of a write request, read back bounded.
    void writeTo(SdlDataBuffer& out) const;
    bool readFrom(const SdlDataBuffer& in);

private:
    int buildData();

    unsigned char currPkt[kPacketSize] = {};
    int currPktLength = 0;
    std::vector<unsigned char> buff;
    size_t readPtr = 0;
    uint16_t pktIndex = 1;
    unsigned buffSize = 0;
    long remainingSize = 0;
    int retries = 0;
    Data_Source Data_Source_value = BUFFER;
    std::string filePath;
    bool hasPath = false;
    int filePathLength = 0;
    std::string servedRoot;
    short ecode = 0;
    bool isSkipEnvelope = false;
    bool sentAny = false;
    int lastDataLength = 0;
};

// Reads an open file in chunks.
class fileReader {
public:
    fileReader() = default;
    ~fileReader() { release(); }
    fileReader(const fileReader&) = delete;
    fileReader& operator=(const fileReader&) = delete;

    // Takes the descriptor (-1: nothing to read).
    void init(long size, int fd);
    const unsigned char* readBufferData();
    long getBytesReadInBuffer() const { return bytesReadInBuffer; }
    long getRemainingLength() const { return remainingLength; }
    bool checkFileExists() const { return fileFound; }
    void release();

private:
    long buffSize = 0;
    long remainingLength = 0;
    std::vector<unsigned char> readBuffer;
    int fd = -1;
    long fileSize = 0;
    bool fileFound = false;
    long bytesReadInBuffer = 0;
};

class SdlTFTPServerProtocol : public SdlSocketProtocol {
public:
    static constexpr long kChunkSize = 1048576;
    using SdlSocketProtocol::SdlSocketProtocol;
    ~SdlTFTPServerProtocol() override;

    void start() override {}
    void start(const char* data, int len, const sockaddr_storage* from, unsigned fromLen) override;
    void stop() override { activeProtocol = false; }
    void handleReadReq(SdlReadReq& req) override;
    void handleWriteReq(SdlWriteReq& req) override;
    void handleReadComplete(const char*, int) override {}
    void handleReadComplete(const char* data, int len, const sockaddr_storage* from, unsigned fromLen) override;
    void handleWriteComplete() override;

    void handleReadACK(const char* data, int len);
    bool inTransfer() const { return initWrite; }

private:
    void answer(Write_Req_Status status);
    void finish(Write_Req_Status status);
    bool send(const unsigned char* packet, int size);
    bool openFile();

    bool activeProtocol = true;
    SdlWriteReq* mCurWriteSignal = nullptr;
    SdlReadReq* mCurReadSignal = nullptr;
    TFTPTransfer mTftpTransfer;
    fileReader filereader;
    bool initWrite = false;
};

class SdlTFTPServerProtocolFactory : public SdlSocketProtocolFactory {
public:
    SdlTFTPServerProtocolFactory() : SdlSocketProtocolFactory("SdlTFTPServerProtocol") {}
    SdlSocketProtocol* createCopy(SdlSocket* socket) override { return new SdlTFTPServerProtocol(socket, this); }
};

extern SdlTFTPServerProtocolFactory sdlTFTPServerProtocolFactory;
