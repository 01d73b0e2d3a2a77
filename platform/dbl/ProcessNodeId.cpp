/*
 * Looks up the pkid of one ProcessNode row by name and holds it as text. Both constructors share
 * lookUp(), one on a connector of its own and one on the caller's, and turn an SQLException into a
 * ProcessNodeIdException.
 */
#include "platform/dbl/ProcessNodeId.h"

#include "platform/dbl/SchemaLoader.h"

namespace dbl::util {

ProcessNodeId::ProcessNodeId(const char* nodeName)
{
    try {
        Connector connector(ROLLBACK_UNCOMMITTED_TRANSACTION);
        lookUp(connector, nodeName);
    } catch (const odbc::SQLException& e) {
        throw ProcessNodeIdException(std::string("ProcessNode lookup failed: ") + e.what());
    }
}

ProcessNodeId::ProcessNodeId(Connector& connector, const char* nodeName)
{
    try {
        lookUp(connector, nodeName);
    } catch (const odbc::SQLException& e) {
        throw ProcessNodeIdException(std::string("ProcessNode lookup failed: ") + e.what());
    }
}

void ProcessNodeId::lookUp(Connector& connector, const char* nodeName)
{
    const std::string name = (nodeName && *nodeName) ? nodeName : SchemaLoader::localHostName();
    // Passes the constructors' handlers unchanged, since they catch SQLException only.
    if (name.empty())
        throw ProcessNodeIdException("The local host name is not known");
    auto query = connector.prepareStatement("SELECT pkid FROM ProcessNode WHERE my_lower(Name) = my_lower(?)");
    query->setString(1, name);
    auto rows = query->executeQuery();
    // Only the first matching row is read.
    if (rows && rows->next())
        mPkid = rows->getString("pkid");
}

} // namespace dbl::util
