#include "db/dBProcs.h"

void dBProcs::traceDetail(const std::string& text)
{
    traceLine(false, [&](CtiLogStream& out) { out << text; });
}

void dBProcs::traceError(const std::string& text)
{
    traceLine(true, [&](CtiLogStream& out) { out << text; });
}

bool dBProcs::readOneText(const char* name, const std::string& sql, const std::string& value, const char* column,
                          std::string& out)
{
    dbl::Connector c(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
    auto stmt = c.prepareStatement(sql);
    stmt->setString(1, value);
    traceQuery(name, *stmt);
    dbl::XResultSetPtr rs = c.executeQuery(stmt);
    if (!rs || !rs->next()) return false;
    out = rs->getString(column);
    return true;
}
