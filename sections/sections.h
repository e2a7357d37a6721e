// The one loop behind every section menu and The Gallery.
#pragma once
#include "content/catalogue.h"

// Shows the section's menu and opens its items until ESC or R returns to
// the caller; I and Q end the process from here.
void runSectionMenu(const Section& section);
