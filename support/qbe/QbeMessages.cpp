#include "support/qbe/QbeMessages.h"

#include <memory>

#include "support/qbe/QbeLayouts.h"
#include "support/qbe/QbeTestClient.h"

namespace qbetest {

namespace layouts {

std::vector<Field> requestHead() { return {W("mApiRequestID", 32)}; }
std::vector<Field> lineHead() { return {W("mApiRequestID", 32), H("mApiLineHandle", 36)}; }
std::vector<Field> lineCallHead() { return {W("mApiRequestID", 32), H("mApiLineHandle", 36), H("mApiCallHandle", 44)}; }
std::vector<Field> answerHead() { return {W("mApiRequestID", 32), W("mApiResult", 36)}; }
std::vector<Field> with(std::vector<Field> head, const std::vector<Field>& more)
{
    head.insert(head.end(), more.begin(), more.end());
    return head;
}

const Layout& sipUrl()
{
    static const Layout l{"SipURLInfo_t", 0, 28,
                          {T("user", 0), T("host", 8), W("port", 16), W("transport", 20), W("urlType", 24)}};
    return l;
}
const Layout& partyDn()
{
    static const Layout l{"PartyDNInfo_t", 0, 44,
                          {S("url", 0, sipUrl()), S("unmodifiedUrl", 12, sipUrl()), T("partition", 24),
                           T("voiceMailbox", 32), W("numberType", 40)}};
    return l;
}
const Layout& intercomSpeeddial()
{
    static const Layout l{"IntercomSpeeddialInfo_t", 0, 32,
                          {T("mSpeeddial", 0), T("mSpeeddialName", 8), U("mSpeeddialUnicodeName", 16)}};
    return l;
}
const Layout& lineInfo()
{
    static const Layout l{"LineInfo_t", 0, 132,
                          {T("mDN", 0), T("mDisplayName", 8), W("mPermanentLineId", 16), W("mMaxNumCalls", 20),
                           W("mLineInstance", 24), W("mBusyTrigger", 28), U("mUnicodeDisplayName", 32),
                           T("mPartition", 48), W("mbDNRestricted", 56), W("mAutoAnswer", 60), W("mDNUsage", 64),
                           S("mIntercomSpeeddial", 68, intercomSpeeddial()), W("mRecordingFlag", 80),
                           T("mLineLabel", 84), U("mUnicodeLineLabel", 92), T("mVMPilotDir", 108),
                           T("mPickupGroupDN", 116), T("mPickupGroupPartition", 124)}};
    return l;
}
const Layout& callHandle()
{
    static const Layout l{"CallHandle", 0, 8, {H("", 0)}};
    return l;
}
const Layout& forward()
{
    static const Layout l{"CallForwardInfo", 0, 12, {W("mcfwdType", 0), T("mForwardAddr", 4)}};
    return l;
}
const Layout& lineEventFilter()
{
    static const Layout l = [] {
        Layout f{"LineEventFilter_t", 0, 164, {}};
        for (uint32_t i = 0; i < 41; ++i) f.fields.push_back(W("w" + std::to_string(i), 4 * i));
        return f;
    }();
    return l;
}

}  // namespace layouts

namespace {

struct Tables {
    std::vector<Layout> requests, answers;
    Tables()
    {
        layouts::addLineLayouts(requests, answers);
        layouts::addCallEventLayouts(answers);
        layouts::addLineEventLayouts(answers);
        layouts::addDeviceLayouts(requests, answers);
        layouts::addParkLayouts(requests, answers);
        layouts::addProviderLayouts(requests, answers);
    }
};
const Tables& tables()
{
    static const Tables t;
    return t;
}

std::string join(const std::string& prefix, const std::string& name)
{
    if (prefix.empty()) return name;
    return name.empty() ? prefix : prefix + "." + name;
}
std::string indexed(const std::string& name, uint32_t i) { return name + "[" + std::to_string(i) + "]"; }

uint32_t widthOf(Kind k)
{
    switch (k) {
    case Kind::Word: return 4;
    case Kind::Handle:
    case Kind::Text:
    case Kind::Bytes: return 8;
    case Kind::Struct: return 12;
    case Kind::Wide:
    case Kind::Array: return 16;
    }
    return 4;
}

// ---- encoding: the whole frame from offset 0 in one string.

struct Encoder {
    const Message& v;
    std::string body;

