// Times the parameter-marker scan and the single-table outline on texts of
// 1, 2, 4 and 8 MB of several shapes and prints MB/s and the ratio of each
// time to the 1 MB time: about 2, 4 and 8 when the rules are linear.
#include "ParamMarkers.h"
#include "SingleTableRule.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Appends whole pieces, so the result can run past `bytes` by less than one piece: a 7-byte piece
// and 10 bytes give 14. The reserve covers that overrun. An empty piece with `bytes` above 0 would
// never end the loop.
std::string Repeat(const std::string& piece, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s += piece;
  return s;
}

struct Shape {
  const char* Name;
  std::function<std::string(std::size_t)> Make;
};

template <typename F>
double Seconds(F&& f) {
  // The steady clock never steps back, so the difference cannot be negative.
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A volatile write must happen, so storing the results here keeps the optimiser from dropping the
// timed call.
volatile std::size_t gSink;

}  // namespace

int main() {
  const Shape shapes[] = {
      {"words and markers", [](std::size_t n) { return "SELECT " + Repeat("a, :p, ?, 'q', /* c */ ", n) + " FROM land"; }},
      {"nested parentheses",
       [](std::size_t n) { return "SELECT " + std::string(n / 2, '(') + "1" + std::string(n / 2, ')') + " FROM land"; }},
      {"blanks before JOIN", [](std::size_t n) { return "SELECT * FROM land" + std::string(n, ' ') + "JOIN x"; }},
      {"one quoted name", [](std::size_t n) { return "SELECT * FROM \"" + std::string(n, 'x') + "\""; }},
      {"unterminated comment", [](std::size_t n) { return "SELECT * FROM land /*" + Repeat("( ' \" :", n); }},
  };
  std::printf("%-22s %-8s %6s %12s %12s %8s %8s\n", "shape", "rule", "MB", "seconds", "MB/s", "ratio", "");
  for (const Shape& shape : shapes) {
    for (int rule = 0; rule < 2; ++rule) {
      double first = 0;
      for (std::size_t mb : {1, 2, 4, 8}) {
        // Built outside the timed lambda, so making the text is not measured; the shift turns MB
        // into bytes, 2 giving 2097152.
        const std::string text = shape.Make(mb << 20);
        double best = 1e9;
        // The smallest of the three rounds counts, as the one least disturbed by other work.
        for (int round = 0; round < 3; ++round) {
          best = std::min(best, Seconds([&] {
            if (rule == 0)
              gSink = ReplaceParamMarkers(text).Names.size();
            else
              gSink = SingleTableName(text).has_value();
          }));
        }
        // The sizes start at 1, so this is set before the first ratio is worked out.
        if (mb == 1) first = best;
        std::printf("%-22s %-8s %6zu %12.6f %12.1f %8.2f\n", shape.Name, rule == 0 ? "markers" : "outline", mb, best,
                    static_cast<double>(text.size()) / (1 << 20) / best, best / first);
      }
    }
  }
  return 0;
}
