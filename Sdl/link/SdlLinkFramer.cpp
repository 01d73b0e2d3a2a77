/*
 * Cuts the received bytes of a link into whole messages without copying them out. append() adds
 * bytes at the end, next() moves mAt past what it hands out, and compact() or fitAfterBurst()
 * later drops the bytes before mAt. sizeAt() judges the headers, and once next() has reported a
 * bad one, mBad ends all further output.
 */
#include "Sdl/link/SdlLinkFramer.h"

using namespace SdlLinkMsg;

void SdlLinkFramer::append(const char* data, size_t length)
{
    if (data && length > 0) mBytes.append(data, length);
}

bool SdlLinkFramer::sizeAt(size_t at, MsgHeader& header, uint32_t& total) const
{
    total = 0;
    if (mBytes.size() - at < static_cast<size_t>(kHeaderSize)) return true;
    readHeader(mBytes.data() + at, kHeaderSize, header);
    uint32_t body = 0;
    if (!bodySize(header, body) || body > static_cast<uint32_t>(kMaxBodyRead)) return false;
    total = header.totalSize;
    return true;
}

bool SdlLinkFramer::wholeMessageWaits() const
{
    if (mBad) return false;
    MsgHeader h;
    uint32_t total = 0;
    if (!sizeAt(mAt, h, total)) return true;
    return total > 0 && mBytes.size() - mAt >= total;
}

bool SdlLinkFramer::hasMessage()
{
    if (wholeMessageWaits()) return true;
    fitAfterBurst();
    return false;
}

void SdlLinkFramer::fitAfterBurst()
{
    // A large unfinished message keeps its buffer: moving it at every read
    // of its bytes would copy it over and over.
    if (mBytes.capacity() <= kKeptBytes || buffered() > kKeptBytes / 2) return;
    // The rest is copied into a new string and swapped in, since erasing the front alone need not
    // give the capacity back.
    std::string rest(mBytes, mAt);
    mBytes.swap(rest);
    mAt = 0;
}

SdlLinkFramer::Piece SdlLinkFramer::next(size_t maxMessages)
{
    Piece p;
    if (mBad) return p;
    size_t end = mAt;
    while (p.messages < maxMessages) {
        MsgHeader h;
        uint32_t total = 0;
        if (!sizeAt(end, h, total)) {
            // The messages before it go first; the bad header is the next piece.
            if (p.messages > 0) break;
            mBad = true;
            p.kind = Bad;
            p.header = h;
            return p;
        }
        if (total == 0 || mBytes.size() - end < total) break;
        const bool signal = h.msgType == SdlSig;
        // With signal, signal, poll waiting and room for 8, the first call returns the two signals
        // and the next call the poll alone.
        if (p.messages > 0 && (!signal || p.kind != Signals)) break;
        p.kind = signal ? Signals : Control;
        ++p.messages;
        end += total;
        if (!signal) break;
    }
    if (p.messages == 0) return Piece();
    p.data = mBytes.data() + mAt;
    p.length = end - mAt;
    mAt = end;
    return p;
}

void SdlLinkFramer::compact()
{
    if (mAt == 0) return;
    mBytes.erase(0, mAt);
    mAt = 0;
}
