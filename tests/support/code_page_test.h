// A fixture for tests whose outcome depends on the code page the platform layer runs in.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <clocale>
#endif

#include "platform/platform.h"

// Puts the platform layer into a single-byte or a Shift_JIS code page for one test and gives the
// user's setting back afterwards. Windows takes its ANSI code page from the system, so there only
// code page 932 can be asked for, and only when the system runs in it.
class CodePageTest : public testing::Test {
 protected:
  void TearDown() override {
#ifndef _WIN32
    if (!localeSaved) return;
    if (savedLocale) {
      setenv("LC_ALL", savedLocale->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    platform::StartUp();
#endif
  }

  // False when this system cannot run in code page 932.
  bool UseShiftJis() {
#ifdef _WIN32
    if (GetACP() != 932) return false;
    platform::StartUp();
    return true;
#else
    if (!SetLocale("ja_JP.SJIS")) return false;
    platform::StartUp();
    return true;
#endif
  }

#ifndef _WIN32
  void UseSingleByte() {
    SetLocale("C");
    platform::StartUp();
  }

 private:
  bool SetLocale(const char* name) {
    if (!localeSaved) {
      const char* old = std::getenv("LC_ALL");
      if (old != nullptr) savedLocale = old;
      localeSaved = true;
    }
    setenv("LC_ALL", name, 1);
    return std::setlocale(LC_ALL, name) != nullptr;
  }

  bool localeSaved = false;
  std::optional<std::string> savedLocale;
#endif
};
