// A fresh console installed for one test, with no keys.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/scripted.h"

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.backend = &backend;
    previous = con::install(&console);
  }
  void TearDown() override {
    console.releaseAll();
    con::install(previous);
  }
  void write(const std::string& text) { con::streamBytes(text.data(), text.size()); }
  const con::Cell& cell(int row, int column) const { return console.grid.at(row, column); }
  std::string row(int r) const { return con::rowText(console.grid, r); }

  con::Console console;
  con::ScriptedBackend backend{{}};
  con::Console* previous = nullptr;
};
