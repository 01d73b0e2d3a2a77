#pragma once
// The codec family of the link layer, as the field-list engine sees it: the
// engine's own forms, and a link id dumped as its 8 bytes in memory order.

#include <cstdio>
#include <cstring>

#include "Sdl/runtime/SdlFieldList.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"

namespace SdlLinkFields {
template <class T> struct Raw;
template <class T> struct Field;
template <class T> struct Record {};
template <class T> struct DumpValue;

struct Codecs {
    template <class T> using Raw = SdlLinkFields::Raw<T>;
    template <class T> using Field = SdlLinkFields::Field<T>;
    template <class T> using Record = SdlLinkFields::Record<T>;
    template <class T> using DumpValue = SdlLinkFields::DumpValue<T>;
};

template <class T> struct Raw : SdlFields::Raw<Codecs, T> {};
template <class T> struct Field : SdlFields::Field<Codecs, T> {};

// Hex, a blank between node and application.
template <>
struct DumpValue<SdlLinkId> {
    template <class K> static void put(K& sink, const SdlLinkId& v)
    {
        unsigned char b[8];
        std::memcpy(b, &v.nodeId, 4);
        std::memcpy(b + 4, &v.appId, 4);
        char text[24];
        std::snprintf(text, sizeof text, "%02x%02x%02x%02x %02x%02x%02x%02x", b[0], b[1], b[2], b[3], b[4], b[5], b[6],
                      b[7]);
        sink.text(text);
    }
};

template <size_t Size = 0, class... A>
constexpr auto raw(A... a)
{
    return SdlFields::raw<Codecs, Size>(a...);
}
template <class... A>
constexpr auto dump(A... a)
{
    return SdlFields::dump<Codecs>(a...);
}

}  // namespace SdlLinkFields
