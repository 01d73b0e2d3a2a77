#include "platform/dbl/CommitWatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/dbl/DataSources.h"
#include "platform/dbl/IdleConnections.h"
#include "platform/dbl/OdbcHandles.h"

namespace dbl {
namespace {

// The head of a log's index: two copies of one 48-byte record, a format
// number first, and at byte 12, after the change count, a flag that the
// index has been built.
constexpr size_t kHeadBytes = 48;
constexpr uint32_t kIndexFormat = 3007000;
constexpr size_t kBuiltFlagAt = 12;
// The file's own change counter, in its header: moved by every commit made
// without the log (a file taken out of it meanwhile), and by each copy of
// the log into the file.
constexpr off_t kFileCounterAt = 24;

} // namespace

CommitWatch::CommitWatch(const std::string& connection)
    : mConnection(DataSources::resolve(connection)), mPath(detail::embeddedPathOf(mConnection))
{
}

CommitWatch::~CommitWatch() { drop(); }

std::optional<CommitWatch::Stamp> CommitWatch::stamp()
{
    if (mPath.empty())
        return std::nullopt;
    try {
        if (!mDb && !open())
            return std::nullopt;
        if (mLogIndex >= 0 && indexGone()) {
            drop();
            return std::nullopt;
        }
        const std::optional<std::array<unsigned char, kHeadBytes>> head = readLogHead();
        const long long version = head ? fileCounter() : readVersion();
        // After the version: a file put in place of the one read, before
        // this look ended, is not taken for it.
        if (!stillTheFile()) {
            drop();
            return std::nullopt;
        }
        return head ? Stamp{mOpenings, 0, *head} : Stamp{mOpenings, version, {}};
    } catch (const odbc::SQLException&) {
        drop();
        return std::nullopt;
    }
}

bool CommitWatch::open()
{
    // Only a file there already (a connection would make an empty one), and
    // the same file before and after the opening.
    const std::optional<detail::FileIdentity> before = detail::embeddedFileOf(mConnection);
    if (!before)
        return false;
    auto db = std::make_shared<detail::Connection>(mConnection);
    if (db->driver() != detail::Driver::SQLite || !(detail::embeddedFileOf(mConnection) == before))
        return false;
    auto version = std::make_unique<detail::Statement>(db);
    std::u16string text = detail::toWide("PRAGMA data_version");
    version->check(SQLPrepareW(version->handle(), detail::wideData(text), static_cast<SQLINTEGER>(text.size())),
                   "SQLPrepare");
    mFile = std::make_unique<detail::FileIdentity>(*before);
    // The name looked up in its folder alone at each look, the folder held
    // open: a file put in place under the name is still told.
    const size_t slash = mPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : mPath.substr(0, slash);
    mFolder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    mVersion = std::move(version);
    mDb = std::move(db);
    ++mOpenings;
    // The read opens the log, when the file keeps one, for as long as the
    // connection lives.
    readVersion();
    openLogIndex();
    return true;
}

bool CommitWatch::stillTheFile() const
{
    struct stat st {};
    const size_t slash = mPath.rfind('/');
    const char* name = mPath.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    if (mFolder >= 0 ? fstatat(mFolder, name, &st, 0) != 0 : stat(mPath.c_str(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && detail::FileIdentity{st.st_dev, st.st_ino} == *mFile;
}

void CommitWatch::openLogIndex()
{
    detail::Statement mode(mDb);
    std::u16string text = detail::toWide("PRAGMA journal_mode");
    mode.check(SQLExecDirectW(mode.handle(), detail::wideData(text), static_cast<SQLINTEGER>(text.size())),
               "SQLExecDirect");
    const XResultSetPtr row = mode.fetchAll();
    if (!row || !row->next() || row->getString(1) != "wal")
        return;
    mFileHead = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
    mLogIndex = ::open((mPath + "-shm").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

std::optional<std::array<unsigned char, kHeadBytes>> CommitWatch::readLogHead()
{
    if (mLogIndex < 0 || mFileHead < 0)
        return std::nullopt;
    unsigned char both[2 * kHeadBytes];
    if (pread(mLogIndex, both, sizeof both, 0) != static_cast<ssize_t>(sizeof both))
        return std::nullopt;
    // A writer writes the second copy first: two equal copies are one whole
    // head, and two that differ a commit midway, told by the query instead.
    uint32_t format = 0;
    std::memcpy(&format, both, sizeof format);
    if (std::memcmp(both, both + kHeadBytes, kHeadBytes) != 0 || format != kIndexFormat || both[kBuiltFlagAt] != 1)
        return std::nullopt;
    std::array<unsigned char, kHeadBytes> head;
    std::memcpy(head.data(), both, kHeadBytes);
    return head;
}

// An index removed under its name is no longer the one the writers use.
bool CommitWatch::indexGone() const
{
    struct stat st {};
    return fstat(mLogIndex, &st) != 0 || st.st_nlink == 0;
}

long long CommitWatch::fileCounter() const
{
    unsigned char counter[4];
    if (pread(mFileHead, counter, sizeof counter, kFileCounterAt) != static_cast<ssize_t>(sizeof counter))
        throw odbc::SQLException("The file's change counter was not read", "HY000");
    return (static_cast<long long>(counter[0]) << 24) | (counter[1] << 16) | (counter[2] << 8) | counter[3];
}

void CommitWatch::drop()
{
    for (int* fd : {&mLogIndex, &mFolder, &mFileHead}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    mVersion.reset();
    mDb.reset();
    mFile.reset();
}

long long CommitWatch::readVersion()
{
    // The read ends with its cursor: one left open would hold the
    // connection on what the file was.
    struct ClosedAfter {
        detail::Statement& statement;
        ~ClosedAfter() { statement.close(); }
    } closed{*mVersion};
    const SQLHSTMT h = mVersion->handle();
    mVersion->check(SQLExecute(h), "SQLExecute");
    SQLRETURN rc = SQLFetch(h);
    mVersion->check(rc, "SQLFetch");
    SQLBIGINT version = 0;
    SQLLEN indicator = SQL_NULL_DATA;
    if (rc != SQL_NO_DATA)
        mVersion->check(SQLGetData(h, 1, SQL_C_SBIGINT, &version, sizeof version, &indicator), "SQLGetData");
    if (indicator == SQL_NULL_DATA)
        throw odbc::SQLException("The data version was not read", "HY000");
    return static_cast<long long>(version);
}

} // namespace dbl
