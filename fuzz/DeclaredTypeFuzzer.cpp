// The typing of result columns. The input is a declared type, then (after a
// NUL byte) column names separated by NUL bytes. It checks that
//  - a declared type the table knows gives a kind with sizes in range (string
//    and byte kinds 0..32767, BCD within 18 digits and 4 decimals, FMTBcd
//    beyond), the same for any letter case, and a refused one leaves the
//    definition untouched;
//  - a column of that declared type, read under the names the input gives
//    (equal ones included), gets the same definition, and the names made for
//    the result are unique ignoring ASCII case, each the engine's name or
//    that name with "_<n>" appended.
#include "AsciiCase.h"
#include "FieldTypes.h"
#include "QuotedIdentifier.h"
#include "ResultLoader.h"
#include "SQLiteLibrary.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SameDef(const TFieldDef& a, const TFieldDef& b) {
  return a.Name == b.Name && a.DataType == b.DataType && a.Size == b.Size && a.Precision == b.Precision;
}

std::string AsciiLowerCopy(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool HasSize(TFieldType kind) {
  return kind == ftString || kind == ftFixedChar || kind == ftWideString || kind == ftFixedWideChar ||
         kind == ftBytes || kind == ftVarBytes;
}

void CheckDeclared(std::string_view declared, TFieldDef& def) {
  const TFieldDef before{"column", ftUnknown, -7, -7};
  def = before;
  if (!FieldDefFromDeclaredType(declared, def)) {
    Check(SameDef(def, before));
    return;
  }
  Check(def.Name == before.Name);
  Check(def.DataType != ftUnknown);
  if (HasSize(def.DataType)) {
    Check(def.Size >= 0 && def.Size <= 32767 && def.Precision == 0);
  } else if (def.DataType == ftBCD) {
    Check(def.Size >= 1 && def.Size <= 4 && def.Precision - def.Size <= 14);
  } else if (def.DataType == ftFMTBcd) {
    Check(def.Size >= 0 && def.Precision >= 0 && (def.Size > 4 || def.Precision - def.Size > 14));
  } else {
    Check(def.Size == 0 && def.Precision == 0);
  }
  for (const std::string& variant : {AsciiUpperCopy(declared), AsciiLowerCopy(declared)}) {
    TFieldDef other = before;
    Check(FieldDefFromDeclaredType(variant, other));
    Check(SameDef(other, def));
  }
}

sqlite3* Engine() {
  static sqlite3* db = [] {
    sqlite3* h = nullptr;
    if (sqlite3_open(":memory:", &h) != SQLITE_OK) std::abort();
    return h;
  }();
  return db;
}

void CheckResultNames(std::string_view declared, const std::vector<std::string_view>& names,
                      const TFieldDef& expected, bool known) {
  // One column of that declared type, read under each of the names; a name
  // given twice is allowed in a result.
  const std::string create = "CREATE TEMP TABLE t(c " + std::string(declared) + ")";
  std::string select = "SELECT ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) select += ", ";
    select += "c AS " + QuotedIdentifier(names[i]);
  }
  select += " FROM temp.t";
  sqlite3* db = Engine();
  sqlite3_exec(db, "DROP TABLE IF EXISTS temp.t", nullptr, nullptr, nullptr);
  if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, select.c_str(), static_cast<int>(select.size()), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return;
  }

  static const SQLiteLibraryUse library;  // held for the fuzzer's whole run
  const SQLiteApi& api = library.Api();
  const std::vector<TFieldDef> defs = MakeFieldDefs(api, stmt, false);
  const int count = sqlite3_column_count(stmt);
  Check(static_cast<int>(defs.size()) == count);
  std::unordered_set<std::string> folded;
  for (int c = 0; c < count; ++c) {
    const TFieldDef& def = defs[static_cast<std::size_t>(c)];
    Check(folded.insert(AsciiUpperCopy(def.Name)).second);
    const std::string_view engineName = sqlite3_column_name(stmt, c);
    Check(std::string_view(def.Name).starts_with(engineName));
    if (def.Name.size() > engineName.size()) {
      const std::string_view suffix = std::string_view(def.Name).substr(engineName.size());
      Check(suffix.size() >= 2 && suffix[0] == '_' && suffix[1] >= '1' && suffix[1] <= '9');
      for (char ch : suffix.substr(1)) Check(ch >= '0' && ch <= '9');
    }
    const char* engineDeclared = sqlite3_column_decltype(stmt, c);
    TFieldDef direct{def.Name, ftUnknown, 0, 0};
    const bool directKnown = FieldDefFromDeclaredType(engineDeclared != nullptr ? engineDeclared : "", direct);
    if (directKnown) {
      Check(SameDef(def, direct));
    } else {
      // No row: an untyped column is a string of 255.
      Check(def.DataType == ftString && def.Size == 255);
    }
    // The engine keeps the declared type as written, blanks trimmed.
    if (engineDeclared != nullptr && std::string_view(engineDeclared) == declared) {
      Check(directKnown == known);
      if (known) Check(def.DataType == expected.DataType && def.Size == expected.Size);
    }
  }
  sqlite3_finalize(stmt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = text.find('\0');
  const std::string_view declared = text.substr(0, nul);
  TFieldDef def;
  CheckDeclared(declared, def);
  const bool known = def.DataType != ftUnknown;
  if (nul == std::string_view::npos) return 0;

  std::vector<std::string_view> names;
  std::string_view rest = text.substr(nul + 1);
  while (names.size() < 16) {
    const std::size_t next = rest.find('\0');
    names.push_back(rest.substr(0, next));
    if (next == std::string_view::npos) break;
    rest = rest.substr(next + 1);
  }
  CheckResultNames(declared, names, def, known);
  return 0;
}
