#pragma once
// A test base with a fresh folder below the system's temporary folder for each test, removed
// with its contents afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

class TScratchFolderTest : public ::testing::Test {
protected:
    // prefix: the start of the folder's name ("qor-files" gives "qor-files-" and six
    // characters).
    explicit TScratchFolderTest(std::string prefix) : Prefix_(std::move(prefix)) {}

    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / (Prefix_ + "-XXXXXX")).string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(Dir_, ec);
    }

    std::string Path(const std::string& name) const { return (Dir_ / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path Dir_;

private:
    std::string Prefix_;
};
