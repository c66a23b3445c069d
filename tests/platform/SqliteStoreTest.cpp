/*
 * Drives SqliteStore against real files in a throwaway folder and judges it by three things: what
 * it returns, what a separate SQLite connection finds in the file, and what it prints to stderr.
 * Values live in memory until flush() writes them, so most tests set values, flush, drop the store
 * and open a second one on the same path. Damaged, locked or read-only files are prepared through
 * plain SQLite or raw byte writes before the store opens. Crash and locking tests fork children
 * and use pipes to fix the order of events between processes.
 */
#include "platform/common/SqliteStore.h"
#include "tests/common/Unprivileged.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::SqliteStore;
using Rows = std::map<std::string, long long>;

// The table the store creates, for building files by hand.
constexpr const char* kTable = "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";

// Binary mode keeps the bytes exact, which the byte-for-byte comparisons with kept-aside files
// depend on. A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so the file ends up holding exactly these bytes. The stream closes on return,
// and the data is then visible to whatever opens the path next.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Creates the file if it is missing and closes the connection before returning, so no lock is left
// when a store opens the path. ASSERT_EQ returns from this function alone and not from the calling
// test, and it requires the void return type.
void runSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in: " << sql;
    // SQLite allocated the message, so SQLite must free it; passing null when there was no error
    // is allowed.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Reads the table straight from the file, bypassing the store.
Rows rawRows(const std::string& path)
{
    // The values are 64-bit, so a number outside the int range would show up as it is instead of
    // being cut down to something that looks right.
    Rows rows;
    sqlite3* db = nullptr;
    // Read-only, so that checking a path never creates a database there.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    // A failed prepare leaves stmt null. The loop is then skipped and an empty map returned, with
    // the failure already recorded above.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        // The text is fetched before its length, the order SQLite recommends, because the text
        // call may convert the value and change its size.
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        rows[key] = sqlite3_column_int64(stmt, 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// Counts newlines, so a message without a final newline would count as zero lines. Tests use it to
// check how many complaints were printed.
int lineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Repeatable non-text filler: the first bytes are 11, 48, 85, and the sequence wraps at 256.
// Calling it again with the same size rebuilds the expected content, so tests need not keep a
// copy.
std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xff);
    return bytes;
}

