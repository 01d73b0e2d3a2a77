#pragma once
// A cheap look at whether anything may have been committed to an embedded
// database file since an earlier look, by any connection of any process:
// the library's data version, read on a connection of the watch's own that
// never writes (the version moves with every commit another connection
// makes, in either journal mode, and the connection never reads the
// schema), and the file's identity (a file put in its place under its name
// counts as a change). A database server has no such look: there the watch
// gives no stamp, nor when a look fails, and the caller reads as it would
// without a watch. Used by one thread at a time.
//
// A file that keeps a write-ahead log is looked at without a query: every
// commit rewrites the head of the log's index (its shared-memory file),
// which the look reads with one read of the file, as the library's own
// readers do (two copies, equal only when no writer is midway), beside the
// file's own change counter, which a commit made without the log moves. The
// watch's connection keeps the log open meanwhile, so that index stays the
// live one.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace dbl {
namespace detail {
class Connection;
class Statement;
struct FileIdentity;
}

class CommitWatch {
public:
    struct Stamp {
        uint64_t opening = 0;   // which of the watch's connections read it
        long long version = 0;
        std::array<unsigned char, 48> logHead{};   // the log index's head, when read from it
        bool operator==(const Stamp&) const = default;
    };

    explicit CommitWatch(const std::string& connection);
    ~CommitWatch();
    CommitWatch(const CommitWatch&) = delete;
    CommitWatch& operator=(const CommitWatch&) = delete;

    // The file's stamp now. Two equal stamps: nothing was committed to the
    // file between the two looks. None when that cannot be told.
    std::optional<Stamp> stamp();

private:
    bool open();
    void drop();
    long long readVersion();
    // The log index opened when the file keeps a log; its head read, when
    // whole and settled.
    void openLogIndex();
    bool stillTheFile() const;
    bool indexGone() const;
    long long fileCounter() const;
    std::optional<std::array<unsigned char, 48>> readLogHead();

    const std::string mConnection;
    const std::string mPath;   // empty: not an embedded file
    std::shared_ptr<detail::Connection> mDb;
    std::unique_ptr<detail::Statement> mVersion;
    std::unique_ptr<detail::FileIdentity> mFile;
    int mLogIndex = -1;
    int mFolder = -1;
    int mFileHead = -1;   // the file itself, for its change counter
    uint64_t mOpenings = 0;
};

} // namespace dbl
