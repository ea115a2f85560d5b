// The runner the binary's tests start it with: output and exit codes come back whole, and a
// child that hangs is killed at the deadline with what it started, and says so.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/app/ProcessRunner.h"

namespace {

TEST(ProcessRunner, CollectsBothOutputsAndTheExitCode) {
    // More than a pipe holds on each stream, written in turns.
    const auto r = testutil::runProcess(
        {"/bin/sh", "-c", "i=0; while [ $i -lt 2000 ]; do echo out$i; echo err$i >&2; i=$((i+1)); done; exit 3"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out.rfind("out0\nout1\n", 0), 0u);
    EXPECT_NE(r.out.find("\nout1999\n"), std::string::npos);
    EXPECT_EQ(r.err.rfind("err0\n", 0), 0u);
    EXPECT_NE(r.err.find("\nerr1999\n"), std::string::npos);
}

TEST(ProcessRunner, AHungChildAndWhatItStartedAreKilledAtTheDeadline) {
    // The shell's own child keeps the pipes open: the whole group must go for the run to end.
    const auto start = std::chrono::steady_clock::now();
    const auto r =
        testutil::runProcess({"/bin/sh", "-c", "echo started; sleep 120; echo never"}, {}, std::chrono::seconds(1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(100)) << "the sleep was not killed";
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);
    EXPECT_EQ(r.out, "started\n");
    EXPECT_EQ(r.err, "[test] /bin/sh did not finish within 1 s and was killed\n");
}

}  // namespace
