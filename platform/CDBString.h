#pragma once
// One change record of the configuration database's change notification:
// top-level elements ("<table>devicepool</table>", "action", "time"), then the
// old image behind the marker "<old>" and the new image behind "<new>", one
// element per column. Column values carry "&lt;", "&gt;" and "&amp;" escaped.
// The change-notification client hands these out by value, one per change.

#include <string>

class CDBString : public std::string {
public:
    CDBString() = default;
    CDBString(const std::string& text) : std::string(text) {}
    CDBString(const char* text) : std::string(text ? text : "") {}
    virtual ~CDBString() = default;

    // Raw text between "<tag>" found from start and the next "</tag>";
    // "<notfound>" without the opening tag, empty without the closing one.
    std::string getValue(const std::string& tag, size_t start = 0) const;
    // Decoded column of the old image; empty when the image or column is missing.
    std::string getOldValue(const std::string& column) const;
    std::string getOldValue(const char* column) const { return getOldValue(std::string(column ? column : "")); }
    // Decoded column of the new image, else of the old image when the new
    // image lacks it; empty without a new image.
    std::string getNewValue(const std::string& column) const;
    std::string getNewValue(const char* column) const { return getNewValue(std::string(column ? column : "")); }

    static const std::string kNotFound;

private:
    std::string imageValue(const char* marker, const std::string& column) const;
};
