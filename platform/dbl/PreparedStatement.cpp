/*
 * Runs one SQL text with bound values on an ODBC statement handle that is either taken from those
 * the connection keeps or prepared afresh. The setters only fill a list of parameters; run() binds
 * that list and executes, and executeQuery, executeUpdate and execute each read the outcome their
 * own way. Values stay set from one run to the next until they are overwritten or cleared. On
 * destruction the handle goes back to the connection, unless its last run failed partway.
 */
#include "platform/dbl/PreparedStatement.h"

#include "platform/dbl/DblUtil.h"
#include "platform/dbl/OdbcHandles.h"
#include "platform/dbl/SqlText.h"

namespace odbc {

PreparedStatement::PreparedStatement(const std::shared_ptr<dbl::detail::Connection>& connection, const std::string& sql)
    : mConnection(connection), mSql(sql)
{
    // Called even when a kept handle is found below, because it also sets mCountsChanges, which
    // executeUpdate needs. Handles are looked up and kept under the caller's text, not under the
    // adapted one.
    const std::string text = dbl::detail::adaptPrepared(sql, mConnection->driver(), mCountsChanges);
    if (const auto kept = mConnection->takePrepared(sql)) {
        mStatement = std::make_unique<dbl::detail::Statement>(mConnection, kept->handle);
        mParams.resize(kept->params);
        return;
    }
    mStatement = std::make_unique<dbl::detail::Statement>(mConnection);
    mConnection->countPrepare();
    std::u16string wide = dbl::detail::toWide(text);
    // A throw from here on leaves the constructor, so the destructor does not run and the new
    // handle is freed by Statement instead of being kept.
    mStatement->check(SQLPrepareW(mStatement->handle(), dbl::detail::wideData(wide), static_cast<SQLINTEGER>(wide.size())),
                      "SQLPrepare");
    SQLSMALLINT count = 0;
    mStatement->check(SQLNumParams(mStatement->handle(), &count), "SQLNumParams");
    mParams.resize(count);
}

PreparedStatement::~PreparedStatement()
{
    // release() comes first so that Statement does not free a handle the connection now holds. The
    // parameter count goes with it, which spares the next taker the SQLNumParams call.
    if (mStatement && mReusable)
        mConnection->keepPrepared(mSql, {mStatement->release(), static_cast<SQLSMALLINT>(mParams.size())});
}

PreparedStatement::Param& PreparedStatement::slot(int index)
{
    if (index < 1 || index > static_cast<int>(mParams.size()))
        throw SQLException("Parameter index " + std::to_string(index) + " out of range (statement has "
                               + std::to_string(mParams.size()) + ")",
                           "07009");
    Param& p = mParams[index - 1];
    // Starts from a fresh Param so that a null, secret or type left by an earlier setter cannot
    // carry over into the new value.
    p = Param();
    p.set = true;
    return p;
}

void PreparedStatement::setString(int index, const std::string& value) { slot(index).text = value; }

void PreparedStatement::setSecretString(int index, const std::string& value)
{
    Param& p = slot(index);
    p.text = value;
    p.secret = true;
}

void PreparedStatement::setLong(int index, long long value)
{
    Param& p = slot(index);
    p.type = Type::Integer;
    p.number = value;
}

void PreparedStatement::setBoolean(int index, bool value)
{
    Param& p = slot(index);
    p.type = Type::Boolean;
    p.number = value ? 1 : 0;
}

void PreparedStatement::setNumber(int index, const std::string& text)
{
    long long value = 0;
    if (!dbl::util::parseInteger(text, value)) {
        // Cleared directly, since slot() would mark the parameter as set. An earlier good value is
        // dropped too, so run() stops with 07002 instead of using it. An index out of range is
        // passed over and still ends in the 22018 error.
        if (index >= 1 && index <= static_cast<int>(mParams.size()))
            mParams[index - 1] = Param();   // a statement with a refused value does not run
        throw SQLException("Parameter " + std::to_string(index) + " is not a number", "22018");
    }
    setLong(index, value);
}

void PreparedStatement::setNull(int index, Type type)
{
    Param& p = slot(index);
    p.type = type;
    p.null = true;
}

void PreparedStatement::clearParameters()
{
    // The number of slots stays as the statement needs it; each one must be set again before the
    // next run.
    for (Param& p : mParams)
        p = Param();
}

std::string PreparedStatement::traceText() const
{
    // With 5 bound first and nothing second, "a = ? AND b = ?" is shown as "a = 5 AND b = ?".
    return dbl::sql::replaceMarkers(mSql, [this](int index) -> std::string {
        if (index > static_cast<int>(mParams.size()) || !mParams[index - 1].set)
            return "?";
        const Param& p = mParams[index - 1];
        if (p.null)
            return "NULL";
        if (p.secret)
            return "'***'";
        if (p.type == Type::Text)
            return dbl::sql::quoteLiteral(p.text);
        if (p.type == Type::Boolean)
            return p.number ? "TRUE" : "FALSE";
        return std::to_string(p.number);
    });
}

void PreparedStatement::run()
{
    // Checked before the handle is touched, so a forgotten parameter does not cost the connection
    // its prepared handle.
    for (size_t i = 0; i < mParams.size(); ++i)
        if (!mParams[i].set)
            throw SQLException("Parameter " + std::to_string(i + 1) + " is not set", "07002");

    // Kept again only once it has run through: after a failure the driver's
    // handle may be left unusable (a connection lost, a statement aborted).
    mReusable = false;
    const SQLHSTMT stmt = mStatement->handle();
    // A cursor left open by the previous run would block a new execute, and the old bindings still
    // point into that run's buffers, which are gone.
    mStatement->close();
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);

