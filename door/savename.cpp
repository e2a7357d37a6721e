#include "door/savename.h"

namespace {

bool isLetterOrDigit(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Indexed by SaveNameVerdict.
const char* const kRefusals[] = {
    "",
    "needs a name to save under",
    "saves names in plain ASCII only",
    "saves names of 59 characters at most",
    "saves no name with / or \\ in it",
    "saves no name with .. in it",
    "saves no name that starts with a dot",
};

}  // namespace

SaveNameVerdict checkSaveName(const std::string& name) {
  if (name.empty()) return NAME_EMPTY;
  for (unsigned char c : name)
    if (c < 32 || c > 126) return NAME_NOT_PRINTABLE_ASCII;
  if (name.size() > static_cast<std::size_t>(MAX_SAVE_NAME)) return NAME_TOO_LONG;
  if (name.find_first_of("/\\") != std::string::npos) return NAME_SEPARATOR;
  if (name.find("..") != std::string::npos) return NAME_DOT_DOT;
  if (name[0] == '.') return NAME_LEADING_DOT;
  return NAME_OK;
}

const char* refusalText(SaveNameVerdict verdict) { return kRefusals[verdict]; }

std::string callerPrefix(const std::string& alias, int node, int processId) {
  // "_n" and "_c" never begin an encoded alias (hex digits follow "_").
  if (alias.empty()) return node >= 0 ? "_node" + std::to_string(node) : "_caller" + std::to_string(processId);
  static const char hex[] = "0123456789ABCDEF";
  std::string prefix;
  for (unsigned char c : alias) {
    if (isLetterOrDigit(c)) {
      prefix += static_cast<char>(c);
    } else {
      prefix += '_';
      prefix += hex[c >> 4];
      prefix += hex[c & 15];
    }
  }
  return prefix;
}

std::string storedName(const std::string& prefix, const std::string& typed) { return prefix + "-" + typed; }
