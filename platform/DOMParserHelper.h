#pragma once
// A small reader of XML files over xerces-c: parse a file, find its root,
// the children of an element by name, and attribute values as wide text.
// Documents are read without DTDs or external entities; one that declares a
// document type is refused.

#include <list>
#include <memory>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

using DOMParserNode = xercesc::DOMElement*;

class DOMParserHelper {
public:
    DOMParserHelper();
    ~DOMParserHelper();
    DOMParserHelper(const DOMParserHelper&) = delete;
    DOMParserHelper& operator=(const DOMParserHelper&) = delete;

    // Parses the file; 0 on success, -1 when it can't be read or isn't
    // well-formed XML. options is unused.
    int init(const char* path, int options);
    // The document element, or null.
    DOMParserNode getRootNode() const;
    std::wstring getNodeName(DOMParserNode node) const;
    // Appends the elements of that name under node in document order: its
    // children, or every descendant when deep. The number appended.
    int getChildrenOfName(DOMParserNode node, const std::wstring& name, std::list<DOMParserNode>& out,
                          bool deep) const;
    // The attribute's value; false and value unchanged when it is absent.
    bool getNodeAttribute(DOMParserNode node, const std::wstring& name, std::wstring& value) const;

    // Largest file read (bytes).
    static constexpr size_t kMaxFileBytes = 4u << 20;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
