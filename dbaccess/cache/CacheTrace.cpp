#include "dbaccess/cache/CacheTrace.h"

#include "platform/dbl/Connector.h"
#include "platform/dbl/SQLException.h"

namespace dbaccess {

void traceText(CtiLogStream& trace, Level level, const std::string& text)
{
    traceLine(trace, level, [&](CtiLogStream& t) { t << text; });
}

void traceReturned(CtiLogStream& trace, const std::string& literal, bool result)
{
    traceLine(trace, Level::Error, [&](CtiLogStream& t) { t << literal << flag(result); });
}

FailureTexts failureTexts(const std::string& qualifiedName)
{
    return {qualifiedName + " - ERROR SQLException - ", qualifiedName + " - Unknown SQLException - "};
}

std::string queryTraceLine(const std::string& qualifiedName, const std::string& sql)
{
    return qualifiedName + " - SQL Query \x96 " + sql;
}

bool runFillQuery(CtiLogStream& trace, const std::string& qualifiedName, const std::string& sql, QueryTrace how,
                  const FailureTexts& failure, const RowReader& onRow)
{
    try {
        if (how == QueryTrace::Standard) traceText(trace, Level::Detailed, queryTraceLine(qualifiedName, sql));
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rows = connector.executeQuery(sql);
        while (rows && rows->next())
            if (!onRow(*rows)) return false;
        return true;
    } catch (const odbc::SQLException& e) {
        traceText(trace, Level::Error, failure.sqlFailure + e.what());
    } catch (...) {
        traceText(trace, Level::Error, failure.unknownFailure);
    }
    return false;
}

uint32_t getUnsigned(const odbc::ResultSet& row, const char* column)
{
    return static_cast<uint32_t>(row.getLong(column));
}

}  // namespace dbaccess
