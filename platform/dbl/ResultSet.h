#pragma once
// Rows of one query, read by column name without regard to letter case.
// The rows are fetched whole when the query runs, so a result set outlives
// its statement and its connector. A NULL column reads as the empty text,
// 0 or false; a column that should hold a number and does not is an error.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dbl/SQLException.h"

namespace odbc {

class ResultSet {
public:
    using Row = std::vector<std::optional<std::string>>;

    ResultSet(std::vector<std::string> columnNames, std::vector<Row> rows);

    // Steps to the next row; false after the last one.
    bool next();
    bool isBeforeFirst() const { return mCursor < 0; }
    bool isAfterLast() const { return mCursor >= static_cast<long>(mRows.size()); }
    size_t rowCount() const { return mRows.size(); }

    int getColumnCount() const { return static_cast<int>(mNames.size()); }
    std::string getColumnName(int column) const;   // counted from 1
    int findColumn(const std::string& name) const; // counted from 1; throws when unknown

    std::string getString(const std::string& column) const { return getString(findColumn(column)); }
    int getInt(const std::string& column) const { return getInt(findColumn(column)); }
    long long getLong(const std::string& column) const { return getLong(findColumn(column)); }
    bool getBoolean(const std::string& column) const { return getBoolean(findColumn(column)); }
    bool isNull(const std::string& column) const { return isNull(findColumn(column)); }

    std::string getString(int column) const;
    int getInt(int column) const;
    long long getLong(int column) const;
    bool getBoolean(int column) const;
    bool isNull(int column) const;

    // True when the last column read was NULL.
    bool wasNull() const { return mWasNull; }

private:
    const std::optional<std::string>& cell(int column) const;

    std::vector<std::string> mNames;
    std::unordered_map<std::string, int> mIndex;   // lower-case name -> column from 1
    std::vector<Row> mRows;
    long mCursor = -1;
    mutable bool mWasNull = false;
};

} // namespace odbc

namespace dbl {

// May be empty; an empty holder counts as no rows.
using XResultSetPtr = std::shared_ptr<odbc::ResultSet>;

} // namespace dbl
