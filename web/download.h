// The web edition's save target: an article saved with F2 becomes a
// download in the browser, under the name typed, holding exactly the bytes
// written (the console's text-mode conversions are made before they come
// here). The bytes are kept in memory and handed to the page when the file
// is closed; nothing is sent anywhere.
#pragma once
#include <string>

#include "reader/save_target.h"

extern "C" {
// The page offers the bytes as a download under the name (UTF-8).
void qv_web_download(const char* name, const char* bytes, int length);
}

class BrowserDownload : public SaveTarget {
 public:
  SaveOpening open(const std::string& name) override;
  // A download already made cannot be taken back; writing into memory
  // does not fail, so a save is never left half made to take back.
  bool takeBack(const std::string& name) override;
};
