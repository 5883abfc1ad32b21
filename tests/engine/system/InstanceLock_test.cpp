/*
 * Checks that a lock file has one holder at a time, both within a process and across processes,
 * and that destroying the holding InstanceLock frees it.
 */
#include "engine/system/InstanceLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "TempDir.h"

using engine::InstanceLock;
using Outcome = InstanceLock::Outcome;

TEST(InstanceLock, OneHolderPerFileUntilItGoes) {
    TempDir dir, other;
    auto first = std::make_unique<InstanceLock>(dir / "lock");
    EXPECT_EQ(first->outcome(), Outcome::Held);
    EXPECT_EQ(InstanceLock(dir / "lock").outcome(), Outcome::Busy);
    EXPECT_EQ(InstanceLock(other / "lock").outcome(), Outcome::Held);  // another folder

    // Another process is turned away as well.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips destructors and exit handlers, so its copies of
    // the test objects clean nothing up. Its answer travels in the exit status.
    if (child == 0) _exit(InstanceLock(dir / "lock").outcome() == Outcome::Busy ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.reset();
    EXPECT_EQ(InstanceLock(dir / "lock").outcome(), Outcome::Held);

    InstanceLock nowhere(dir / "absent" / "lock");
    EXPECT_EQ(nowhere.outcome(), Outcome::Unavailable);
    EXPECT_FALSE(nowhere.error().empty());
}
