#include "qbe/QbeElements.h"

#include <algorithm>
#include <cstring>

void QbeElem_MediaEncryptionKeyInfo::keyAndSalt(QbeWire::BuildContext& c, uint64_t base, const V& v)
{
    const K& k = v.mediaEncryptionKeyInfo;
    if (!c.w.isMeasuring() && (k.keylen > SrtpKeyBytes::kSize || k.saltlen > SrtpKeyBytes::kSize))
        QbeTrace::tracef(Qbe::kTraceError, "QBE key length %u and salt length %u above the %u bytes held; %u and %u sent",
                         unsigned{k.keylen}, unsigned{k.saltlen}, SrtpKeyBytes::kSize, k.keyLength(), k.saltLength());
    c.w.put32(base + 4, k.keyLength());
    c.w.put32(base + 8, k.saltLength());
    uint32_t at;
    if (!c.w.appendBytes(k.keyData.key.bytes, k.keyLength(), at)) return;
    c.w.put32(base + 12, at);
    c.w.put32(base + 16, k.keyLength());
    if (!c.w.appendBytes(k.keyData.salt.bytes, k.saltLength(), at)) return;
    c.w.put32(base + 20, at);
    c.w.put32(base + 24, k.saltLength());
}

uint32_t QbeElem_MediaEncryptionKeyInfo::readKeyAndSalt(const QbeWire::ReadContext& c, uint64_t base, V& v)
{
    K& k = v.mediaEncryptionKeyInfo;
    const auto half = [&](uint32_t lengthOff, uint32_t itemOff, SrtpKeyBytes& out, uint16_t& length) -> uint32_t {
        const uint32_t at = c.v.word(base + itemOff), size = c.v.word(base + itemOff + 4);
        const uint32_t n = std::min({c.v.word(base + lengthOff), size, SrtpKeyBytes::kSize});
        length = static_cast<uint16_t>(n);
        if (n == 0) return QbeResult::kOk;
        if (uint32_t e = c.v.validate(at, n)) return e;
        std::memcpy(out.bytes, c.v.data() + at, n);
        return QbeResult::kOk;
    };
    if (uint32_t e = half(4, 12, k.keyData.key, k.keylen)) return e;
    return half(8, 20, k.keyData.salt, k.saltlen);
}

