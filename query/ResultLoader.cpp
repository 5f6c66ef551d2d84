#include "ResultLoader.h"

#include "AsciiCase.h"
#include "DateTimeConv.h"
#include "NumericConv.h"
#include "RowStore.h"
#include "SQLiteApi.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

struct DeclaredTypeRule {
  const char* prefix;
  TFieldType kind;
};

// Tried in order: the first prefix the upper-cased declared type begins with
// wins, so "DATETIME" must precede "DATE" and "TIMESTAMP" precede "TIME".
constexpr DeclaredTypeRule kDeclaredTypes[] = {
    {"INT", ftInteger},         {"LARGEINT", ftLargeint},   {"BIGINT", ftLargeint},
    {"SMALLINT", ftSmallint},   {"TINYINT", ftSmallint},    {"WORD", ftWord},
    {"BOOLEAN", ftBoolean},     {"REAL", ftFloat},          {"FLOAT", ftFloat},
    {"DOUBLE", ftFloat},        {"TIMESTAMP", ftDateTime},  {"DATETIME", ftDateTime},
    {"DATE", ftDate},           {"TIME", ftTime},           {"CURRENCY", ftCurrency},
    {"MONEY", ftCurrency},      {"VARCHAR", ftString},      {"CHAR", ftFixedChar},
    {"NUMERIC", ftBCD},         {"DECIMAL", ftBCD},         {"TEXT", ftMemo},
    {"CLOB", ftMemo},           {"BLOB", ftBlob},           {"NCHAR", ftFixedWideChar},
    {"NVARCHAR", ftWideString}, {"NCLOB", ftWideMemo},      {"VARBINARY", ftVarBytes},
    {"BINARY", ftBytes},
};

constexpr int kDefaultSize = 255;
constexpr int kMaxSize = 32767;

bool HasSize(TFieldType kind) {
  switch (kind) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftBytes:
    case ftVarBytes:
      return true;
    default:
      return false;
  }
}

// Reads a run of ASCII digits at `i`, after an optional "+", saturating at
// INT_MAX; false when none (a negative number counts as none).
bool ReadNumber(std::string_view s, std::size_t& i, int& out) {
  if (i < s.size() && s[i] == '+') ++i;
  const std::size_t start = i;
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    v = std::min<long long>(v * 10 + (s[i] - '0'), INT_MAX);
  out = static_cast<int>(v);
  return i > start;
}

void SkipBlanks(std::string_view s, std::size_t& i) {
  while (i < s.size() && s[i] == ' ') ++i;
}

// The numbers in the first parentheses, "(a)" or "(a,b)"; absent ones stay untouched.
void ReadParenthesised(std::string_view decl, int& first, int& second) {
  auto i = decl.find('(');
  if (i == std::string_view::npos) return;
  ++i;
  SkipBlanks(decl, i);
  int a;
  if (ReadNumber(decl, i, a)) first = a;
  SkipBlanks(decl, i);
  if (i < decl.size() && decl[i] == ',') {
    ++i;
    SkipBlanks(decl, i);
    int b;
    if (ReadNumber(decl, i, b)) second = b;
  }
}

}  // namespace

bool FieldDefFromDeclaredType(std::string_view declared, TFieldDef& def) {
  const std::string upper = AsciiUpperCopy(declared);
  const DeclaredTypeRule* rule = nullptr;
  for (const auto& r : kDeclaredTypes) {
    if (std::string_view(upper).starts_with(r.prefix)) {
      rule = &r;
      break;
    }
  }
  if (rule == nullptr) return false;
  def.DataType = rule->kind;
  def.Size = 0;
  def.Precision = 0;
  if (HasSize(def.DataType)) {
    int size = kDefaultSize, unused = 0;
    ReadParenthesised(upper, size, unused);
    def.Size = std::min(size, kMaxSize);
  } else if (def.DataType == ftBCD) {
    int precision = 18, scale = 0;
    ReadParenthesised(upper, precision, scale);
    if (precision <= 18 && scale == 0) {
      def.DataType = ftLargeint;
    } else {
      def.DataType = static_cast<long long>(precision) - scale > 14 || scale > 4 ? ftFMTBcd : ftBCD;
      def.Size = scale;
      def.Precision = precision;
    }
  }
  return true;
}

std::vector<TFieldDef> MakeFieldDefs(const SQLiteApi& api, sqlite3_stmt* stmt, bool hasRow) {
  const int count = api.column_count(stmt);
  std::vector<TFieldDef> defs;
  defs.reserve(static_cast<std::size_t>(std::max(count, 0)));
  // Names given so far, folded. A result of many equal names ("SELECT *"
  // over a join of wide tables) must not cost a scan of every earlier name
  // per suffix tried: the suffix search for a folded base resumes after the
  // last suffix it handed out, since the names before it are all still taken.
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, long long> nextSuffix;
  for (int c = 0; c < count; ++c) {
    TFieldDef def;
    const char* name = api.column_name(stmt, c);
    const std::string base = name != nullptr ? name : "";
    std::string folded = AsciiUpperCopy(base);
    def.Name = base;
    if (taken.contains(folded)) {
      long long& n = nextSuffix.try_emplace(folded, 1).first->second;
      while (taken.contains(folded + "_" + std::to_string(n))) ++n;
      def.Name = base + "_" + std::to_string(n);
      folded += "_" + std::to_string(n);
      ++n;
    }
    taken.insert(std::move(folded));

    const char* declared = api.column_decltype(stmt, c);
    if (!FieldDefFromDeclaredType(declared != nullptr ? declared : "", def)) {
      switch (hasRow ? api.column_type(stmt, c) : SQLITE_NULL) {
        case SQLITE_INTEGER:
          def.DataType = ftLargeint;
          break;
        case SQLITE_FLOAT:
          def.DataType = ftFloat;
          break;
        case SQLITE_BLOB:
          def.DataType = ftBlob;
          break;
        default:
          def.DataType = ftString;
          def.Size = kDefaultSize;
          break;
      }
    }
    defs.push_back(std::move(def));
  }
  return defs;
}

