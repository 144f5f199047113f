// A fixture for the unit tests that write real files: each test runs in a fresh folder of its
// own, the current directory while it runs, and removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/test_files.h"

class FreshFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    home = std::filesystem::current_path();
    folder = MakeFreshFolder("linemate-unit-");
    std::filesystem::current_path(folder);
  }

  void TearDown() override {
    std::filesystem::current_path(home);
    std::filesystem::remove_all(folder);
  }

  static void WriteFile(const std::string& name, std::string_view bytes) {
    WriteFileBytes(name, bytes);
  }

  static std::string ReadFile(const std::string& name) {
    const std::optional<std::string> bytes = ReadFileBytes(name);
    EXPECT_TRUE(bytes.has_value()) << name << " was not created";
    return bytes.value_or("");
  }

 private:
  std::filesystem::path home;
  std::filesystem::path folder;
};
