#include "client/ClientObjects.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "client/ClientObjectVisit.h"

namespace plexorclient {

namespace {

template <class T>
concept HasText = requires(const T& t) { t.c_str(); };
template <class T>
concept HasWide = requires(const T& t) { static_cast<const wchar_t*>(t); t.length(); };

std::string utf8(const wchar_t* text, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length && text[i]; ++i) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

template <class T>
void visitValue(FieldVisitor& v, const char* name, const T& value);

// Lists of the kinds visitValue hands over, up to the last entry in use.
template <class E>
concept Listed = std::is_same_v<E, CCtiApiParticipantInfo> || std::is_same_v<E, CCtiApiCallHandle> ||
                 std::is_same_v<E, CCtiApiGlobalCallHandle> ||
                 (std::is_integral_v<E> && !std::is_same_v<E, char> && !std::is_same_v<E, unsigned char>);

template <class T>
void visitValue(FieldVisitor& v, const char* name, const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        v.flag(name, value);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(CtiNamedEnum<T>, "an enumeration of the interface is declared with CTI_ENUM");
        v.enumeration(name, static_cast<uint32_t>(value), enumValueName(value));
    } else if constexpr (std::is_integral_v<T>) {
        v.number(name, static_cast<int64_t>(value));
    } else if constexpr (std::is_same_v<T, CCtiApiLineHandle>) {
        v.handle(name, value.mCtiHandlerId, value.mApiLineId);
    } else if constexpr (std::is_same_v<T, CCtiApiDeviceHandle>) {
        v.handle(name, value.mCtiHandlerId, value.mApiDeviceId);
    } else if constexpr (std::is_same_v<T, CCtiApiCallHandle>) {
        v.handle(name, value.mDorvaneId, value.mCallLegId);
    } else if constexpr (std::is_same_v<T, CCtiApiGlobalCallHandle>) {
        v.handle(name, value.mDorvaneId, value.mCallId);
    } else if constexpr (std::is_base_of_v<CCtiApiPartyDnInfo, T>) {
        v.beginRecord(name);
        visitValue(v, "dn", value.dn);
        visitValue(v, "unmodifiedDn", value.unmodifiedDn);
        visitValue(v, "partition", value.partition);
        visitValue(v, "pi", value.pi);
        visitValue(v, "voiceMailbox", value.voiceMailbox);
        visitValue(v, "numberType", value.numberType);
        v.endRecord();
    } else if constexpr (std::is_same_v<T, CCtiApiPartyDisplayNameInfo>) {
        v.beginRecord(name);
        visitValue(v, "displayName", value.displayName);
        visitValue(v, "unicodeDisplayName", value.unicodeDisplayName);
        visitValue(v, "pi", value.pi);
        v.endRecord();
    } else if constexpr (std::is_same_v<T, CtiApiHuntMemberInfo>) {
        v.beginRecord(name);
        visitValue(v, "dn", value.mDn);
        visitValue(v, "partition", value.mPartition);
        v.endRecord();
    } else if constexpr (std::is_same_v<T, CCtiApiParticipantInfo>) {
        v.beginRecord(name);
        visitValue(v, "mParticipantCH", value.mParticipantCH);
        visitValue(v, "mParticipantName", value.mParticipantName);
        visitValue(v, "mEndDeviceType", value.mEndDeviceType);
        visitValue(v, "mCallState", value.mCallState);
        visitValue(v, "mParticipantDnInfo", value.mParticipantDnInfo);
        visitValue(v, "mBridgeParticipantID", value.mBridgeParticipantID);
        visitValue(v, "mPartyHuntMemberInfo", value.mPartyHuntMemberInfo);
        v.endRecord();
    } else if constexpr (std::is_array_v<T> && Listed<std::remove_cv_t<std::remove_extent_t<T>>>) {
        using E = std::remove_cv_t<std::remove_extent_t<T>>;
        size_t used = std::extent_v<T>;
        while (used > 0 && value[used - 1] == E{}) --used;
        v.beginList(name);
        for (size_t i = 0; i < used; ++i) visitValue(v, "", value[i]);
        v.endList();
    } else if constexpr (std::is_same_v<T, CCtiApiNumString>) {
        v.text(name, std::string(value, strnlen(value, CCtiApiNumString::kMaxDigits)));
    } else if constexpr (HasText<T>) {
        v.text(name, value.c_str());
    } else if constexpr (HasWide<T>) {
        v.text(name, utf8(static_cast<const wchar_t*>(value), value.length()));
    }
    // Byte arrays (keys among them) and other records are left out.
}

// The bases an object's class derives from, known from the class itself.
template <class T>
struct ClassBases {
    const T& o;
    template <class B>
    const B* as() const
    {
        if constexpr (std::is_base_of_v<B, T>) return &o;
        else return nullptr;
    }
};
// The same asked of an object whose id names no class.
struct AskedBases {
    const CCtiApiObject& o;
    template <class B>
    const B* as() const
    {
        return dynamic_cast<const B*>(&o);
    }
};

template <class Bases>
void visitBase(const Bases& o, FieldVisitor& v)
{
    if (const auto* r = o.template as<CCtiApiObject_Request>()) visitValue(v, "mApiRequestID", r->mApiRequestID);
    if (const auto* r = o.template as<CCtiApiObject_DeviceRequest>()) visitValue(v, "mApiDeviceHandle", r->mApiDeviceHandle);
    if (const auto* r = o.template as<CCtiApiObject_LineRequest>()) visitValue(v, "mApiLineHandle", r->mApiLineHandle);
    if (const auto* r = o.template as<CCtiApiObject_LineCallRequest>()) visitValue(v, "mApiCallHandle", r->mApiCallHandle);
    if (const auto* r = o.template as<CCtiApiObject_Response>()) {
        visitValue(v, "mApiRequestID", r->mApiRequestID);
        visitValue(v, "mApiResult", r->mApiResult);
    }
    if (const auto* e = o.template as<CCtiApiObject_DeviceEvent>()) visitValue(v, "mApiDeviceHandle", e->mApiDeviceHandle);
    if (const auto* e = o.template as<CCtiApiObject_DeviceResponse>()) visitValue(v, "mApiDeviceHandle", e->mApiDeviceHandle);
    if (const auto* e = o.template as<CCtiApiObject_LineEvent>()) visitValue(v, "mApiLineHandle", e->mApiLineHandle);
    if (const auto* e = o.template as<CCtiApiObject_LineResponse>()) visitValue(v, "mApiLineHandle", e->mApiLineHandle);
    if (const auto* e = o.template as<CCtiApiObject_LineCallEvent>()) visitValue(v, "mApiCallHandle", e->mApiCallHandle);
    if (const auto* e = o.template as<CCtiApiObject_LineCallResponse>()) visitValue(v, "mApiCallHandle", e->mApiCallHandle);
}

class JsonWriter : public FieldVisitor {
public:
    std::string out;
    // What it writes follows members written elsewhere.
    void follows() { mFirst = false; }
    // A list's entries have no name.
    void key(const char* name)
    {
        if (!mFirst) out += ',';
        mFirst = false;
        if (!*name) return;
        quote(name);
        out += ':';
    }
    void quote(std::string_view s)
    {
        out += '"';
        // The runs that need no escape go in whole.
        size_t plain = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c != '"' && c != '\\' && c >= 0x20) continue;
            out.append(s, plain, i - plain);
            plain = i + 1;
            if (c < 0x20) {
                char e[8];
                std::snprintf(e, sizeof e, "\\u%04x", c);
                out += e;
            } else {
                out += '\\';
                out += static_cast<char>(c);
            }
        }
        out.append(s, plain, s.size() - plain);
        out += '"';
    }
    void digits(int64_t value)
    {
        char text[24];
        out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    void number(const char* name, int64_t value) override
    {
        key(name);
        digits(value);
    }
    void flag(const char* name, bool value) override
    {
        key(name);
        out += value ? "true" : "false";
    }
    void text(const char* name, const std::string& s) override
    {
        key(name);
        quote(s);
    }
    // In a list, the name alone stands for the value when there is one.
    void enumeration(const char* name, uint32_t value, const char* valueName) override
    {
        if (!*name && *valueName) {
            key(name);
            return quote(valueName);
        }
        number(name, value);
        if (!*name || !*valueName) return;
        // Member names need no escapes.
        out += ",\"";
        out += name;
        out += "Name\":";
        quote(valueName);
    }
    void handle(const char* name, uint32_t first, uint32_t second) override
    {
        key(name);
        out += '[';
        digits(first);
        out += ',';
        digits(second);
        out += ']';
    }
    void beginRecord(const char* name) override
    {
        key(name);
        out += '{';
        mFirst = true;
    }
    void endRecord() override
    {
        out += '}';
        mFirst = false;
    }
    void beginList(const char* name) override
    {
        key(name);
        out += '[';
        mFirst = true;
    }
    void endList() override
    {
        out += ']';
        mFirst = false;
    }

private:
    bool mFirst = true;
};

