#pragma once
// Steps shared by the device, line, profile and remote-destination
// procedures: their trace lines, their failure handling, and the one way a
// result row becomes a line record.

#include <initializer_list>
#include <string>
#include <vector>

#include "db/dBProcs.h"
#include "platform/dbl/DblUtil.h"

namespace dbdev {

void traceDetailed(dBProcs& procs, const std::string& line);
void traceError(dBProcs& procs, const std::string& line);
// A detailed line: the prefix, then the statement with its bound values.
void traceStatement(dBProcs& procs, const std::string& prefix, const odbc::PreparedStatement& statement);

// Runs one procedure's work. A database failure becomes the error line
// sqlText + the failure's text, any other failure the error line
// unknownText; both give false.
template <class Body>
bool guarded(dBProcs& procs, const char* sqlText, const char* unknownText, Body&& body)
{
    try {
        return body();
    } catch (const odbc::SQLException& e) {
        traceError(procs, std::string(sqlText) + e.what());
    } catch (...) {
        traceError(procs, unknownText);
    }
    return false;
}

// Runs a query whose markers take the values in order, traced under the
// procedure's name as a query trace.
dbl::XResultSetPtr keyedQuery(dBProcs& procs, dbl::Connector& connector, const char* name, const std::string& sql,
                              std::initializer_list<std::string> values);

template <unsigned N>
void setWide(CCtiApiUnicodeString<N>& field, const std::string& utf8)
{
    field = dbl::util::toUCS2(utf8).c_str();
}

// Longer device names are refused, not cut.
inline constexpr size_t kMaxDeviceName = 128;
std::string tooLongName(const std::string& name);

std::string withoutBackslashes(const std::string& text);
// Integer columns read as the unsigned 32-bit values they stand for.
uint32_t getUnsigned(const odbc::ResultSet& row, const char* alias);
// Text holding a decimal number; empty or anything else gives 0.
uint32_t decimalOrZero(const std::string& text);

// The CTI id of a profile line, in wrapping unsigned arithmetic: intercom
// and conference lines count down from the block's top, all others up from
// its bottom. usage is a pattern usage or a cached line's usage, whose 1
// marks an intercom line.
uint32_t profileLineId(uint32_t index, uint32_t base, uint32_t deviceCtiId, uint32_t usage);

// Where a line's id comes from, and which aliases carry its label.
enum class LineId { Stored, Profile };
enum class LineLabels { Label, Text };

// The select list of the line row mapping; the joins from DeviceNumPlanMap
// (alias DNPM) to the line's tables; the same without the join to NumPlan.
extern const char* const kLineColumns;
extern const char* const kLineJoins;
extern const char* const kLineDetailJoins;

// One result row as a fresh line record; false when the row carries no
// directory number.
bool readLineRow(const odbc::ResultSet& row, LineId id, LineLabels labels, CtiDBLineInfo& line);

// Fills a line list row by row, counting lines and keeping the highest
// index of the plain lines.
struct LineListBuilder {
    std::vector<CtiDBLineInfo>& lines;
    int32_t count = 0;
    uint32_t highestPlainIndex = 0;

    void start() { lines.clear(); count = 0; highestPlainIndex = 0; }
    void add(const odbc::ResultSet& row, LineId id, LineLabels labels);
};

} // namespace dbdev
