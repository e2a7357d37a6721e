// The reader's save target: the working directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "reader/save_target.h"

namespace {

SaveTarget* installed = nullptr;

}  // namespace

SaveTarget* installSaveTarget(SaveTarget* target) {
  SaveTarget* before = installed;
  installed = target;
  return before;
}

SaveTarget& saveTarget() {
  static WorkingDirectory workingDirectory;
  return installed ? *installed : workingDirectory;
}

FILE* WorkingDirectory::create(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  int flags = fcntl(fd, F_GETFL);
  FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "wb") : nullptr;
  if (!file) close(fd);
  return file;
}

SaveOpening WorkingDirectory::open(const std::string& name) {
  opened_ = false;
  FILE* file = create(name);
  struct stat status {};
  if (file && fstat(fileno(file), &status) == 0) {
    opened_ = true;
    device_ = status.st_dev;
    inode_ = status.st_ino;
  }
  return {file, nullptr};
}

bool WorkingDirectory::takeBack(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (!opened_ || status.st_dev != device_ || status.st_ino != inode_) return false;
  struct stat link {};
  bool throughLink = lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  if (!throughLink && std::remove(name.c_str()) == 0) return true;
  // Where it cannot be removed (a read-only directory) it is emptied; a
  // link stays, and the file it leads to is emptied.
  return truncate(name.c_str(), 0) == 0;
}
