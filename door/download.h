// The download folder: the one place a remote caller's saves may go.
//
// The folder is opened once; every file is made inside it by name
// (openat), never through a link. The door opens for writing no file but
// one it has just created: a name that holds a file it created before (known
// by device and inode), or another plain regular file of this user with no
// other name under the prefix of a caller the BBS named, gets a fresh file
// put in its place (created under a temporary name, then renamed over it);
// any other name that is taken is refused.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reader/save_target.h"

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
};

struct DownloadFolder {
  int fd = -1;
  std::string prefix;
  bool callerNamed = false;     // the prefix comes from the BBS's name for the caller
  std::vector<FileId> created;  // the files this process created: the only ones it opens again
  FileId lastOpened;            // the file the last open gave, which the remover may take back
  int lastFile = -1;            // a descriptor of it, to empty it where it cannot be removed
  unsigned temporaries = 0;     // temporary names tried so far
};

// True when the folder could be opened; false with errno otherwise.
bool openDownloadFolder(const char* path, DownloadFolder& folder);

// Opens the file for the typed name (UTF-8, as the console gives it) in the
// folder for writing, emptied. Null on failure; refusal then says why when
// the name or the file there was refused (and stays null when the file
// system failed).
FILE* openForCaller(DownloadFolder& folder, const std::string& typed, const char*& refusal);

// After a save that failed: removes the file of the typed name when it is
// still the one the last open gave, or empties it where it cannot be
// removed (a folder made read-only); true when removed or emptied.
bool removeForCaller(DownloadFolder& folder, const std::string& typed);

// The door's save target: the download folder, each file under the caller's
// prefix. Without a folder (none given) no article is saved.
class DownloadTarget : public SaveTarget {
 public:
  DownloadFolder folder;

  bool savesArticles() const override { return folder.fd >= 0; }
  SaveOpening open(const std::string& name) override;
  bool takeBack(const std::string& name) override { return removeForCaller(folder, name); }
};
