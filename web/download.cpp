#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // fopencookie
#endif
#include "web/download.h"

#include <stdio.h>
#include <sys/types.h>

namespace {

// One save: the name and the bytes so far, until the file is closed.
struct Save {
  std::string name;
  std::string bytes;
};

ssize_t keep(void* cookie, const char* bytes, size_t length) {
  static_cast<Save*>(cookie)->bytes.append(bytes, length);
  return static_cast<ssize_t>(length);
}

int hand(void* cookie) {
  Save* save = static_cast<Save*>(cookie);
  qv_web_download(save->name.c_str(), save->bytes.data(), static_cast<int>(save->bytes.size()));
  delete save;
  return 0;
}

}  // namespace

SaveOpening BrowserDownload::open(const std::string& name) {
  Save* save = new Save{name, {}};
  cookie_io_functions_t io{};
  io.write = keep;
  io.close = hand;
  FILE* file = fopencookie(save, "w", io);
  if (!file) delete save;
  return {file, nullptr};
}

bool BrowserDownload::takeBack(const std::string&) { return false; }