// A fresh folder per test, removed afterwards even if a test locked it.
class StoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string.
        std::string templ = (fs::temp_directory_path() / "tivorra-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }

    void TearDown() override
    {
        // dir_ stays empty when SetUp failed to create the folder, and then there is nothing to
        // remove.
        if (dir_.empty())
            return;
        std::error_code ec;
        // The folder is unlocked first, because entries cannot be deleted from a folder without
        // write permission. Errors go into ec and are ignored, so cleanup never throws out of a
        // test.
        fs::permissions(dir_, fs::perms::owner_all, ec);
        for (const auto& entry : fs::directory_iterator(dir_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    std::string path() const { return dir_ + "/settings.sqlite"; }

    // Matches any name containing the marker, so a journal moved aside would be listed too. The
    // result is sorted because directory iteration has no defined order.
    std::vector<std::string> asideFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (name.find(".corrupt-") != std::string::npos)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
};

using SqliteStoreTest = StoreTest;

// Covers both ends of the int range and a stored zero, which must still count as existing. "level"
// is flushed twice, so the second flush has to update a row that is already there.
TEST_F(SqliteStoreTest, FlushedValuesSurviveReopen)
{
    {
        SqliteStore store(path());
        ASSERT_TRUE(store.isOpen());
        store.set("zero", 0);
        store.set("min", INT_MIN);
        store.set("max", INT_MAX);
        store.set("level", 3);
        ASSERT_TRUE(store.flush());
        store.set("level", 4);
        ASSERT_TRUE(store.flush());
    }
    SqliteStore store(path());
    EXPECT_TRUE(store.exists("zero"));
    EXPECT_EQ(store.get("zero"), 0);
    EXPECT_EQ(store.get("min"), INT_MIN);
    EXPECT_EQ(store.get("max"), INT_MAX);
    EXPECT_EQ(store.get("level"), 4);
    EXPECT_EQ(rawRows(path()), (Rows{{"zero", 0}, {"min", INT_MIN}, {"max", INT_MAX}, {"level", 4}}));
}

// get() returns 0 for an absent key, the same as for a stored 0, so exists() is the way to tell
// them apart. The check is repeated after a reopen to show that asking for a key does not create
// it.
TEST_F(SqliteStoreTest, MissingKeyReadsZeroAndDoesNotExist)
{
    {
        SqliteStore store(path());
        EXPECT_EQ(store.get("never"), 0);
        EXPECT_FALSE(store.exists("never"));
        store.set("other", 1);
        ASSERT_TRUE(store.flush());
    }
    SqliteStore store(path());
    EXPECT_EQ(store.get("never"), 0);
    EXPECT_FALSE(store.exists("never"));
}

// Destroying a store does not save it. The score of 20 is visible in memory, but the reopened
// store is back at the flushed 10 and has no "lives" at all.
TEST_F(SqliteStoreTest, UnflushedWritesAreLostOnReopen)
{
    {
        SqliteStore store(path());
        store.set("score", 10);
        ASSERT_TRUE(store.flush());
        store.set("score", 20);
        store.set("lives", 3);
        EXPECT_EQ(store.get("score"), 20);
    }
    SqliteStore store(path());
    EXPECT_EQ(store.get("score"), 10);
    EXPECT_FALSE(store.exists("lives"));
}

// Keys full of quotes, wildcards, placeholders and non-ASCII bytes must come back unchanged and
// stay separate from one another.
TEST_F(SqliteStoreTest, KeysAreDataNotSql)
{
    const std::vector<std::string> keys = {
        "a'); DROP TABLE settings;--",
        "it's",
        "\"double\"",
        "",
        "?1",
        "%_*",
        "semi;colon",
        "12",
        "012", // a key that looks like a number must stay a distinct string
        "caf\xc3\xa9 \xe2\x9c\x93",
        std::string(5000, 'k'),
    };
    {
        SqliteStore store(path());
        // Values start at 100 so that none equals the 0 a missing key would give. "12" gets 107
        // and "012" gets 108, so merging the two would show up as a wrong value.
        for (size_t i = 0; i < keys.size(); ++i)
            store.set(keys[i], static_cast<int>(i) + 100);
        ASSERT_TRUE(store.flush());
    }
    SqliteStore store(path());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(store.exists(keys[i])) << keys[i].substr(0, 40);
        EXPECT_EQ(store.get(keys[i]), static_cast<int>(i) + 100) << keys[i].substr(0, 40);
    }
    // An equal row count shows that no two keys collapsed into one row.
    EXPECT_EQ(rawRows(path()).size(), keys.size());
}

// A zero-length file counts as a new store, not a damaged one: nothing is printed and nothing is
// moved aside. One byte of content is enough to change that, as the OneByte case further down
// shows.
TEST_F(SqliteStoreTest, EmptyFileBecomesANewStore)
{
    writeFile(path(), "");
    testing::internal::CaptureStderr();
    {
        SqliteStore store(path());
        EXPECT_TRUE(store.isOpen());
        store.set("a", 1);
        EXPECT_TRUE(store.flush());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(rawRows(path()), (Rows{{"a", 1}}));
}

// --- Abrupt endings ----------------------------------------------------------

enum class Ending { ExitWithoutClosing, Killed };

// GoogleTest finds this overload by argument type, so it has to sit in the same namespace as the
// enum.
void PrintTo(Ending ending, std::ostream* os)
{
    *os << (ending == Ending::Killed ? "Killed" : "ExitWithoutClosing");
}

class SqliteStoreEndingTest : public StoreTest, public testing::WithParamInterface<Ending> {};

// The child flushes a=1 and b=2, then changes a to 99 and adds c without flushing. Whichever way
// it ends, the parent must find the first pair and no trace of the later writes.
TEST_P(SqliteStoreEndingTest, ReopenSeesExactlyTheFlushedValues)
{
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        // The store is created after the fork, so no SQLite connection is shared between the two
        // processes, which SQLite does not support.
        SqliteStore store(path());
        store.set("a", 1);
        store.set("b", 2);
        if (!store.flush())
            _exit(2);
        store.set("a", 99);
        store.set("c", 3);
        // SIGKILL cannot be caught, so the process gets no chance to clean up. The other ending
        // uses _exit, which also skips the store's destructor as well as the test framework's own
        // exit work.
        if (GetParam() == Ending::Killed)
            raise(SIGKILL);
        _exit(0);
    }
    // The child's ending is checked before the file is. An exit status of 2 would mean its flush
    // failed, which would make the later comparisons meaningless.
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (GetParam() == Ending::Killed) {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    } else {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    {
        SqliteStore store(path());
        EXPECT_EQ(store.get("a"), 1);
        EXPECT_EQ(store.get("b"), 2);
        EXPECT_FALSE(store.exists("c"));
    }
    EXPECT_EQ(rawRows(path()), (Rows{{"a", 1}, {"b", 2}}));
    EXPECT_TRUE(asideFiles().empty());
}

// The returned text becomes part of the test name, so it must be unique within the suite and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Endings, SqliteStoreEndingTest, testing::Values(Ending::ExitWithoutClosing, Ending::Killed),
                         [](const testing::TestParamInfo<Ending>& param) {
                             return param.param == Ending::Killed ? "Killed" : "ExitWithoutClosing";
                         });

// A child rewrites every key with a new generation number per flush and is
// killed at some point inside that loop. Whatever instant the kill lands on,
// the file must hold one whole generation.
TEST_F(SqliteStoreTest, KillDuringFlushesLeavesOneWholeFlush)
{
    constexpr int kKeys = 200;
    // The rounds share one file: each new child opens what the killed one left behind and starts
    // again at generation 1. The key names repeat, so the row count stays at 200.
    for (int delayMs : {0, 1, 3, 7, 15, 30}) {
        SCOPED_TRACE("kill after " + std::to_string(delayMs) + " ms");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            close(fds[0]);
            SqliteStore store(path());
            for (int generation = 1;; ++generation) {
                for (int k = 0; k < kKeys; ++k)
                    store.set("k" + std::to_string(k), generation);
                if (!store.flush())
                    _exit(2);
                // One byte after the first flush tells the parent that a whole generation is on
                // disk. Without it, a kill at 0 ms could land before the table holds anything.
                if (generation == 1 && write(fds[1], "x", 1) != 1)
                    _exit(3);
            }
        }
        // The parent drops its write end so that read() returns 0 if the child dies early.
        // Otherwise the pipe would stay open and the read would block forever.
        close(fds[1]);
        char ready = 0;
        ssize_t got = read(fds[0], &ready, 1);
        close(fds[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, SIGKILL);
        int status = 0;
        // The child is reaped before its result is asserted, so a failure here leaves no process
        // behind.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_EQ(got, 1) << "child failed before its first flush, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;

        testing::internal::CaptureStderr();
        {
            // Opening rolls back a half-written flush from its journal.
            SqliteStore store(path());
            // "k0" serves as the reference and the other keys must match it. Which generation
            // survived depends on timing, so the test requires only that it is at least 1.
            int generation = store.get("k0");
            EXPECT_GE(generation, 1);
            // Differences are counted and checked once, so a torn flush gives one failure instead
            // of up to 200.
            int mismatched = 0;
            for (int k = 0; k < kKeys; ++k)
                mismatched += store.get("k" + std::to_string(k)) != generation ? 1 : 0;
            EXPECT_EQ(mismatched, 0) << "generation " << generation;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(rawRows(path()).size(), static_cast<size_t>(kKeys));
        EXPECT_TRUE(asideFiles().empty());
    }
}

// --- Files that are not a store ----------------------------------------------

// A real store holding "kept" = 7 and enough rows to span several pages.
void makeStore(const std::string& path)
{
    // All inserts share one transaction, which avoids a separate commit to disk for each of the
    // 300 rows. Each filler key is about 50 characters long, so the rows cannot fit on one page of
    // the usual 4096 bytes.
    std::string sql = std::string(kTable) + "BEGIN; INSERT INTO settings VALUES('kept', 7);";
    for (int i = 0; i < 300; ++i)
        sql += "INSERT INTO settings VALUES('filler-" + std::to_string(i) + "-" + std::string(40, 'x') + "', " +
               std::to_string(i) + ");";
    runSql(path, sql + "COMMIT;");
}

// Overwrites the start of the given page, counting from 1.
void scribblePage(const std::string& path, long long page)
{
    std::string bytes = readFile(path);
    // SQLite keeps the page size in header bytes 16 and 17, high byte first: 0x10 and 0x00 give
    // 4096. Page 3 would then start at offset 8192.
    size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    size_t start = static_cast<size_t>(page - 1) * pageSize;
    // Makes sure all 64 overwritten bytes lie inside the file, so the damage hits an existing page
    // and the file does not grow.
    ASSERT_LT(start + 64, bytes.size());
    for (size_t i = 0; i < 64; ++i)
        bytes[start + i] = static_cast<char>(0xA5);
    writeFile(path, bytes);
}

// Looks up the page where a table or index begins. It must be above 1, since page 1 holds the file
// header and the schema, and damage there would test something other than the named table or
// index. A missing name yields 0 and fails the check.
long long rootPage(const std::string& path, const std::string& name)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, ("SELECT rootpage FROM sqlite_master WHERE name = '" + name + "'").c_str(), -1, &stmt,
                       nullptr);
    long long page = stmt && sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_GT(page, 1) << name;
    return page;
}

// Requires the file to be longer than the target, so a case cannot pass by cutting nothing off.
void truncateTo(const std::string& path, size_t size)
{
    std::string bytes = readFile(path);
    ASSERT_GT(bytes.size(), size);
    writeFile(path, bytes.substr(0, size));
}

// One way to spoil a store file. make receives the path and leaves the finished file there, with
// no connection still open.
struct CorruptCase {
    const char* name;
    std::function<void(const std::string&)> make;
};

// The cases run from bytes that are no database, through damaged stores, to intact databases with
// the wrong schema or values. Several hold a valid "kept" = 7 beside the problem, so that a store
// which salvaged good rows instead of rejecting the whole file would be caught.
const CorruptCase kCorruptCases[] = {
    {"GarbageBytes", [](const std::string& p) { writeFile(p, pattern(4096)); }},
    // Shorter than SQLite's header: SQLite itself takes these for empty.
    {"OneByte", [](const std::string& p) { writeFile(p, "x"); }},
    {"FifteenBytesOfTheMagic", [](const std::string& p) { writeFile(p, "SQLite format 3"); }},
    {"HeaderMagicThenZeros",
     [](const std::string& p) { writeFile(p, std::string("SQLite format 3") + std::string(4081, '\0')); }},
    {"OnlyTheFileHeader",
     [](const std::string& p) {
         makeStore(p);
         // 100 bytes is the exact length of SQLite's file header, so the header is intact but the
         // rest of the first page is gone.
         truncateTo(p, 100);
     }},
    {"TruncatedStore",
     [](const std::string& p) {
         makeStore(p);
         truncateTo(p, readFile(p).size() / 2);
     }},
    {"ScribbledTablePage",
     [](const std::string& p) {
         makeStore(p);
         scribblePage(p, rootPage(p, "settings"));
     }},
    // Reading the rows never touches the key index; only the integrity check
    // sees this damage, which would otherwise break the first flush.
    {"ScribbledIndexPage",
     [](const std::string& p) {
         makeStore(p);
         scribblePage(p, rootPage(p, "sqlite_autoindex_settings_1"));
     }},
    {"WrongColumnNames",
     [](const std::string& p) {
         runSql(p,
                "CREATE TABLE settings(name TEXT PRIMARY KEY, value INTEGER); INSERT INTO settings VALUES('kept', 7);");
     }},
    {"ExtraColumn",
     [](const std::string& p) {
         runSql(p, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER, note TEXT);"
                   "INSERT INTO settings VALUES('kept', 7, 'x');");
     }},
    {"NumericKeyColumn",
     [](const std::string& p) {
         // A NUMERIC column turns text that looks like a number into one, so "012" and "12" would
         // become the same key.
         runSql(
             p,
             "CREATE TABLE settings(key NUMERIC PRIMARY KEY, value INTEGER); INSERT INTO settings VALUES('kept', 7);");
     }},
    {"TextValueColumn",
     [](const std::string& p) {
         // A TEXT column stores integers as text, so values would not come back with the type the
         // store requires.
         runSql(p, "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT); INSERT INTO settings VALUES('kept', 7);");
     }},
    {"KeyNotPrimary",
     [](const std::string& p) {
         // Without the primary key nothing stops two rows from having the same key.
         runSql(p, "CREATE TABLE settings(key TEXT, value INTEGER); INSERT INTO settings VALUES('kept', 7);");
     }},
    {"SettingsIsAView",
     [](const std::string& p) {
         // The view offers the right column names and a readable row, but SQLite refuses plain
         // inserts into a view. A check of the columns alone would let it through.
         runSql(p, "CREATE TABLE t(key TEXT PRIMARY KEY, value INTEGER); INSERT INTO t VALUES('kept', 7);"
                   "CREATE VIEW settings AS SELECT key, value FROM t;");
     }},
    {"SomeOtherDatabase", [](const std::string& p) { runSql(p, "CREATE TABLE scores(name TEXT, points INTEGER);"); }},
    {"TriggerOnSettings",
     [](const std::string& p) {
         // The table itself is correct, but any insert would empty it, so a flush could report
         // success and save nothing.
         runSql(p, std::string(kTable) +
                       "INSERT INTO settings VALUES('kept', 7);"
                       "CREATE TRIGGER wipe AFTER INSERT ON settings BEGIN DELETE FROM settings; END;");
     }},
    {"TextValue",
     [](const std::string& p) {
         // INTEGER is only a preferred type in SQLite: 'three' cannot be converted and stays text
         // inside an otherwise correct table.
         runSql(p, std::string(kTable) + "INSERT INTO settings VALUES('kept', 7), ('lives', 'three');");
     }},
    {"RealValue",
     [](const std::string& p) {
         // 2.5 has no exact integer form, so it stays a floating-point value despite the column
         // type.
         runSql(p, std::string(kTable) + "INSERT INTO settings VALUES('kept', 7), ('speed', 2.5);");
     }},
    {"NullValue",
     [](const std::string& p) {
         // Spells out its own table because the NOT NULL in kTable would reject this row.
         runSql(p, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER);"
                   "INSERT INTO settings VALUES('kept', 7), ('empty', NULL);");
     }},
    {"ValueAbove32Bits",
     [](const std::string& p) {
         // 2147483648 is INT_MAX + 1, the smallest positive value an int cannot hold. The next
         // case uses INT_MIN - 1 for the other end.
         runSql(p, std::string(kTable) + "INSERT INTO settings VALUES('kept', 7), ('big', 2147483648);");
     }},
    {"ValueBelow32Bits",
     [](const std::string& p) {
         runSql(p, std::string(kTable) + "INSERT INTO settings VALUES('kept', 7), ('small', -2147483649);");
     }},
    {"BlobKey",
     [](const std::string& p) {
         // SQLite does not convert blobs to text, so this key keeps its blob type even in a TEXT
         // column.
         runSql(p, std::string(kTable) + "INSERT INTO settings VALUES('kept', 7), (X'6B6579', 1);");
     }},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CorruptCase& c, std::ostream* os)
{
    *os << c.name;
}

