/*
 * Pulls the contact text out of an application's XML and returns it as one UTF-8 string. The raw
 * bytes are cut down to the markup and checked for a document type, then parsed, and only a parse
 * without errors reaches the walk over the tree. When parsing fails the result is empty, just as
 * for data without a value, so only the log tells the two apart. Each call initializes and
 * releases the XML library itself.
 */
#include "server/lines/RedirectXml.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include "platform/SafeXmlParser.h"

using namespace xercesc;

namespace redirectxml {

namespace {

// Records parse errors instead of throwing them, so that the parse returns normally and the caller
// decides by looking at failed. Warnings leave it untouched.
class Errors : public HandlerBase {
public:
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException& e) override { keep(e); }
    void fatalError(const SAXParseException& e) override { keep(e); }
    bool failed = false;
    std::string message;

private:
    void keep(const SAXParseException& e)
    {
        if (failed) return;
        failed = true;
        message = utf8(e.getMessage());
    }

public:
    static std::string utf8(const XMLCh* text)
    {
        if (!text) return std::string();
        TranscodeToStr out(text, "UTF-8");
        return std::string(reinterpret_cast<const char*>(out.str()), out.length());
    }
};

// Null and non-element nodes never match, so blank text between elements is passed over. The whole
// name is compared, prefix included: x:data is not data.
bool named(const DOMNode* n, const char* name)
{
    if (!n || n->getNodeType() != DOMNode::ELEMENT_NODE) return false;
    return Errors::utf8(n->getNodeName()) == name;
}

std::string textOf(const DOMNode* n) { return Errors::utf8(n->getTextContent()); }

std::string walk(const DOMDocument* doc, const Log& log)
{
    const DOMElement* root = doc->getDocumentElement();
    if (!named(root, "data")) {
        log(kRootLogMask, "Redirect: Found the Root Node with incorrect node name");
        return std::string();
    }
    log(kRootLogMask, "Redirect: Found the Root Node with correct node name");
    const DOMNode* item = root->getFirstChild();
    while (item && !named(item, "item")) item = item->getNextSibling();
    if (!item) return std::string();
    bool type = false, operation = false, protocol = false;
    std::string out;
    // The flags are set as the children go by and never cleared: type, operation, protocol, value
    // a, value b gives ab, while a value ahead of protocol is dropped. Texts must match exactly,
    // blanks included.
    for (const DOMNode* n = item->getFirstChild(); n; n = n->getNextSibling()) {
        if (named(n, "type") && textOf(n) == "contact")
            type = true;
        else if (named(n, "operation") && textOf(n) == "append")
            operation = true;
        else if (named(n, "protocol") && textOf(n) == "SIP")
            protocol = true;
        else if (named(n, "value") && type && operation && protocol)
            out += textOf(n);
    }
    return out;
}

// The text from the first "<" to its end; none without a "<".
std::string trimmed(const unsigned char* data, size_t length)
{
    // Both searches stay inside this bound. With length 12, a zero at offset 10 and the first < at
    // 3, n is 10 and the result is the 7 bytes from 3 to 9.
    const size_t bounded = std::min(length, kAreaBytes);
    const auto* end = static_cast<const unsigned char*>(std::memchr(data, 0, bounded));
    const size_t n = end ? static_cast<size_t>(end - data) : bounded;
    const auto* open = static_cast<const unsigned char*>(std::memchr(data, '<', n));
    if (!open) return std::string();
    return std::string(reinterpret_cast<const char*>(open), n - static_cast<size_t>(open - data));
}

bool declaresDocumentType(const std::string& text) { return text.find("<!DOCTYPE") != std::string::npos; }

}  // namespace

std::string extractContactValue(const unsigned char* data, size_t length, const Log& log)
{
    if (!data || length == 0) return std::string();
    const std::string text = trimmed(data, length);
    if (text.empty()) return std::string();
    if (declaresDocumentType(text)) {
        log(kParseLogMask, "Redirect: Error during parsing, exception message is: document type declarations are not accepted");
        return std::string();
    }
    try {
        // Xerces counts its initializations, so a successful one needs exactly one Terminate
        // below. The early return in the handler skips it because nothing was initialized.
        XMLPlatformUtils::Initialize();
    } catch (const XMLException& e) {
        log(kParseLogMask, "Redirect: Error during Xerces-c Initialization. Exception message: " + Errors::utf8(e.getMessage()));
        return std::string();
    }
    // Declared outside the block because it must outlive it: the parser, its document and the
    // error handler have to be gone before Terminate takes the library down.
    std::string out;
    {
        Errors errors;
        SafeXmlParser safe(errors);
        XercesDOMParser& parser = safe.parser();
        try {
            MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "5678", false);
            parser.parse(source);
            const DOMDocument* doc = parser.getDocument();
            // Errors are tested first because the parser can still hand out a partial document
            // after one.
            if (errors.failed)
                log(kParseLogMask, "Redirect: Error during parsing, exception message is: " + errors.message);
            else if (!doc)
                log(kParseLogMask, "Redirect: Failed to get doc.");
            else if (doc->getDoctype())
                log(kParseLogMask, "Redirect: Error during parsing, exception message is: document type declarations are not accepted");
            else
                out = walk(doc, log);
        } catch (const XMLException& e) {
            log(kParseLogMask, "Redirect: Error during parsing, exception message is: " + Errors::utf8(e.getMessage()));
        } catch (const DOMException& e) {
            log(kParseLogMask, "Redirect: Error during parsing, DOMException code is: " + std::to_string(e.code));
            if (e.getMessage()) log(kParseLogMask, "Redirect:    DOMException message is: " + Errors::utf8(e.getMessage()));
        } catch (...) {
            // Swallowed so that control still reaches Terminate and the redirect goes on without
            // the text.
            log(kParseLogMask, "Redirect: Unexpected exception during parsing:");
        }
    }
    try {
        XMLPlatformUtils::Terminate();
    } catch (const XMLException& e) {
        log(kParseLogMask, "RedirectCall: Error during Xerces-c Release. Exception message: " + Errors::utf8(e.getMessage()));
    }
    return out;
}

}  // namespace redirectxml
