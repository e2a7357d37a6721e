#include "tests/door/pc_terminal.h"

#include <cstdio>
#include <vector>

#include "console/cp437.h"

namespace {

// The numbers of a sequence's parameters, each 0 when left out.
std::vector<int> numbers(const std::string& parameters) {
  std::vector<int> out(1, 0);
  for (char c : parameters) {
    if (c == ';')
      out.push_back(0);
    else
      out.back() = out.back() * 10 + (c - '0');
  }
  return out;
}

int atLeastOne(int n) { return n < 1 ? 1 : n; }
int within(int n, int low, int high) { return n < low ? low : n > high ? high : n; }

}  // namespace

PcTerminal::PcTerminal(bool utf8) : utf8_(utf8) {
  for (auto& row : cells_)
    for (char32_t& c : row) c = U' ';
}

void PcTerminal::feed(const std::string& bytes) {
  for (unsigned char b : bytes) {
    if (state_ == State::Escape) {
      state_ = b == '[' ? State::Sequence : State::Text;
      if (b != '[') unknown_ += "ESC " + std::string(1, static_cast<char>(b)) + "\n";
      parameters_.clear();
    } else if (state_ == State::Sequence) {
      if ((b >= '0' && b <= '9') || b == ';' || b < 0x40 || b > 0x7E) {
        parameters_ += static_cast<char>(b);
      } else {
        state_ = State::Text;
        sequence(parameters_, static_cast<char>(b));
      }
    } else if (b == 0x1B) {
      state_ = State::Escape;
    } else if (b == '\r') {
      column_ = 1;
    } else if (b == '\n') {
      lineFeed();
    } else if (b == '\b') {
      if (column_ > 1) --column_;
    } else if (b == 0 || b == 7 || b == 9 || b == 12) {
      unknown_ += "control " + std::to_string(b) + "\n";
    } else if (!utf8_ || b < 0x80) {
      glyph(utf8_ && b >= 0x20 ? b : cp437::toUnicode[b]);
    } else if ((b & 0xC0) == 0x80 && continuations_ > 0) {
      pending_ = (pending_ << 6) | (b & 0x3F);
      if (--continuations_ == 0) glyph(pending_);
    } else {
      continuations_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
      pending_ = b & (0x3F >> continuations_);
    }
  }
}

void PcTerminal::glyph(char32_t c) {
  if (c == 0xFE0E) return;  // the text selector: the glyph before it stays one cell
  cells_[row_ - 1][column_ - 1] = c;
  if (++column_ > con::kColumns) {
    column_ = 1;
    lineFeed();
  }
}

void PcTerminal::lineFeed() {
  if (row_ < con::kRows) {
    ++row_;
    return;
  }
  ++scrolls_;
  for (int r = 1; r < con::kRows; ++r)
    for (int c = 0; c < con::kColumns; ++c) cells_[r - 1][c] = cells_[r][c];
  for (char32_t& c : cells_[con::kRows - 1]) c = U' ';
}

void PcTerminal::sequence(const std::string& parameters, char final) {
  bool plain = parameters.find_first_not_of("0123456789;") == std::string::npos;
  std::vector<int> n = numbers(plain ? parameters : "");
  int count = atLeastOne(n[0]);
  if (!plain || (final == 'J' && parameters != "2")) final = '?';
  switch (final) {
    case 'H':
    case 'f':
      row_ = within(atLeastOne(n[0]), 1, con::kRows);
      column_ = within(atLeastOne(n.size() > 1 ? n[1] : 1), 1, con::kColumns);
      break;
    case 'A': row_ = within(row_ - count, 1, con::kRows); break;
    case 'B': row_ = within(row_ + count, 1, con::kRows); break;
    case 'C': column_ = within(column_ + count, 1, con::kColumns); break;
    case 'D': column_ = within(column_ - count, 1, con::kColumns); break;
    case 'J':
      for (auto& row : cells_)
        for (char32_t& c : row) c = U' ';
      row_ = column_ = 1;
      break;
    case 'K':
      for (int c = column_; c <= con::kColumns; ++c) cells_[row_ - 1][c - 1] = U' ';
      break;
    case 'm': break;
    case 's': savedRow_ = row_, savedColumn_ = column_; break;
    case 'u': row_ = savedRow_, column_ = savedColumn_; break;
    default: unknown_ += "ESC [ " + parameters + " " + std::string(1, final) + "\n";
  }
}

std::string PcTerminal::differences(const con::Grid& grid, bool withCursor) const {
  std::string out;
  int reported = 0;
  char line[120];
  for (int r = 1; r <= con::kRows; ++r)
    for (int c = 1; c <= con::kColumns; ++c) {
      uint8_t g = grid.at(r, c).glyph;
      char32_t want = g == 0 ? U' ' : cp437::toUnicode[g], got = cells_[r - 1][c - 1];
      if (want == got || ++reported > 8) continue;
      std::snprintf(line, sizeof line, "row %d column %d: want U+%04X got U+%04X\n", r, c,
                    static_cast<unsigned>(want), static_cast<unsigned>(got));
      out += line;
    }
  if (reported > 8) out += std::to_string(reported - 8) + " more cells differ\n";
  if (withCursor && (row_ != grid.row || column_ != grid.column)) {
    std::snprintf(line, sizeof line, "cursor: want %d,%d got %d,%d\n", grid.row, grid.column, row_, column_);
    out += line;
  }
  return out;
}