class SqliteStoreCorruptTest : public StoreTest, public testing::WithParamInterface<CorruptCase> {};

// Opening a bad file must print one line, keep the file's bytes under a new name and leave a
// working empty store at the original path. A second open then finds an ordinary store and stays
// silent.
TEST_P(SqliteStoreCorruptTest, FileIsKeptAsideAndANewStoreStarts)
{
    GetParam().make(path());
    // The helpers' fatal assertions leave only the helper, so the test checks here that the file
    // was really built.
    ASSERT_FALSE(testing::Test::HasFailure());
    const std::string before = readFile(path());
    const std::string aside = path() + ".corrupt-1";

    testing::internal::CaptureStderr();
    {
        SqliteStore store(path());
        // Captured straight after construction, which shows that the complaint comes from opening
        // and not from a later flush.
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(err), 1) << err;
        EXPECT_EQ(err.rfind("store: ", 0), 0u) << err;
        // The trailing space makes this match the original path itself. The aside name also begins
        // with that path but continues with ".corrupt-1", so it cannot satisfy the check.
        EXPECT_NE(err.find(path() + " "), std::string::npos) << err;
        EXPECT_NE(err.find(aside), std::string::npos) << err;

        EXPECT_TRUE(store.isOpen());
        EXPECT_FALSE(store.exists("kept"));
        EXPECT_EQ(store.get("kept"), 0);
        store.set("fresh", 5);
        EXPECT_TRUE(store.flush());
    }
    EXPECT_EQ(readFile(aside), before);

    testing::internal::CaptureStderr();
    {
        SqliteStore store(path());
        EXPECT_EQ(store.get("fresh"), 5);
        EXPECT_FALSE(store.exists("kept"));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(asideFiles(), std::vector<std::string>{"settings.sqlite.corrupt-1"});
}

