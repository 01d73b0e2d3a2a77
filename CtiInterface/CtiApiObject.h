#pragma once
// The CCtiApi object model: the common header, the abstract bases with the
// members they add, and the shared machinery of the concrete classes. A
// concrete class is one row of a class table (CtiApiClasses_*.h) plus, when it
// carries members of its own, one field list (CTI_API_FIELDS); construction
// writes its header from the row, and copy, comparison, destruction and dumps
// follow from the members.

#include <type_traits>
#include <vector>

#include "CtiInterface/CtiApiObjectIds.h"
#include "CtiInterface/CtiInterface_CommonTypes.h"

enum CtiApiObjectID : uint32_t {
#define CTI_API_ID_ENUM(value, message) CtiApiObjectID_##message = value,
    CTI_API_OBJECT_IDS(CTI_API_ID_ENUM)
#undef CTI_API_ID_ENUM
};

enum CtiApiObjectGroup : uint32_t {
    CtiApiObjectGroup_Undefined = 0,
    CtiApiObjectGroup_Provider = 1,
    CtiApiObjectGroup_Device = 2,
    CtiApiObjectGroup_Line = 3,
    CtiApiObjectGroup_Call = 4,
    CtiApiObjectGroup_LineCall = 5,
    CtiApiObjectGroup_ProviderDevice = 6,
};

enum CtiApiObjectType : uint32_t {
    CtiApiObjectType_Undefined = 0,
    CtiApiObjectType_Event = 1,
    CtiApiObjectType_Request = 2,
    CtiApiObjectType_Response = 3,
    CtiApiObjectType_Special = 4,
};

// Dump of one member value by its type: values with a dumpData of their own
// use it, numbers and enumerations by the buffer's number mode, booleans as
// T or F, lists as their size.
namespace CtiDump {
template <class T>
void value(SdlDumpDataBuffer& b, const T& v)
{
    if constexpr (std::is_same_v<T, bool>) {
        flag(b, v);
    } else if constexpr (std::is_enum_v<T> || std::is_unsigned_v<T>) {
        number(b, static_cast<uint32_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
        signedNumber(b, static_cast<int32_t>(v));
    } else if constexpr (requires { v.dumpData(b); }) {
        v.dumpData(b);
    } else if constexpr (requires { v.size(); v.begin(); }) {
        text(b, "[");
        number(b, static_cast<uint32_t>(v.size()));
        text(b, "]");
    } else if constexpr (std::is_array_v<T>) {
        text(b, "[");
        number(b, static_cast<uint32_t>(std::extent_v<T>));
        text(b, "]");
    }
}
// " label=" followed by the value.
template <class T>
void field(SdlDumpDataBuffer& b, const char* label, const T& v)
{
    text(b, " ");
    text(b, label);
    text(b, "=");
    value(b, v);
}
}  // namespace CtiDump

class CCtiApiObject {
public:
    virtual ~CCtiApiObject() = default;

    CtiApiObjectID apiObjectID() const { return mApiObjectID; }
    CtiApiObjectGroup apiObjectGroup() const { return mApiObjectGroup; }
    CtiApiObjectType apiObjectType() const { return mApiObjectType; }
    const char* apiObjectName() const { return mApiObjectName; }
    void setApiObjectInfo(CtiApiObjectID id, CtiApiObjectGroup group, CtiApiObjectType type, const char* name)
    {
        mApiObjectID = id;
        mApiObjectGroup = group;
        mApiObjectType = type;
        mApiObjectName = name;
    }
    bool operator==(const CCtiApiObject&) const = default;

    // The header and the base members; concrete classes add their own.
    void dumpBase(SdlDumpDataBuffer& b) const;

