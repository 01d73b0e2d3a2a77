#pragma once
// The MD5 message digest (RFC 1321), fed in pieces and finalized once.
// Misuse is reported as one line on the standard error stream.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

class MD5 {
public:
    static constexpr size_t kDigestSize = 16;

    MD5();
    ~MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    void init();
    void update(const unsigned char* input, size_t length);
    void finalize();
    // Null before finalize.
    std::unique_ptr<unsigned char[]> raw_digest() const;
    bool raw_digest(unsigned char out[kDigestSize]) const;
    // 32 lower-case hex digits; empty before finalize.
    std::string hex_digest() const;

    friend std::ostream& operator<<(std::ostream& stream, const MD5& digest);

private:
    struct Context;
    std::unique_ptr<Context> mContext;
    unsigned char digest[kDigestSize] = {};
    bool finalized = false;
};
