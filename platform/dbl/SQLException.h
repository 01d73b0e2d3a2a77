/*
 * Carries a database failure as a message together with its SQLSTATE and the driver's error
 * number.
 */
#pragma once
// The one failure type of the database layer.

#include <stdexcept>
#include <string>

namespace odbc {

class SQLException : public std::runtime_error {
public:
    // An error raised with a message alone has an empty state and number 0, so callers that test
    // them must allow for that.
    explicit SQLException(const std::string& message, const std::string& sqlState = std::string(),
                          int nativeError = 0)
        : std::runtime_error(message), mSqlState(sqlState), mNativeError(nativeError) {}

    std::string getMessage() const { return what(); }
    const std::string& getSQLState() const { return mSqlState; }
    int getErrorCode() const { return mNativeError; }

private:
    std::string mSqlState;
    int mNativeError;
};

} // namespace odbc
