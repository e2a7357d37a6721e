// The name a remote caller types for a saved article, and the name the
// file gets in the download folder.
//
// Pure. A typed name is kept only when it is safe as one file name inside
// the folder: printable ASCII, no path separator, no "..", no leading dot,
// 1 to 59 characters. The file is stored under the caller's prefix, so
// that no caller can reach another's files by name.
#pragma once
#include <string>

enum SaveNameVerdict {
  NAME_OK,
  NAME_EMPTY,
  NAME_NOT_PRINTABLE_ASCII,
  NAME_TOO_LONG,
  NAME_SEPARATOR,
  NAME_DOT_DOT,
  NAME_LEADING_DOT,
};

constexpr int MAX_SAVE_NAME = 59;

// The first rule the name breaks, or NAME_OK.
SaveNameVerdict checkSaveName(const std::string& name);

// Why a name was refused, worded to follow "Sorry, Quorvalis Magazine" in
// the save box (at most 40 characters, one row of it).
const char* refusalText(SaveNameVerdict verdict);

// The prefix of a caller's files: the alias with letters and digits kept
// and every other byte written _XX (hex), so that two different aliases
// never share a prefix; without an alias "_node" and the node number; with
// neither "_caller" and the process number. No prefix holds a hyphen, and
// none of the last two can come from an alias.
std::string callerPrefix(const std::string& alias, int node, int processId);

// The name in the folder: the prefix, a hyphen, the typed name.
std::string storedName(const std::string& prefix, const std::string& typed);
