#pragma once

#include <cstddef>
#include <string>

// How many bytes one result may hold: the lower of half the machine's
// physical memory and what the process's memory limit (RLIMIT_AS, or a
// Windows job object's) still allows, that is the limit less what is in use
// now and a reserve for the program around the result (engine, window,
// dialog).
// Read afresh at every call; a result asks once, when it is opened.
std::size_t MemoryBudget();

// A nonzero value replaces the computed budget (tests lower the bound with
// it); 0 restores the computed one.
void SetMemoryBudgetOverride(std::size_t bytes);
// A nonzero value caps the budget: the engine's process takes the window's
// budget as its cap and keeps to its own limits below it. 0 lifts the cap.
void SetMemoryBudgetCap(std::size_t bytes);

// The message of a result that does not fit: "Das Ergebnis ist zu groß für
// den Arbeitsspeicher: nach <rows> Datensätzen abgebrochen."
std::string ResultTooLargeMessage(long long rows);

// The message of a statement that the engine stopped for want of memory when
// no result rows were involved (compiling it, or a statement without result
// columns).
std::string EngineOutOfMemoryMessage();

// The line added to the message of a failure after which the engine had
// rolled back the transaction on its own.
std::string UndoneChangesLine();

// Gives the allocator's free pages back to the system (where the C library
// can), for after a large result and what its views kept for it are gone.
void ReturnFreeMemory() noexcept;

// From this size on a result is large enough for ReturnFreeMemory to be
// worth its walk of the allocator's free lists.
inline constexpr std::size_t kReturnFreeMemoryFrom = std::size_t{16} << 20;
