#include "db/QlmxTables.h"

#include "db/DbRecords.h"

const QlmxTables& QlmxTables::of(bool endUser)
{
    static const QlmxTables kEndUser{"enduserqlmxmap", "enduserqlmxmapdynamic", "fkenduserqlmxmap", "fkenduser",
                                     "enduser", "userid"};
    static const QlmxTables kApplicationUser{"applicationuserqlmxmap", "applicationuserqlmxmapdynamic",
                                             "fkapplicationuserqlmxmap", "fkapplicationuser", "applicationuser",
                                             "name"};
    return endUser ? kEndUser : kApplicationUser;
}

std::string QlmxTables::release(const std::string& condition) const
{
    return std::string("UPDATE ") + dynamic + " SET fkprocessnode = NULL, userstate = " +
           std::to_string(qlmx::UserState_Free) + " WHERE " + condition +
           " AND userstate <> " + std::to_string(qlmx::UserState_CertCompromised);
}

std::string QlmxTables::ofInstance() const
{
    return std::string(mapKey) + " IN (SELECT pkid FROM " + map + " WHERE instanceid = ?)";
}
