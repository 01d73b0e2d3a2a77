#include "auth/json/CJSONBinding.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kTagNames[] = {"UnknownTag", "FalseTag",  "TrueTag",  "NullTag",
                                     "NumberTag",  "StringTag", "ArrayTag", "ObjectTag"};

std::string repeated(const char* piece, int32_t times)
{
    std::string s;
    for (int32_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

std::string pointerText(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// The integer of a text with automatic base, held to the 32-bit range.
int32_t integerOf(const std::string& text)
{
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 0);
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

std::string nameOf(const cJSON* node)
{
    int32_t n = 0;
    const char* name = cJSON_GetName(node, &n);
    return name && n > 0 ? std::string(name, static_cast<size_t>(n)) : std::string();
}

// Fills one element from one node, without its children.
void fillElement(CJSONElement& e, const cJSON* node, CJSONTrace& t)
{
    const int32_t kind = cJSON_GetType(node);
    e.m_Type = static_cast<CJSONTagType>(kind);
    e.m_Name = nameOf(node);
    int32_t n = 0;
    switch (kind) {
    case CJSON_False:
    case CJSON_True:
    case CJSON_Null: {
        static const char* const kWords[] = {"", "false", "true", "null"};
        static const char* const kLines[] = {"", "CJSON_False", "CJSON_True", "CJSON_Null"};
        // An unnamed literal keeps an empty value.
        if (!e.m_Name.empty())
            e.m_Value = kWords[kind];
        t.appTracef("CJSON Element: Name(%s) %s", e.m_Name.empty() ? "unknown" : e.m_Name.c_str(), kLines[kind]);
        break;
    }
    case CJSON_Number:
        if (const char* text = cJSON_GetIntString(node, &n); text && n > 0)
            e.m_Value.assign(text, static_cast<size_t>(n));
        t.appTracef("CJSON Element: Name(%s) CJSON_Number", e.m_Name.c_str());
        break;
    case CJSON_String:
        if (const char* text = cJSON_GetString(node, &n); text && n > 0)
            e.m_Value.assign(text, static_cast<size_t>(n));
        t.appTracef("CJSON Element: Name(%s) CJSON_String", e.m_Name.c_str());
        break;
    default:
        t.appTracef("CJSON Element: Name(%s) CJSON_Array/CJSON_Object", e.m_Name.c_str());
        break;
    }
}

}  // namespace

const char* CJSONTagTypeName(int32_t type)
{
    return type >= CJSONTagType_FalseTag && type <= CJSONTagType_ObjectTag ? kTagNames[type] : kTagNames[0];
}

CJSONTrace::CJSONTrace(CJSONTraceBuffer& trace, const char* func) : mTrace(trace), mFunc(func)
{
    mTrace.mTrace.push_back(repeated("----", mTrace.mLevel) + "---> " + mFunc);
    ++mTrace.mLevel;
}

CJSONTrace::~CJSONTrace()
{
    --mTrace.mLevel;
    mTrace.mTrace.push_back("<---" + repeated("----", mTrace.mLevel) + " " + mFunc);
}

void CJSONTrace::appTrace(const std::string& text)
{
    mTrace.mTrace.push_back(repeated("    ", mTrace.mLevel) + "    " + text);
}

void CJSONTrace::appTracef(const char* format, ...)
{
    char text[kMaxFormatted + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    appTrace(text);
}

void CJSONElement::reset()
{
    m_Parent = nullptr;
    m_JSON.clear();
    m_Name.clear();
    m_Value.clear();
    m_Type = CJSONTagType_UnknownTag;
    m_Children.clear();
}

CJSONElement* CJSONElement::newChildElem(CJSONElement* parent, const std::string& name, CJSONTagType type,
                                         CJSONTraceBuffer& trace)
{
    CJSONTrace t(trace, "newChildElem");
    auto child = std::make_unique<CJSONElement>();
    child->m_Parent = parent;
    CJSONElement* made = child.get();
    parent->m_Children.push_back(std::move(child));
    t.appTracef("parent(%p:%s) child(%p) name(%s) type(%s)", static_cast<void*>(parent),
                CJSONTagTypeName(parent->m_Type), static_cast<void*>(made), name.c_str(), CJSONTagTypeName(type));
    made->m_Type = type;
    made->m_Name = name;
    return made;
}

CJSONElement* CJSONElement::findChildElem(const std::string& name, CJSONTraceBuffer& trace) const
{
    CJSONTrace t(trace, "findChildElem");
    for (const auto& child : m_Children) {
        if (child->m_Name == name) {
            t.appTracef("found name(%s)", name.c_str());
            return child.get();
        }
    }
    t.appTracef("not found name(%s)", name.c_str());
    return nullptr;
}

void CJSONBuffer::reserve(uint32_t size)
{
    auto block = std::make_unique<char[]>(static_cast<size_t>(size) + 1);
    if (m_Ptr)
        std::memcpy(block.get(), m_Ptr.get(), std::min(m_Len, size));
    m_Len = std::min(m_Len, size);
    block[m_Len] = '\0';
    m_Ptr = std::move(block);
    m_Size = size;
}

bool CJSONParser::tokenize(const char* text, const char* calledBy, int allowDuplicates, int caseFlag)
{
    CJSONTrace t(m_Trace, "tokenize");
    t.appTracef("calledby(%s)", calledBy);
    m_Parent.reset();
    if (!text)
        return false;
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return false;
    cJSON* root = cJSON_Decode(text, static_cast<int32_t>(length), allowDuplicates, caseFlag);
    if (!root)
        return false;
    convert(m_Parent, root);
    cJSON_Delete(&root);
    return true;
}

// The element tree in the node tree's shape, walked depth first; the
// parser has bounded the depth already.
void CJSONParser::convert(CJSONElement& element, const cJSON* node)
{
    CJSONTrace t(m_Trace, "convert");
    const int32_t kind = cJSON_GetType(node);
    if (kind < CJSON_False || kind > CJSON_Object)
        return;
    fillElement(element, node, t);
    if (kind != CJSON_Array && kind != CJSON_Object)
        return;
    for (const cJSON* child = cJSON_GetHeadChild(node); child; child = cJSON_GetNextItem(child)) {
        const int32_t childKind = cJSON_GetType(child);
        if (childKind < CJSON_False || childKind > CJSON_Object)
            break;
        auto e = std::make_unique<CJSONElement>();
        e->m_Parent = &element;
        CJSONElement& made = *e;
        element.m_Children.push_back(std::move(e));
        convert(made, child);
    }
}

int CJSONBaseCfg::parseBuffer(CJSONParser& parser, const char* text, const std::string& elementName)
{
    parser.m_Trace.mTrace.clear();
    parser.m_Trace.mLevel = 0;
    parser.tokenize(text, "parseBuffer", 0, 0);
    if (elementName.empty())
        return decode(&parser.m_Parent, parser.m_Trace);
    return decode(parser.m_Parent.findChildElem(elementName, parser.m_Trace), parser.m_Trace);
}

namespace {
// What the two primitives do differently: reading and writing their value.
void take(int32_t& m, const std::string& value) { m = integerOf(value); }
void take(std::string& m, const std::string& value) { m = value; }
std::string textOf(int32_t m) { return std::to_string(m); }
const std::string& textOf(const std::string& m) { return m; }
}  // namespace

template <class T>
int CJSONPrimitiveType<T>::decode(const CJSONElement* elem, CJSONTraceBuffer& trace)
{
    CJSONTrace t(trace, "decode");
    mDecodeElem = elem;
    if (!elem) {
        t.appTracef("CJSONPrimitiveType::decode() elem is NULL for Name(%s)", mName.c_str());
        setNull();
    } else if (elem->isNull()) {
        t.appTracef("elem->isNull() for Name(%s)", mName.c_str());
        setNull();
    } else {
        take(m, elem->m_Value);
        t.appTracef("getting(Name(%s) Value(%s))", mName.c_str(), std::string(textOf(m)).c_str());
    }
    return 0;
}

template <class T>
int CJSONPrimitiveType<T>::encode(CJSONElement* elem, CJSONTraceBuffer& trace)
{
    CJSONTrace t(trace, "encode");
    mEncodeElem = elem;
    if (!elem)
        return 0;
    if (mIsNull) {
        t.appTracef("elem->isNull() for Name(%s)", mName.c_str());
        CJSONTrace s(trace, "setNull");
        auto child = std::make_unique<CJSONElement>();
        child->m_Parent = elem;
        s.appTracef("parent(%p:%s) child(%p) name(%s) value(%s)", static_cast<void*>(elem),
                    CJSONTagTypeName(elem->m_Type), static_cast<void*>(child.get()), mName.c_str(), "null");
        child->m_Name = mName;
        child->m_Type = CJSONTagType_NullTag;
        child->m_Value = "null";
        elem->m_Children.push_back(std::move(child));
        return 0;
    }
    const std::string text(textOf(m));
    t.appTracef("setting(Name(%s) Value(%s))", mName.c_str(), text.c_str());
    if constexpr (std::is_same_v<T, int32_t>) {
        CJSONTrace s(trace, "setInt");
        s.appTracef("set Number %d", m);
        elem->m_Type = CJSONTagType_NumberTag;
    } else {
        elem->m_Type = CJSONTagType_StringTag;
    }
    elem->m_Value = text;
    return 0;
}

template class CJSONPrimitiveType<int32_t>;
template class CJSONPrimitiveType<std::string>;
