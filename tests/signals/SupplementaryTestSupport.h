#pragma once
// Shared helpers of the supplementary-services tests: a value's field form,
// reading it back, and its trace text.

#include <string>

#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/SignalFields.h"

template <class T>
std::string fieldBytes(const T& v)
{
    SdlByteWriter w;
    CtiSig::Field<T>::put(w, v);
    return w.bytes();
}

// True when the bytes read whole into v.
template <class T>
bool readField(const std::string& bytes, T& v)
{
    SdlByteReader r(bytes);
    return CtiSig::Field<T>::get(r, v) && r.remaining() == 0;
}

template <class T>
std::string traceOf(const T& v, bool hex = false)
{
    char area[1024];
    SdlDumpDataBuffer b(area, sizeof area);
    b.mHex = hex;
    CtiSig::BufferSink sink{b};
    CtiSig::putValue(sink, v);
    return std::string(b.text());
}

inline std::string signalTrace(const SdlSignal& s, bool hex = false)
{
    char area[8192];
    SdlDumpDataBuffer b(area, sizeof area);
    b.mHex = hex;
    s.dumpData(b);
    return std::string(b.text());
}
