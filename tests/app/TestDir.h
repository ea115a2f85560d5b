#pragma once
// A folder of the running test's own for the files a run of the binary makes (data, scripts,
// screenshots): <tmp>/runestack-<Suite>.<Test>-<pid>, empty at the start, so that two runs at
// once (two builds, two checkouts on one machine) never share one. A passing test removes it;
// a failing one keeps it and names it, for a person to look at the pictures. With
// RUNESTACK_KEEP_TEST_FILES=1 every folder is kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testutil {

class TestDir {
public:
    TestDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name =
            info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("outside-a-test");
        path_ = std::filesystem::temp_directory_path() / ("runestack-" + name + "-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_);
    }
    ~TestDir() {
        const char* keep = std::getenv("RUNESTACK_KEEP_TEST_FILES");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const bool failed = info && info->result() && info->result()->Failed();
        if (failed || (keep && std::string(keep) == "1")) {
            std::printf("[test] files kept in %s\n", path_.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace testutil