    // Buffers stay in place until SQLExecute has read them.
    std::vector<std::u16string> texts(mParams.size());
    // Sized in full before the loop: SQLBindParameter stores addresses, and a vector that grew
    // later would move its elements away from them.
    std::vector<SQLBIGINT> numbers(mParams.size());
    std::vector<unsigned char> bits(mParams.size());
    std::vector<SQLLEN> indicators(mParams.size());
    for (size_t i = 0; i < mParams.size(); ++i) {
        const Param& p = mParams[i];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc;
        if (p.null) {
            indicators[i] = SQL_NULL_DATA;
            // The null is bound with the SQL type the caller named, so the driver sees the same
            // kind of parameter as for a real value. No data buffer is needed, as the indicator
            // alone says NULL.
            const SQLSMALLINT sqlType = p.type == Type::Integer ? SQL_BIGINT
                                        : p.type == Type::Boolean ? SQL_BIT : SQL_WVARCHAR;
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR, sqlType, 1, 0, nullptr, 0, &indicators[i]);
        } else if (p.type == Type::Text) {
            texts[i] = dbl::util::toUTF16(p.text);
            // The length is in bytes while the column size below counts UTF-16 units: "abc" gives
            // 6 and 3. Empty text has length 0 but size 1, because ODBC drivers may refuse a size
            // of 0.
            indicators[i] = static_cast<SQLLEN>(texts[i].size() * sizeof(char16_t));
            const SQLULEN size = texts[i].empty() ? 1 : texts[i].size();
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, size, 0,
                                  texts[i].data(), indicators[i], &indicators[i]);
        } else if (p.type == Type::Boolean) {
            bits[i] = static_cast<unsigned char>(p.number);
            indicators[i] = 0;
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &bits[i], 0, &indicators[i]);
        } else {
            numbers[i] = p.number;
            indicators[i] = 0;
            // 19 is the number of decimal digits in the largest 64-bit integer.
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &numbers[i], 0,
                                  &indicators[i]);
        }
        mStatement->check(rc, "SQLBindParameter");
    }
    mStatement->check(SQLExecute(stmt), "SQLExecute");
}

dbl::XResultSetPtr PreparedStatement::executeQuery()
{
    run();
    dbl::XResultSetPtr rows = mStatement->fetchAll();
    // Set only after the rows are read, so a failure during the fetch also keeps the handle from
    // being used again.
    mReusable = true;
    return rows;
}

int PreparedStatement::executeUpdate()
{
    run();
    // The statement's own count is read before its cursor is closed, the connection's after. The
    // latter tells of the last change on the connection, so no other changing statement may run in
    // between.
    int rows = mCountsChanges ? 0 : mStatement->rowsChanged();
    mStatement->close();
    if (mCountsChanges)
        rows = mConnection->lastChanges();
    mReusable = true;
    return rows;
}

bool PreparedStatement::execute()
{
    run();
    // Asked before close(), while the result is still there to describe.
    const bool rows = mStatement->hasResultColumns();
    mStatement->close();
    mReusable = true;
    return rows;
}

} // namespace odbc
