/*
 * Serves files and byte buffers to TFTP clients block by block and reports the outcome to the
 * requester. A datagram that arrives while idle goes to the owner; the owner's write request
 * carries a serialized TFTPTransfer, which handleWriteReq unpacks and turns into the first packet.
 * Completions drive the rest: a finished write starts a read, a datagram from the client's address
 * reaches handleReadACK, and that sends the next packet or ends the transfer. fileReader supplies
 * file content in chunks, copied into the transfer record. initWrite and mCurWriteSignal together
 * mark a transfer in progress, and finish clears both.
 */
#include "Sdl/net/tftp/SdlTftpServerProtocol.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/net/SdlUDP.h"
#include "Sdl/runtime/SdlByteStream.h"

SdlTFTPServerProtocolFactory sdlTFTPServerProtocolFactory;

// Indexed by the code that goes out in the ERROR packet, so the order is fixed; errorResponse uses
// entries 1 and 3.
const char* const TFTPErrMsgs[8] = {
    "Undefined error code",
    "File not found",
    "Access violation",
    "processing allocation exceeded, try again later",
    "Illegal TFTP operation",
    "Unknown transfer ID",
    "File already exists",
    "No such user",
};

namespace {
constexpr uint16_t kRRQ = 1;
constexpr uint16_t kDATA = 3;
constexpr uint16_t kACK = 4;
constexpr uint16_t kERROR = 5;

void put16be(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v & 0xff);
}
uint16_t get16be(const void* p)
{
    // Unsigned bytes keep values of 0x80 and above from being sign-extended, and reading bytewise
    // works at any alignment: 02 03 gives 0x0203.
    const unsigned char* b = static_cast<const unsigned char*>(p);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}
}  // namespace

// Opens one component at a time relative to the directory before it, holding one directory
// descriptor between steps. For "a/b.txt" it opens root, then "a" as a directory, then "b.txt" as
// the file. A trailing slash leaves an empty last component, which is refused. Root itself is
// opened without O_NOFOLLOW, so it may be a link. The caller owns the returned descriptor.
int sdlTftpOpenBeneath(const char* root, const char* name)
{
    if (!root || !*root || !name || !*name || name[0] == '/') {
        errno = EACCES;
        return -1;
    }
    int dir = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    std::string rest(name);
    for (;;) {
        size_t slash = rest.find('/');
        std::string part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") {
            close(dir);
            errno = EACCES;
            return -1;
        }
        if (slash == std::string::npos) {
            // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the fstat below
            // then turns away whatever is not a regular file.
            int fd = openat(dir, part.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            // Saved before close, which may overwrite errno.
            int e = errno;
            close(dir);
            if (fd < 0) {
                errno = e;
                return -1;
            }
            struct stat st;
            if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                close(fd);
                errno = EACCES;
                return -1;
            }
            return fd;
        }
        int next = openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int e = errno;
        close(dir);
        if (next < 0) {
            errno = e;
            return -1;
        }
        dir = next;
        rest = rest.substr(slash + 1);
    }
}

// ---- transfer record ----

bool TFTPTransfer::setData(const unsigned char* data, unsigned long length, bool keep)
{
    // Without keep the old allocation is given back; with it the next chunk reuses the capacity.
    // Neither case touches pktIndex, so block numbers run on from chunk to chunk.
    if (!keep) std::vector<unsigned char>().swap(buff);
    buff.assign(data, data + (data ? length : 0));
    readPtr = 0;
    buffSize = static_cast<unsigned>(buff.size());
    remainingSize = static_cast<long>(buff.size());
    Data_Source_value = BUFFER;
    return true;
}

// Needs setFilePathLength first: the length bounds the scan, and at its initial 0 the stored path
// is empty. The path ends at the first zero byte or at that length. Even a null path sets hasPath,
// so getFilePath then returns "" and not null.
void TFTPTransfer::setFilePath(const unsigned char* path)
{
    const char* p = reinterpret_cast<const char*>(path);
    size_t n = p ? strnlen(p, filePathLength > 0 ? static_cast<size_t>(filePathLength) : 0) : 0;
    filePath.assign(p ? p : "", n);
    hasPath = true;
    Data_Source_value = FILESYSTEM;
}

// The shortest packet accepted is 4 bytes, for instance 00 01 'a' 00. An empty name also returns
// true, and whatever follows the name's zero is not looked at.
bool TFTPTransfer::getRequest(const char* packet, int length, std::string& fileName)
{
    if (!packet || length < 4 || get16be(packet) != kRRQ) return false;
    const char* name = packet + 2;
    const void* end = std::memchr(name, '\0', static_cast<size_t>(length - 2));
    if (!end) return false;
    fileName.append(name, static_cast<const char*>(end) - name);
    return true;
}

