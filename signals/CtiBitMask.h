#pragma once
// A mask of N bits as signals carry it: written as a counted text of N
// characters '0' or '1', bit N-1 first. A reader clears the mask and applies
// at most the first N characters it receives; the rest is consumed.

#include <bitset>
#include <string>

#include "signals/SignalFields.h"

template <size_t N>
class CtiBitMask {
public:
    static constexpr size_t kBits = N;
    // A bit beyond the mask is clear; asking for it never throws.
    bool test(size_t bit) const { return bit < N && mBits.test(bit); }
    bool isOn(size_t bit) const { return test(bit); }
    void set(size_t bit, bool on = true)
    {
        if (bit < N) mBits.set(bit, on);
    }
    void clear() { mBits.reset(); }
    std::string text() const { return mBits.to_string(); }
    void applyText(std::string_view text)
    {
        mBits.reset();
        for (size_t i = 0; i < text.size() && i < N; ++i) mBits.set(N - 1 - i, text[i] != '0');
    }
    bool operator==(const CtiBitMask&) const = default;

private:
    std::bitset<N> mBits;
};

namespace CtiSig {

template <size_t N>
struct Field<CtiBitMask<N>> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const CtiBitMask<N>& v)
    {
        std::string t = v.text();
        putCounted(w, t.data(), t.size());
    }
    static bool get(SdlByteReader& r, CtiBitMask<N>& v)
    {
        std::string bytes;
        if (!getCounted(r, bytes)) return false;
        v.applyText(bytes);
        return true;
    }
};

template <size_t N>
struct DumpValue<CtiBitMask<N>> {
    template <class K>
    static void put(K& sink, const CtiBitMask<N>& v) { sink.text(v.text()); }
};

}  // namespace CtiSig
