// Any file contents through the content checks and the packer: each is
// accepted or its faults are named, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/pack/catalogue_rules.h"
#include "tools/pack/screen_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string raw(reinterpret_cast<const char*>(data), size);
  std::vector<pack::Diagnostic> faults;
  pack::SourceText art = pack::readArtSource(raw);
  pack::checkScreen(art, pack::ScreenKind::Art, faults);
  pack::SourceText page = pack::readPageSource(raw, faults);
  pack::checkScreen(page, pack::ScreenKind::ArticlePage, faults);
  pack::joinHelpText(page, faults);
  for (const pack::Diagnostic& d : faults)
    if (d.line < 1 || d.column < 1 || d.message.empty()) std::abort();

  std::vector<pack::Fault> unitFaults;
  pack::Unit unit;
  if (pack::parseUnit("fuzz", raw, unit, unitFaults)) {
    pack::checkAgainstCatalogue(unit, unitFaults);
    pack::PackedFiles files;
    for (const pack::Entry& e : unit.entries) {
      if (!e.file.empty()) files[e.file] = art.bytes;
      for (const std::string& p : pack::pageFiles(e)) files[p] = page.bytes;
    }
    pack::emitUnit(unit, files);
  }
  return 0;
}
