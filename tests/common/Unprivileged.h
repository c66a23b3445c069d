// Runs a test body that needs file permissions to hold. Root ignores them, and
// CI runs as root, so there the body runs in a forked child that has dropped
// to the "nobody" user (65534) with `dir` handed to it; as any other user it
// runs in place. The child's failures are reported by GoogleTest as usual and
// fail the test through its exit status.
#pragma once

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

inline constexpr uid_t kNobody = 65534;

template <class Body> void runUnprivileged(const std::string& dir, Body body)
{
    if (geteuid() != 0) {
        body();
        return;
    }
    std::error_code ec;
    ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0) << dir;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec))
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    // Nobody must be able to reach the folder through its parents.
    for (auto parent = std::filesystem::path(dir).parent_path(); parent.has_relative_path();
         parent = parent.parent_path())
        ASSERT_EQ(access(parent.c_str(), X_OK), 0) << parent;

    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 || geteuid() == 0)
            _exit(3);
        body();
        std::fflush(stdout);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged child died: " << status;
    EXPECT_NE(WEXITSTATUS(status), 3) << "could not drop to uid " << kNobody;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged run failed (see above)";
}

} // namespace testsupport
