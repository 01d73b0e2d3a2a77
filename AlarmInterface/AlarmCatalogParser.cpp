/*
 * Turns catalog bytes held in memory into a Xerces DOM tree that the caller owns, with errors
 * written to stderr. The constructor starts the library and sets up one parser, which borrows the
 * error handler, entity resolver and security manager kept beside it. A parse call feeds that
 * parser, takes the finished tree out of it and resets it for the next document. The destructor
 * shuts the library down last.
 */
#include "AlarmInterface/AlarmCatalogParser.h"

#include <iostream>

#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLGrammarPool.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLString.hpp>

using namespace xercesc;

std::string xmlText(const XMLCh* text)
{
    if (text == nullptr)
        return std::string();
    // The library allocates this buffer, so it goes back through XMLString::release and not
    // through free or delete.
    char* local = XMLString::transcode(text);
    std::string out = local ? local : "";
    XMLString::release(&local);
    return out;
}

void DOMTreeErrorReport::report(const char* kind, const SAXParseException& e)
{
    std::cerr << kind << "\"" << xmlText(e.getSystemId()) << "\", line " << e.getLineNumber() << ", column "
              << e.getColumnNumber() << "\n   Message: " << xmlText(e.getMessage()) << std::endl;
}

void DOMTreeErrorReport::error(const SAXParseException& e)
{
    fSawErrors = true;
    report("Error at file ", e);
}

void DOMTreeErrorReport::fatalError(const SAXParseException& e)
{
    fSawErrors = true;
    report("Fatal Error at file ", e);
}

namespace {

// Every entity the parser asks for resolves to nothing: no file or network
// access on behalf of a document.
class NoEntities : public XMLEntityResolver {
public:
    InputSource* resolveEntity(XMLResourceIdentifier*) override
    {
        static const XMLByte kEmpty[] = {0};
        // The parser deletes the source it is given, hence a new object per call. The false keeps
        // kEmpty out of that deletion, as it is static storage.
        return new MemBufInputSource(kEmpty, 0, "refused-entity", false);
    }
};

} // namespace

CatalogParser::CatalogParser()
{
    try {
        XMLPlatformUtils::Initialize();
        // Set right after Initialize, so the destructor calls Terminate only when there is a
        // successful Initialize to match, even if a later step ends in the catch below.
        mInitialized = true;
        XMLPlatformUtils::recognizeNEL(true);
        mErrorHandler = std::make_unique<DOMTreeErrorReport>();
        mEntityResolver = std::make_unique<NoEntities>();
        mSecurityManager = std::make_unique<SecurityManager>();
        // A document type is looked at only after the parse, so this limit bounds entity expansion
        // until then.
        mSecurityManager->setEntityExpansionLimit(100);
        auto parser = std::make_unique<XercesDOMParser>();
        parser->setErrorHandler(mErrorHandler.get());
        parser->resetDocumentPool();
        parser->setValidationScheme(XercesDOMParser::Val_Never);
        parser->setDoNamespaces(false);
        parser->setDoSchema(false);
        parser->setValidationSchemaFullChecking(false);
        parser->setLoadExternalDTD(false);
        parser->setSkipDTDValidation(true);
        parser->setDisableDefaultEntityResolution(true);
        parser->setXMLEntityResolver(mEntityResolver.get());
        parser->setSecurityManager(mSecurityManager.get());
        parser->setCreateEntityReferenceNodes(false);
        // Stored as the last step: ok() tests mParser and so turns true only once the whole set-up
        // has succeeded.
        mParser = std::move(parser);
    } catch (const XMLException& e) {
        std::cerr << "Error during Xerces-c Initialization.\n  Exception message:" << xmlText(e.getMessage())
                  << std::endl;
        mParser.reset();
    }
}

CatalogParser::~CatalogParser()
{
    // The parser holds plain pointers to the three helpers and therefore goes before them. These
    // library objects must be gone before Terminate.
    mParser.reset();
    mSecurityManager.reset();
    mEntityResolver.reset();
    mErrorHandler.reset();
    if (mInitialized)
        XMLPlatformUtils::Terminate();
}

DOMDocument* CatalogParser::parse(const char* bytes, size_t length, const std::string& systemId)
{
    if (!mParser)
        return nullptr;
    DOMDocument* document = nullptr;
    try {
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), length, systemId.c_str(), false);
        mErrorHandler->resetErrors();
        mParser->parse(source);
        document = mParser->getDocument();
        // Adopting moves the tree out of the parser's pool. Without it resetDocumentPool below
        // would free the document that is returned.
        if (document != nullptr)
            document = mParser->adoptDocument();
    } catch (const XMLException& e) {
        std::cerr << "An error occurred during parsing\n   Message: " << xmlText(e.getMessage()) << std::endl;
    } catch (const DOMException& e) {
        std::cerr << "\nDOM Error during parsing: '" << systemId << "'\nDOMException code is:  " << e.code
                  << std::endl;
        XMLCh message[2048];
        // The limit of 2047 leaves one of the 2048 characters for the terminator.
        if (DOMImplementation::loadDOMExceptionMsg(e.code, message, 2047))
            std::cerr << "Message is: " << xmlText(message) << std::endl;
    } catch (...) {
        std::cerr << "An error occurred during parsing\n " << std::endl;
    }
    mErrorHandler->resetErrors();
    mParser->resetDocumentPool();
    if (document != nullptr && document->getDoctype() != nullptr) {
        std::cerr << "Alarm catalog \"" << systemId << "\" refused: document type declarations are not allowed"
                  << std::endl;
        // The tree was already adopted, so nobody else would free it on this path.
        document->release();
        return nullptr;
    }
    return document;
}
