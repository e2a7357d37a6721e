// Where the articles a reader saves go: the program's choice, installed at
// start (the working directory for the reader, the download folder for a
// door). The save dialog asks the target for the file and, when a save
// fails, to take it back; the console only writes and closes the file it
// is given, and decides nothing about it.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>

// What an open gave: the file, or none, with the target's reason when it
// refused the name itself (none when the file system failed). The reason is
// worded to follow "Sorry, Quorvalis Magazine" in the save box.
struct SaveOpening {
  FILE* file = nullptr;
  const char* refusal = nullptr;
};

class SaveTarget {
 public:
  virtual ~SaveTarget() = default;
  // False when this program saves no article: F2 in an article says so.
  virtual bool savesArticles() const { return true; }
  // The file for the name as typed, given in the file system's encoding
  // (UTF-8), open for writing and empty.
  virtual SaveOpening open(const std::string& name) = 0;
  // After a save that could not be written whole: removes the file the last
  // open gave, or empties it where it cannot be removed, so that a part of
  // an article cannot pass for the whole; anything else now under the name
  // (a device, a file put in its place since) is left alone. True when it
  // was removed or emptied.
  virtual bool takeBack(const std::string& name) = 0;
};

// The reader's own: files in the working directory, named as typed (a
// relative name from the working directory, an existing file emptied).
class WorkingDirectory : public SaveTarget {
 public:
  SaveOpening open(const std::string& name) override;
  bool takeBack(const std::string& name) override;

 protected:
  // Creates the file or empties it, without waiting: a named pipe that
  // nobody reads fails at once instead of holding the program.
  virtual FILE* create(const std::string& name);

 private:
  bool opened_ = false;  // the file the last open gave, by device and inode
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Installs the target the save dialog uses; gives back the one installed
// before. With none installed, saves go to the working directory.
SaveTarget* installSaveTarget(SaveTarget* target);
SaveTarget& saveTarget();
