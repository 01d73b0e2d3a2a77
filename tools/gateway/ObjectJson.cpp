#include "tools/gateway/ObjectJson.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "client/ClientObjectVisit.h"
#include "CtiInterface/CtiInterface_BaseTypes.h"
#include "client/ClientObjects.h"

namespace gateway {

namespace {

using nlohmann::json;

#define GATEWAY_MAKE_OBJECT(Class, Base, message, group, type, name) \
    case CtiApiObjectID_##message:                                  \
        return std::make_unique<Class>();

template <class T>
concept HasText = requires(T& t, const char* s) {
    t.c_str();
    t = s;
};
template <class T>
concept Bounded = requires { T::maxSize(); };
template <class T>
concept Sized = requires(const T& t) { t.mnMaxSize; };
template <class T>
concept Wide = requires(T& t, const std::wstring& w) { t = w; };

template <class H>
void setHandle(H& h, uint32_t first, uint32_t second)
{
    if constexpr (std::is_same_v<H, CCtiApiLineHandle>) h = CCtiApiLineHandle(first, second);
    else if constexpr (std::is_same_v<H, CCtiApiCallHandle>) h = CCtiApiCallHandle(first, second);
    else if constexpr (std::is_same_v<H, CCtiApiDeviceHandle>) {
        h.mCtiHandlerId = first;
        h.mApiDeviceId = second;
    } else {
        h.mDorvaneId = first;
        h.mCallId = second;
    }
}
template <class T>
constexpr bool kHandle = std::is_same_v<T, CCtiApiLineHandle> || std::is_same_v<T, CCtiApiCallHandle> ||
                         std::is_same_v<T, CCtiApiDeviceHandle> || std::is_same_v<T, CCtiApiGlobalCallHandle>;

std::string textOfAtMost(const json& v, size_t capacity, std::string& out)
{
    if (!v.is_string()) return "a string";
    out = v.get<std::string>();
    if (out.size() > capacity || out.find('\0') != std::string::npos)
        return "a string of at most " + std::to_string(capacity) + " characters";
    return "";
}

// "" when set, else what the member takes.
template <class T>
std::string setValue(T& value, const json& v)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) return "true or false";
        value = v.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (v.is_string()) {
            for (const CtiEnumEntry& e : CtiEnumNames<T>::entries)
                if (v.get<std::string>() == plexorclient::enumValueName(static_cast<T>(e.value))) {
                    value = static_cast<T>(e.value);
                    return "";
                }
            return "one of the names of its enumeration, or a number";
        }
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 0xFFFFFFFFll)
            return "one of the names of its enumeration, or a number";
        value = static_cast<T>(v.get<int64_t>());
    } else if constexpr (std::is_integral_v<T>) {
        using L = std::numeric_limits<T>;
        if (!v.is_number_integer()) return "an integer";
        const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(L::max())
                                                 : v.get<int64_t>() >= static_cast<int64_t>(L::min()) &&
                                                       (v.get<int64_t>() < 0 ||
                                                        static_cast<uint64_t>(v.get<int64_t>()) <= uint64_t(L::max()));
        if (!fits) return "an integer from " + std::to_string(L::min()) + " to " + std::to_string(L::max());
        value = static_cast<T>(v.is_number_unsigned() ? static_cast<int64_t>(v.get<uint64_t>()) : v.get<int64_t>());
    } else if constexpr (kHandle<T>) {
        uint32_t a = 0, b = 0;
        if (!readHandle(v, a, b)) return "a handle, \"FIRST:SECOND\" or [first, second]";
        setHandle(value, a, b);
    } else if constexpr (std::is_same_v<T, CCtiApiNumString>) {
        std::string s;
        if (auto e = textOfAtMost(v, CCtiApiNumString::kMaxDigits, s); !e.empty()) return e;
        value = s.c_str();
    } else if constexpr (HasText<T> && Bounded<T>) {
        std::string s;
        if (auto e = textOfAtMost(v, T::maxSize(), s); !e.empty()) return e;
        value = s.c_str();
    } else if constexpr (HasText<T> && Sized<T>) {
        std::string s;
        if (auto e = textOfAtMost(v, value.mnMaxSize, s); !e.empty()) return e;
        value = s.c_str();
    } else if constexpr (Wide<T>) {
        std::string s;
        if (auto e = textOfAtMost(v, 255, s); !e.empty()) return e;
        value = CtiBase::utf8ToWide(s);
    } else {
        return "!";  // not settable through JSON
    }
    return "";
}

template <class H>
bool setBase(CCtiApiObject& o, const char* key, const std::string& name, const json& v, std::string& wrong)
{
    if (name != key) return false;
    uint32_t a = 0, b = 0;
    H* handle = nullptr;
    if constexpr (std::is_same_v<H, CCtiApiLineHandle>) {
        if (auto* r = dynamic_cast<CCtiApiObject_LineRequest*>(&o)) handle = &r->mApiLineHandle;
    } else if constexpr (std::is_same_v<H, CCtiApiCallHandle>) {
        if (auto* r = dynamic_cast<CCtiApiObject_LineCallRequest*>(&o)) handle = &r->mApiCallHandle;
    } else {
        if (auto* r = dynamic_cast<CCtiApiObject_DeviceRequest*>(&o)) handle = &r->mApiDeviceHandle;
    }
    if (!handle) return false;
    if (!readHandle(v, a, b)) wrong = "member " + name + ": a handle, \"FIRST:SECOND\" or [first, second]";
    else setHandle(*handle, a, b);
    return true;
}