INSTANTIATE_TEST_SUITE_P(Files, SqliteStoreCorruptTest, testing::ValuesIn(kCorruptCases),
                         [](const testing::TestParamInfo<CorruptCase>& param) { return param.param.name; });

// A number is free only if neither the file nor its journal exists. SQLite pairs a database with
// the journal named after it, so a file moved to -2 would have picked up a stranger's journal. The
// two bad files therefore become -3 and -4.
TEST_F(SqliteStoreTest, CorruptFileTakesTheFirstFreeAsideName)
{
    // -1 is taken by an earlier file, -2 by a leftover journal of one.
    writeFile(path() + ".corrupt-1", "older");
    writeFile(path() + ".corrupt-2-journal", "older journal");
    writeFile(path(), pattern(2048));
    testing::internal::CaptureStderr();
    {
        SqliteStore store(path());
    }
    // Overwrites the path again after the first store has moved the earlier bytes away, so that a
    // second move is needed. Opening alone triggers each move; neither store is flushed here.
    writeFile(path(), pattern(3000));
    {
        SqliteStore store(path());
    }
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(readFile(path() + ".corrupt-1"), "older");
    EXPECT_EQ(readFile(path() + ".corrupt-2-journal"), "older journal");
    EXPECT_EQ(readFile(path() + ".corrupt-3"), pattern(2048));
    EXPECT_EQ(readFile(path() + ".corrupt-4"), pattern(3000));
    EXPECT_FALSE(fs::exists(path() + ".corrupt-2"));
}

