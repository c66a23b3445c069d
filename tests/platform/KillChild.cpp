// The child of the kill test: the game on the headless platform over the
// SQLite store, opening levels and earning credits as wins do and flushing
// them, until it is killed. After every flush that returned true it writes
// "GEN\n" to the given pipe, GEN being the generation just made durable; the
// parent trusts nothing else. Usage:
//   store_kill_child DIR FD START_WAIT_MS [drop]
// "drop" is the checker's control: it reports one generation it never
// flushed, which the parent must catch.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameClasses.h"
#include "engine/Registry.h"
#include "platform/common/DataDir.h"
#include "platform/common/SqliteStore.h"
#include "platform/headless/Driver.h"
#include "tests/platform/KillKeys.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        return 2;
    }
    const std::string dir = argv[1];
    const int fd = std::atoi(argv[2]);
    const auto startWait = std::chrono::milliseconds(std::atoi(argv[3]));
    const bool drop = argc > 4 && std::string(argv[4]) == "drop";

    engine::Registry registry;
    registerGameClasses(registry);
    platform::Driver driver(registry, TIVORRA_SCENES_DIR,
                            std::make_unique<platform::SqliteStore>(platform::storePath(dir), startWait));
    driver.start();
    engine::Store& store = driver.platform().store();
    for (int gen = store.get(killtest::kGeneration) + 1;; ++gen) {
        driver.tick(2);
        killtest::writeGeneration(store, gen);
        const bool reported = drop && gen % 7 == 3;
        if (reported || store.flush()) {
            const std::string line = std::to_string(gen) + "\n";
            if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                return 3;
            }
        }
        if (reported) {
            // The lie must stand: leave before anything makes it true.
            _exit(0);
        }
    }
}
