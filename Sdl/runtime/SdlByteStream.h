#pragma once
// Bounded byte writer and reader for every wire form: integers little-endian,
// field by field. A reader never reads past its bytes: a short read fails the
// reader and leaves the target unchanged.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The operations are out of line: the field lists of a thousand signal
// classes call them once per field, and inlined they multiplied every
// unit's code (and its compile time) several times over.
class SdlByteWriter {
public:
    SdlByteWriter() = default;
    explicit SdlByteWriter(std::string& out) : mOut(&out) {}

    void put8(uint8_t v);
    void put16(uint16_t v);
    void put32(uint32_t v);
    void put64(uint64_t v);
    void putBytes(const void* p, size_t n);
    void putZeros(size_t n);
    // n bytes of a zero-terminated text, cut or zero-filled to n.
    void putFixedText(const char* s, size_t n);

    size_t size() const { return mOut ? mOut->size() : mOwn.size(); }
    const std::string& bytes() const { return mOut ? *mOut : mOwn; }
    std::string& out() { return mOut ? *mOut : mOwn; }

private:
    std::string* mOut = nullptr;
    std::string mOwn;
};

// The reader's steps are few instructions each and run once a field on the
// link's decoding path: a build without the sanitizers writes them in place
// even inside the largest field lists, where the compiler would call them.
#if defined(__SANITIZE_ADDRESS__)
#define SDL_READ_STEP inline
#else
#define SDL_READ_STEP [[gnu::always_inline]] inline
#endif

class SdlByteReader {
public:
    SdlByteReader(const void* data, size_t size) : mData(static_cast<const uint8_t*>(data)), mSize(size) {}
    explicit SdlByteReader(const std::string& s) : SdlByteReader(s.data(), s.size()) {}

    SDL_READ_STEP bool get8(uint8_t& v)
    {
        if (!need(1)) return false;
        v = mData[mPos++];
        return true;
    }
    SDL_READ_STEP bool get16(uint16_t& v)
    {
        if (!need(2)) return false;
        v = little<uint16_t>(mData + mPos);
        mPos += 2;
        return true;
    }
    SDL_READ_STEP bool get32(uint32_t& v)
    {
        if (!need(4)) return false;
        v = little<uint32_t>(mData + mPos);
        mPos += 4;
        return true;
    }
    bool get64(uint64_t& v)
    {
        uint32_t lo, hi;
        if (!need(8)) return false;
        get32(lo);
        get32(hi);
        v = (static_cast<uint64_t>(hi) << 32) | lo;
        return true;
    }
    SDL_READ_STEP bool getBytes(void* p, size_t n)
    {
        if (!need(n)) return false;
        if (n) std::memcpy(p, mData + mPos, n);
        mPos += n;
        return true;
    }
    SDL_READ_STEP bool skip(size_t n)
    {
        if (!need(n)) return false;
        mPos += n;
        return true;
    }
    // A 32-bit length and that many bytes. A length above max or past the
    // bytes left fails the reader before anything is allocated.
    bool getCounted(std::string& out, size_t max = SIZE_MAX)
    {
        uint32_t n = 0;
        if (!get32(n)) return false;
        if (n > max || !need(n)) {
            mFailed = true;
            return false;
        }
        out.assign(reinterpret_cast<const char*>(mData + mPos), n);
        mPos += n;
        return true;
    }
    // The same, seen in place: the view lasts as long as the reader's bytes.
    SDL_READ_STEP bool getCountedView(std::string_view& out, size_t max = SIZE_MAX)
    {
        uint32_t n = 0;
        if (!get32(n)) return false;
        if (n > max || !need(n)) {
            mFailed = true;
            return false;
        }
        out = std::string_view(reinterpret_cast<const char*>(mData + mPos), n);
        mPos += n;
        return true;
    }
    // The next n bytes, seen in place.
    SDL_READ_STEP bool getView(const char*& out, size_t n)
    {
        if (!need(n)) return false;
        out = reinterpret_cast<const char*>(mData + mPos);
        mPos += n;
        return true;
    }
    // n bytes into a buffer of n + 1 or more; always terminated.
    bool getFixedText(char* s, size_t n)
    {
        if (!need(n)) return false;
        std::memcpy(s, mData + mPos, n);
        s[n - 1] = '\0';
        mPos += n;
        return true;
    }

    size_t remaining() const { return mSize - mPos; }
    size_t position() const { return mPos; }
    bool failed() const { return mFailed; }
    void fail() { mFailed = true; }

private:
    // One load where the host is little-endian: a loop of byte shifts is
    // left a loop by the compiler, a dozen instructions for every count.
    template <class U> SDL_READ_STEP static U little(const uint8_t* p)
    {
        U v;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, p, sizeof v);
        } else {
            v = 0;
            for (size_t i = sizeof v; i-- > 0;) v = static_cast<U>((v << 8) | p[i]);
        }
        return v;
    }
    SDL_READ_STEP bool need(size_t n)
    {
        if (mFailed || n > mSize - mPos) {
            mFailed = true;
            return false;
        }
        return true;
    }

    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    bool mFailed = false;
};