    CtiApiObjectID mApiObjectID = CtiApiObjectID_Unknown;
    CtiApiObjectGroup mApiObjectGroup = CtiApiObjectGroup_Undefined;
    CtiApiObjectType mApiObjectType = CtiApiObjectType_Undefined;
    CCtiApiObjectName mApiObjectName;

protected:
    CCtiApiObject() = default;
    CCtiApiObject(const CCtiApiObject&) = default;
    CCtiApiObject& operator=(const CCtiApiObject&) = default;
};

class CCtiApiObject_Event : public CCtiApiObject {
public:
    bool operator==(const CCtiApiObject_Event&) const = default;
};
class CCtiApiObject_ProviderEvent : public CCtiApiObject_Event {
public:
    bool operator==(const CCtiApiObject_ProviderEvent&) const = default;
};
class CCtiApiObject_DeviceEvent : public CCtiApiObject_Event {
public:
    const CCtiApiDeviceHandle& deviceHandle() const { return mApiDeviceHandle; }
    bool operator==(const CCtiApiObject_DeviceEvent&) const = default;
    void dumpBase(SdlDumpDataBuffer& b) const;
    CCtiApiDeviceHandle mApiDeviceHandle;
};
class CCtiApiObject_LineEvent : public CCtiApiObject_Event {
public:
    const CCtiApiLineHandle& lineHandle() const { return mApiLineHandle; }
    bool operator==(const CCtiApiObject_LineEvent&) const = default;
    void dumpBase(SdlDumpDataBuffer& b) const;
    CCtiApiLineHandle mApiLineHandle;
};
class CCtiApiObject_LineCallEvent : public CCtiApiObject_LineEvent {
public:
    const CCtiApiCallHandle& callHandle() const { return mApiCallHandle; }
    bool operator==(const CCtiApiObject_LineCallEvent&) const = default;
    void dumpBase(SdlDumpDataBuffer& b) const;
    CCtiApiCallHandle mApiCallHandle;
};

class CCtiApiObject_Request : public CCtiApiObject {
public:
    CtiApiRequestID apiRequestID() const { return mApiRequestID; }
    void setApiRequestInfo(CtiApiObjectID id, CtiApiRequestID requestId, const char* name)
    {
        mApiObjectID = id;
        mApiRequestID = requestId;
        mApiObjectName = name;
    }
    bool operator==(const CCtiApiObject_Request&) const = default;
    void dumpBase(SdlDumpDataBuffer& b) const;
    CtiApiRequestID mApiRequestID = 0;
};
class CCtiApiObject_ProviderRequest : public CCtiApiObject_Request {
public:
    bool operator==(const CCtiApiObject_ProviderRequest&) const = default;
};
class CCtiApiObject_DeviceRequest : public CCtiApiObject_Request {
public:
    const CCtiApiDeviceHandle& deviceHandle() const { return mApiDeviceHandle; }
    bool operator==(const CCtiApiObject_DeviceRequest&) const = default;
    void dumpBase(SdlDumpDataBuffer& b) const;
    CCtiApiDeviceHandle mApiDeviceHandle;
};
class CCtiApiObject_LineRequest : public CCtiApiObject_Request {
public:
    const CCtiApiLineHandle& lineHandle() const { return mApiLineHandle; }
    bool operator==(const CCtiApiObject_LineRequest&) const = default;
    void dumpBase(SdlDumpDataBuffer& b) const;
    CCtiApiLineHandle mApiLineHandle;
};
class CCtiApiObject_LineCallRequest : public CCtiApiObject_LineRequest {
public:
    const CCtiApiCallHandle& callHandle() const { return mApiCallHandle; }
    bool operator==(const CCtiApiObject_LineCallRequest&) const = default;
    void dumpBase(SdlDumpDataBuffer& b) const;
    CCtiApiCallHandle mApiCallHandle;
};

class CCtiApiObject_Response : public CCtiApiObject {
public:
    CtiApiRequestID apiRequestID() const { return mApiRequestID; }
    CtiApiResult apiResult() const { return mApiResult; }
    bool operator==(const CCtiApiObject_Response&) const = default;
    void dumpBase(SdlDumpDataBuffer& b) const;
    CtiApiRequestID mApiRequestID = 0;
    CtiApiResult mApiResult = 0;
};
class CCtiApiObject_ProviderResponse : public CCtiApiObject_Response {
public:
    bool operator==(const CCtiApiObject_ProviderResponse&) const = default;
};
class CCtiApiObject_DeviceResponse : public CCtiApiObject_Response {
public:
    const CCtiApiDeviceHandle& deviceHandle() const { return mApiDeviceHandle; }
    bool operator==(const CCtiApiObject_DeviceResponse&) const = default;
    void dumpBase(SdlDumpDataBuffer& b) const;
    CCtiApiDeviceHandle mApiDeviceHandle;
};
class CCtiApiObject_CallResponse : public CCtiApiObject_Response {
public:
    bool operator==(const CCtiApiObject_CallResponse&) const = default;
};
class CCtiApiObject_LineResponse : public CCtiApiObject_Response {
public:
    const CCtiApiLineHandle& lineHandle() const { return mApiLineHandle; }
    bool operator==(const CCtiApiObject_LineResponse&) const = default;
    void dumpBase(SdlDumpDataBuffer& b) const;
    CCtiApiLineHandle mApiLineHandle;
};
class CCtiApiObject_LineCallResponse : public CCtiApiObject_LineResponse {
public:
    const CCtiApiCallHandle& callHandle() const { return mApiCallHandle; }
    bool operator==(const CCtiApiObject_LineCallResponse&) const = default;
    void dumpBase(SdlDumpDataBuffer& b) const;
    CCtiApiCallHandle mApiCallHandle;
};

class CCtiApiObject_Special : public CCtiApiObject {
public:
    bool operator==(const CCtiApiObject_Special&) const = default;
};

// Members a concrete class adds to its base, by object id; none unless a
// field list is declared for the id.
template <CtiApiObjectID Id>
struct CtiApiFields {
    template <class V>
    void visitFields(V&&) const {}
    bool operator==(const CtiApiFields&) const = default;
};

#define CTI_API_FIELD_MEMBER(type, name) type name{};
#define CTI_API_FIELD_VISIT(type, name) v(#name, name);

// Declares the members of the class of one message:
//   #define LineOpenRequest_FIELDS(F) F(CCtiApiDeviceName, mDeviceName) F(CCtiApiCtiLineDir, mLineName)
//   CTI_API_FIELDS(LineOpenRequest, LineOpenRequest_FIELDS)
// Types with commas need a typedef first.
#define CTI_API_FIELDS(message, LIST)                                       \
    template <>                                                             \
    struct CtiApiFields<CtiApiObjectID_##message> {                         \
        LIST(CTI_API_FIELD_MEMBER)                                          \
        template <class V>                                                  \
        void visitFields(V&& v) const { LIST(CTI_API_FIELD_VISIT) }         \
        bool operator==(const CtiApiFields&) const = default;               \
    };