// Hands each member to both visitors: one pass over an event's members.
class Both : public FieldVisitor {
public:
    Both(FieldVisitor& a, FieldVisitor& b) : mA(a), mB(b) {}
    void number(const char* name, int64_t value) override
    {
        mA.number(name, value);
        mB.number(name, value);
    }
    void flag(const char* name, bool value) override
    {
        mA.flag(name, value);
        mB.flag(name, value);
    }
    void text(const char* name, const std::string& s) override
    {
        mA.text(name, s);
        mB.text(name, s);
    }
    void enumeration(const char* name, uint32_t value, const char* valueName) override
    {
        mA.enumeration(name, value, valueName);
        mB.enumeration(name, value, valueName);
    }
    void handle(const char* name, uint32_t first, uint32_t second) override
    {
        mA.handle(name, first, second);
        mB.handle(name, first, second);
    }
    void beginRecord(const char* name) override
    {
        mA.beginRecord(name);
        mB.beginRecord(name);
    }
    void endRecord() override
    {
        mA.endRecord();
        mB.endRecord();
    }
    void beginList(const char* name) override
    {
        mA.beginList(name);
        mB.beginList(name);
    }
    void endList() override
    {
        mA.endList();
        mB.endList();
    }

private:
    FieldVisitor& mA;
    FieldVisitor& mB;
};

