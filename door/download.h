// The download folder: the one place a remote caller's saves may go.
//
// The folder is opened once; every file is made inside it by name
// (openat), never through a link, and an existing file is replaced only
// when it is a plain regular file of this user with no other name, and the
// caller's own: written by this process, or under the prefix of a caller
// the BBS named.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct DownloadFolder {
  int fd = -1;
  std::string prefix;
  bool callerNamed = false;          // the prefix comes from the BBS's name for the caller
  std::vector<std::string> written;  // the files this process opened for writing
};

// 0 when the folder could be opened; -1 with errno otherwise.
int openDownloadFolder(const char* path, DownloadFolder& folder);

// Opens the file for the typed name (UTF-8, as the console gives it) in the
// folder for writing, emptied. Null on failure; refusal then says why when
// the name or the file there was refused (and stays null when the file
// system failed).
FILE* openForCaller(DownloadFolder& folder, const std::string& typed, const char*& refusal);

// Removes the file of the typed name when this process wrote it and it is
// still a regular file; 0 when removed.
int removeForCaller(DownloadFolder& folder, const std::string& typed);
