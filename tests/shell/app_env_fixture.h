#pragma once
// Starts of the whole program inside a test: the settings, the desktop data and the
// single-instance socket live in a temporary folder of the test, and the command line is the
// test's; all of it is put back afterwards.
#include "framework/app.h"
#include "framework/cmdline.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

class TAppEnvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "QOR_SETTINGS_DIR", "QOR_INSTANCE_NAME"}) {
            const char* v = std::getenv(name);
            Saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        char tmpl[] = "/tmp/qor-startup-XXXXXX";
        Root_ = mkdtemp(tmpl);
        setenv("XDG_DATA_HOME", (Root_ / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (Root_ / "system").c_str(), 1);
        // The settings and the single-instance socket of this test only.
        setenv("QOR_SETTINGS_DIR", (Root_ / "config").c_str(), 1);
        setenv("QOR_INSTANCE_NAME", ("qor-test-" + Root_.filename().string()).c_str(), 1);
        SavedArgs_ = GetCommandLineArgs();
    }
    void TearDown() override
    {
        FreeApp();
        SetCommandLineArgs(SavedArgs_);
        for (const auto& [name, value] : Saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::filesystem::remove_all(Root_);
    }

    std::filesystem::path Root_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved_;
    std::vector<std::string> SavedArgs_;
};

// The top-level window with the object name, or none.
inline QWidget* FindTopLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}
