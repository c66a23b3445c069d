#include "platform/common/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The store keeps SQLite's default rollback journal and asks for
// synchronous=FULL rather than switching to WAL: it writes a handful of rows
// now and then, so WAL's speed buys nothing, while the rollback journal keeps
// the store a single file between runs, needs no shared-memory file and works
// in any folder. FULL syncs the journal before the database is touched, so a
// crash or power cut leaves either the old values or the new ones, never a
// mix. (A power cut in the instant after COMMIT can still bring back the
// previous flush, because the folder itself is not synced.) A file someone
// switched to WAL by hand stays WAL, which is just as safe with FULL.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS settings("
                                     "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

constexpr const char* kUpsert = "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)";

// Long enough to ride out another instance's commit, short enough that a
// stuck lock does not freeze the game.
constexpr int kBusyTimeoutMs = 500;

// Names SQLite may leave next to the database; they belong to it and move
// with it.
constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};

enum class Verdict { Ok, NotAStore, Unavailable };

struct Outcome {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    int rc = SQLITE_OK;

    bool busy() const { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }
};

using Rows = std::vector<std::pair<std::string, int>>;

// A prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepareResult() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

    std::string text(int column) const
    {
        const unsigned char* data = sqlite3_column_text(stmt_, column);
        int size = sqlite3_column_bytes(stmt_, column);
        return data ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

void logLine(std::string line)
{
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string describe(sqlite3* db, int rc)
{
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int primary = rc & 0xff;
    // The OS error says why a file could not be opened or written (permission,
    // full disk); for other failures it may be stale, so leave it out.
    if (db && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL)) {
        int osError = sqlite3_system_errno(db);
        if (osError != 0)
            text += std::string(" (") + std::strerror(osError) + ")";
    }
    return text;
}

// Keys can be anything the game passes; keep messages short.
std::string shortKey(const std::string& key)
{
    constexpr size_t kMax = 40;
    return "'" + (key.size() <= kMax ? key : key.substr(0, kMax) + "...") + "'";
}

bool sameName(const std::string& a, const char* b)
{
    return sqlite3_stricmp(a.c_str(), b) == 0;
}

// A failure while reading the file: damage or a file SQLite cannot parse
// means the file is not a store; anything else (locks, permissions, I/O)
// says nothing about the file and must leave it alone.
Outcome readFailure(sqlite3* db, int rc)
{
    int primary = rc & 0xff;
    bool notAStore = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR;
    return {notAStore ? Verdict::NotAStore : Verdict::Unavailable, describe(db, rc), rc};
}

// SQLite takes a file of fewer bytes than its header for an empty database
// and would write a new store over it; anything that is not empty must at
// least start like an SQLite file.
bool startsLikeSqlite(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return true;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0)
        return true;
    static constexpr char kHeader[] = "SQLite format 3"; // with its final NUL: 16 bytes
    char head[sizeof kHeader] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return true; // SQLite will say why it cannot read it
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0;
}

// Checks that the open file is a sound store and reads its rows; creates the
// table in a new (empty) file.
Outcome checkAndLoad(sqlite3* db, Rows& rows)
{
    int rc = SQLITE_OK;
    {
        Statement check(db, "PRAGMA quick_check");
        if (check.prepareResult() != SQLITE_OK)
            return readFailure(db, check.prepareResult());
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW)
            return readFailure(db, rc);
        std::string result = check.text(0);
        if (result != "ok")
            return {Verdict::NotAStore, "integrity check: " + result};
    }

    bool hasTable = false;
    {
        Statement schema(db, "SELECT type, name, tbl_name FROM sqlite_master");
        if (schema.prepareResult() != SQLITE_OK)
            return readFailure(db, schema.prepareResult());
        while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
            std::string type = schema.text(0);
            std::string name = schema.text(1);
            std::string table = schema.text(2);
            if (sameName(type, "table") && sameName(name, "settings"))
                hasTable = true;
            else if (sameName(type, "index") && sameName(table, "settings"))
                continue; // the key's own index, or one added by hand: harmless
            else if (name.rfind("sqlite_", 0) == 0)
                continue; // SQLite's own bookkeeping, such as sqlite_stat1
            else
                return {Verdict::NotAStore, "unexpected " + type + " '" + name + "'"};
        }
        if (rc != SQLITE_DONE)
            return readFailure(db, rc);
    }

    if (!hasTable) {
        rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return {Verdict::Unavailable, describe(db, rc), rc};
        return {};
    }

    // Exactly our two columns with our types: a TEXT key keeps "12" a string
    // and an INTEGER value keeps 12 a number, so what is written reads back.
    {
        Statement columns(db, "PRAGMA table_info(settings)");
        if (columns.prepareResult() != SQLITE_OK)
            return readFailure(db, columns.prepareResult());
        int count = 0;
        bool keyOk = false;
        bool valueOk = false;
        while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
            ++count;
            std::string name = columns.text(1);
            std::string type = columns.text(2);
            int pk = sqlite3_column_int(columns.get(), 5);
            if (sameName(name, "key") && sameName(type, "TEXT") && pk == 1)
                keyOk = true;
            else if (sameName(name, "value") && sameName(type, "INTEGER") && pk == 0)
                valueOk = true;
        }
        if (rc != SQLITE_DONE)
            return readFailure(db, rc);
        if (count != 2 || !keyOk || !valueOk)
            return {Verdict::NotAStore, "the settings table has the wrong columns"};
    }

    Statement select(db, "SELECT key, value FROM settings");
    if (select.prepareResult() != SQLITE_OK)
        return readFailure(db, select.prepareResult());
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        if (sqlite3_column_type(select.get(), 0) != SQLITE_TEXT)
            return {Verdict::NotAStore, "a key that is not text"};
        std::string key = select.text(0);
        if (sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER)
            return {Verdict::NotAStore, "the value of " + shortKey(key) + " is not an integer"};
        sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return {Verdict::NotAStore, "the value of " + shortKey(key) + " does not fit in 32 bits"};
        rows.emplace_back(std::move(key), static_cast<int>(value));
    }
    if (rc != SQLITE_DONE)
        return readFailure(db, rc);
    return {};
}

