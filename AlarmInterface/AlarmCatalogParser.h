#pragma once
// The one non-validating DOM parser of the alarm catalogs. Documents are read
// with DTD loading and external entities off; a document that declares a
// document type is refused, so no entity of any kind is expanded.

#include <memory>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>

class DOMTreeErrorReport : public xercesc::ErrorHandler {
public:
    ~DOMTreeErrorReport() override = default;
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& e) override;
    void fatalError(const xercesc::SAXParseException& e) override;
    void resetErrors() override { fSawErrors = false; }
    bool getSawErrors() const { return fSawErrors; }

private:
    void report(const char* kind, const xercesc::SAXParseException& e);
    bool fSawErrors = false;
};

class CatalogParser {
public:
    // Initialises the XML library; ok() is false when that failed.
    CatalogParser();
    ~CatalogParser();
    CatalogParser(const CatalogParser&) = delete;
    CatalogParser& operator=(const CatalogParser&) = delete;

    bool ok() const { return mParser != nullptr; }
    // The parsed document, owned by the caller; null when nothing was built,
    // the document declares a document type, or parsing threw.
    xercesc::DOMDocument* parse(const char* bytes, size_t length, const std::string& systemId);

private:
    bool mInitialized = false;
    std::unique_ptr<DOMTreeErrorReport> mErrorHandler;
    std::unique_ptr<xercesc::XMLEntityResolver> mEntityResolver;
    std::unique_ptr<xercesc::SecurityManager> mSecurityManager;
    std::unique_ptr<xercesc::XercesDOMParser> mParser;
};

// A text of the XML library in the local 8-bit character set.
std::string xmlText(const XMLCh* text);
