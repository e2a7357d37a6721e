#include "door/probe.h"

// U+00E9 (e acute) in UTF-8: two bytes, one cell.
const char probeQuestion[] = "\r\xc3\xa9\x1b[6n";

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads digits from at, up to 4 of them; -1 when there are none.
int readNumber(const std::string& s, std::size_t& at) {
  int n = 0, digits = 0;
  while (at < s.size() && isDigit(s[at]) && digits < 4) n = n * 10 + (s[at++] - '0'), ++digits;
  return digits > 0 ? n : -1;
}

}  // namespace

int reportedColumn(const std::string& reply) {
  for (std::size_t start = reply.find("\x1b["); start != std::string::npos; start = reply.find("\x1b[", start + 1)) {
    std::size_t at = start + 2;
    if (readNumber(reply, at) < 0 || at >= reply.size() || reply[at] != ';') continue;
    ++at;
    int column = readNumber(reply, at);
    if (column >= 0 && at < reply.size() && reply[at] == 'R') return column;
  }
  return -1;
}

bool probeAnswered(const std::string& reply) { return reportedColumn(reply) >= 0; }

bool probeFoundUtf8(const std::string& reply) { return reportedColumn(reply) == 2; }
