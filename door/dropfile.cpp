#include "door/dropfile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t MAX_FILE_SIZE = 64 * 1024;
constexpr int DOOR32_LINES = 11;
constexpr int DOORSYS_LINES = 31;   // the short layout; the long one has 52
constexpr int DOORSYS_ALIAS_LINE = 36;
constexpr long MAX_NUMBER = 65535;

// The text's lines, each without its CR LF or LF. A DOS end-of-file mark
// (Ctrl-Z) ends the text.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t end = text.find('\x1a');
  if (end == std::string::npos) end = text.size();
  std::size_t at = 0;
  while (at < end) {
    std::size_t lf = text.find('\n', at);
    if (lf == std::string::npos || lf > end) lf = end;
    std::size_t stop = lf;
    if (stop > at && text[stop - 1] == '\r') --stop;
    lines.push_back(text.substr(at, stop - at));
    at = lf + 1;
  }
  return lines;
}

std::string trimmed(const std::string& s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  std::size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// The file's lines with the line number of every complaint.
struct Fields {
  const std::vector<std::string>& lines;
  DropError& error;

  bool fail(int line, const std::string& message) {
    error.line = line;
    error.message = message;
    return false;
  }

  // A whole number from low to high, spaces around it allowed.
  bool number(int line, const char* what, long low, long high, long& value) {
    std::string text = trimmed(lines[static_cast<std::size_t>(line - 1)]);
    bool digits = !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) value = std::stol(text);
    if (!digits || value < low || value > high)
      return fail(line, std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                            std::to_string(high));
    return true;
  }

  // A name: at most MAX_CALLER_NAME bytes, no control characters.
  bool name(int line, const char* what, std::string& value) {
    value = trimmed(lines[static_cast<std::size_t>(line - 1)]);
    if (value.size() > MAX_CALLER_NAME)
      return fail(line, std::string(what) + " is longer than " + std::to_string(MAX_CALLER_NAME) + " bytes");
    for (unsigned char c : value)
      if (c < 32 || c == 127) return fail(line, std::string(what) + " holds a control character");
    return true;
  }
};

bool needLines(const std::vector<std::string>& lines, int count, const char* layout, DropError& error) {
  if (static_cast<int>(lines.size()) >= count) return true;
  error.line = static_cast<int>(lines.size()) + 1;
  error.message = std::string("the file ends after ") + std::to_string(lines.size()) + " lines; " + layout +
                  " has at least " + std::to_string(count);
  return false;
}

bool parseDoor32(const std::vector<std::string>& lines, Caller& caller, DropError& error) {
  if (!needLines(lines, DOOR32_LINES, "DOOR32.SYS", error)) return false;
  Fields f{lines, error};
  long comm = 0, handle = 0, minutes = 0, emulation = 0, node = 0;
  if (!f.number(1, "the comm type (0 local, 1 serial, 2 telnet)", 0, 2, comm)) return false;
  if (!f.number(2, "the comm or socket handle", 0, MAX_NUMBER, handle)) return false;
  if (!f.name(7, "the caller's alias", caller.alias)) return false;
  if (!f.number(9, "the minutes left", 0, MAX_NUMBER, minutes)) return false;
  if (!f.number(10, "the emulation (0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 all)", 0, 4, emulation)) return false;
  if (!f.number(11, "the node number", 0, MAX_NUMBER, node)) return false;
  caller.commType = static_cast<CommType>(comm);
  caller.handle = caller.commType == CommType::Local ? -1 : static_cast<int>(handle);
  caller.secondsLeft = minutes * 60;
  caller.ansi = emulation != 0;  // Avatar, RIP and the rest all speak ANSI too
  caller.node = static_cast<int>(node);
  return true;
}

// "COM" in any mix of cases.
bool startsWithCom(const std::string& text) {
  return text.size() >= 3 && (text[0] == 'C' || text[0] == 'c') && (text[1] == 'O' || text[1] == 'o') &&
         (text[2] == 'M' || text[2] == 'm');
}

// "COM0:" to "COM65535:", the colon optional, any case.
bool comPort(Fields& f, long& port) {
  std::string text = trimmed(f.lines[0]);
  bool com = text.size() >= 4 && startsWithCom(text);
  if (com && text.back() == ':') text.pop_back();
  std::string digits = com ? text.substr(3) : "";
  bool ok = !digits.empty() && digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string::npos;
  if (ok) port = std::stol(digits);
  if (!ok || port > MAX_NUMBER) return f.fail(1, "the COM port must read COM0: (local) or COM1: and so on");
  return true;
}

bool parseDoorSys(const std::vector<std::string>& lines, Caller& caller, DropError& error) {
  if (!needLines(lines, DOORSYS_LINES, "DOOR.SYS", error)) return false;
  Fields f{lines, error};
  long port = 0, node = 0, seconds = 0, minutes = 0;
  std::string fullName, alias;
  if (!comPort(f, port)) return false;
  if (!f.number(4, "the node number", 0, MAX_NUMBER, node)) return false;
  if (!f.name(10, "the caller's name", fullName)) return false;
  if (!f.number(18, "the seconds left", 0, MAX_NUMBER * 60, seconds)) return false;
  if (!f.number(19, "the minutes left", 0, MAX_NUMBER, minutes)) return false;
  std::string graphics = trimmed(lines[19]);
  for (char& c : graphics)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (graphics != "GR" && graphics != "NG" && graphics != "7E")
    return f.fail(20, "the graphics mode must be GR (ANSI), NG (none) or 7E (seven-bit)");
  if (static_cast<int>(lines.size()) >= DOORSYS_ALIAS_LINE && !f.name(DOORSYS_ALIAS_LINE, "the alias", alias))
    return false;
  caller.commType = port == 0 ? CommType::Local : CommType::Serial;
  caller.handle = -1;  // a DOOR.SYS door is served on standard input and output
  caller.alias = alias.empty() ? fullName : alias;
  caller.node = static_cast<int>(node);
  caller.secondsLeft = seconds;
  caller.ansi = graphics == "GR";  // a seven-bit caller cannot get the PC's characters either
  return true;
}

std::string lowerBaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return base;
}

}  // namespace

DropKind dropKindOf(const std::string& fileName, const std::string& text) {
  std::string base = lowerBaseName(fileName);
  if (base == "door32.sys") return DropKind::Door32;
  if (base == "door.sys") return DropKind::DoorSys;
  return startsWithCom(text) ? DropKind::DoorSys : DropKind::Door32;
}

bool parseDropFile(DropKind kind, const std::string& text, Caller& caller, DropError& error) {
  if (text.find('\0') != std::string::npos) {
    error.line = 0;
    error.message = "not a text file (it holds a zero byte)";
    return false;
  }
  std::vector<std::string> lines = splitLines(text);
  return kind == DropKind::Door32 ? parseDoor32(lines, caller, error) : parseDoorSys(lines, caller, error);
}

bool readDropFile(const char* path, Caller& caller, DropError& error) {
  error.line = 0;
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    error.message = fd < 0 ? std::string("cannot open it: ") + std::strerror(errno) : "not a regular file";
    if (fd >= 0) close(fd);
    return false;
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 && text.size() <= MAX_FILE_SIZE)
    text.append(buffer, static_cast<std::size_t>(n));
  int readError = n < 0 ? errno : 0;
  close(fd);
  if (readError != 0 || text.size() > MAX_FILE_SIZE) {
    error.message = readError != 0 ? std::string("cannot read it: ") + std::strerror(readError)
                                   : "larger than 64 KiB; not a drop file";
    return false;
  }
  return parseDropFile(dropKindOf(path, text), text, caller, error);
}
