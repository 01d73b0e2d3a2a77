/*
 * Loads an XML file whole into memory, parses it with xerces-c and answers lookups on the
 * resulting DOM tree. init must succeed before getRootNode gives a node, and the other lookups
 * start from such nodes. Nodes are plain pointers into the document the helper owns, so they die
 * with the next init that gets as far as releasing it, or with the helper. Names and values are
 * converted between UTF-16 and wide strings on the way in and out.
 */
#include "platform/DOMParserHelper.h"
#include "platform/SafeXmlParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>

using namespace xercesc;

namespace {

// Records errors in a flag instead of throwing, so parse() can return normally on malformed input
// and init has to test failed afterwards. Warnings leave the flag alone.
class QuietErrors : public HandlerBase {
public:
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException&) override { failed = true; }
    void fatalError(const SAXParseException&) override { failed = true; }
    bool failed = false;
};

std::wstring toWide(const XMLCh* text)
{
    std::wstring out;
    if (text == nullptr) return out;
    for (size_t i = 0; text[i] != 0; ++i) {
        char32_t c = text[i];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. Reading text[i + 1] stays within the string, since text[i] is not the
        // terminator. An unpaired surrogate is copied unchanged.
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

std::u16string toXml(const std::wstring& text)
{
    std::u16string out;
    for (wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and lower
        // ten bits DE00.
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

bool readFile(const char* path, std::vector<char>& bytes)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // The size is checked before the buffer is allocated; a file of exactly kMaxFileBytes still
    // passes. Directories, pipes and devices are refused.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<size_t>(st.st_size) <= DOMParserHelper::kMaxFileBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            // One read may return fewer bytes than asked, hence the loop. An error or an early end
            // of file leaves got short, and the whole read then fails.
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ok = got == bytes.size();
    }
    ::close(fd);
    return ok;
}

void collect(DOMNode* parent, const std::u16string& name, std::list<DOMParserNode>& out, bool deep, int& count)
{
    for (DOMNode* n = parent->getFirstChild(); n != nullptr; n = n->getNextSibling()) {
        if (n->getNodeType() != DOMNode::ELEMENT_NODE) continue;
        if (std::u16string(n->getNodeName()) == name) {
            out.push_back(static_cast<DOMElement*>(n));
            ++count;
        }
        // Descends into matching elements too, so nested ones of the same name are also found.
        // Adding a node before its descendants keeps document order.
        if (deep) collect(n, name, out, deep, count);
    }
}

}  // namespace

struct DOMParserHelper::Impl {
    bool initialized = false;
    // Declared before parser, so it is destroyed after the parser that was built with it.
    QuietErrors errors;
    std::unique_ptr<SafeXmlParser> parser;
    DOMDocument* document = nullptr;
};

DOMParserHelper::DOMParserHelper() : m(std::make_unique<Impl>())
{
    try {
        XMLPlatformUtils::Initialize();
        m->initialized = true;
    } catch (...) {
    }
}

DOMParserHelper::~DOMParserHelper()
{
    // The document and the parser have to go before Terminate, which shuts down the xerces runtime
    // they depend on.
    if (m->document != nullptr) m->document->release();
    m->parser.reset();
    if (m->initialized) XMLPlatformUtils::Terminate();
}

int DOMParserHelper::init(const char* path, int)
{
    if (!m->initialized || path == nullptr) return -1;
    // The previous document goes first, so if the file then can't be read or parsed, getRootNode
    // returns null and not the old root.
    if (m->document != nullptr) {
        m->document->release();
        m->document = nullptr;
    }
    std::vector<char> bytes;
    if (!readFile(path, bytes)) return -1;
    try {
        auto parser = std::make_unique<SafeXmlParser>(m->errors);
        m->errors.failed = false;
        // The false leaves the buffer owned by bytes, which must therefore outlive the parse; path
        // serves only as the source's system id.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), path, false);
        parser->parser().parse(source);
        if (m->errors.failed || parser->parser().getDocument() == nullptr) return -1;
        // Adopting moves ownership from the parser to this helper, so every path from here must
        // release doc or store it in m->document.
        DOMDocument* doc = parser->parser().adoptDocument();
        if (doc->getDoctype() != nullptr) {
            doc->release();
            return -1;
        }
        m->document = doc;
        m->parser = std::move(parser);
    } catch (...) {
        return -1;
    }
    return 0;
}

DOMParserNode DOMParserHelper::getRootNode() const
{
    return m->document != nullptr ? m->document->getDocumentElement() : nullptr;
}

std::wstring DOMParserHelper::getNodeName(DOMParserNode node) const
{
    return node != nullptr ? toWide(node->getNodeName()) : std::wstring();
}

int DOMParserHelper::getChildrenOfName(DOMParserNode node, const std::wstring& name, std::list<DOMParserNode>& out,
                                       bool deep) const
{
    if (node == nullptr) return 0;
    // Counts only this call's matches; elements already in out are kept.
    int count = 0;
    collect(node, toXml(name), out, deep, count);
    return count;
}

bool DOMParserHelper::getNodeAttribute(DOMParserNode node, const std::wstring& name, std::wstring& value) const
{
    if (node == nullptr) return false;
    const std::u16string key = toXml(name);
    const DOMAttr* attr = node->getAttributeNode(reinterpret_cast<const XMLCh*>(key.c_str()));
    if (attr == nullptr) return false;
    value = toWide(attr->getValue());
    return true;
}