namespace QbeFilters {

namespace {
bool wordTrue(const QbeFrameView& frame, uint64_t offset) { return frame.word(offset) == Qbe::kTrue; }
}  // namespace

void readProvider(const QbeFrameView& frame, uint32_t offset, uint32_t version, CCtiApiProviderEventFilter& out)
{
    bool* const flags[] = {&out.bDeviceRegistered, &out.bDeviceUnRegistered, &out.bDirectoryChangeNotify,
                           &out.bDeviceConfigurationChangedNotify, &out.bDeviceEMLoginStatusChangeNotify,
                           &out.bDeviceMultiMediaCapabilityChangedNotify};
    for (uint32_t i = 0; i < 6; ++i) *flags[i] = wordTrue(frame, uint64_t{offset} + 4 * i);
    if (version < QbeVersion::kE_0) out.bDeviceEMLoginStatusChangeNotify = false;
    out.bAutoCallPickupEnabledNotify = true;
}

void readDevice(const QbeFrameView& frame, uint32_t offset, uint32_t structSize, uint32_t version,
                CCtiApiDeviceEventFilter& out)
{
    bool* const flags[] = {
#define CTI_FILTER_FLAG_PTR(name) &out.name,
        CTI_DEVICE_EVENT_FILTER_FLAGS(CTI_FILTER_FLAG_PTR)
#undef CTI_FILTER_FLAG_PTR
    };
    constexpr uint32_t kFlags = sizeof flags / sizeof flags[0];
    uint32_t words = std::min<uint32_t>(structSize / 4 + (structSize % 4 ? 1 : 0), kFlags);
    for (uint32_t i = 0; i < kFlags; ++i) *flags[i] = i < words && wordTrue(frame, uint64_t{offset} + 4 * i);
    if (version < QbeVersion::kC_0) out.bDeviceOpenMediaPortForCallEvent = false;
}

void readLine(const QbeFrameView& frame, uint32_t offset, uint32_t version, CCtiApiLineEventFilter& out)
{
    bool* const flags[] = {
#define CTI_FILTER_FLAG_PTR(name) &out.name,
        CTI_LINE_EVENT_FILTER_FLAGS(CTI_FILTER_FLAG_PTR)
#undef CTI_FILTER_FLAG_PTR
    };
    // Word ranges a version lacks: [first, last] and the version that brings them.
    struct Gate {
        uint32_t first, last, from;
    };
    constexpr Gate gates[] = {{22, 29, QbeVersion::k9_0}, {31, 33, QbeVersion::kA_0}, {34, 34, QbeVersion::k9_2},
                              {35, 36, QbeVersion::kB_0}};
    for (uint32_t w = 0; w < 41; ++w) {
        uint64_t at = uint64_t{offset} + 4 * w;
        if (w == 3) {
            out.dwToneChanged = frame.word(at);
            continue;
        }
        bool on = wordTrue(frame, at);
        for (const Gate& g : gates)
            if (w >= g.first && w <= g.last && version < g.from) on = false;
        *flags[w < 3 ? w : w - 1] = on;
    }
}

namespace {
void writeWords(QbeWire::BuildContext& c, uint64_t ref, const uint32_t* words, uint32_t n)
{
    uint32_t at;
    if (!c.w.reserve(4 * n, at)) return;
    for (uint32_t i = 0; i < n; ++i) c.w.put32(uint64_t{at} + 4 * i, words[i]);
    c.w.put32(ref, at);
    c.w.put32(ref + 4, 4 * n);
    c.w.put32(ref + 8, 4 * n);
}
uint32_t wordOf(bool on) { return on ? Qbe::kTrue : 0; }
}  // namespace

void writeProvider(QbeWire::BuildContext& c, uint64_t ref, const CCtiApiProviderEventFilter& f)
{
    const uint32_t words[] = {wordOf(f.bDeviceRegistered),
                              wordOf(f.bDeviceUnRegistered),
                              wordOf(f.bDirectoryChangeNotify),
                              wordOf(f.bDeviceConfigurationChangedNotify),
                              wordOf(f.bDeviceEMLoginStatusChangeNotify),
                              wordOf(f.bDeviceMultiMediaCapabilityChangedNotify)};
    writeWords(c, ref, words, 6);
}

void writeDevice(QbeWire::BuildContext& c, uint64_t ref, const CCtiApiDeviceEventFilter& f)
{
    const uint32_t words[] = {
#define CTI_FILTER_FLAG_WORD(name) wordOf(f.name),
        CTI_DEVICE_EVENT_FILTER_FLAGS(CTI_FILTER_FLAG_WORD)
#undef CTI_FILTER_FLAG_WORD
    };
    writeWords(c, ref, words, static_cast<uint32_t>(std::size(words)));
}

void writeLine(QbeWire::BuildContext& c, uint64_t ref, const CCtiApiLineEventFilter& f)
{
    const bool flags[] = {
#define CTI_FILTER_FLAG_VALUE(name) f.name,
        CTI_LINE_EVENT_FILTER_FLAGS(CTI_FILTER_FLAG_VALUE)
#undef CTI_FILTER_FLAG_VALUE
    };
    // Word 3 is the tone mask; the flags take the other words in order.
    uint32_t words[41] = {};
    for (uint32_t w = 0; w < 41; ++w) {
        const uint32_t flag = w < 3 ? w : w - 1;
        words[w] = w == 3 ? f.dwToneChanged : flag < std::size(flags) && flags[flag] ? Qbe::kTrue : 0;
    }
    writeWords(c, ref, words, 41);
}

}  // namespace QbeFilters