// Room for an event's context and stable keys, and for its members: most fit.
constexpr size_t kHeadRoom = 256;
constexpr size_t kMembersRoom = 2048;

// The stable keys a top-level member gives (kStableKeys' rows with a member).
class StableWriter : public FieldVisitor {
public:
    explicit StableWriter(JsonWriter& out) : mOut(out) {}
    void number(const char* name, int64_t value) override
    {
        if (const char* k = keyOf(name)) mOut.number(k, value);
    }
    void flag(const char*, bool) override {}
    void text(const char* name, const std::string& s) override
    {
        if (const char* k = keyOf(name)) mOut.text(k, s);
    }
    void enumeration(const char* name, uint32_t value, const char* valueName) override
    {
        const char* k = keyOf(name);
        if (!k) return;
        if (*valueName)
            mOut.text(k, valueName);
        else
            mOut.number(k, value);
    }
    void handle(const char* name, uint32_t first, uint32_t second) override
    {
        if (const char* k = keyOf(name)) mOut.text(k, std::to_string(first) + ":" + std::to_string(second));
    }
    void beginRecord(const char*) override { ++mDepth; }
    void endRecord() override { --mDepth; }
    void beginList(const char*) override { ++mDepth; }
    void endList() override { --mDepth; }

private:
    const char* keyOf(const char* member)
    {
        if (mDepth != 0) return nullptr;
        for (const StableKey& k : kStableKeys)
            if (*k.member && std::strcmp(k.member, member) == 0) {
                // One value per key: the first member that gives it.
                for (const char* done : mWritten)
                    if (std::strcmp(done, k.key) == 0) return nullptr;
                mWritten.push_back(k.key);
                return k.key;
            }
        return nullptr;
    }
    JsonWriter& mOut;
    int mDepth = 0;
    std::vector<const char*> mWritten;
};

}  // namespace

std::string isoTime(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto since = duration_cast<microseconds>(time.time_since_epoch());
    const std::time_t whole = static_cast<std::time_t>(duration_cast<seconds>(since).count());
    long long micros = since.count() % 1000000;
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[40];
    if (micros < 0) micros += 1000000;
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%06lldZ", micros);
    return text;
}

std::string deviceNameOf(const CCtiApiObject& event)
{
    std::string name;
    forEachMember(event, [&](const char* label, const auto& value) {
        using T = std::remove_cvref_t<decltype(value)>;
        if (!name.empty()) return;
        if constexpr (std::is_same_v<T, CCtiApiDeviceName>) {
            if (std::strcmp(label, "mDeviceName") == 0) name = value.c_str();
        } else if constexpr (std::is_same_v<T, CCtiApiDeviceInfo>) {
            name = value.mDeviceName.c_str();
        }
    });
    return name;
}

std::string eventJson(const CCtiApiObject& event, const EventContext& context)
{
    JsonWriter w;
    w.out.reserve(kHeadRoom);
    w.out = "{";
    w.key("event");
    w.quote(CtiApiObjects::messageName(event.mApiObjectID));
    w.number("seq", static_cast<int64_t>(context.seq));
    w.text("time", isoTime(context.time));
    if (!context.line.empty()) w.text("line", context.line);
    if (!context.device.empty()) w.text("device", context.device);
    if (context.repeat) w.flag("repeat", true);
    // The stable keys go first, the members after them, from one pass.
    StableWriter stable(w);
    JsonWriter members;
    members.out.reserve(kMembersRoom);
    members.follows();
    Both both(stable, members);
    visitFields(event, both);
    // The text kept (queued, held before a login's answer) takes no more room than it needs.
    std::string text;
    text.reserve(w.out.size() + members.out.size() + 1);
    text += w.out;
    text += members.out;
    text += '}';
    return text;
}

