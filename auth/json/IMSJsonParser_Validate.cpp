#include "auth/json/IMSJsonParser_Validate.h"

#include <utility>
#include <vector>

namespace {

// A record's element: false (and the record null) when it is missing or JSON null.
bool present(CJSONBaseCfg& record, const CJSONElement* elem, CJSONTrace& t)
{
    record.mDecodeElem = elem;
    if (!elem) {
        t.appTrace("elem is NULL");
        record.mIsNull = true;
        return false;
    }
    if (elem->isNull()) {
        t.appTrace("elem->isNull()");
        record.mIsNull = true;
        return false;
    }
    return true;
}

// A named member of a record, in the order the record lists them.
struct Member {
    const char* name;
    CJSONBaseCfg* field;
    CJSONTagType encodedAs;
};

int decodeMembers(const CJSONElement& elem, const std::vector<Member>& members, CJSONTraceBuffer& trace)
{
    int sum = 0;
    for (const Member& m : members)
        sum += m.field->decode(elem.findChildElem(m.name, trace), trace);
    return sum;
}

bool encodedNull(CJSONBaseCfg& record, CJSONElement* elem, CJSONTrace& t)
{
    record.mEncodeElem = elem;
    if (!record.mIsNull || !elem)
        return !elem;
    t.appTrace("isNull()");
    elem->m_Type = CJSONTagType_NullTag;
    elem->m_Value = "null";
    return true;
}

int encodeMembers(CJSONElement* elem, const std::vector<Member>& members, CJSONTraceBuffer& trace)
{
    int sum = 0;
    for (const Member& m : members) {
        const CJSONTagType type = m.encodedAs == CJSONTagType_ArrayTag && m.field->mIsNull ? CJSONTagType_NullTag
                                                                                            : m.encodedAs;
        sum += m.field->encode(CJSONElement::newChildElem(elem, m.name, type, trace), trace);
    }
    return sum;
}

std::vector<Member> membersOf(IMSJsonParser_Validate_API_ResponseCfg& r)
{
    return {{"scope", &r.scope, CJSONTagType_ArrayTag},
            {"token_type", &r.token_type, CJSONTagType_StringTag},
            {"expires_in", &r.expires_in, CJSONTagType_NumberTag},
            {"user_id", &r.user_id, CJSONTagType_StringTag},
            {"client_id", &r.client_id, CJSONTagType_StringTag}};
}

std::vector<Member> membersOf(IMSJsonParser_Validate_API_Error_ResponseCfg& r)
{
    return {{"error", &r.error, CJSONTagType_StringTag},
            {"error_description", &r.error_description, CJSONTagType_StringTag}};
}

}  // namespace

int IMSJsonParser_Validate_API_ResponseScopeCfg::decode(const CJSONElement* elem, CJSONTraceBuffer& trace)
{
    CJSONTrace t(trace, "decode");
    if (!present(*this, elem, t))
        return 0;
    for (const auto& child : elem->m_Children) {
        CJSONString entry;
        entry.decode(child.get(), trace);
        elems.push_back(std::move(entry));
    }
    return 0;
}

int IMSJsonParser_Validate_API_ResponseScopeCfg::encode(CJSONElement* elem, CJSONTraceBuffer& trace)
{
    CJSONTrace t(trace, "encode");
    if (encodedNull(*this, elem, t))
        return 0;
    int sum = 0;
    for (CJSONString& entry : elems)
        sum += entry.encode(CJSONElement::newChildElem(elem, "", CJSONTagType_StringTag, trace), trace);
    return sum;
}

int IMSJsonParser_Validate_API_ResponseCfg::decode(const CJSONElement* elem, CJSONTraceBuffer& trace)
{
    CJSONTrace t(trace, "decode");
    return present(*this, elem, t) ? decodeMembers(*elem, membersOf(*this), trace) : 0;
}

int IMSJsonParser_Validate_API_ResponseCfg::encode(CJSONElement* elem, CJSONTraceBuffer& trace)
{
    CJSONTrace t(trace, "encode");
    return encodedNull(*this, elem, t) ? 0 : encodeMembers(elem, membersOf(*this), trace);
}

int IMSJsonParser_Validate_API_Error_ResponseCfg::decode(const CJSONElement* elem, CJSONTraceBuffer& trace)
{
    CJSONTrace t(trace, "decode");
    return present(*this, elem, t) ? decodeMembers(*elem, membersOf(*this), trace) : 0;
}

int IMSJsonParser_Validate_API_Error_ResponseCfg::encode(CJSONElement* elem, CJSONTraceBuffer& trace)
{
    CJSONTrace t(trace, "encode");
    return encodedNull(*this, elem, t) ? 0 : encodeMembers(elem, membersOf(*this), trace);
}
