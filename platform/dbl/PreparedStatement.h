#pragma once
// A statement of fixed text with bound parameters, counted from 1. Values
// never become part of the statement's text; traceText() shows them in place
// for query traces only, and a value bound as secret shows as "'***'".

#include <memory>
#include <string>
#include <vector>

#include "platform/dbl/ResultSet.h"

namespace dbl {
class Connector;
namespace detail {
class Connection;
class Statement;
}
}

namespace sp {
template <typename T>
using counted_ptr = std::shared_ptr<T>;
}

namespace odbc {

class PreparedStatement {
public:
    enum class Type { Text, Integer, Boolean };

    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    void setString(int index, const std::string& value);
    void setSecretString(int index, const std::string& value);
    void setInt(int index, int value) { setLong(index, value); }
    void setLong(int index, long long value);
    void setBoolean(int index, bool value);
    // A number given as text: anything but a decimal integer throws, and the
    // statement is not run.
    void setNumber(int index, const std::string& text);
    void setNull(int index, Type type = Type::Text);
    void clearParameters();

    dbl::XResultSetPtr executeQuery();
    int executeUpdate();
    // True when the statement gave a result set (which is dropped).
    bool execute();

    const std::string& getSql() const { return mSql; }
    std::string traceText() const;

private:
    friend class dbl::Connector;
    PreparedStatement(const std::shared_ptr<dbl::detail::Connection>& connection, const std::string& sql);

    struct Param {
        bool set = false;
        bool null = false;
        bool secret = false;
        Type type = Type::Text;
        std::string text;
        long long number = 0;
    };

    Param& slot(int index);
    void run();

    std::shared_ptr<dbl::detail::Connection> mConnection;
    std::unique_ptr<dbl::detail::Statement> mStatement;
    std::string mSql;
    std::vector<Param> mParams;
    bool mReusable = true;   // false from a run's start until it went through
    bool mCountsChanges = false;   // its changed rows read from the connection
};

} // namespace odbc
