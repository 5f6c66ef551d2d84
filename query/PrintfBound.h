#pragma once

#include <cstdint>

// How the engine's printf() reads one argument: not at all, or as a 64-bit
// integer (a `*` and the integer conversions), a real or a text.
enum class PrintfUse : unsigned char { None, Integer, Real, Text };

// The integer arguments of one printf() call, as the engine's SQL function
// reads them: `Count` arguments after the format, `Value(Context, i)` the
// i-th of them (0 for the first after the format) as the engine converts it
// to a 64-bit integer. Only asked for indexes below `Count`. When `Uses` is
// given (`Count` entries, all None), how each argument is read is written
// there, up to where the reading stopped. When `RealDigits` is given, the
// digits the engine fills in for the reals are added there: the precision,
// as the engine takes it, of each conversion of a finite real (`Real(Context,
// i)` the i-th argument as the engine converts it to a real; without it
// every real is taken as finite) whose working buffer fits within `stopAt`.
struct PrintfArguments {
  int Count = 0;
  std::int64_t (*Value)(const void* context, int index) = nullptr;
  const void* Context = nullptr;
  PrintfUse* Uses = nullptr;
  std::int64_t* RealDigits = nullptr;
  double (*Real)(const void* context, int index) = nullptr;
};

// The fewest bytes the engine's printf() writes for `format` (NUL-terminated,
// read as the engine reads it: flags, width and precision as digits or `*`,
// `l`/`ll`, one argument per `*` and per conversion), whatever the texts and
// reals among the arguments are. Counts literal text, each conversion's width
// and, for %c and the integer conversions, its precision; stops at the first
// conversion the engine does not know, as the engine's output does. Returns
// as soon as the count reaches `stopAt`, with a value of at least `stopAt`.
std::int64_t PrintfLeastBytes(const char* format, const PrintfArguments& arguments, std::int64_t stopAt) noexcept;
