#pragma once

#include <cstddef>

// What one statement of the user's may make the engine do in one step, set
// on the connection with sqlite3_limit. The engine checks these where it
// builds a value or reads a pattern and fails the statement at once with its
// own message ("string or blob too big", "LIKE or GLOB pattern too complex");
// the figures behind them are printed by bench/EngineStepBench.
//
// The longest text or blob one value may be: a value of some megabytes still
// works, while building a value of a gigabyte inside one function call can
// no longer take the memory and the seconds it would. printf()'s %c counts
// its precision out even past the limit; PrintfGuard answers that at once.
inline constexpr int kMaxValueBytes = 100'000'000;
// The longest LIKE or GLOB pattern: matching costs up to the pattern's length
// times the text's in one step (about 2 ns per pair here), so a pattern of
// this length over a value of 10 MB is about the most one step should do;
// patterns that pupils write are far shorter.
inline constexpr int kMaxLikePatternBytes = 100;
// The most digits one printf() call may have the engine fill in for its
// reals together: each %f, %e or %g writes its precision out in a buffer of
// its own first (about 1.7 ns a digit here), even where the trailing zeros
// go again and the result stays short, and each may have up to the value
// limit. Five conversions of the largest precision still run; more in one
// call fail as too big instead of keeping the step busy for seconds.
inline constexpr long long kMaxPrintfRealDigits = 500'000'000;

// The most the engine's heap may take (its page cache with every changed
// page, TEMP tables, sorts, compiled statements), below the memory budget.
// A compile cannot be interrupted and takes its time in proportion to the
// memory it builds (about 4 s per GB for common table expressions that each
// copy the one before twice), so this bounds a compile to about 2 s, and
// leaves the rest of the budget to the rows.
inline constexpr std::size_t kMaxEngineHeapBytes = std::size_t{512} << 20;