// Overwrites currPkt, which is also the copy kept for resending, so it may run only once the
// previous block is acknowledged. Afterwards pktIndex is the number of the block to come, not of
// the one just built.
int TFTPTransfer::buildData()
{
    int n = static_cast<int>(std::min<long>(remainingSize, kBlockSize));
    put16be(currPkt, kDATA);
    put16be(currPkt + 2, pktIndex);
    if (n > 0) std::memcpy(currPkt + 4, buff.data() + readPtr, static_cast<size_t>(n));
    readPtr += static_cast<size_t>(n);
    remainingSize -= n;
    ++pktIndex;   // 65,535 wraps to 0
    currPktLength = 4 + n;
    sentAny = true;
    lastDataLength = n;
    return currPktLength;
}

int TFTPTransfer::emptyBlock()
{
    // Hiding the remaining data makes buildData emit the 4-byte header alone, while still using up
    // a block number.
    long keep = remainingSize;
    remainingSize = 0;
    int n = buildData();
    remainingSize = keep;
    return n;
}

// Returns the length of the packet in currPkt, 0 when the data is used up, or -1 on failure. A
// null ack skips the check; this serves the first block and the first block of a new chunk, whose
// acknowledgement was already matched. An unmatched block number leaves currPkt as it is to be
// sent again. After 31 of these in a row the next call fails, whatever it acknowledges.
int TFTPTransfer::readNext(const char* ack, int ackLength)
{
    if (retries > kMaxRetries) return -1;
    if (ack && sentAny) {
        if (ackLength < 4 || get16be(ack) != kACK) return -1;
        // After DATA 1 pktIndex is 2, so ACK 1 matches. The cast makes the sum wrap as pktIndex
        // does: ACK 65,535 gives 0, not 65,536.
        if (static_cast<uint16_t>(get16be(ack + 2) + 1) != pktIndex) {
            ++retries;
            return currPktLength;
        }
    }
    retries = 0;
    return remainingSize > 0 ? buildData() : 0;
}

const unsigned char* TFTPTransfer::nextPacketFor(const char* ack, int ackLength, int& size)
{
    // With no data at all the client still gets DATA 1 with zero bytes, which is how TFTP delivers
    // an empty file.
    size = !sentAny && remainingSize <= 0 ? emptyBlock() : readNext(sentAny ? ack : nullptr, ackLength);
    return size > 0 ? currPkt : nullptr;
}

const unsigned char* TFTPTransfer::errorResponse()
{
    std::memset(currPkt, 0, sizeof currPkt);
    put16be(currPkt, kERROR);
    // This check also keeps the index into TFTPErrMsgs in range.
    if (ecode != 1 && ecode != 3) return nullptr;
    put16be(currPkt + 2, static_cast<uint16_t>(ecode));
    // Copies at most 511 bytes after the 4-byte header, so the last byte of the packet stays zero
    // from the memset and ends the text.
    std::strncpy(reinterpret_cast<char*>(currPkt + 4), TFTPErrMsgs[ecode], kPacketSize - 5);
    currPktLength = kPacketSize;
    return currPkt;
}

// In-process form: source (1), error code (2), envelope skip (1), then the
// path, the served root and the data, each a 32-bit length and its bytes.
void TFTPTransfer::writeTo(SdlDataBuffer& out) const
{
    std::string bytes;
    SdlByteWriter w(bytes);
    w.put8(static_cast<uint8_t>(Data_Source_value));
    w.put16(static_cast<uint16_t>(ecode));
    w.put8(isSkipEnvelope ? 1 : 0);
    w.put32(static_cast<uint32_t>(filePath.size()));
    w.putBytes(filePath.data(), filePath.size());
    w.put32(static_cast<uint32_t>(servedRoot.size()));
    w.putBytes(servedRoot.data(), servedRoot.size());
    // Only bytes not yet sent are written; a record used up in part is read back as a shorter one
    // that starts at block 1.
    size_t left = static_cast<size_t>(std::max<long>(remainingSize, 0));
    w.put32(static_cast<uint32_t>(left));
    if (left) w.putBytes(buff.data() + readPtr, left);
    out.modifyDataBlock(static_cast<int32_t>(bytes.size()), bytes.data());
}

