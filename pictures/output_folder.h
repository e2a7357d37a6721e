// The folder the pictures go to, filled so that nothing half-written is
// ever taken for complete: every file is first written to a staging folder
// inside it, and only when all were written are they moved into place,
// the index last. A failure leaves the folder as it was (a folder made
// for the run is taken away again).
#pragma once
#include <string>
#include <vector>

namespace pictures {

class OutputFolder {
 public:
  // Makes the folder (and any missing folder above it) and the staging
  // folder; error() says why when it could not.
  explicit OutputFolder(std::string path);
  ~OutputFolder();  // abandons what was not committed
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

  // Writes a file into staging under its name in the folder ("pack/X.ANS").
  bool write(const std::string& name, const std::string& bytes);
  // Where a file another library writes goes in staging; record it once
  // written.
  std::string stagedPath(const std::string& name);
  void record(const std::string& name) { names_.push_back(name); }
  // Moves every file into place in the order written, the one named last
  // coming last, and takes away files of an earlier run's numbered
  // pictures that this run did not make.
  bool commit(const std::string& last);

 private:
  bool fail(const std::string& what, int error);
  void abandon();

  std::string path_;
  std::string staging_;
  std::vector<std::string> made_;   // folders this run made, deepest last
  std::vector<std::string> names_;  // staged files, in order
  std::string error_;
  bool committed_ = false;
};

}  // namespace pictures
