#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

TempFolder::TempFolder(const std::string& base) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string under = !base.empty() ? base : tmpdir && *tmpdir ? tmpdir : "/tmp";
  std::string pattern = under + "/qv-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data())) path_ = name.data();
}

// Write permission is given back first, in case a test took it away.
TempFolder::~TempFolder() {
  std::error_code ignored;
  if (path_.empty()) return;
  for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ignored))
    if (e.is_directory(ignored)) std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, ignored);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, const std::string& contents) const {
  std::ofstream out(file(name), std::ios::binary);
  out << contents;
}

std::string TempFolder::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> TempFolder::names() const {
  std::vector<std::string> out;
  std::error_code ignored;
  for (const auto& e : std::filesystem::directory_iterator(path_, ignored)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}
