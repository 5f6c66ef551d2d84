// Feeds arbitrary bytes to the parameter-marker scan and the single-table
// outline. Besides crashes, overflows and hangs, it checks properties that
// hold for every input:
//  - the marker scan is a fixed point after one pass: scanning its output
//    again changes nothing and finds one unnamed marker per marker found;
//  - the output is never longer than the input;
//  - a table name is a non-empty piece of the input, no parenthesised part,
//    and holds a comma, blank or parenthesis only inside quotes.
#include "ParamMarkers.h"
#include "SingleTableRule.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const ParamMarkerScan scan = ReplaceParamMarkers(text);
  Check(scan.Sql.size() <= text.size());
  const ParamMarkerScan again = ReplaceParamMarkers(scan.Sql);
  Check(again.Sql == scan.Sql);
  Check(again.Names.size() == scan.Names.size());
  for (const std::string& name : again.Names) Check(name.empty());

  if (const auto table = SingleTableName(text)) {
    Check(!table->empty());
    Check(text.find(*table) != std::string_view::npos);
    Check(table->front() != '(');
    const bool quoted = table->front() == '"' || table->front() == '`';
    if (!quoted) Check(table->find_first_of(",( \t\r\n;") == std::string::npos);
  }
  return 0;
}