// One concrete class from its table row.
#define CTI_API_DECLARE_CLASS(Class, Base, message, group, type, name)                    \
    class Class : public CCtiApiObject_##Base, public CtiApiFields<CtiApiObjectID_##message> { \
    public:                                                                                 \
        typedef CCtiApiObject_##Base ApiBase;                                               \
        typedef CtiApiFields<CtiApiObjectID_##message> ApiFields;                          \
        static constexpr CtiApiObjectID kApiObjectID = CtiApiObjectID_##message;            \
        static constexpr CtiApiObjectGroup kApiObjectGroup = CtiApiObjectGroup_##group;     \
        static constexpr CtiApiObjectType kApiObjectType = CtiApiObjectType_##type;         \
        static constexpr const char* kApiObjectName = name;                                 \
        Class() { setApiObjectInfo(kApiObjectID, kApiObjectGroup, kApiObjectType, kApiObjectName); } \
        bool operator==(const Class&) const = default;                                      \
        void dumpData(SdlDumpDataBuffer& b) const;                                          \
    };

// Its dump, defined once in the layer (CtiInterface_Dump.cpp), not in every includer.
#define CTI_API_DEFINE_DUMP(Class, Base, message, group, type, name) \
    void Class::dumpData(SdlDumpDataBuffer& b) const { ctiDumpApiObject(b, *this); }

// Header, base members and own members of a concrete object.
template <class T>
void ctiDumpApiObject(SdlDumpDataBuffer& b, const T& object)
{
    static_cast<const typename T::ApiBase&>(object).dumpBase(b);
    static_cast<const typename T::ApiFields&>(object).visitFields(
        [&b](const char* label, const auto& v) { CtiDump::field(b, label, v); });
}

// Puts a member back to its value in a new object. Strings and byte arrays
// clear only what they held; anything else takes a new value.
namespace CtiValue {
template <class T>
void renew(T& v)
{
    if constexpr (requires { v.clearHeld(); }) {
        v.clearHeld();
    } else if constexpr (std::is_array_v<T>) {
        for (auto& e : v) renew(e);
    } else {
        v = T{};
    }
}
}  // namespace CtiValue

// A concrete object back to the state of a new one of its class, in place,
// at the cost of what it held rather than of its size.
template <class T>
    requires requires { typename T::ApiBase; typename T::ApiFields; }
void ctiRenewApiObject(T& object)
{
    static_cast<typename T::ApiBase&>(object) = typename T::ApiBase();
    object.setApiObjectInfo(T::kApiObjectID, T::kApiObjectGroup, T::kApiObjectType, T::kApiObjectName);
    static_cast<const typename T::ApiFields&>(object).visitFields(
        [](const char*, const auto& v) { CtiValue::renew(const_cast<std::remove_cvref_t<decltype(v)>&>(v)); });
}

// One row of the class table, for look-ups by id and for tests.
struct CtiApiObjectDescriptor {
    CtiApiObjectID id;
    CtiApiObjectGroup group;
    CtiApiObjectType type;
    const char* objectName;
    const char* className;
    size_t size;
};

namespace CtiApiObjects {
// Every concrete class, CCtiApiHeartbeat and CCtiGenericApiObject included.
const std::vector<CtiApiObjectDescriptor>& descriptors();
// Null for an id that no class carries.
const CtiApiObjectDescriptor* find(CtiApiObjectID id);
// Message name of an id ("" when unused).
const char* messageName(uint32_t id);
}  // namespace CtiApiObjects
