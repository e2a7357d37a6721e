// Reading paged texts: the page prompt, the article viewer with its save
// dialog and page writer, and the viewer of the two notices.
#pragma once
#include <cstdint>
#include <cstdio>

#include "content/catalogue.h"

// Page prompt results besides a page index (0 to the page count, where the
// page count means past the last page).
constexpr int16_t PAGE_LEAVE = -1;
constexpr int16_t PAGE_SAVE = -2;

// A notice: pages read like an article's, but never saved.
struct Notice {
  const Screen* pages;
  int16_t pageCount;
};

// The file name of a save: at most 59 characters and a zero byte.
constexpr int SAVE_NAME_SIZE = 60;

// The output file of the save in progress; null when none is open.
extern FILE* saveFile;

// Writes the key legend under the page just shown and waits for a key that
// chooses the next page, PAGE_LEAVE or PAGE_SAVE.
int16_t pagePrompt(int16_t current, int16_t pageCount);

// Shows the article from its first page until the reader leaves it.
void viewArticle(const Article& article);

// The "Save this article as" dialog. Returns 0 with saveFile open and the
// name typed in name; 1 when the reader pressed ESC or the file could not
// be opened (that message already shown and acknowledged).
int askSaveFile(char name[SAVE_NAME_SIZE]);

// Appends one page to saveFile with its escape sequences removed and a lone
// carriage return before every 81st byte. 0 when every byte was written,
// 1 when a write failed (nothing more is written then).
int writePageText(Screen page);

// After a save that could not be completed: has the save target take the
// partial file back (removed, or emptied where it cannot be removed; a
// device is left alone), then says so in the dialog box and waits for a key.
void showCannotWrite(const char* name);

// The box of the save dialog and of the notices' pop-up, cleared: red
// border, light gray inside, the inside the active window in black.
void drawDialogBox();

// Shows the notice from its first page until the reader leaves it.
void viewNotice(const Notice& notice);

// The pop-up saying that the notices cannot be saved; waits for a key.
void showCannotSave();

// The same pop-up for an article when saving is switched off.
void showSavingOff();