    void put(uint64_t at, uint32_t value)
    {
        if (body.size() < at + 4) body.resize(at + 4, '\0');
        qbetest::put32(body, at, value);
    }
    uint32_t append(const std::string& bytes)
    {
        const auto at = static_cast<uint32_t>(body.size());
        body += bytes;
        return at;
    }
    void ref(uint64_t at, uint32_t off, uint32_t size)
    {
        put(at, off);
        put(at + 4, size);
    }
    void fields(const Layout& l, uint64_t base, const std::string& prefix)
    {
        for (const Field& f : l.fields) field(f, base + f.offset, join(prefix, f.name));
    }
    void field(const Field& f, uint64_t at, const std::string& name)
    {
        switch (f.kind) {
        case Kind::Word: put(at, v.word(name)); break;
        case Kind::Handle:
            put(at, v.handle(name).first);
            put(at + 4, v.handle(name).second);
            break;
        case Kind::Text:
            if (v.texts.count(name)) {
                const std::string t = v.text(name);
                ref(at, append(t + '\0'), static_cast<uint32_t>(t.size() + 1));
            }
            break;
        case Kind::Bytes:
            if (v.texts.count(name)) ref(at, append(v.text(name)), static_cast<uint32_t>(v.text(name).size()));
            break;
        case Kind::Wide:
            if (v.wides.count(name)) {
                std::string raw;
                for (char16_t c : v.wide(name)) raw += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
                raw.append(2, '\0');
                ref(at, append(raw), static_cast<uint32_t>(raw.size()));
                put(at + 8, static_cast<uint32_t>(v.wide(name).size() + 1));
                put(at + 12, 2);
            }
            break;
        case Kind::Struct: {
            const uint32_t e = append(std::string(f.element->fixedSize, '\0'));
            fields(*f.element, e, name);
            ref(at, e, static_cast<uint32_t>(body.size()) - e);
            put(at + 8, f.element->fixedSize);
            break;
        }
        case Kind::Array: {
            const uint32_t n = v.count(name), size = f.element->fixedSize;
            const uint32_t e = append(std::string(uint64_t{n} * size, '\0'));
            for (uint32_t i = 0; i < n; ++i) fields(*f.element, e + uint64_t{i} * size, indexed(name, i));
            ref(at, e, n * size);
            put(at + 8, n);
            put(at + 12, size);
            break;
        }
        }
    }
};

// ---- decoding

struct Decoder {
    const std::string& frame;
    uint32_t variableStart;
    Message m;
    std::string why;

