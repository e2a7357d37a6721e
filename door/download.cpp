#include "door/download.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "door/savename.h"

namespace {

const char kNotReplaced[] = "will not replace the file there";

// Never following a link, never taking a terminal.
constexpr int kWriting = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// A name that keeps changing under the door (someone racing it) is given up
// after this many tries.
constexpr int kAttempts = 8;

bool same(const struct stat& status, const FileId& id) {
  return status.st_dev == id.device && status.st_ino == id.inode;
}

bool createdHere(const DownloadFolder& folder, const struct stat& status) {
  return std::any_of(folder.created.begin(), folder.created.end(),
                     [&](const FileId& id) { return same(status, id); });
}

// A regular file of this user with no second name (a hard link).
bool plain(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == geteuid();
}

FileId idOf(int fd) {
  struct stat status {};
  fstat(fd, &status);
  return {status.st_dev, status.st_ino};
}

// A new file under the name, remembered as this process's own; -1 with
// errno (EEXIST when the name is taken).
int createNew(DownloadFolder& folder, const std::string& name) {
  int fd = openat(folder.fd, name.c_str(), kWriting | O_CREAT | O_EXCL, 0644);
  if (fd >= 0) folder.created.push_back(idOf(fd));
  return fd;
}

// A fresh file in the name's place: created under a temporary name that no
// caller's file can have (a dot first), then renamed over the name, so that
// the file there is never opened.
int replaceWithFresh(DownloadFolder& folder, const std::string& name) {
  for (int tries = 0; tries < 100; ++tries) {
    std::string temporary = ".saving-" + std::to_string(getpid()) + "-" + std::to_string(folder.temporaries++);
    int fd = createNew(folder, temporary);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    if (renameat(folder.fd, temporary.c_str(), folder.fd, name.c_str()) == 0) return fd;
    int failure = errno;
    unlinkat(folder.fd, temporary.c_str(), 0);
    close(fd);
    errno = failure;
    return -1;
  }
  return -1;
}

// The descriptor to write the name with: always a file this process has
// just created, so that no file already there is ever opened for writing.
// -1 on failure, with the refusal set when the name is taken by a file that
// is not to be replaced.
int openName(DownloadFolder& folder, const std::string& name, const char*& refusal) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int fd = createNew(folder, name);
    if (fd >= 0 || errno != EEXIST) return fd;
    struct stat there {};
    if (fstatat(folder.fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone meanwhile: made new after all
      return -1;
    }
    // This process's own file, or a named caller's earlier one: a fresh
    // file takes its name. Should the name change meanwhile, the rename
    // takes the place of what is there then; nothing there is written.
    if (plain(there) && (createdHere(folder, there) || folder.callerNamed)) return replaceWithFresh(folder, name);
    break;
  }
  refusal = kNotReplaced;
  return -1;
}

// A second descriptor of the file just opened, for the remover, which may
// have to empty it: it is never opened again by name.
void keepForRemover(DownloadFolder& folder, int fd) {
  if (folder.lastFile >= 0) close(folder.lastFile);
  folder.lastFile = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  folder.lastOpened = fd >= 0 ? idOf(fd) : FileId{};
}

}  // namespace

bool openDownloadFolder(const char* path, DownloadFolder& folder) {
  folder.fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return folder.fd >= 0;
}

FILE* openForCaller(DownloadFolder& folder, const std::string& typed, const char*& refusal) {
  refusal = nullptr;
  keepForRemover(folder, -1);
  SaveNameVerdict verdict = checkSaveName(typed);
  if (verdict != NAME_OK) {
    refusal = refusalText(verdict);
    return nullptr;
  }
  int fd = openName(folder, storedName(folder.prefix, typed), refusal);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    return nullptr;
  }
  keepForRemover(folder, fd);
  return file;
}

bool removeForCaller(DownloadFolder& folder, const std::string& typed) {
  std::string name = storedName(folder.prefix, typed);
  struct stat status {};
  if (fstatat(folder.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
      !same(status, folder.lastOpened))
    return false;
  if (unlinkat(folder.fd, name.c_str(), 0) == 0) return true;
  // Where it cannot be removed (a folder made read-only), it is emptied, so
  // that a part of an article cannot pass for the whole.
  return folder.lastFile >= 0 && ftruncate(folder.lastFile, 0) == 0;
}

SaveOpening DownloadTarget::open(const std::string& name) {
  SaveOpening opened;
  opened.file = openForCaller(folder, name, opened.refusal);
  return opened;
}
