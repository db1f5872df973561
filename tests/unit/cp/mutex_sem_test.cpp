// Mutex semaphores: ownership within a process, and a named one that holds across the processes
// of a machine until its owner ends, however it ends.
#include "os2.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Shared by both named tests. Its lower-case spelling must count as the same name.
constexpr const char kName[] = "\\SEM32\\KVTEST\\ONE";

TEST(MutexSem, OwnerRequestsAgainAndOnlyTheOwnerReleases) {
    TestMachine machine;
    HMTX sem = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &sem, 0, FALSE), NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(sem, SEM_IMMEDIATE_RETURN), NO_ERROR);
    // The owner's second request nests, so two releases are needed before another thread can take
    // the semaphore.
    EXPECT_EQ(DosRequestMutexSem(sem, SEM_IMMEDIATE_RETURN), NO_ERROR); // nested
    APIRET other = NO_ERROR, otherRelease = NO_ERROR;
    // The other thread waits 50 ms and times out, and its release is refused because it is not the
    // owner.
    std::thread([&] {
        other = DosRequestMutexSem(sem, 50);
        otherRelease = DosReleaseMutexSem(sem);
    }).join();
    EXPECT_EQ(other, static_cast<APIRET>(ERROR_TIMEOUT));
    EXPECT_EQ(otherRelease, static_cast<APIRET>(ERROR_NOT_OWNER));
    // Closing while the semaphore is still owned fails with ERROR_SEM_BUSY and leaves the handle
    // usable.
    EXPECT_EQ(DosCloseMutexSem(sem), static_cast<APIRET>(ERROR_SEM_BUSY));
    EXPECT_EQ(DosReleaseMutexSem(sem), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(sem), NO_ERROR);
    std::thread([&] { other = DosRequestMutexSem(sem, 50); }).join();
    EXPECT_EQ(other, NO_ERROR); // free again (the thread ended owning it, which is its affair)
}

TEST(MutexSem, NamesAreCheckedAndUnique) {
    TestMachine machine;
    HMTX a = 0, b = 0;
    EXPECT_EQ(DosCreateMutexSem("KVTEST", &a, 0, FALSE), static_cast<APIRET>(ERROR_INVALID_NAME));
    ASSERT_EQ(DosCreateMutexSem(kName, &a, DC_SEM_SHARED, FALSE), NO_ERROR);
    // Names compare ignoring case, so this spelling duplicates kName.
    EXPECT_EQ(DosCreateMutexSem("\\sem32\\kvtest\\one", &b, DC_SEM_SHARED, FALSE),
              static_cast<APIRET>(ERROR_DUPLICATE_NAME));
    EXPECT_EQ(DosCloseMutexSem(a), NO_ERROR);
}

TEST(MutexSem, NamedSemaphoreHoldsAcrossProcessesUntilItsOwnerIsKilled) {
    TestMachine machine;
    int ready[2];
    // The pipe makes the parent wait until the child has created and taken the semaphore; without
    // it the parent could create it first.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HMTX sem = 0;
        // The child creates the semaphore already owned (TRUE), signals, then sleeps forever
        // holding it. It exits with 1 if the create fails.
        if (DosCreateMutexSem(kName, &sem, DC_SEM_SHARED, TRUE) != NO_ERROR) _exit(1);
        (void)!write(ready[1], "x", 1);
        for (;;)
            pause();
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    HMTX sem = 0;
    // Unlike the duplicate in the same process above, a create from a second process returns
    // NO_ERROR and gives a handle to the child's semaphore, which is still owned.
    ASSERT_EQ(DosCreateMutexSem(kName, &sem, DC_SEM_SHARED, FALSE), NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(sem, SEM_IMMEDIATE_RETURN), static_cast<APIRET>(ERROR_TIMEOUT));
    EXPECT_EQ(DosRequestMutexSem(sem, 100), static_cast<APIRET>(ERROR_TIMEOUT));
    // SIGKILL gives the child no chance to release. After waitpid, the semaphore must be free for
    // an immediate request.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(DosRequestMutexSem(sem, SEM_IMMEDIATE_RETURN), NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(sem), NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(sem), NO_ERROR);
    close(ready[0]);
    close(ready[1]);
}

} // namespace
