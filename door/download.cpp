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

// The name opened again for writing when it holds a plain file this process
// created (with only set, that very file); -1 otherwise. The name is looked
// at before the open, and what the open gave is checked again before
// anything is written: someone may change the name in between.
int reopenOwn(const DownloadFolder& folder, const std::string& name, const FileId* only) {
  auto fits = [&](const struct stat& s) { return plain(s) && (only ? same(s, *only) : createdHere(folder, s)); };
  struct stat before {}, opened {};
  if (fstatat(folder.fd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !fits(before)) return -1;
  int fd = openat(folder.fd, name.c_str(), kWriting | O_NONBLOCK);  // a pipe put there meanwhile: no wait
  if (fd < 0) return -1;
  if (fstat(fd, &opened) != 0 || !fits(opened) || !same(opened, FileId{before.st_dev, before.st_ino})) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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

// The descriptor to write the name with, emptied; -1 on failure, with the
// refusal set when the name is taken by a file that is not to be replaced.
int openName(DownloadFolder& folder, const std::string& name, const char*& refusal) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int fd = createNew(folder, name);
    if (fd >= 0 || errno != EEXIST) return fd;
    fd = reopenOwn(folder, name, nullptr);
    if (fd >= 0) {
      if (ftruncate(fd, 0) == 0) return fd;
      close(fd);
      return -1;
    }
    struct stat there {};
    if (fstatat(folder.fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone meanwhile: made new after all
      return -1;
    }
    if (plain(there) && createdHere(folder, there)) continue;  // changed back meanwhile
    if (!plain(there) || !folder.callerNamed) break;
    return replaceWithFresh(folder, name);
  }
  refusal = kNotReplaced;
  return -1;
}

}  // namespace

bool openDownloadFolder(const char* path, DownloadFolder& folder) {
  folder.fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return folder.fd >= 0;
}

FILE* openForCaller(DownloadFolder& folder, const std::string& typed, const char*& refusal) {
  refusal = nullptr;
  folder.lastOpened = FileId{};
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
  folder.lastOpened = idOf(fd);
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
  int fd = reopenOwn(folder, name, &folder.lastOpened);
  if (fd < 0) return false;
  int emptied = ftruncate(fd, 0);
  close(fd);
  return emptied == 0;
}

SaveOpening DownloadTarget::open(const std::string& name) {
  SaveOpening opened;
  opened.file = openForCaller(folder, name, opened.refusal);
  return opened;
}