template <class E>
void fillOne(E& e)
{
    if constexpr (std::is_same_v<E, CCtiApiParticipantInfo>) e.mParticipantCH = CCtiApiCallHandle(1, 1);
    else if constexpr (kHandle<E>) setHandle(e, 1, 1);
    else if constexpr (std::is_integral_v<E>) e = 1;
}

}  // namespace

std::unique_ptr<CCtiApiObject> makeObject(uint32_t id)
{
    switch (id) {
        CTI_API_PROVIDER_CLASSES(GATEWAY_MAKE_OBJECT)
        CTI_API_DEVICE_CLASSES(GATEWAY_MAKE_OBJECT)
        CTI_API_LINE_CLASSES(GATEWAY_MAKE_OBJECT)
    default:
        return nullptr;
    }
}
#undef GATEWAY_MAKE_OBJECT

const std::vector<const CtiApiObjectDescriptor*>& messageClasses()
{
    static const std::vector<const CtiApiObjectDescriptor*> all = [] {
        std::vector<const CtiApiObjectDescriptor*> v;
        for (const CtiApiObjectDescriptor& d : CtiApiObjects::descriptors())
            if (makeObject(d.id) && *CtiApiObjects::messageName(d.id)) v.push_back(&d);
        std::sort(v.begin(), v.end(), [](auto* a, auto* b) {
            return std::strcmp(CtiApiObjects::messageName(a->id), CtiApiObjects::messageName(b->id)) < 0;
        });
        return v;
    }();
    return all;
}

uint32_t messageIdOf(std::string_view name)
{
    for (const CtiApiObjectDescriptor* d : messageClasses())
        if (name == CtiApiObjects::messageName(d->id)) return d->id;
    return 0;
}

bool readHandle(const json& value, uint32_t& first, uint32_t& second)
{
    const auto word = [](const json& w, uint32_t& out) {
        if (!w.is_number_integer() || w.get<int64_t>() < 0 || w.get<int64_t>() > 0xFFFFFFFFll) return false;
        out = static_cast<uint32_t>(w.get<int64_t>());
        return true;
    };
    if (value.is_array()) return value.size() == 2 && word(value[0], first) && word(value[1], second);
    if (!value.is_string()) return false;
    const std::string& s = value.get_ref<const std::string&>();
    const size_t colon = s.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == s.size() || s.size() > 21) return false;
    uint64_t words[2] = {0, 0};
    for (size_t i = 0, w = 0; i < s.size(); ++i) {
        if (i == colon) {
            w = 1;
            continue;
        }
        if (s[i] < '0' || s[i] > '9') return false;
        words[w] = words[w] * 10 + static_cast<uint64_t>(s[i] - '0');
        if (words[w] > 0xFFFFFFFFull) return false;
    }
    first = static_cast<uint32_t>(words[0]);
    second = static_cast<uint32_t>(words[1]);
    return true;
}

std::string setMembers(CCtiApiObject& object, const json& members, const std::vector<std::string>& skip)
{
    if (!members.is_object()) return "the message is not a JSON object";
    const std::string className = CtiApiObjects::messageName(object.mApiObjectID);
    for (const auto& [name, value] : members.items()) {
        if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
        std::string wrong;
        if (setBase<CCtiApiLineHandle>(object, "mApiLineHandle", name, value, wrong) ||
            setBase<CCtiApiCallHandle>(object, "mApiCallHandle", name, value, wrong) ||
            setBase<CCtiApiDeviceHandle>(object, "mApiDeviceHandle", name, value, wrong)) {
            if (!wrong.empty()) return wrong;
            continue;
        }
        bool found = false;
        plexorclient::forEachMember(object, [&](const char* label, const auto& member) {
            if (found || name != label) return;
            found = true;
            auto& writable = const_cast<std::remove_cvref_t<decltype(member)>&>(member);
            const std::string takes = setValue(writable, value);
            if (takes == "!") wrong = "member " + name + " of a " + className + " is not set through JSON";
            else if (!takes.empty()) wrong = "member " + name + ": " + takes;
        });
        if (!found) return "no member " + name + " in a " + className;
        if (!wrong.empty()) return wrong;
    }
    return "";
}

void fillListsForSample(CCtiApiObject& object)
{
    plexorclient::forEachMember(object, [](const char*, const auto& member) {
        using T = std::remove_cvref_t<decltype(member)>;
        if constexpr (std::is_array_v<T>) {
            auto& writable = const_cast<T&>(member);
            if constexpr (std::extent_v<T> > 0) fillOne(writable[0]);
        }
    });
}

}  // namespace gateway