// SQLite reports its last attempt, which for a missing file (the store, or
// the journal it creates beside it) is the one without create ("No such file
// or directory"); say why creating failed.
std::string whyNoFile(const std::string& path, std::string reason, bool fileMayExist = false)
{
    std::error_code ec;
    if (!fileMayExist && std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found)
        return reason;
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    if (!std::filesystem::is_directory(folder, ec))
        return "folder " + folder + " does not exist";
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot create it in " + folder + " (" + std::strerror(errno) + ")";
    return reason;
}

// Opens the file (creating it if missing) and checks it. The caller closes
// `db` whatever the outcome.
Outcome openFile(const std::string& path, sqlite3*& db, Rows& rows, int busyMs = kBusyTimeoutMs)
{
    // An empty name would give a private temporary database that vanishes on
    // close: the game would think it saved.
    if (path.empty())
        return {Verdict::Unavailable, "no file name given"};
    if (!startsLikeSqlite(path))
        return {Verdict::NotAStore, "not an SQLite file"};
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return {Verdict::Unavailable, whyNoFile(path, describe(db, rc)), rc};
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyMs);
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return readFailure(db, rc);
    return checkAndLoad(db, rows);
}

bool taken(const std::string& path)
{
    std::error_code ec;
    // Anything but a clean "not there" counts as taken, so an unreadable
    // entry is never overwritten.
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// Renames the store and any files SQLite keeps beside it to
// "<path>.corrupt-<N>" with the first N that is free for all of them. Either
// everything moves or nothing does.
bool moveAside(const std::string& path, std::string& aside, std::string& error)
{
    constexpr int kMaxAttempts = 1000;
    for (int n = 1; n <= kMaxAttempts; ++n) {
        std::string candidate = path + ".corrupt-" + std::to_string(n);
        bool free = !taken(candidate);
        for (const char* side : kSideFiles)
            free = free && !taken(candidate + side);
        if (!free)
            continue;

        std::error_code ec;
        std::filesystem::rename(path, candidate, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        std::vector<const char*> moved;
        for (const char* side : kSideFiles) {
            if (!taken(path + side))
                continue;
            std::filesystem::rename(path + side, candidate + side, ec);
            if (ec) {
                // A stale journal left beside a new store would be played
                // back into it, so put everything back as it was.
                error = ec.message();
                std::error_code ignored;
                for (const char* back : moved)
                    std::filesystem::rename(candidate + back, path + back, ignored);
                std::filesystem::rename(candidate, path, ignored);
                return false;
            }
            moved.push_back(side);
        }
        aside = candidate;
        return true;
    }
    error = "no free name up to .corrupt-" + std::to_string(kMaxAttempts);
    return false;
}

} // namespace

SqliteStore::SqliteStore(std::string path, std::chrono::milliseconds startWait)
    : path_(std::move(path)), startWait_(startWait)
{
    open(true);
}

SqliteStore::~SqliteStore()
{
    close();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

int SqliteStore::get(const std::string& key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void SqliteStore::set(const std::string& key, int value)
{
    auto [it, inserted] = values_.try_emplace(key, value);
    if (!inserted) {
        // Games set the same value every frame; only real changes hit the disk.
        if (it->second == value)
            return;
        it->second = value;
    }
    dirty_.insert(key);
}

bool SqliteStore::exists(const std::string& key) const
{
    return values_.count(key) != 0;
}

bool SqliteStore::flush()
{
    // Two rounds at most: a file found damaged while writing is moved aside
    // when it is reopened, and the second round saves everything into the
    // new file.
    for (int round = 0; round < 2; ++round) {
        if (handsOff_)
            return false;
        if (!db_) {
            if (!open(false))
                return false;
            // The file may hold less than memory (it was missing, unreadable
            // or has just been replaced), so write everything.
            for (const auto& entry : values_)
                dirty_.insert(entry.first);
        }
        if (dirty_.empty())
            break;
        std::string error;
        int rc = writeDirty(error);
        if (rc == SQLITE_OK) {
            dirty_.clear();
            break;
        }
        // Start from a fresh connection next time: the file's state or
        // permissions may have changed by then.
        close();
        int primary = rc & 0xff;
        bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
        if (!damaged || round == 1) {
            if ((rc & 0xff) == SQLITE_CANTOPEN)
                error = whyNoFile(path_, error, true);
            reportFailure("store: cannot save to " + path_ + ": " + error + "; keeping values in memory");
            return false;
        }
    }
    failureReported_ = false;
    return true;
}

bool SqliteStore::open(bool atStart)
{
    bool owner = takeOwnership();
    Rows rows;
    sqlite3* db = nullptr;
    Outcome outcome = openFile(path_, db, rows);
    if (atStart && outcome.busy() && startWait_.count() > 0) {
        sqlite3_close_v2(db);
        db = nullptr;
        rows.clear();
        logLine("store: " + path_ + " is locked by another program; waiting up to " +
                std::to_string((startWait_.count() + 999) / 1000) + " s");
        outcome = openFile(path_, db, rows, static_cast<int>(startWait_.count()));
    }
    if (outcome.verdict == Verdict::NotAStore && owner) {
        sqlite3_close_v2(db);
        db = nullptr;
        std::string aside;
        std::string error;
        if (!moveAside(path_, aside, error)) {
            reportFailure("store: " + path_ + " is not a readable store (" + outcome.reason +
                          ") and cannot be moved aside (" + error + "); keeping values in memory");
            return false;
        }
        logLine("store: " + path_ + " is not a readable store (" + outcome.reason + "); moved it to " + aside +
                " and started a new one");
        rows.clear();
        outcome = openFile(path_, db, rows);
    }
    if (outcome.verdict != Verdict::Ok) {
        sqlite3_close_v2(db);
        // Saved values that could not be read must not be replaced by the
        // defaults the game starts from without them.
        if (atStart && taken(path_)) {
            if (outcome.busy())
                leaveAlone(path_ + " is still locked by another program");
            else
                leaveAlone("cannot read " + path_ + ": " + outcome.reason);
            return false;
        }
        reportFailure("store: cannot open " + (path_.empty() ? "the store" : path_) + ": " + outcome.reason +
                      "; keeping values in memory");
        return false;
    }
    // Values the game set while the file was out of reach win over the file.
    for (auto& [key, value] : rows)
        values_.emplace(std::move(key), value);
    if (!owner) {
        sqlite3_close_v2(db);
        leaveAlone("another copy of the game is using " + path_);
        return false;
    }
    db_ = db;
    return true;
}

bool SqliteStore::takeOwnership()
{
    if (lockFd_ >= 0 || path_.empty())
        return true;
    int fd = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // No lock file in a folder that cannot be written: nor can the store, so
    // there is nothing to protect; the next open tries again.
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        return error != EWOULDBLOCK;
    }
    lockFd_ = fd;
    return true;
}

void SqliteStore::leaveAlone(const std::string& why)
{
    handsOff_ = true;
    reportFailure("store: " + why + "; playing on without saving to it this run");
}

void SqliteStore::close()
{
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

int SqliteStore::writeDirty(std::string& error)
{
    // Takes the message first: the rollback would replace it.
    auto fail = [&](int rc, sqlite3_stmt* stmt = nullptr) {
        error = describe(db_, rc);
        if (stmt)
            sqlite3_reset(stmt);
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    };

    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    {
        Statement upsert(db_, kUpsert);
        if (upsert.prepareResult() != SQLITE_OK)
            return fail(upsert.prepareResult());
        for (const std::string& key : dirty_) {
            auto it = values_.find(key);
            if (it == values_.end())
                continue;
            sqlite3_bind_text64(upsert.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_int(upsert.get(), 2, it->second);
            rc = sqlite3_step(upsert.get());
            if (rc != SQLITE_DONE)
                return fail(rc, upsert.get());
            sqlite3_reset(upsert.get());
        }
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    return SQLITE_OK;
}

void SqliteStore::reportFailure(const std::string& line)
{
    if (failureReported_)
        return;
    failureReported_ = true;
    logLine(line);
}

} // namespace platform
