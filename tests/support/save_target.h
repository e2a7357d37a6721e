// Save targets for tests: the reader's working directory with the test's
// own way of making the file, or with saving switched off; installed for
// one scope.
#pragma once
#include <string>

#include "reader/save_target.h"

class ScopedSaveTarget {
 public:
  explicit ScopedSaveTarget(SaveTarget* target) : before_(installSaveTarget(target)) {}
  ~ScopedSaveTarget() { installSaveTarget(before_); }
  ScopedSaveTarget(const ScopedSaveTarget&) = delete;
  ScopedSaveTarget& operator=(const ScopedSaveTarget&) = delete;

 private:
  SaveTarget* before_;
};

class TestSaveTarget : public WorkingDirectory {
 public:
  using Opener = FILE* (*)(const std::string& name);
  Opener opener = nullptr;        // makes each file; null: as the reader makes it
  bool saves = true;              // false: no article is saved
  const char* refusal = nullptr;  // the reason given when no file was opened
  bool takesBack = true;          // false: nothing is taken back
  int opens = 0;

  bool savesArticles() const override { return saves; }
  SaveOpening open(const std::string& name) override {
    ++opens;
    SaveOpening opened = WorkingDirectory::open(name);
    if (!opened.file) opened.refusal = refusal;
    return opened;
  }
  bool takeBack(const std::string& name) override { return takesBack && WorkingDirectory::takeBack(name); }

 protected:
  FILE* create(const std::string& name) override { return opener ? opener(name) : WorkingDirectory::create(name); }
};
