// Kills the game with SIGKILL at random moments while it flushes progress
// (tests/platform/KillChild.cpp), now and then with another program holding
// the store locked as the game starts. After every kill the store must open,
// pass SQLite's integrity check and hold, whole, at least the last
// generation the child reported flushed. TIVORRA_KILLS sets the number of
// kills (make stress runs a thousand).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/common/SqliteStore.h"
#include "tests/platform/KillKeys.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The child's start-up wait for a lock, kept short so the test stays quick.
constexpr int kStartWaitMs = 150;

pid_t spawnChild(const std::string& dir, int writeFd, bool drop)
{
    pid_t pid = fork();
    if (pid == 0) {
        const std::string fd = std::to_string(writeFd);
        const std::string wait = std::to_string(kStartWaitMs);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2); // the store's lines about locks are expected here
        execl(TIVORRA_KILL_CHILD, TIVORRA_KILL_CHILD, dir.c_str(), fd.c_str(), wait.c_str(), drop ? "drop" : nullptr,
              nullptr);
        _exit(127);
    }
    return pid;
}

// Reads whole lines from the pipe until it is closed, keeping the highest
// generation reported.
void drain(int fd, std::string& pending, int& reported)
{
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            reported = std::max(reported, std::atoi(pending.substr(0, nl).c_str()));
            pending.erase(0, nl + 1);
        }
    }
}

// Empty when the store is sound and holds generation `reported` or later.
std::string checkStore(const std::string& path, int reported)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return reported > 0 ? "the store does not open" : "";
    }
    sqlite3_busy_timeout(db, 2000);
    std::string error;
    std::map<std::string, int> values;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK ||
        sqlite3_step(stmt) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) != "ok")
        error = std::string("integrity check failed: ") + sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (error.empty() && sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            values[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = sqlite3_column_int(stmt, 1);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    if (!error.empty())
        return error;
    const int gen = values.count(killtest::kGeneration) ? values[killtest::kGeneration] : 0;
    if (gen < reported)
        return "flushed generation " + std::to_string(reported) + " lost: the store holds " + std::to_string(gen);
    if (gen > 0)
        return killtest::checkGeneration(gen, values[keys::levelOpen], values[keys::kitBay], values[keys::starBay]);
    return {};
}

// A second process holding the store exclusively for `hold`, as a backup
// tool or an sqlite3 shell would; returns once it holds the lock.
pid_t holdLock(const std::string& path, std::chrono::milliseconds hold)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_busy_timeout(db, 5000);
        char ok = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK ? 1 : 0;
        (void)!write(ready[1], &ok, 1);
        std::this_thread::sleep_for(hold);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    close(ready[1]);
    char ok = 0;
    (void)!read(ready[0], &ok, 1);
    close(ready[0]);
    return pid;
}

struct Outcome {
    int kills = 0;
    int reported = 0;
    std::string failure;
};

// Runs `kills` children in turn on one folder, each killed after a random
// time; every third starts while another process holds the lock.
Outcome killRepeatedly(const std::string& dir, int kills, bool drop, unsigned seed)
{
    const std::string path = dir + "/settings.sqlite";
    std::mt19937 random(seed);
    Outcome out;
    for (int i = 0; i < kills && out.failure.empty(); ++i) {
        pid_t holder = -1;
        int heldMs = 0;
        if (i % 3 == 2 && fs::exists(path)) {
            // Sometimes within the child's start-up wait (its first 500 ms
            // try and then kStartWaitMs), sometimes well past it.
            const bool past = (i / 3) % 2 == 1;
            heldMs = past ? std::uniform_int_distribution<int>(800, 1200)(random)
                          : std::uniform_int_distribution<int>(50, 400)(random);
            holder = holdLock(path, std::chrono::milliseconds(heldMs));
        }
        int fds[2];
        if (pipe(fds) != 0)
            return {i, out.reported, "no pipe"};
        pid_t child = spawnChild(dir, fds[1], drop);
        close(fds[1]);
        const int fd = fds[0];
        fcntl(fd, F_SETFL, O_NONBLOCK);
        std::string pending;
        int status = 0;
        bool exited = false;
        // Every other kill lands while the child flushes rather than while
        // it starts, however slow its start (a sanitized build). Not with a
        // lock held: that child may rightly never flush.
        if (i % 2 == 1 && holder <= 0) {
            const int before = out.reported;
            const auto giveUp = Clock::now() + std::chrono::seconds(20);
            while (out.reported == before && !exited && Clock::now() < giveUp) {
                pollfd p{fd, POLLIN, 0};
                poll(&p, 1, 5);
                drain(fd, pending, out.reported);
                exited = waitpid(child, &status, WNOHANG) == child;
            }
        }
        // With a lock held, the kill comes after it is gone, when a child
        // that did not read the store could overwrite it.
        const auto killAt =
            Clock::now() + std::chrono::milliseconds(heldMs + std::uniform_int_distribution<int>(5, 250)(random));
        while (Clock::now() < killAt && !exited) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 2);
            drain(fd, pending, out.reported);
            exited = waitpid(child, &status, WNOHANG) == child;
        }
        if (!exited) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        fcntl(fd, F_SETFL, 0);
        drain(fd, pending, out.reported);
        close(fd);
        if (holder > 0)
            waitpid(holder, nullptr, 0);
        if (!drop && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            out.failure = "the child ended by itself: status " + std::to_string(status);
            break;
        }
        out.kills = i + 1;
        out.failure = checkStore(path, out.reported);
    }
    return out;
}

class KillTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "tivorra-kill-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string dir_;
};

TEST_F(KillTest, EveryFlushedGenerationSurvivesSigkill)
{
    const char* env = std::getenv("TIVORRA_KILLS");
    const int kills = env ? std::atoi(env) : 30;
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    const Outcome out = killRepeatedly(dir_, kills, false, seed);
    EXPECT_EQ(out.failure, "") << "after " << out.kills << " kills, seed " << seed;
    EXPECT_EQ(out.kills, kills);
    EXPECT_GT(out.reported, 0) << "no flush completed: the test proved nothing";
    std::printf("%d kills, generation %d reached\n", out.kills, out.reported);
}

// The checker's control: a child that reports a generation it never flushed
// must be caught.
TEST_F(KillTest, ACheckerThatMissesADroppedFlushFails)
{
    const Outcome out = killRepeatedly(dir_, 10, true, 1);
    EXPECT_NE(out.failure.find("lost"), std::string::npos) << out.failure;
}

} // namespace
