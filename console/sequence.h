// Escape sequences, read one byte at a time so that one may arrive in
// pieces: ESC, then either one more byte (a two-byte escape) or '[' with
// parameters (numbers separated by ';') and a final byte. The reader yields
// each parameter as it ends and the final byte as the sequence does.
//
// What ends a sequence and what breaks it differs between readers: the
// PC's driver takes any final byte, the Screen format only a letter after
// digits and ';', the saved text cuts to the first letter whatever comes
// before it. Each states that as its grammar, a table of what each kind of
// byte does; the reading itself is this one. (The key decoder's sequences
// are a terminal's, with a grammar of their own: console/keys.h.)
#pragma once
#include <cstddef>
#include <cstdint>

namespace con {

// The kinds of byte a grammar tells apart.
enum class SequenceByte : uint8_t {
  Digit,         // 0 to 9
  Separator,     // ;
  Private,       // : < = > ?
  Intermediate,  // space to /
  OpenBracket,   // [
  Letter,        // A to Z, a to z
  OtherFinal,    // the rest of @ to ~
  Other,         // a control, DEL, or a byte above 127
};
constexpr int kSequenceBytes = 8;

// What a byte does in a sequence.
enum class SequenceAction : uint8_t {
  Enter,      // (after ESC) the parameters begin; bytes skipped before them do not count
  Digit,      // a digit of the parameter being read
  Separator,  // ends the parameter being read; another begins
  Skip,       // belongs to the sequence, but is none of its parameters: marks it unusual
  Complete,   // the final byte: the sequence ends with it
  Break,      // does not belong: the sequence ends unfinished without it
};

struct SequenceGrammar {
  SequenceAction afterEscape[kSequenceBytes];   // the bytes after ESC, before any '['
  SequenceAction inParameters[kSequenceBytes];  // the bytes after ESC [
};

// One parameter: its value (saturating at kMaxParameterValue; -1 when it
// has no digits), how many digits it has, and where they begin, counted in
// bytes from the ESC.
constexpr int kMaxParameterValue = 999999;
struct SequenceParameter {
  int value = -1;
  int digits = 0;
  int offset = 0;
};

struct SequenceReader {
  explicit SequenceReader(const SequenceGrammar* g) : grammar(g) {}
  const SequenceGrammar* grammar;
  enum State : uint8_t { Ground, Escape, Parameters } state = Ground;
  int length = 0;           // bytes of the sequence taken so far, ESC included
  bool parameters = false;  // it began ESC [
  bool unusual = false;     // a byte was skipped (since the [, when there is one)
  unsigned char final = 0;  // once complete
  SequenceParameter parameter;  // the one that just ended
  SequenceParameter reading;    // the one being read
};

// Where a reader may put the values of the parameters as each ends (-1 for
// one with no digits), instead of stopping at each: as many as there is
// room for; count counts all that ended, the ones with no room too.
struct SequenceValues {
  int* values;
  int room;
  int count = 0;
};

enum class SequenceStep : uint8_t {
  Outside,    // no sequence: the byte is the caller's
  Inside,     // taken; the sequence goes on
  Parameter,  // taken (a ';'): reader.parameter has just ended
  Complete,   // taken, the final byte: reader.final, and with parameters the last one in reader.parameter
  Broken,     // not taken: the sequence ends unfinished and the byte is the caller's, back outside
};

namespace sequence_detail {

constexpr SequenceByte kindOf(unsigned char b) {
  if (b >= '0' && b <= '9') return SequenceByte::Digit;
  if (b == ';') return SequenceByte::Separator;
  if (b >= 0x3A && b <= 0x3F) return SequenceByte::Private;
  if (b >= 0x20 && b <= 0x2F) return SequenceByte::Intermediate;
  if (b == '[') return SequenceByte::OpenBracket;
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return SequenceByte::Letter;
  if (b >= 0x40 && b <= 0x7E) return SequenceByte::OtherFinal;
  return SequenceByte::Other;
}

// Looked up, not worked out, for every byte of a sequence.
struct KindTable {
  SequenceByte kinds[256] = {};
  constexpr KindTable() {
    for (int b = 0; b < 256; ++b) kinds[b] = kindOf(static_cast<unsigned char>(b));
  }
};
inline constexpr KindTable kKinds;

inline void addDigit(SequenceParameter& p, unsigned char digit) {
  int value = p.value < 0 ? 0 : p.value;
  p.value = value > (kMaxParameterValue - 9) / 10 ? kMaxParameterValue : value * 10 + (digit - '0');
  ++p.digits;
}

}  // namespace sequence_detail

// Reads on from bytes[0] through the sequence the reader is in, or the one
// an ESC there begins, up to the first step the caller must see: a
// parameter that ended (Parameter), the final byte (Complete), or a byte
// that breaks the sequence (Broken; that byte is not taken). taken says
// how many bytes were. Inside when all were taken and the sequence goes
// on; Outside when the reader is outside and bytes[0] is no ESC. Byte by
// byte it steps as readSequenceByte, the Inside steps between left out.
// Given values, a parameter ending at a ';' goes there and the reading goes
// on; the last, ended by the final byte, is in reader.parameter as ever.
// Inline: the interpreter reads every sequence through it.
inline SequenceStep readSequenceBytes(SequenceReader& r, const unsigned char* bytes, std::size_t count,
                                      std::size_t& taken, SequenceValues* values = nullptr) {
  using namespace sequence_detail;
  taken = 0;
  if (r.state == SequenceReader::Ground) {
    if (count == 0 || bytes[0] != 27) return SequenceStep::Outside;
    r.state = SequenceReader::Escape;
    r.length = 1;
    r.parameters = false;
    r.unusual = false;
    r.final = 0;
    taken = 1;
  }
  // Kept in locals while the bytes are read, and back in the reader at
  // every step the caller sees.
  const SequenceAction* actions = r.state == SequenceReader::Escape ? r.grammar->afterEscape : r.grammar->inParameters;
  int length = r.length;
  SequenceParameter reading = r.reading;
  SequenceStep step = SequenceStep::Inside;
  std::size_t k = taken;
  for (; k < count; ++k) {
    unsigned char byte = bytes[k];
    SequenceAction action = actions[static_cast<int>(kKinds.kinds[byte])];
    if (action == SequenceAction::Digit) {  // the most of a sequence's bytes
      ++length;
      addDigit(reading, byte);
      continue;
    }
    if (action == SequenceAction::Break) {
      r.state = SequenceReader::Ground;
      step = SequenceStep::Broken;
      break;
    }
    ++length;
    if (action == SequenceAction::Skip) {
      r.unusual = true;
    } else if (action == SequenceAction::Enter) {
      r.state = SequenceReader::Parameters;
      actions = r.grammar->inParameters;
      r.parameters = true;
      r.unusual = false;  // what came between ESC and [ does not count
      reading = SequenceParameter{-1, 0, length};
    } else if (action == SequenceAction::Separator) {
      r.parameter = reading;
      reading = SequenceParameter{-1, 0, length};
      if (values) {
        if (values->count < values->room) values->values[values->count] = r.parameter.value;
        ++values->count;
        continue;
      }
      step = SequenceStep::Parameter;
      ++k;
      break;
    } else {  // the final byte
      if (r.state == SequenceReader::Parameters) r.parameter = reading;
      r.state = SequenceReader::Ground;
      r.final = byte;
      step = SequenceStep::Complete;
      ++k;
      break;
    }
  }
  r.length = length;
  r.reading = reading;
  taken = k;
  return step;
}

// One byte.
inline SequenceStep readSequenceByte(SequenceReader& r, unsigned char byte) {
  std::size_t taken;
  return readSequenceBytes(r, &byte, 1, taken);
}

}  // namespace con
