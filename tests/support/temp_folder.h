// A fresh empty folder for a test, removed with all it holds.
#pragma once
#include <string>
#include <vector>

class TempFolder {
 public:
  // Under the base folder: TMPDIR's, or /tmp when it is not set.
  explicit TempFolder(const std::string& base = "");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& contents) const;
  std::string read(const std::string& name) const;
  std::vector<std::string> names() const;  // what it holds, sorted

 private:
  std::string path_;
};
