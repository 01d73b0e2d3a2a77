#include "db/dBProcs.h"

void dBProcs::traceDetail(const std::string& text)
{
    CtiTrace.mSdiTraceDetailed = true;
    CtiTrace << text;
    WriteTraceToFile(CtiTrace);
}

void dBProcs::traceError(const std::string& text)
{
    CtiTrace.mSdiTraceError = true;
    CtiTrace << text;
    WriteTraceToFile(CtiTrace);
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