void LoadRow(const SQLiteApi& api, sqlite3_stmt* stmt, const std::vector<TFieldDef>& fields,
             RowStore& store) {
  // Numbers go straight into the row's slots; texts are gathered and copied
  // when the row is committed, so a conversion failure appends nothing. The
  // views point into the engine's buffers, which stay valid until the next
  // step since every column is read once.
  // Raw room on the stack: clearing 32 views per row only to overwrite them
  // cost a third of the loading.
  constexpr std::size_t kLocal = 32;
  alignas(std::string_view) unsigned char local[kLocal * sizeof(std::string_view)];
  std::vector<std::string_view> heap;
  auto* texts = reinterpret_cast<std::string_view*>(local);
  if (fields.size() > kLocal) {
    heap.resize(fields.size());
    texts = heap.data();
  }
  // FMTBcd texts, alive until the row is stored; reserved so that growing
  // never moves a text that a view already points into.
  std::vector<std::string> decimals;

  const RowStore::RowSlots row = store.BeginRow();
  const int count = static_cast<int>(fields.size());
  for (int i = 0; i < count; ++i) {
    const TFieldDef& def = fields[static_cast<std::size_t>(i)];
    const auto slot = static_cast<std::size_t>(store.SlotOf(i));
    // The value itself, then one call for its storage class and one to read
    // it: the column calls would each look the column up and check the
    // connection for a failed allocation again. The connection is opened
    // without the engine's mutex, where the value may be read directly.
    sqlite3_value* value = api.column_value(stmt, i);
    const int storage = api.value_type(value);
    if (storage == SQLITE_NULL || def.DataType == ftUnknown) {
      RowStore::SetNull(row, i);
      if (store.IsTextColumn(i))
        new (&texts[slot]) std::string_view();
      else
        row.Numbers[slot] = 0;
      continue;
    }
    // The engine hands back no text for a value that is not NULL only when
    // converting it to text ran out of memory; its count of bytes is then 0,
    // which must not pass for an empty text. An empty blob may come back
    // without text in other builds of the engine: it is empty either way.
    const auto text = [&](bool wide, std::size_t limit) {
      const void* p = wide ? api.value_text16(value) : api.value_text(value);
      const auto n = static_cast<std::size_t>(wide ? api.value_bytes16(value) : api.value_bytes(value));
      if (p == nullptr) {
        if (n != 0 || storage != SQLITE_BLOB) throw std::bad_alloc();
        return std::string_view();
      }
      return std::string_view(static_cast<const char*>(p), std::min(n, limit));
    };
    const auto put = [&](std::string_view v) { new (&texts[slot]) std::string_view(v); };
    const auto integer = [&](std::int64_t v) { row.Numbers[slot] = static_cast<std::uint64_t>(v); };
    const auto real = [&](double v) { std::memcpy(&row.Numbers[slot], &v, sizeof v); };
    const auto size = static_cast<std::size_t>(std::max(def.Size, 0));
    switch (def.DataType) {
      // The whole stored text: a field's size sizes its column only, as a
      // cut to it in bytes would give wrong values and broken characters.
      case ftString:
      case ftFixedChar:
      case ftMemo:
        put(text(false, SIZE_MAX));
        break;
      case ftWideString:
      case ftFixedWideChar:
      case ftWideMemo:
        put(text(true, SIZE_MAX));
        break;
      case ftBlob:
      case ftBytes:
      case ftVarBytes: {
        // No bytes come back for an empty blob or text, and when there was
        // no memory to turn a number into text.
        const auto* p = static_cast<const char*>(api.value_blob(value));
        auto n = static_cast<std::size_t>(api.value_bytes(value));
        if (p == nullptr && (n != 0 || storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)) throw std::bad_alloc();
        if (def.DataType != ftBlob) n = std::min(n, size);
        put(p == nullptr ? std::string_view() : std::string_view(p, n));
        break;
      }
      case ftSmallint:
      case ftWord:
      case ftInteger:
      case ftLargeint:
        // The stored integer whole: a kind's nominal width only sizes its column.
        integer(api.value_int64(value));
        break;
      case ftBoolean:
        // All 64 bits: a value whose low 32 bits are zero (2^32, -2^63) is still true.
        integer(api.value_int64(value) != 0 ? 1 : 0);
        break;
      case ftFloat:
      case ftCurrency:
        real(api.value_double(value));
        break;
      case ftBCD:
        integer(DoubleToBCD(api.value_double(value)));
        break;
      case ftFMTBcd:
        if (decimals.capacity() == 0) decimals.reserve(fields.size());
        decimals.push_back(NormalizeDecimalText(text(false, SIZE_MAX)));
        put(decimals.back());
        break;
      case ftDate:
      case ftTime:
      case ftDateTime:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
          real(NumberToDateTime(api.value_double(value)));
        } else {
          const std::string_view t = text(false, SIZE_MAX);
          real(def.DataType == ftDate   ? TextToDate(t)
               : def.DataType == ftTime ? TextToTime(t, true)
                                        : TextToDateTime(t));
        }
        break;
      case ftUnknown:
        break;
    }
  }
  store.CommitRow(texts);
}
