#pragma once
// A subscription id: the issuing node and a 64-bit counter in two halves
// that never returns to the nil value 0:0 once advanced.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

class SNFSubscriptionId {
public:
    static constexpr int32_t SERIALIZATION_SIZE = 15;
    static constexpr int32_t HEADER_SIZE = 10;
    static constexpr size_t BUFFER_SIZE = 2048;
    static constexpr uint32_t SNF_MAGIC_NUMBER = 0x87654321;
    static constexpr uint32_t SNF_VERSION = 1;
    static constexpr char SNF_DELIMITER = ' ';
    static const SNFSubscriptionId NIL_SNF_SUBSCRIPTION_ID;

    SNFSubscriptionId() = default;
    SNFSubscriptionId(uint32_t node, uint32_t high, uint32_t low) : mNodeId(node), mMSWord(high), mLSWord(low) {}

    SNFSubscriptionId operator++();
    void nextId(uint32_t node);
    int compare(const SNFSubscriptionId& other) const;
    std::string toString() const;
    void insert(std::ostream& out) const;
    bool extract(std::istream& in);
    int32_t dataSize() const { return mSize; }
    // Skips one byte, then appends `length` bytes, each piece up to its first zero byte.
    static void extractString(std::istream& in, std::string& text, size_t length);

    bool operator==(const SNFSubscriptionId& o) const { return compare(o) == 0; }
    auto operator<=>(const SNFSubscriptionId& o) const { return compare(o) <=> 0; }

    uint32_t mNodeId = 0;
    uint32_t mMSWord = 0;
    uint32_t mLSWord = 0;
    int32_t mSize = SERIALIZATION_SIZE;
};