// Everything is parsed into locals first, so a refused record leaves this object unchanged. Path
// and root are capped at 4,096 bytes each.
bool TFTPTransfer::readFrom(const SdlDataBuffer& in)
{
    SdlByteReader r(in.data(), static_cast<size_t>(in.length()));
    uint8_t source = 0, skip = 0;
    uint16_t code = 0;
    if (!r.get8(source) || source > RESPONSECODE || !r.get16(code) || !r.get8(skip)) return false;
    std::string path, root, data;
    if (!r.getCounted(path, kMaxPathLength) || !r.getCounted(root, kMaxPathLength) || !r.getCounted(data)) return false;
    setData(reinterpret_cast<const unsigned char*>(data.data()), data.size(), false);
    if (source == FILESYSTEM) {
        setFilePathLength(static_cast<int>(path.size()));
        setFilePath(reinterpret_cast<const unsigned char*>(path.c_str()));
    }
    servedRoot = root;
    isSkipEnvelope = skip != 0;
    ecode = static_cast<short>(code);
    // Must come last: setData has set the source to BUFFER, and setFilePath to FILESYSTEM.
    Data_Source_value = static_cast<Data_Source>(source);
    return true;
}

// ---- file reader ----

void fileReader::release()
{
    if (fd >= 0) close(fd);
    fd = -1;
    std::vector<unsigned char>().swap(readBuffer);
    buffSize = remainingLength = fileSize = bytesReadInBuffer = 0;
    fileFound = false;
}

// Takes over the descriptor and closes the one held before. The size is read once here, so bytes
// appended to the file later are not sent. With -1 the reader stays empty and its reads yield zero
// bytes.
void fileReader::init(long size, int descriptor)
{
    release();
    fd = descriptor;
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) == 0) {
        fileFound = true;
        fileSize = remainingLength = static_cast<long>(st.st_size);
    }
    buffSize = size;
    readBuffer.assign(static_cast<size_t>(size), 0);
}

const unsigned char* fileReader::readBufferData()
{
    bytesReadInBuffer = 0;
    if (!fileFound || fd < 0) return readBuffer.data();
    std::fill(readBuffer.begin(), readBuffer.end(), 0);
    long want = std::min(remainingLength, buffSize);
    while (bytesReadInBuffer < want) {
        ssize_t n = read(fd, readBuffer.data() + bytesReadInBuffer, static_cast<size_t>(want - bytesReadInBuffer));
        // A signal may interrupt the read before any byte arrives; that is not the end of the
        // file.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytesReadInBuffer += n;
    }
    // A file that ends early ends the transfer there.
    remainingLength = bytesReadInBuffer < want ? 0 : remainingLength - bytesReadInBuffer;
    return readBuffer.data();
}

// ---- protocol ----

SdlTFTPServerProtocol::~SdlTFTPServerProtocol()
{
    delete mCurWriteSignal;
    delete mCurReadSignal;
}

void SdlTFTPServerProtocol::start(const char* data, int len, const sockaddr_storage* from, unsigned fromLen)
{
    if (data && len && from && fromLen) handleReadComplete(data, len, from, fromLen);
}

void SdlTFTPServerProtocol::handleReadReq(SdlReadReq& req)
{
    delete mCurReadSignal;
    // The request belongs to the caller, so a copy is kept; it is dropped again if the read cannot
    // start.
    mCurReadSignal = static_cast<SdlReadReq*>(req.createCopy());
    if (!mSdlSocket->initiateRead(req.numBytes, req.allowPartialRead, 16384)) {
        delete mCurReadSignal;
        mCurReadSignal = nullptr;
    }
}

void SdlTFTPServerProtocol::answer(Write_Req_Status status)
{
    if (!mCurWriteSignal) return;
    SdlTFTPWriteRsp rsp;
    rsp.appCorr = mSdlSocket->mAppCorr;
    rsp.writeReqStatus = status;
    mSdlSocket->output(rsp, mCurWriteSignal->mSenderPid);
}

void SdlTFTPServerProtocol::finish(Write_Req_Status status)
{
    // Has to precede the delete, since the answer's destination is taken from mCurWriteSignal.
    answer(status);
    delete mCurWriteSignal;
    mCurWriteSignal = nullptr;
    mTftpTransfer = TFTPTransfer();
    filereader.release();
    initWrite = false;
}

// Needs a current write request, as the client's address comes from it.
bool SdlTFTPServerProtocol::send(const unsigned char* packet, int size)
{
    const ACE_INET_Addr& to = mCurWriteSignal->addr;
    return mSdlSocket->initiateWrite(reinterpret_cast<const char*>(packet), size,
                                     static_cast<const sockaddr_storage*>(to.get_addr()), sdlSockaddrLength(to));
}

bool SdlTFTPServerProtocol::openFile()
{
    const char* path = mTftpTransfer.getFilePath();
    const std::string& root = mTftpTransfer.getServedRoot();
    int fd = -1;
    // With a served root the path is walked beneath it; without one it is opened as given, where
    // O_NOFOLLOW covers only the last component.
    if (path && !root.empty())
        fd = sdlTftpOpenBeneath(root.c_str(), path);
    else if (path && *path)
        fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    filereader.init(kChunkSize, fd);
    return fd >= 0;
}

