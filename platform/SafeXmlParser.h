#pragma once
// A xerces-c DOM parser for documents from outside: no DTD is read or
// validated, every entity resolves to nothing and entity expansion is
// bounded, so a document never reaches a file or the network. xerces-c must
// be initialised while one lives.

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

class SafeXmlParser {
public:
    explicit SafeXmlParser(xercesc::ErrorHandler& errors)
    {
        mSecurity.setEntityExpansionLimit(100);
        mParser.setErrorHandler(&errors);
        mParser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
        mParser.setDoNamespaces(false);
        mParser.setDoSchema(false);
        mParser.setLoadExternalDTD(false);
        mParser.setSkipDTDValidation(true);
        mParser.setDisableDefaultEntityResolution(true);
        mParser.setXMLEntityResolver(&mEntities);
        mParser.setSecurityManager(&mSecurity);
        mParser.setCreateEntityReferenceNodes(false);
    }
    SafeXmlParser(const SafeXmlParser&) = delete;
    SafeXmlParser& operator=(const SafeXmlParser&) = delete;

    xercesc::XercesDOMParser& parser() { return mParser; }

private:
    class NoEntities : public xercesc::XMLEntityResolver {
    public:
        xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier*) override
        {
            static const XMLByte kEmpty[] = {0};
            return new xercesc::MemBufInputSource(kEmpty, 0, "refused-entity", false);
        }
    };

    NoEntities mEntities;
    xercesc::SecurityManager mSecurity;
    xercesc::XercesDOMParser mParser;   // last: made after what it uses, gone before it
};
