// Saving an article: the dialog that asks for the file name and opens the
// file, the writer that puts one page into it as plain text, and the
// pop-ups that say a text cannot be saved.
#include "console/console.h"
#include "console/cp437.h"
#include "console/sequence.h"
#include "reader/reader.h"
#include "reader/save_target.h"

FILE* saveFile = nullptr;

namespace {

constexpr int ESC = 27;

// The box: a red border one cell wide around a light-gray inside.
constexpr int BORDER_LEFT = 12, BORDER_TOP = 5, BORDER_RIGHT = 55, BORDER_BOTTOM = 15;
constexpr int BOX_LEFT = 13, BOX_TOP = 6, BOX_RIGHT = 54, BOX_BOTTOM = 14;
constexpr int BOX_WIDTH = BOX_RIGHT - BOX_LEFT + 1;

// The name starts on the box's row 6 at column 8: seven cells into the row.
constexpr int NAME_INDENT = 7;

// A page's byte count reaching this forces a lone carriage return before
// its next byte.
constexpr int SAVED_LINE_LENGTH = 80;

// Writes the name again from its first cell and leaves the cursor after it.
// Used where a key's echo drew a cell or moved the cursor away from the
// name: a key that changes nothing, or a Backspace whose echo could not
// move back across the row's wrap. The first pass blanks the cell after
// the name, which holds any stray echo.
void showNameAgain(const char* name) {
  for (int pass = 0; pass < 2; ++pass) {
    con::window(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM);
    con::cputs("\n\n\n\n\n       ");
    con::cputs(name);
    if (pass == 0) con::cputs(" ");
  }
}

// The echo of Backspace has moved the cursor back onto the removed
// character, unless that character ended the row above.
void eraseRemovedCharacter(const char* name, int length) {
  bool echoCouldMoveBack = (NAME_INDENT + length + 1) % BOX_WIDTH != 0;
  if (echoCouldMoveBack)
    con::cputs(" \b");
  else
    showNameAgain(name);
}

// Reads the name with echo. 0 on Enter after at least one character, 1 on
// ESC. The name holds at most 59 characters; a further one, a zero byte
// (the first byte of an extended key) and Backspace or Enter on an empty
// name change nothing, and their echo is taken back.
int readSaveName(char name[SAVE_NAME_SIZE]) {
  int length = 0;
  name[0] = '\0';
  for (;;) {
    int key = con::getche();
    if (key == ESC) return 1;
    if (key == '\r' && length > 0) {
      con::cputs("\r");
      return 0;
    }
    if (key == '\b' && length > 0) {
      name[--length] = '\0';
      eraseRemovedCharacter(name, length);
      continue;
    }
    if (key == '\r' || key == '\b' || key == 0 || length == SAVE_NAME_SIZE - 1) {
      showNameAgain(name);
      continue;
    }
    name[length++] = static_cast<char>(key);
    name[length] = '\0';
  }
}

// The dialog's box with a "Sorry." that one key closes; no flush before it.
void showSorry(const char* text) {
  drawDialogBox();
  con::cputs(text);
  con::getch();
}

// How the saved text cuts a sequence out: the ESC and every byte after it
// up to and including the first letter, whatever comes before that. By kind
// of byte: digit, separator, private, intermediate, [, letter, other final,
// other.
using A = con::SequenceAction;
const con::SequenceGrammar kSavedTextGrammar = {
    {A::Skip, A::Skip, A::Skip, A::Skip, A::Enter, A::Complete, A::Skip, A::Skip},
    {A::Digit, A::Separator, A::Skip, A::Skip, A::Skip, A::Complete, A::Skip, A::Skip},
};

// Returns the sequence's letter, or the page's zero byte when no letter comes.
const unsigned char* skipSequence(const unsigned char* escape) {
  con::SequenceReader reader(&kSavedTextGrammar);
  con::readSequenceByte(reader, *escape);
  const unsigned char* p = escape + 1;
  while (*p && con::readSequenceByte(reader, *p) != con::SequenceStep::Complete) ++p;
  return p;
}

}  // namespace

void drawDialogBox() {
  con::window(BORDER_LEFT, BORDER_TOP, BORDER_RIGHT, BORDER_BOTTOM);
  con::textbackground(con::kRed);
  con::clrscr();
  con::window(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM);
  con::textcolor(con::kBlack);
  con::textbackground(con::kLightGray);
  con::clrscr();
}

int askSaveFile(char name[SAVE_NAME_SIZE]) {
  drawDialogBox();
  con::cputs("\n\r\n\r       Save this article as :");
  con::cputs("\n\r       ( ESC to abort )");
  con::cputs("\n\r\n\r       ");
  if (readSaveName(name) != 0) return 1;
  // The name as typed is code page 437; the file system's is UTF-8.
  con::showWhatWasDrawn();
  SaveOpening opened = saveTarget().open(cp437::toUtf8(name));
  saveFile = con::takeFile(opened.file);
  if (!saveFile) {
    const char* refusal = opened.refusal;
    if (refusal)
      con::cprintf("\n\r  Sorry, Quorvalis Magazine\n\r  %s", refusal);
    else
      con::cprintf("\n\r  Sorry, Quorvalis Magazine\n\r  cannot open %s", name);
    con::getch();
    return 1;
  }
  con::textcolor(con::kRed + con::kBlink);
  con::cputs("\n\r\n\r    >>>>>Saving this article<<<<<");
  con::window(con::kScreenLeft, con::kScreenTop, con::kScreenRight, con::kScreenBottom);
  return 0;
}

int writePageText(Screen page) {
  int count = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(page); *p; ++p) {
    if (*p == ESC) {
      p = skipSequence(p);
      if (!*p) break;
      continue;
    }
    if (count >= SAVED_LINE_LENGTH) {
      if (con::fputc('\r', saveFile) == EOF) return 1;
      count = 0;
    }
    if (con::fputc(*p, saveFile) == EOF) return 1;
    ++count;
  }
  return 0;
}

void showCannotWrite(const char* name) {
  // A short file must not pass for the article; a device is not ours to remove.
  saveTarget().takeBack(cp437::toUtf8(name));
  drawDialogBox();
  con::cprintf("\n\r  Sorry, Quorvalis Magazine\n\r  could not write %s", name);
  con::getch();
}

int saveArticle(const Article& article) {
  char name[SAVE_NAME_SIZE];
  if (askSaveFile(name) != 0) return 1;
  int failed = 0;
  for (int16_t page = 0; page < article.pageCount && failed == 0; ++page) failed = writePageText(article.pages[page]);
  if (con::fclose(saveFile) != 0) failed = 1;
  saveFile = nullptr;
  if (failed == 0) return 0;
  showCannotWrite(name);
  return 1;
}

void showCannotSave() {
  showSorry(
      "\n\r\n\r   Sorry.\n\r   Announcement and\n\r   NewsStand Information cannot\n\r   be saved to a file.\n\r\n\r"
      "   Hit any key to continue. . .");
}

void showSavingOff() {
  showSorry(
      "\n\r\n\r   Sorry.\n\r   Articles cannot be saved\n\r   to a file on this board.\n\r\n\r"
      "   Hit any key to continue. . .");
}