    uint32_t w(uint64_t at) const { return at + 4 <= frame.size() ? qbetest::get32(frame, at) : 0; }
    bool fail(const std::string& name, const char* what)
    {
        if (why.empty()) why = name + ": " + what;
        return false;
    }
    // An item of no bytes anywhere up to the end, or inside the variable part.
    bool inside(const std::string& name, uint32_t off, uint64_t size)
    {
        if (size == 0 && (off == 0 || (off >= variableStart && off <= frame.size()))) return true;
        if (off < variableStart || off + size > frame.size()) return fail(name, "reference outside the variable part");
        m.items[name] = {off, static_cast<uint32_t>(size)};
        return true;
    }
    bool fields(const Layout& l, uint64_t base, uint32_t limit, const std::string& prefix)
    {
        for (const Field& f : l.fields)
            if (f.offset + widthOf(f.kind) <= limit && !field(f, base + f.offset, join(prefix, f.name))) return false;
        return true;
    }
    bool field(const Field& f, uint64_t at, const std::string& name)
    {
        const uint32_t off = w(at), size = w(at + 4);
        switch (f.kind) {
        case Kind::Word: m.words[name] = off; return true;
        case Kind::Handle: m.handles[name] = {off, size}; return true;
        case Kind::Text:
            if (!inside(name, off, size)) return false;
            if (size && frame[off + size - 1] != '\0') return fail(name, "text without its NUL");
            m.texts[name] = size ? std::string(std::string(frame.data() + off, size).c_str()) : std::string();
            return true;
        case Kind::Bytes:
            if (!inside(name, off, size)) return false;
            if (size > f.most) return fail(name, "bytes above the item's capacity");
            m.texts[name] = size ? frame.substr(off, size) : std::string();
            return true;
        case Kind::Wide: {
            const uint32_t count = w(at + 8), unit = w(at + 12);
            if (!inside(name, off, size)) return false;
            if (unit != 2 || uint64_t{count} * 2 != size || count == 0) return fail(name, "wide text sizes disagree");
            std::u16string t;
            for (uint32_t i = 0; i + 1 < count; ++i)
                t += static_cast<char16_t>(static_cast<uint8_t>(frame[off + 2 * i]) |
                                           static_cast<uint8_t>(frame[off + 2 * i + 1]) << 8);
            if (frame[off + size - 2] != 0 || frame[off + size - 1] != 0) return fail(name, "wide text without its end");
            m.wides[name] = t;
            return true;
        }
        case Kind::Struct: {
            const uint32_t fixed = w(at + 8);
            if (!inside(name, off, size)) return false;
            if (fixed > size) return fail(name, "structure larger than its item");
            m.elementSizes[name] = fixed;
            return size == 0 || fields(*f.element, off, fixed, name);
        }
        case Kind::Array: {
            const uint32_t count = w(at + 8), element = w(at + 12);
            if (!inside(name, off, size)) return false;
            if (uint64_t{count} * element > size) return fail(name, "array elements beyond its item");
            m.counts[name] = count;
            m.elementSizes[name] = element;
            for (uint32_t i = 0; i < count; ++i)
                if (!fields(*f.element, off + uint64_t{i} * element, element, indexed(name, i))) return false;
            return true;
        }
        }
        return true;
    }
};

const Layout* find(const std::vector<Layout>& all, const std::string& name)
{
    for (const Layout& l : all)
        if (l.name == name) return &l;
    return nullptr;
}

}  // namespace

const Layout* requestLayout(const std::string& name) { return find(tables().requests, name); }
const Layout* answerLayout(const std::string& name) { return find(tables().answers, name); }
const Layout* answerLayout(uint32_t pdu)
{
    for (const Layout& l : tables().answers)
        if (l.pdu == pdu) return &l;
    return nullptr;
}
std::vector<const Layout*> answerLayouts()
{
    std::vector<const Layout*> out;
    for (const Layout& l : tables().answers) out.push_back(&l);
    return out;
}

std::string encode(const std::string& request, const Message& values, uint32_t version)
{
    const Layout* l = requestLayout(request);
    if (!l) return std::string();
    Encoder e{values, std::string(32 + l->fixedSize, '\0')};
    e.fields(*l, 0, "");
    const std::string fixed = e.body.substr(32, l->fixedSize);
    return frame(l->pdu, version, fixed, e.body.substr(32 + l->fixedSize));
}

std::optional<Message> decode(const std::string& f, std::string* why)
{
    auto refuse = [&](const std::string& what) -> std::optional<Message> {
        if (why) *why = what;
        return std::nullopt;
    };
    if (f.size() < 32) return refuse("shorter than a header");
    const uint32_t fixed = get32(f, 24), variable = get32(f, 28);
    if (get32(f, 0) != f.size() - 8 || get32(f, 8) != 0xFFFFDDDDu || get32(f, 20) != 32 ||
        uint64_t{32} + fixed + variable != f.size())
        return refuse("header disagrees with the frame");
    const Layout* l = answerLayout(get32(f, 16));
    if (!l) return refuse("unknown PDU " + std::to_string(get32(f, 16)));
    if (fixed != l->fixedSize) return refuse(l->name + ": fixed size " + std::to_string(fixed));
    Decoder d{f, 32 + fixed, {}, {}};
    d.m.name = l->name;
    d.m.pdu = l->pdu;
    if (!d.fields(*l, 0, 32 + fixed, "")) return refuse(l->name + ": " + d.why);
    return d.m;
}

}  // namespace qbetest
