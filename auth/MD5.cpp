#include "auth/MD5.h"

#include <openssl/evp.h>

#include <cstring>
#include <iostream>

struct MD5::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

MD5::MD5() : mContext(std::make_unique<Context>()) { init(); }

MD5::~MD5() = default;

void MD5::init()
{
    EVP_DigestInit_ex(mContext->ctx, EVP_md5(), nullptr);
    std::memset(digest, 0, sizeof digest);
    finalized = false;
}

void MD5::update(const unsigned char* input, size_t length)
{
    if (finalized) {
        std::cerr << "MD5::update:  Can't update a finalized digest!" << std::endl;
        return;
    }
    if (length)
        EVP_DigestUpdate(mContext->ctx, input, length);
}

void MD5::finalize()
{
    if (finalized) {
        std::cerr << "MD5::finalize:  Already finalized this digest!" << std::endl;
        return;
    }
    unsigned int length = 0;
    EVP_DigestFinal_ex(mContext->ctx, digest, &length);
    finalized = true;
}

std::unique_ptr<unsigned char[]> MD5::raw_digest() const
{
    if (!finalized) {
        std::cerr << "MD5::raw_digest:  Can't get digest if you haven't finalized the digest!" << std::endl;
        return nullptr;
    }
    auto out = std::make_unique<unsigned char[]>(kDigestSize);
    std::memcpy(out.get(), digest, kDigestSize);
    return out;
}

bool MD5::raw_digest(unsigned char out[kDigestSize]) const
{
    if (!finalized) {
        std::cerr << "MD5::raw_digest:  Can't get digest if you haven't finalized the digest!" << std::endl;
        return false;
    }
    std::memcpy(out, digest, kDigestSize);
    return true;
}

std::string MD5::hex_digest() const
{
    if (!finalized) {
        std::cerr << "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!" << std::endl;
        return std::string();
    }
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

std::ostream& operator<<(std::ostream& stream, const MD5& digest)
{
    return stream << digest.hex_digest();
}
