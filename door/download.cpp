#include "door/download.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "door/savename.h"

namespace {

const char kNotReplaced[] = "will not replace the file there";

bool wroteIt(const DownloadFolder& folder, const std::string& name) {
  return std::find(folder.written.begin(), folder.written.end(), name) != folder.written.end();
}

// An existing file may be emptied and written again: a regular file of
// this user, no second name (a hard link) and the caller's own.
bool mayReplace(const DownloadFolder& folder, const std::string& name, int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  bool plain = S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == geteuid();
  return plain && (wroteIt(folder, name) || folder.callerNamed);
}

// The existing file, opened without following a link and without waiting
// on a pipe; -1 when it may not be replaced.
int openExisting(const DownloadFolder& folder, const std::string& name) {
  int fd = openat(folder.fd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  if (!mayReplace(folder, name, fd) || ftruncate(fd, 0) != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int openDownloadFolder(const char* path, DownloadFolder& folder) {
  folder.fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return folder.fd >= 0 ? 0 : -1;
}

FILE* openForCaller(DownloadFolder& folder, const std::string& typed, const char*& refusal) {
  refusal = nullptr;
  SaveNameVerdict verdict = checkSaveName(typed);
  if (verdict != NAME_OK) {
    refusal = refusalText(verdict);
    return nullptr;
  }
  std::string name = storedName(folder.prefix, typed);
  int fd = openat(folder.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0 && errno == EEXIST) {
    fd = openExisting(folder, name);
    if (fd < 0) {
      refusal = kNotReplaced;
      return nullptr;
    }
  }
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    return nullptr;
  }
  if (!wroteIt(folder, name)) folder.written.push_back(name);
  return file;
}

int removeForCaller(DownloadFolder& folder, const std::string& typed) {
  std::string name = storedName(folder.prefix, typed);
  struct stat status {};
  if (!wroteIt(folder, name) || fstatat(folder.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(status.st_mode))
    return -1;
  return unlinkat(folder.fd, name.c_str(), 0);
}
