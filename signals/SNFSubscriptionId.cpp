/*
 * Advances, orders and serializes subscription ids. What insert writes, extract reads back to the
 * same id, since both pass each word through reversed. The text of toString is not byte-swapped
 * and its bars stop extract.
 */
#include "signals/SNFSubscriptionId.h"

#include <algorithm>
#include <vector>

const SNFSubscriptionId SNFSubscriptionId::NIL_SNF_SUBSCRIPTION_ID;

namespace {
// Swaps the byte order and is its own inverse: 1 becomes 0x01000000, written as 16777216, and
// back.
uint32_t reversed(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
}  // namespace

SNFSubscriptionId SNFSubscriptionId::operator++()
{
    // The high half moves only when the low half wraps: 0:0xFFFFFFFF becomes 1:0.
    if (++mLSWord == 0 && ++mMSWord == 0) mLSWord = 1;   // after a full wrap, never the nil id
    return *this;
}

void SNFSubscriptionId::nextId(uint32_t node)
{
    mNodeId = node;
    ++*this;
}

int SNFSubscriptionId::compare(const SNFSubscriptionId& other) const
{
    if (this == &other) return 0;
    for (auto [a, b] : {std::pair{mNodeId, other.mNodeId}, {mMSWord, other.mMSWord}, {mLSWord, other.mLSWord}})
        if (a != b) return a < b ? -1 : 1;
    return 0;
}

std::string SNFSubscriptionId::toString() const
{
    return std::to_string(mNodeId) + "|" + std::to_string(mMSWord) + "|" + std::to_string(mLSWord);
}

void SNFSubscriptionId::insert(std::ostream& out) const
{
    for (uint32_t word : {mNodeId, mMSWord, mLSWord}) out << SNF_DELIMITER << reversed(word);
}

bool SNFSubscriptionId::extract(std::istream& in)
{
    uint32_t words[3];
    for (uint32_t& w : words)
        if (!(in >> w)) return false;
    // Members are set only after all three words were read, so a failure leaves the id unchanged.
    mNodeId = reversed(words[0]);
    mMSWord = reversed(words[1]);
    mLSWord = reversed(words[2]);
    return true;
}

void SNFSubscriptionId::extractString(std::istream& in, std::string& text, size_t length)
{
    in.get();
    std::vector<char> piece(BUFFER_SIZE);
    while (length > 0 && in) {
        size_t n = std::min(length, BUFFER_SIZE);
        in.read(piece.data(), static_cast<std::streamsize>(n));
        size_t got = static_cast<size_t>(in.gcount());
        // A zero byte ends only its own piece: length still drops by n and the next piece is
        // appended.
        text.append(piece.data(), std::find(piece.data(), piece.data() + got, '\0') - piece.data());
        if (got < n) break;
        length -= n;
    }
}