void SdlTFTPServerProtocol::handleWriteReq(SdlWriteReq& req)
{
    SdlWriteReq* copy = static_cast<SdlWriteReq*>(req.createCopy());
    if (initWrite) {
        // The transfer in progress ends; the new request is not served.
        finish(WRITEFAILURE);
        delete copy;
        return;
    }
    mCurWriteSignal = copy;
    initWrite = true;
    // readFrom leaves the block number, retry count and sentAny alone, so a new transfer needs a
    // fresh record.
    mTftpTransfer = TFTPTransfer();
    if (!mTftpTransfer.readFrom(copy->sdlDataBuffer)) return finish(WRITEFAILURE);

    if (mTftpTransfer.getDataSource() == RESPONSECODE) {
        const unsigned char* packet = mTftpTransfer.errorResponse();
        // The send happens while the argument is evaluated, before finish resets the record that
        // packet points into. An ERROR packet is not acknowledged, so the request ends here.
        return finish(packet && send(packet, TFTPTransfer::kPacketSize) ? WRITESUCCESS : WRITEFAILURE);
    }
    if (mTftpTransfer.getDataSource() == FILESYSTEM) {
        bool skip = mTftpTransfer.getIsSkipEnvelope();
        openFile();
        const unsigned char* chunk = filereader.readBufferData();
        long n = filereader.getBytesReadInBuffer();
        long from = 0;
        // Bytes 8 and 9 of the file hold the offset where the content begins: 00 20 in a
        // 1,000-byte file skips 32 bytes and sends 968. An offset past the chunk is cut to its
        // length. This applies to the first chunk only.
        if (skip && n >= 10) from = std::min<long>(get16be(chunk + 8), n);
        mTftpTransfer.setData(chunk + from, static_cast<unsigned long>(n - from), false);
    }
    int size = 0;
    const unsigned char* packet = mTftpTransfer.nextPacketFor(nullptr, 0, size);
    if (!packet || !send(packet, size)) finish(WRITEFAILURE);
}

void SdlTFTPServerProtocol::handleReadACK(const char* data, int len)
{
    int size = 0;
    const unsigned char* packet = mTftpTransfer.nextPacketFor(data, len, size);
    if (size < 0) return finish(WRITEFAILURE);
    // Data used up: the file's next chunk, else the closing empty block after a full one, else the end.
    while (!packet && filereader.getRemainingLength() > 0) {
        const unsigned char* chunk = filereader.readBufferData();
        long n = filereader.getBytesReadInBuffer();
        if (n <= 0) break;
        mTftpTransfer.setData(chunk, static_cast<unsigned long>(n), true);
        // The acknowledgement was matched by the call above, so none is passed for the new chunk's
        // first block.
        packet = mTftpTransfer.nextPacketFor(nullptr, 0, size);
    }
    // A block shorter than 512 bytes tells the client the transfer is over. 700 bytes go as 512
    // and 188 and need nothing more; 1,024 bytes go as two full blocks, so an empty DATA 3
    // follows, and its ACK ends the transfer.
    if (!packet && mTftpTransfer.lastBlockWasFull()) {
        size = mTftpTransfer.emptyBlock();
        packet = mTftpTransfer.packet();
    }
    if (!packet) return finish(WRITESUCCESS);
    if (!send(packet, size)) finish(WRITEFAILURE);
}

// During a transfer only the address in the write request counts as the client; another sender's
// datagram is dropped and a new read started, as no write will follow to start one. When idle, no
// read is started here: the next comes from the owner's read request or after a write completes.
void SdlTFTPServerProtocol::handleReadComplete(const char* data, int len, const sockaddr_storage* from,
                                               unsigned fromLen)
{
    ACE_INET_Addr sender;
    if (from && fromLen) sender.set_addr(const_cast<sockaddr_storage*>(from), static_cast<int>(fromLen));
    if (initWrite) {
        if (sender == mCurWriteSignal->addr)
            handleReadACK(data, len);
        else
            mSdlSocket->initiateRead(TFTPTransfer::kPacketSize, false, 16384);   // keep listening for the client
        return;
    }
    SdlDataInd ind;
    ind.appCorr = mSdlSocket->mAppCorr;
    ind.appReadCorr = 0;
    ind.sdlDataBuffer.modifyDataBlock(len, data);
    ind.addr = sender;
    mSdlSocket->lowPriorityOutput(ind, mSdlSocket->mOwnerPid);
}

void SdlTFTPServerProtocol::handleWriteComplete()
{
    // The read for the client's acknowledgement starts only once the packet is out, which keeps
    // the exchange in lock-step.
    if (!mSdlSocket->initiateRead(TFTPTransfer::kPacketSize, false, 16384)) {
        delete mCurReadSignal;
        mCurReadSignal = nullptr;
    }
}