// The file is overwritten behind the open store's back. The next flush must
// move it aside and save every value the game has, not only the changed one.
TEST_F(SqliteStoreTest, FileReplacedWhileOpenIsMovedAsideOnFlush)
{
    SqliteStore store(path());
    store.set("a", 1);
    store.set("b", 2);
    ASSERT_TRUE(store.flush());
    writeFile(path(), pattern(8192));

    // Only "c" is new since the last flush. Finding "a" and "b" in the new file shows that the
    // flush wrote everything in memory and not just the change.
    store.set("c", 3);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store.flush());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_NE(err.find(path() + ".corrupt-1"), std::string::npos) << err;
    EXPECT_EQ(readFile(path() + ".corrupt-1"), pattern(8192));
    EXPECT_EQ(rawRows(path()), (Rows{{"a", 1}, {"b", 2}, {"c", 3}}));
}

// --- Files that cannot be used -------------------------------------------------

struct UnusableCase {
    const char* name;
    std::function<std::string(const std::string& dir)> makePath;
};

const UnusableCase kUnusableCases[] = {
    {"EmptyPath", [](const std::string&) { return std::string(); }},
    {"PathIsAFolder",
     [](const std::string& dir) {
         fs::create_directory(dir + "/settings.sqlite");
         return dir + "/settings.sqlite";
     }},
    {"MissingParentFolder", [](const std::string& dir) { return dir + "/missing/settings.sqlite"; }},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UnusableCase& c, std::ostream* os)
{
    *os << c.name;
}

