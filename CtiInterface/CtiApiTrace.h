#pragma once
// One line of readable trace text for any CTI API object.

#include <ostream>
#include <string>

class CCtiApiObject;

class CCtiInterface {
public:
    // Writes the object's text into out: 1 when a kind function recognised
    // the object's id, 0 otherwise. Most texts end with a NUL character; what
    // follows it is never seen in a trace line.
    static int GetTraceInfo(const CCtiApiObject* object, std::ostream& out);
};

// The text as a trace line shows it: up to the first NUL.
std::string ctiApiTraceText(const CCtiApiObject* object);
