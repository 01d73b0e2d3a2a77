#pragma once
// The pkid of a node's ProcessNode row, found by the node's name without
// regard to letter case; without a name, the local node (this host's name).
// Empty when no row matches; a database failure throws ProcessNodeIdException.

#include <stdexcept>
#include <string>

#include "platform/dbl/Connector.h"

namespace dbl::util {

class ProcessNodeIdException : public std::runtime_error {
public:
    explicit ProcessNodeIdException(const std::string& message) : std::runtime_error(message) {}
    std::string getMessage() const { return what(); }
};

class ProcessNodeId {
public:
    explicit ProcessNodeId(const char* nodeName = nullptr);
    ProcessNodeId(Connector& connector, const char* nodeName = nullptr);

    const std::string& str() const { return mPkid; }
    const char* c_str() const { return mPkid.c_str(); }
    bool empty() const { return mPkid.empty(); }
    operator const std::string&() const { return mPkid; }

private:
    void lookUp(Connector& connector, const char* nodeName);

    std::string mPkid;
};

} // namespace dbl::util
