// The desktop and headless front ends keep the game's store in one SQLite
// file: a table settings(key TEXT PRIMARY KEY, value INTEGER). All values are
// loaded at start and read from memory; flush() writes the changed keys in a
// single transaction. The store never throws and never stops the game: when
// the file cannot be used the values live in memory and one line on stderr
// (tagged "store:") says why.
//
// A file that is not a readable store (not SQLite, damaged, other tables,
// wrong columns, a value that is not a 32-bit integer) is renamed to
// "<path>.corrupt-<N>" with the first unused N, never deleted, and a new
// empty store takes its place. A file of a few bytes that does not start like
// an SQLite file counts as not a store too.
//
// A file that exists but could not be read at start (held locked by another
// program past the start-up wait, unreadable) is never written during that
// run: the game's first-start defaults must not replace saved progress. One
// copy of the game owns the file at a time, through an advisory lock on
// "<path>.lock"; a second copy reads the values but never writes them, so
// neither copy's flushed progress is overwritten by the other.
#pragma once

#include "engine/Store.h"

#include <chrono>
#include <map>
#include <set>
#include <string>

struct sqlite3;

namespace platform {

class SqliteStore final : public engine::Store {
public:
    // How long start-up waits for another program's lock before playing on
    // in memory.
    static constexpr std::chrono::milliseconds kStartWait{5000};

    explicit SqliteStore(std::string path, std::chrono::milliseconds startWait = kStartWait);
    // Closes the file. Values set since the last flush() are not written.
    ~SqliteStore() override;

    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int get(const std::string& key) const override;
    void set(const std::string& key, int value) override;
    bool exists(const std::string& key) const override;
    // Writes every changed key in one transaction. On failure nothing on disk
    // changes, the values stay in memory and the next flush() tries again
    // (reopening the file if needed).
    bool flush() override;
    std::map<std::string, int> snapshot() const override { return values_; }

    const std::string& path() const { return path_; }
    // False while the store runs on memory only.
    bool isOpen() const { return db_ != nullptr; }
    // True when this run will never write the file (see above).
    bool handsOff() const { return handsOff_; }

private:
    bool open(bool atStart);
    void close();
    // Takes the one-copy lock; false when another copy holds it.
    bool takeOwnership();
    void leaveAlone(const std::string& why);
    // Returns the SQLite result code; on failure `error` says why.
    int writeDirty(std::string& error);
    // Logs a failure once until the next successful flush.
    void reportFailure(const std::string& line);

    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, int> values_;
    std::set<std::string> dirty_;
    bool failureReported_ = false;
    bool handsOff_ = false;
    int lockFd_ = -1;
    std::chrono::milliseconds startWait_;
};

} // namespace platform
