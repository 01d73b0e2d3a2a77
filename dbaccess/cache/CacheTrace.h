#pragma once
// How the caches trace and run their fill queries. A trace line is built
// into the cache's own stream and written at once at one level. A fill
// query runs on a connector of its own that rolls back what it left open,
// is traced before it runs, hands each row to the caller, and turns any
// exception into the step's failure line; rows stored before it stay.

#include <functional>
#include <string>

#include "SDITrace/CtiLogStream.h"
#include "platform/dbl/ResultSet.h"

namespace dbaccess {

// The process the caches' trace lines name.
constexpr const char* kCacheProcessName = "CTIDbAccess";

enum class Level { Error, Detailed };

// One trace line at the level; a detailed line is built only when it
// will be written.
template <class Build>
void traceLine(CtiLogStream& trace, Level level, Build&& build)
{
    if (level == Level::Detailed && !WillTraceDetailed(trace)) return;
    (level == Level::Error ? trace.mSdiTraceError : trace.mSdiTraceDetailed) = true;
    build(trace);
    WriteTraceToFile(trace);
}
void traceText(CtiLogStream& trace, Level level, const std::string& text);

// A bool as the traces print it.
inline int flag(bool value) { return value ? 1 : 0; }

// A step's closing line: the name with " returned " (or the step's own
// literal), then the result.
void traceReturned(CtiLogStream& trace, const std::string& literal, bool result);

// The texts a failing step traces: sqlFailure is followed by the
// exception's text, unknownFailure stands alone.
struct FailureTexts {
    std::string sqlFailure;
    std::string unknownFailure;
};
// The usual pair: the name, then " - ERROR SQLException - " or
// " - Unknown SQLException - ".
FailureTexts failureTexts(const std::string& qualifiedName);

// What a fill query traces before it runs: nothing, or the name with
// " - SQL Query ", the byte 0x96, a blank and the text.
enum class QueryTrace { None, Standard };
std::string queryTraceLine(const std::string& qualifiedName, const std::string& sql);

// Runs sql and gives each row to onRow until it answers false; true when
// the rows were read to the end, false when onRow stopped them or after an
// exception (traced with the texts given).
typedef std::function<bool(const odbc::ResultSet&)> RowReader;
bool runFillQuery(CtiLogStream& trace, const std::string& qualifiedName, const std::string& sql, QueryTrace how,
                  const FailureTexts& failure, const RowReader& onRow);
// The same for a reader that takes every row.
template <class F>
RowReader everyRow(F f)
{
    return [f](const odbc::ResultSet& row) {
        f(row);
        return true;
    };
}

// A column read as an unsigned number (null reads as 0).
uint32_t getUnsigned(const odbc::ResultSet& row, const char* column);

}  // namespace dbaccess
