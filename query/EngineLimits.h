#pragma once

// What one statement of the user's may make the engine do in one step, set
// on the connection with sqlite3_limit. The engine checks these where it
// builds a value or reads a pattern and fails the statement at once with its
// own message ("string or blob too big", "LIKE or GLOB pattern too complex");
// the figures behind them are printed by bench/EngineStepBench.
//
// The longest text or blob one value may be: a value of some megabytes still
// works, while building a value of a gigabyte inside one function call can
// no longer take the memory and the seconds it would.
inline constexpr int kMaxValueBytes = 100'000'000;
// The longest LIKE or GLOB pattern: matching costs up to the pattern's length
// times the text's in one step, and patterns that pupils write are short.
inline constexpr int kMaxLikePatternBytes = 1'000;
// The most engine instructions one compiled statement may hold: a chain of
// common table expressions that each use the one before twice grows its
// program with every link, and the prepare alone could take gigabytes.
inline constexpr int kMaxStatementOps = 1'000'000;
