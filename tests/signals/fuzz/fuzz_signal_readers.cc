// Random byte forms into every registered signal type's reader. The input
// names the type (a length byte and the name; a name not registered picks a
// type by its hash, so every type is reached) and gives the bytes. What a
// reader accepts must write a form that reads back to the same bytes, and a
// copy of the signal must write them too; both dumps must stay inside it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "Sdl/runtime/SdlSignal.h"

namespace {
const std::vector<const SdlSignalType*>& creatable()
{
    static const std::vector<const SdlSignalType*> types = [] {
        std::vector<const SdlSignalType*> all, out;
        SdlSignalType::getSdlSignalTypes(all);
        for (const SdlSignalType* t : all) {
            std::unique_ptr<SdlSignal> s(t->create());
            if (s) out.push_back(t);
        }
        return out;
    }();
    return types;
}

const SdlSignalType* typeOf(const std::string& name)
{
    if (const SdlSignalType* t = SdlSignalType::find(name.c_str())) {
        std::unique_ptr<SdlSignal> s(t->create());
        if (s) return t;
    }
    const auto& types = creatable();
    return types.empty() ? nullptr : types[std::hash<std::string>()(name) % types.size()];
}

std::string bytesOf(const SdlSignal& s)
{
    SdlByteWriter w;
    s.insert(w);
    return w.bytes();
}

void crash(const SdlSignalType& t, const char* what)
{
    std::fprintf(stderr, "fuzz_signal_readers: %s: %s\n", t.name(), what);
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const size_t nameLength = data[0];
    if (size < 1 + nameLength) return 0;
    const SdlSignalType* type = typeOf(std::string(reinterpret_cast<const char*>(data) + 1, nameLength));
    if (!type) return 0;
    // An exact copy, so a read past the bytes is caught.
    const std::vector<uint8_t> bytes(data + 1 + nameLength, data + size);
    std::unique_ptr<SdlSignal> s(type->create());
    SdlByteReader in(bytes.data(), bytes.size());
    if (!s->extract(in)) return 0;

    const std::string written = bytesOf(*s);
    std::unique_ptr<SdlSignal> back(type->create());
    SdlByteReader again(written);
    if (!back->extract(again) || again.remaining() != 0) crash(*type, "its written form does not read back whole");
    if (bytesOf(*back) != written) crash(*type, "its form read back writes other bytes");
    std::unique_ptr<SdlSignal> copy(s->createCopy());
    if (bytesOf(*copy) != written) crash(*type, "its copy writes other bytes");

    s->dataSize();
    std::ostringstream text;
    s->dumpData(text);
    char area[2048];
    SdlDumpDataBuffer dump(area, sizeof area);
    s->dumpData(dump);
    return 0;
}
