#include "pictures/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

namespace pictures {
namespace fs = std::filesystem;

namespace {

constexpr const char* kStagingPattern = ".quorvalis-pictures-XXXXXX";

bool makeFolder(const std::string& path, std::vector<std::string>& made, int& error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    error = ENOTDIR;
    return false;
  }
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && parent != fs::path(path) && !makeFolder(parent.string(), made, error)) return false;
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    error = errno;
    return false;
  }
  made.push_back(path);
  return true;
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

OutputFolder::OutputFolder(std::string path) : path_(std::move(path)) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  int error = 0;
  if (!makeFolder(path_, made_, error)) {
    fail("cannot create " + path_, error);
    return;
  }
  std::string pattern = path_ + "/" + kStagingPattern;
  if (!mkdtemp(pattern.data())) {
    fail("cannot write in " + path_, errno);
    return;
  }
  staging_ = pattern;
}

OutputFolder::~OutputFolder() {
  if (!committed_) abandon();
}

bool OutputFolder::fail(const std::string& what, int error) {
  if (error_.empty()) error_ = what + ": " + std::strerror(error);
  abandon();
  return false;
}

void OutputFolder::abandon() {
  std::error_code ignored;
  if (!staging_.empty()) fs::remove_all(staging_, ignored);
  staging_.clear();
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ignored);
  made_.clear();
}

std::string OutputFolder::stagedPath(const std::string& name) {
  fs::path staged = fs::path(staging_) / name;
  std::error_code ignored;
  fs::create_directories(staged.parent_path(), ignored);
  return staged.string();
}

bool OutputFolder::write(const std::string& name, const std::string& bytes) {
  if (staging_.empty()) return false;
  std::string staged = stagedPath(name);
  int fd = open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail("cannot write " + path_ + "/" + name, errno);
  bool written = writeAll(fd, bytes);
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) return fail("cannot write " + path_ + "/" + name, error);
  record(name);
  return true;
}

bool OutputFolder::commit(const std::string& last) {
  if (staging_.empty()) return false;
  // The file that says the run is complete goes first and comes back last.
  std::error_code ignored;
  fs::remove(fs::path(path_) / last, ignored);
  std::vector<std::string> order;
  for (const std::string& name : names_)
    if (name != last) order.push_back(name);
  order.push_back(last);
  for (const std::string& name : order) {
    fs::path target = fs::path(path_) / name;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (rename((fs::path(staging_) / name).c_str(), target.c_str()) != 0)
      return fail("cannot write " + target.string(), errno);
  }
  // Numbered pictures of an earlier run that this one did not make.
  static const std::regex numbered("[0-9]{3}-.*\\.png");
  for (const auto& entry : fs::directory_iterator(path_, ignored)) {
    std::string name = entry.path().filename().string();
    if (std::regex_match(name, numbered) && std::find(names_.begin(), names_.end(), name) == names_.end())
      fs::remove(entry.path(), ignored);
  }
  fs::remove_all(staging_, ignored);
  staging_.clear();
  made_.clear();
  committed_ = true;
  return true;
}

}  // namespace pictures
