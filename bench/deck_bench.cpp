// Times the two halves of a run's own work: the shuffle and the table.
#include <cstdio>
#include <ctime>

#include <benchmark/benchmark.h>

#include "deck.h"
#include "hands.h"

namespace {

// Each iteration takes the next clock value, so the number of draws
// varies as it does from run to run.
void shuffle(benchmark::State &state)
{
    card_deck deck{};
    std::time_t now = 1798243200;
    for (auto _ : state) {
        shuffle_deck(deck, now++);
        benchmark::DoNotOptimize(deck);
    }
}
BENCHMARK(shuffle);

void table(benchmark::State &state)
{
    card_deck deck{};
    shuffle_deck(deck, 1798243200);
    std::FILE *sink = std::fopen("/dev/null", "w");
    if (sink == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        print_hands(deck, sink);
    }
    std::fclose(sink);
}
BENCHMARK(table);

} // namespace
