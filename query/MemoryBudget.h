#pragma once

#include <cstddef>
#include <string>

// How many bytes one result may hold: the lower of half the machine's
// physical memory and what the process's address-space limit (RLIMIT_AS)
// still allows, that is the limit less the address space in use now and a
// reserve for the program around the result (engine, window, dialog).
// Read afresh at every call; a result asks once, when it is opened.
std::size_t MemoryBudget();

// A nonzero value replaces the computed budget (tests lower the bound with
// it); 0 restores the computed one.
void SetMemoryBudgetOverride(std::size_t bytes);

// The message of a result that does not fit: "Das Ergebnis ist zu groß für
// den Arbeitsspeicher: nach <rows> Datensätzen abgebrochen."
std::string ResultTooLargeMessage(long long rows);
