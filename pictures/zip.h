// A ZIP archive written with libzip, as art packs were kept: DOS names,
// each file with the same DOS date and time, a comment for the archive,
// and every file stored as it is, which every unzip since the first reads.
#pragma once
#include <string>
#include <vector>

namespace pictures {

struct ZipMember {
  std::string name;
  std::string bytes;
};

struct DosStamp {
  int year, month, day, hour, minute, second;
};

// Writes the archive at path. Empty on success, otherwise why not; a
// failed archive is not left behind.
std::string writeZip(const std::string& path, const std::vector<ZipMember>& members, const std::string& comment,
                     DosStamp stamp);

}  // namespace pictures
