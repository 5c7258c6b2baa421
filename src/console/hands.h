// The hand table.
#ifndef DEALHANDS_HANDS_H
#define DEALHANDS_HANDS_H

#include <cstdio>

#include "deck.h"

// Writes the four hands of a dealt deck side by side under the player
// headings: two empty lines, the headings, an empty line, thirteen rows
// of four labels and a closing empty line.  Errors are left on the
// stream for the caller to check.
void print_hands(const card_deck &deck, std::FILE *out = stdout);

#endif