std::optional<CallState> callStateOf(const CCtiApiObject& o)
{
    switch (o.mApiObjectID) {
    case CtiApiObjectID_LineCallStateChangedEvent: {
        const auto& e = static_cast<const CCtiApiLineCallStateChangedEvent&>(o);
        return CallState{e.mApiLineHandle, e.mApiCallHandle, e.mCallState};
    }
    case CtiApiObjectID_LineCallStateChangedEvent_V2: {
        const auto& e = static_cast<const CCtiApiLineCallStateChangedEvent_V2&>(o);
        return CallState{e.mApiLineHandle, e.mApiCallHandle, e.mCallState};
    }
    case CtiApiObjectID_LineExistingCallEvent: {
        const auto& e = static_cast<const CCtiApiLineExistingCallEvent&>(o);
        return CallState{e.mApiLineHandle, e.mApiCallHandle, e.mCallState};
    }
    case CtiApiObjectID_LineNewCallEvent: {
        const auto& e = static_cast<const CCtiApiLineNewCallEvent&>(o);
        return CallState{e.mApiLineHandle, e.mCallHandle, e.mState};
    }
    default:
        return std::nullopt;
    }
}

EnumValueNames::EnumValueNames(const CtiEnumEntry* entries, size_t count)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) names.emplace_back(entries[i].name);
    const auto upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    const auto lowerOrDigit = [](char c) {
        return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
    };
    // A word starts after '_', or at a capital after a small letter or digit.
    const auto wordStarts = [&](const std::string& n, size_t at) {
        return at > 0 && at < n.size() && (n[at - 1] == '_' || (upper(n[at]) && lowerOrDigit(n[at - 1])));
    };
    size_t prefix = names.size() < 2 ? 0 : names[0].size();
    for (const auto& n : names)
        prefix = std::min<size_t>(prefix, std::mismatch(n.begin(), n.begin() + std::min(n.size(), prefix),
                                                        names[0].begin()).first - n.begin());
    while (prefix > 0 && !std::all_of(names.begin(), names.end(), [&](const auto& n) { return wordStarts(n, prefix); }))
        --prefix;
    for (auto& n : names) n.erase(0, prefix);
    size_t suffix = names.size() < 2 ? 0 : names[0].size();
    for (const auto& n : names) {
        size_t k = 0;
        while (k < suffix && k < n.size() && n[n.size() - 1 - k] == names[0][names[0].size() - 1 - k]) ++k;
        suffix = k;
    }
    // The suffix starts a word; a '_' before it goes with it.
    const auto suffixStarts = [&](const std::string& n, size_t k) {
        const size_t at = n.size() - k;
        return k < n.size() && (n[at] == '_' || wordStarts(n, at));
    };
    while (suffix > 0 && !std::all_of(names.begin(), names.end(), [&](const auto& n) { return suffixStarts(n, suffix); }))
        --suffix;
    for (size_t i = 0; i < count; ++i) {
        std::string n = names[i].substr(0, names[i].size() - suffix);
        if (!n.empty() && n.back() == '_') n.pop_back();
        mNames.emplace_back(entries[i].value, std::move(n));
    }
}

const char* EnumValueNames::operator()(uint32_t value) const
{
    for (const auto& [v, name] : mNames)
        if (v == value) return name.c_str();
    return "";
}

void visitFields(const CCtiApiObject& object, FieldVisitor& visitor)
{
    const auto member = [&](const char* label, const auto& value) { visitValue(visitor, label, value); };
    const bool known = asItsClass(object, [&](const auto& typed) {
        using Class = std::remove_cvref_t<decltype(typed)>;
        visitBase(ClassBases<Class>{typed}, visitor);
        static_cast<const typename Class::ApiFields&>(typed).visitFields(member);
    });
    if (!known) visitBase(AskedBases{object}, visitor);
}

void adoptCarriedHandles(CCtiApiObject& object)
{
    auto* line = dynamic_cast<CCtiApiObject_LineEvent*>(&object);
    auto* device = dynamic_cast<CCtiApiObject_DeviceEvent*>(&object);
    if (!line && !device) return;
    forEachMember(object, [&](const char* label, const auto& value) {
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, CCtiApiLineHandle>) {
            if (line && std::strcmp(label, "mLineHandle") == 0 && line->mApiLineHandle == CCtiApiLineHandle())
                line->mApiLineHandle = value;
        } else if constexpr (std::is_same_v<T, CCtiApiDeviceHandle>) {
            if (device && std::strcmp(label, "mDeviceHandle") == 0 && device->mApiDeviceHandle == CCtiApiDeviceHandle())
                device->mApiDeviceHandle = value;
        }
    });
}

std::string toJson(const CCtiApiObject& object)
{
    JsonWriter w;
    w.out = "{";
    const CtiApiObjectType type = object.mApiObjectType;
    w.text(type == CtiApiObjectType_Response ? "response" : type == CtiApiObjectType_Request ? "request" : "event",
           CtiApiObjects::messageName(object.mApiObjectID));
    visitFields(object, w);
    w.out += '}';
    return w.out;
}

}  // namespace plexorclient
