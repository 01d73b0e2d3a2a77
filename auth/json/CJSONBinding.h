#pragma once
// Typed records over JSON text: the parser turns the library's node tree
// into an element tree, and each record takes its named members out of it
// (decode) or builds elements from its values (encode). Missing and null
// members are told by each member's null flag; every step writes indented
// lines into the record's own trace buffer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "auth/json/cJSON.h"

enum CJSONTagType : int32_t {
    CJSONTagType_UnknownTag = 0,
    CJSONTagType_FalseTag = 1,
    CJSONTagType_TrueTag = 2,
    CJSONTagType_NullTag = 3,
    CJSONTagType_NumberTag = 4,
    CJSONTagType_StringTag = 5,
    CJSONTagType_ArrayTag = 6,
    CJSONTagType_ObjectTag = 7,
};

const char* CJSONTagTypeName(int32_t type);

class CJSONTraceBuffer {
public:
    int32_t mLevel = 0;
    std::vector<std::string> mTrace;
};

// Brackets one operation with an enter and a leave line.
class CJSONTrace {
public:
    static constexpr size_t kMaxFormatted = 4094;

    CJSONTrace(CJSONTraceBuffer& trace, const char* func);
    ~CJSONTrace();
    CJSONTrace(const CJSONTrace&) = delete;
    CJSONTrace& operator=(const CJSONTrace&) = delete;

    void appTrace(const std::string& text);
    void appTracef(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    CJSONTraceBuffer& mTrace;
    const char* mFunc;
};

class CJSONElement;
using CJSONElement_ChildList = std::vector<std::unique_ptr<CJSONElement>>;

class CJSONElement {
public:
    virtual ~CJSONElement() = default;

    static CJSONElement* newChildElem(CJSONElement* parent, const std::string& name, CJSONTagType type,
                                      CJSONTraceBuffer& trace);
    // The first child whose name is exactly the one given, or null.
    CJSONElement* findChildElem(const std::string& name, CJSONTraceBuffer& trace) const;
    bool isNull() const { return m_Type == CJSONTagType_NullTag; }
    void reset();

    CJSONElement* m_Parent = nullptr;
    std::string m_JSON;
    CJSONTagType m_Type = CJSONTagType_UnknownTag;
    std::string m_Name;
    std::string m_Value;
    CJSONElement_ChildList m_Children;
};

class CJSONBuffer {
public:
    static constexpr uint32_t kInitialSize = 1024;

    CJSONBuffer() { reserve(kInitialSize); }
    virtual ~CJSONBuffer() = default;
    void reserve(uint32_t size);

    uint32_t m_Len = 0;
    uint32_t m_Size = 0;
    std::unique_ptr<char[]> m_Ptr;
};

class CJSONParser {
public:
    explicit CJSONParser(CJSONTraceBuffer& trace) : m_Trace(trace) {}

    bool tokenize(const char* text, const char* calledBy, int allowDuplicates, int caseFlag);
    void convert(CJSONElement& element, const cJSON* node);

    CJSONBuffer m_Buf;
    CJSONElement m_Parent;
    CJSONTraceBuffer& m_Trace;
};

class CJSONBaseCfg {
public:
    virtual ~CJSONBaseCfg() = default;
    virtual int decode(const CJSONElement* elem, CJSONTraceBuffer& trace) = 0;
    virtual int encode(CJSONElement* elem, CJSONTraceBuffer& trace) = 0;

    // Decodes this record from the whole text (empty name) or from its top-level member of that name.
    int parseBuffer(CJSONParser& parser, const char* text, const std::string& elementName);
    const CJSONElement* decodeElem() const { return mDecodeElem; }

    const CJSONElement* mDecodeElem = nullptr;
    CJSONElement* mEncodeElem = nullptr;
    bool mIsNull = false;
};

template <class T>
class CJSONPrimitiveType : public CJSONBaseCfg {
public:
    explicit CJSONPrimitiveType(std::string name = std::string()) : mName(std::move(name)) {}
    int decode(const CJSONElement* elem, CJSONTraceBuffer& trace) override;
    int encode(CJSONElement* elem, CJSONTraceBuffer& trace) override;
    void setNull()
    {
        m = T();
        mIsNull = true;
    }

    std::string mName;
    T m = T();
};

using CJSONInt = CJSONPrimitiveType<int32_t>;
using CJSONString = CJSONPrimitiveType<std::string>;

extern template class CJSONPrimitiveType<int32_t>;
extern template class CJSONPrimitiveType<std::string>;
