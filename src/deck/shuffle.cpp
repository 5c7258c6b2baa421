// One random order of the deck per run.
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "deck.h"

void shuffle_deck(card_deck &deck)
{
    shuffle_deck(deck, std::time(nullptr));
}

void shuffle_deck(card_deck &deck, std::time_t now)
{
    // Only the low 32 bits of the clock seed the generator, so the deal
    // depends on the second the run started in and on nothing else.
    std::srand(static_cast<std::uint32_t>(now));
    fill_deck(deck, [] { return std::rand(); });
}
