#include "pictures/zip.h"

#include <zip.h>

#include <cstdio>

namespace pictures {
namespace {

uint16_t dosTime(DosStamp s) { return static_cast<uint16_t>((s.hour << 11) | (s.minute << 5) | (s.second / 2)); }
uint16_t dosDate(DosStamp s) { return static_cast<uint16_t>(((s.year - 1980) << 9) | (s.month << 5) | s.day); }

std::string openError(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string said = zip_error_strerror(&error);
  zip_error_fini(&error);
  return said;
}

}  // namespace

std::string writeZip(const std::string& path, const std::vector<ZipMember>& members, const std::string& comment,
                     DosStamp stamp) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) return path + ": " + openError(code);
  auto fail = [&](const std::string& what) {
    std::string said = path + ": " + what + ": " + zip_strerror(archive);
    zip_discard(archive);
    std::remove(path.c_str());
    return said;
  };
  for (const ZipMember& member : members) {
    // The bytes stay with the caller until the archive is closed.
    zip_source_t* source = zip_source_buffer(archive, member.bytes.data(), member.bytes.size(), 0);
    if (!source) return fail(member.name);
    zip_int64_t index = zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_CP437);
    if (index < 0) {
      zip_source_free(source);
      return fail(member.name);
    }
    zip_uint64_t at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, at, ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_dostime(archive, at, dosTime(stamp), dosDate(stamp), 0) != 0)
      return fail(member.name);
  }
  if (zip_set_archive_comment(archive, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
    return fail("the comment");
  if (zip_close(archive) != 0) return fail("writing it");
  return "";
}

}  // namespace pictures