class SqliteStoreUnusableTest : public StoreTest, public testing::WithParamInterface<UnusableCase> {};

// The store stays usable in memory when it has no file: set, get and exists work, while isOpen and
// flush return false. Opening fails once and flushing twice, yet only one line may be printed.
TEST_P(SqliteStoreUnusableTest, RunsOnMemoryAndSaysSoOnce)
{
    std::string file = GetParam().makePath(dir_);
    testing::internal::CaptureStderr();
    {
        SqliteStore store(file);
        EXPECT_FALSE(store.isOpen());
        store.set("a", 4);
        EXPECT_EQ(store.get("a"), 4);
        EXPECT_TRUE(store.exists("a"));
        EXPECT_FALSE(store.flush());
        EXPECT_FALSE(store.flush());
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_EQ(err.rfind("store: ", 0), 0u) << err;
    EXPECT_TRUE(asideFiles().empty());
    // Applies to the case where a folder occupies the path. It must still be empty, with no
    // database or journal created inside it.
    if (!file.empty() && fs::is_directory(file)) {
        EXPECT_TRUE(fs::is_empty(file)) << "the folder in the way was touched";
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SqliteStoreUnusableTest, testing::ValuesIn(kUnusableCases),
                         [](const testing::TestParamInfo<UnusableCase>& param) { return param.param.name; });

// Says which permissions are taken away and whether a store file exists beforehand. Locking the
// folder blocks new files, including SQLite's journal, even when the store file itself is
// writable.
struct ReadOnlyCase {
    const char* name;
    bool storeExists;
    bool lockFolder; // chmod 0500 on the folder
    bool lockFile;   // chmod 0400 on the store file
};

const ReadOnlyCase kReadOnlyCases[] = {
    {"FolderWithStore", true, true, false},
    {"FolderWithoutStore", false, true, false},
    {"StoreFile", true, false, true},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadOnlyCase& c, std::ostream* os)
{
    *os << c.name;
}

class SqliteStoreReadOnlyTest : public StoreTest, public testing::WithParamInterface<ReadOnlyCase> {
protected:
    // The body lives in a member function so that it can be passed to runUnprivileged as a
    // callback. Root ignores permission bits, so the locks below would have no effect for it.
    void checkReadOnly(const ReadOnlyCase& c);
};

TEST_P(SqliteStoreReadOnlyTest, KeepsValuesInMemoryUntilWritable)
{
    // As root the body runs as an unprivileged child, so it runs in CI too.
    testsupport::runUnprivileged(dir_, [&] { checkReadOnly(GetParam()); });
}

void SqliteStoreReadOnlyTest::checkReadOnly(const ReadOnlyCase& c)
{
    if (c.storeExists)
        runSql(path(), std::string(kTable) + "INSERT INTO settings VALUES('kept', 7);");
    // The file is read before the locks go on, to prove later that the failed flushes did not
    // change a byte.
    const std::string before = c.storeExists ? readFile(path()) : "";
    if (c.lockFile)
        fs::permissions(path(), fs::perms::owner_read);
    if (c.lockFolder)
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);

    testing::internal::CaptureStderr();
    SqliteStore store(path());
    // A store that cannot be written can still be read, so the saved 7 is available. With no file
    // the key reads as 0.
    EXPECT_EQ(store.get("kept"), c.storeExists ? 7 : 0);
    store.set("kept", 8);
    store.set("new", 5);
    // Two failed flushes must share one printed line. They must also keep the changes pending, so
    // that the later flush can still save them.
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_EQ(err.rfind("store: ", 0), 0u) << err;
    EXPECT_EQ(store.get("kept"), 8);
    EXPECT_EQ(store.get("new"), 5);
    if (c.storeExists) {
        EXPECT_EQ(readFile(path()), before);
    } else {
        EXPECT_FALSE(fs::exists(path()));
    }

    // Once the folder is writable again the next flush saves everything.
    fs::permissions(dir_, fs::perms::owner_all);
    // Runs after the folder is unlocked and is skipped when there is no store file yet. The same
    // store object is then flushed without a reopen, so it has to notice by itself that writing is
    // possible again.
    if (c.storeExists)
        fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(rawRows(path()), (Rows{{"kept", 8}, {"new", 5}}));
    EXPECT_TRUE(asideFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Locks, SqliteStoreReadOnlyTest, testing::ValuesIn(kReadOnlyCases),
                         [](const testing::TestParamInfo<ReadOnlyCase>& param) { return param.param.name; });

// Another process holds the file locked: flush gives up after a bounded wait
// instead of hanging, and succeeds once the lock is gone.
TEST_F(SqliteStoreTest, LockedByAnotherWriterFailsThenRecovers)
{
    SqliteStore store(path());
    store.set("a", 1);
    ASSERT_TRUE(store.flush());

    // The rival is a second connection in this process. SQLite enforces its locks between
    // connections, so it blocks the store just as a foreign program would.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    store.set("a", 2);
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    // Covers both failed flushes together, so the limit of 5 seconds applies to their sum.
    auto waited = std::chrono::steady_clock::now() - start;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_EQ(store.get("a"), 2);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(rawRows(path()), (Rows{{"a", 2}}));
}

// --- Another program holding the file ---------------------------------------

// A child process that holds `sql` (a lock) on the file until told to let go,
// as a backup tool or an sqlite3 shell would.
class LockHolder {
public:
    LockHolder(const std::string& path, const char* sql)
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(release_), 0);
        pid_ = fork();
        if (pid_ == 0) {
            sqlite3* db = nullptr;
            if (sqlite3_open(path.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, sql, nullptr, nullptr, nullptr))
                _exit(3);
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1)
                _exit(4);
            (void)!read(release_[0], &byte, 1);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        // With the parent's copy closed, the child's death ends the pipe and the read below
        // returns 0 instead of hanging.
        close(ready[1]);
        close(release_[0]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the child could not take the lock";
        close(ready[0]);
    }
    ~LockHolder() { release(); }

    // Returns only after the child has exited, so the lock is certainly gone afterwards. Setting
    // pid_ to -1 makes further calls do nothing, which lets the destructor call it again after an
    // explicit release.
    void release()
    {
        if (pid_ <= 0)
            return;
        char byte = 1;
        (void)!write(release_[1], &byte, 1);
        // The byte written above is what wakes the child. Closing this end would not be enough,
        // because the child inherited its own copy of it.
        close(release_[1]);
        int status = 0;
        waitpid(pid_, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        pid_ = -1;
    }

    // Lets go after `delay`, from a thread, while the caller blocks.
    std::thread releaseAfter(std::chrono::milliseconds delay)
    {
        return std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            release();
        });
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
};

// Every value differs from the defaults in writeDefaults, which are 4, 0 and 1, so an overwrite by
// defaults is visible in any row. "sound" is 0 on purpose: testing the value instead of exists()
// would mistake it for missing.
const Rows kSaved = {{"level", 15}, {"credits", 7}, {"sound", 0}};

void saveProgress(const std::string& path)
{
    runSql(path, std::string(kTable) + "INSERT INTO settings VALUES('level', 15), ('credits', 7), ('sound', 0);");
}

// What start-up does on a store with nothing in it: first-start defaults,
// flushed at once.
void writeDefaults(SqliteStore& store)
{
    if (!store.exists("level"))
        store.set("level", 4);
    if (!store.exists("credits"))
        store.set("credits", 0);
    if (!store.exists("sound"))
        store.set("sound", 1);
    // The result is ignored because some callers use a store that is expected to refuse the write.
    store.flush();
}

// lock is the SQL that a LockHolder runs to block the file. It needs the settings table to exist
// already, as the second case inserts into it.
struct BusyCase {
    const char* name;
    const char* lock;
};

const BusyCase kBusyCases[] = {
    {"Exclusive", "BEGIN EXCLUSIVE"},
    // A program that keeps the file in exclusive mode after its first write.
    {"ExclusiveMode", "PRAGMA locking_mode=EXCLUSIVE; INSERT INTO settings VALUES('other', 1);"},
};

void PrintTo(const BusyCase& c, std::ostream* os)
{
    *os << c.name;
}

class SqliteStoreBusyTest : public StoreTest, public testing::WithParamInterface<BusyCase> {};

// The lock outlasts the start-up wait: the saved values are not read, so
// they must never be replaced by defaults, even after the lock is gone.
TEST_P(SqliteStoreBusyTest, LockOutlastingTheWaitLeavesTheFileAlone)
{
    saveProgress(path());
    LockHolder holder(path(), GetParam().lock);

    testing::internal::CaptureStderr();
    // The lock is still held when these 300 ms run out, so the store never sees the saved rows.
    // writeDefaults then finds no keys and puts level 4 in memory, which is exactly what must not
    // reach the file.
    SqliteStore store(path(), std::chrono::milliseconds(300));
    writeDefaults(store);
    // Released before the last flush, so its refusal cannot be blamed on the lock. The store has
    // to remember that it never read the file.
    holder.release();
    store.set("level", 5);
    EXPECT_FALSE(store.flush());
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(store.handsOff());
    EXPECT_EQ(store.get("level"), 5) << "the game plays on in memory";
    // One line announces the wait and one reports giving up; the refused flushes add none. The 300
    // ms limit is shown as 1 s, so fractions of a second are not printed as 0.
    EXPECT_EQ(lineCount(err), 2) << err;
    EXPECT_NE(err.find("waiting up to 1 s"), std::string::npos) << err;
    EXPECT_NE(err.find("still locked"), std::string::npos) << err;
    Rows rows = rawRows(path());
    // Removes the row that the ExclusiveMode holder inserted itself. In the other case there is no
    // such row and this does nothing.
    rows.erase("other");
    EXPECT_EQ(rows, kSaved);
}

// The lock goes within the wait: the store reads the saved values.
TEST_P(SqliteStoreBusyTest, LockReleasedWithinTheWaitIsWaitedFor)
{
    saveProgress(path());
    LockHolder holder(path(), GetParam().lock);
    // The release after 900 ms falls well inside the 5000 ms limit, so the constructor below
    // blocks for a while and then succeeds.
    std::thread releaser = holder.releaseAfter(std::chrono::milliseconds(900));

    testing::internal::CaptureStderr();
    SqliteStore store(path(), std::chrono::milliseconds(5000));
    releaser.join();
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_NE(err.find("waiting up to 5 s"), std::string::npos) << err;
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(store.get("level"), 15);
    // The saved keys were read, so no default is applied. Credits staying at 7 and not 0 confirms
    // it.
    writeDefaults(store);
    store.set("level", 16);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(rawRows(path()).at("level"), 16);
    EXPECT_EQ(rawRows(path()).at("credits"), 7);
}

INSTANTIATE_TEST_SUITE_P(Locks, SqliteStoreBusyTest, testing::ValuesIn(kBusyCases),
                         [](const testing::TestParamInfo<BusyCase>& param) { return param.param.name; });

// A second copy of the game on the same folder reads the progress but never
// writes it, so neither copy undoes what the other flushed.
TEST_F(SqliteStoreTest, SecondCopyReadsButNeverWrites)
{
    saveProgress(path());
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // The fork happens before either store opens. The pipes then enforce the order: first flush,
    // second copy opens, second flush, first copy quits.
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        // The first copy: owns the file, flushes once before and once after
        // the second copy starts.
        SqliteStore store(path());
        store.set("level", 16);
        char byte = store.flush() ? 1 : 0;
        (void)!write(toParent[1], &byte, 1);
        (void)!read(toChild[0], &byte, 1);
        store.set("level", 17);
        byte = store.flush() ? 1 : 0;
        (void)!write(toParent[1], &byte, 1);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(toParent[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);

    // The child has reported its flush, so 16 is already on disk and the second copy must read it
    // instead of the original 15.
    testing::internal::CaptureStderr();
    SqliteStore second(path());
    EXPECT_EQ(second.get("level"), 16);
    second.set("level", 3);
    second.set("credits", 0);
    EXPECT_FALSE(second.flush());
    // Lets the child continue after the refused flush, so its level 17 is written while the second
    // copy is still open with its own level 3.
    byte = 1;
    ASSERT_EQ(write(toChild[1], &byte, 1), 1);
    ASSERT_EQ(read(toParent[0], &byte, 1), 1);
    EXPECT_EQ(byte, 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_FALSE(second.flush()) << "not even once the first copy has quit";
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_NE(err.find("another copy"), std::string::npos) << err;
    // Level 17 comes from the first copy, while credits kept its saved 7, so neither of the second
    // copy's changes got through.
    EXPECT_EQ(rawRows(path()), (Rows{{"level", 17}, {"credits", 7}, {"sound", 0}}));

    // Once both have quit, the next run owns the file again.
    SqliteStore next(path());
    // The second copy is still in scope here, so a store that has given up writing must not stand
    // in the way of a later one.
    EXPECT_TRUE(next.isOpen());
    EXPECT_EQ(next.get("level"), 17);
}

// An immutable folder (chattr +i) refuses the journal even to root. The
// line must say so, not that some file does not exist.
TEST_F(SqliteStoreTest, ImmutableFolderIsReportedAsSuch)
{
    SqliteStore store(path());
    store.set("a", 1);
    ASSERT_TRUE(store.flush());
    // Needs a privilege and a file system that support the flag, so the test is skipped when the
    // command fails.
    if (std::system(("chattr +i " + dir_ + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr +i is not available here";
    store.set("a", 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.flush());
    std::string err = testing::internal::GetCapturedStderr();
    // The flag is removed before the message is examined, since TearDown could not delete an
    // immutable folder. The flush check above is non-fatal for the same reason: a failure there
    // must not skip this line.
    ASSERT_EQ(std::system(("chattr -i " + dir_).c_str()), 0);
    EXPECT_EQ(lineCount(err), 1) << err;
    EXPECT_EQ(err.find("No such file"), std::string::npos) << err;
    EXPECT_NE(err.find("Operation not permitted"), std::string::npos) << err;
    // The store recovers without being reopened, and the value refused earlier is written now.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(rawRows(path()), (Rows{{"a", 2}}));
}

} // namespace
