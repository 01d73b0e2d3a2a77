#include "CtiInterface/CtiApiTrace.h"

#include <array>
#include <sstream>

#include "CtiInterface/CtiApiObjects.h"
#include "CtiInterface/CtiApiTraceRows_Device.h"
#include "CtiInterface/CtiApiTraceRows_Line.h"
#include "CtiInterface/CtiApiTraceRows_Provider.h"

namespace CtiTrace {

namespace {

// The concrete class of an id, from the class tables.
template <CtiApiObjectID Id>
struct ClassOf {
    using type = CCtiApiObject;
};
#define CTI_TRACE_CLASS_OF(Class, Base, message, group, type_, name) \
    template <>                                                     \
    struct ClassOf<CtiApiObjectID_##message> {                      \
        using type = Class;                                         \
    };
CTI_API_PROVIDER_CLASSES(CTI_TRACE_CLASS_OF)
CTI_API_DEVICE_CLASSES(CTI_TRACE_CLASS_OF)
CTI_API_LINE_CLASSES(CTI_TRACE_CLASS_OF)
#undef CTI_TRACE_CLASS_OF
template <>
struct ClassOf<CtiApiObjectID_Heartbeat> {
    using type = CCtiApiHeartbeat;
};

using Printer = bool (*)(Sink&, const CCtiApiObject&);

// False when the object is not of its id's class (a work area carrying a
// foreign id): such an object is answered as unrecognised.
template <class Class, class R>
bool printRow(Sink& sink, const CCtiApiObject& object)
{
    const Class* concrete = dynamic_cast<const Class*>(&object);
    if (!concrete) return false;
    R::text().put(sink, *concrete);
    return true;
}

struct Entry {
    Printer print = nullptr;
    bool recognised = false;
};

constexpr uint32_t kIdLimit = 320;
using Table = std::array<std::array<Entry, kIdLimit>, kKindCount>;

template <CtiApiObjectID Id>
void addRow(Table& table)
{
    using R = Row<Id>;
    using Class = typename ClassOf<Id>::type;
    if constexpr (R::kTraced) {
        if constexpr (R::kWritesNothing || !std::is_same_v<Class, CCtiApiObject>) {
            static_assert(Id < kIdLimit);
            for (uint32_t k = 0; k < kKindCount; ++k) {
                if (!(R::kKinds & (1u << k))) continue;
                table[k][Id] = {&printRow<Class, R>, !(R::kUnrecognisedKinds & (1u << k))};
            }
        }
    }
}

Table buildTable()
{
    Table table{};
#define CTI_TRACE_ADD(value, message) addRow<CtiApiObjectID_##message>(table);
    CTI_API_OBJECT_IDS(CTI_TRACE_ADD)
#undef CTI_TRACE_ADD
    return table;
}

const Table& table()
{
    static const Table all = buildTable();
    return all;
}

// What a kind function writes for an id it does not list.
enum class Fallback { kBlank, kMessage, kMessageWithId, kNothing };
struct KindInfo {
    const char* name;
    Fallback fallback;
};
constexpr std::array<KindInfo, kKindCount> kKinds = {{
    {"traceInfo_BaseRequest", Fallback::kBlank},
    {"traceInfo_BaseResponse", Fallback::kBlank},
    {"traceInfo_ProviderRequest", Fallback::kMessageWithId},
    {"traceInfo_ProviderResponse", Fallback::kMessage},
    {"traceInfo_ProviderEvent", Fallback::kBlank},
    {"traceInfo_Provider", Fallback::kNothing},
    {"traceInfo_DeviceRequest", Fallback::kBlank},
    {"traceInfo_DeviceResponse", Fallback::kBlank},
    {"traceInfo_DeviceEvent", Fallback::kMessage},
    {"traceInfo_LineRequest", Fallback::kMessage},
    {"traceInfo_LineResponse", Fallback::kMessage},
    {"traceInfo_LineEvent", Fallback::kBlank},
    {"traceInfo_CallResponse", Fallback::kBlank},
    {"traceInfo_LineCallRequest", Fallback::kBlank},
    {"traceInfo_LineCallResponse", Fallback::kBlank},
    {"traceInfo_LineCallEvent", Fallback::kMessage},
}};

void writeFallback(std::ostream& out, Kind kind, const CCtiApiObject& object)
{
    const KindInfo& info = kKinds[kind];
    switch (info.fallback) {
    case Fallback::kNothing: return;
    case Fallback::kBlank: out << " "; break;
    case Fallback::kMessage: out << info.name << "(): *** Unrecognizable CTI API object ***"; break;
    case Fallback::kMessageWithId:
        out << info.name << "(): *** Unrecognizable CTI API object: objectID="
            << static_cast<int32_t>(object.mApiObjectID);
        break;
    }
    out << std::ends;
}

int traceKind(Kind kind, const CCtiApiObject& object, std::ostream& out)
{
    uint32_t id = object.mApiObjectID;
    if (id < kIdLimit) {
        const Entry& entry = table()[kind][id];
        Sink sink{out};
        if (entry.print && entry.print(sink, object)) return entry.recognised ? 1 : 0;
    }
    writeFallback(out, kind, object);
    return 0;
}

// Group by type: the kind function, or nothing, or the provider group's
// message for a type it does not know.
constexpr int kNone = -1;
constexpr int kGroupMessage = -2;
constexpr uint32_t kGroups = 6;
constexpr uint32_t kTypes = 5;  // 0 and any type above 4 share the first column
constexpr int kGroupTable[kGroups][kTypes] = {
    // other, Event, Request, Response, Special
    {kNone, kNone, kBaseRequest, kBaseResponse, kNone},
    {kGroupMessage, kProviderEvent, kProviderRequest, kProviderResponse, kProviderSpecial},
    {kNone, kDeviceEvent, kDeviceRequest, kDeviceResponse, kNone},
    {kNone, kLineEvent, kLineRequest, kLineResponse, kNone},
    {kNone, kNone, kCallResponse, kCallResponse, kNone},
    {kNone, kLineCallEvent, kLineCallRequest, kLineCallResponse, kNone},
};

}  // namespace

}  // namespace CtiTrace

int CCtiInterface::GetTraceInfo(const CCtiApiObject* object, std::ostream& out)
{
    using namespace CtiTrace;
    if (!object) {
        out << "CCtiInterface::TraceInfo(): *** Invalid CTI API object (NULL-pointer) ***";
        return 0;
    }
    uint32_t group = object->mApiObjectGroup;
    if (group >= kGroups) {
        out << "CCtiInterface::TraceInfo(): *** Unrecognizable CTI API object *** objectID="
            << static_cast<int32_t>(object->mApiObjectID) << " objectGroup=" << static_cast<int32_t>(group)
            << " objectType=" << static_cast<int32_t>(object->mApiObjectType);
        return 0;
    }
    uint32_t type = object->mApiObjectType;
    int cell = kGroupTable[group][type < kTypes ? type : 0];
    if (cell == kGroupMessage) {
        out << "traceInfo_Provider(): *** Unrecognizable CTI API object ***" << std::ends;
        return 0;
    }
    if (cell == kNone) return 0;
    return traceKind(static_cast<Kind>(cell), *object, out);
}

std::string ctiApiTraceText(const CCtiApiObject* object)
{
    std::ostringstream out;
    CCtiInterface::GetTraceInfo(object, out);
    std::string text = std::move(out).str();
    size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}
