#pragma once

// The texts the editor benchmarks type into: many lines of a commented
// query, and single long lines of code, of one comment, of INSERT values.

#include <string>
#include <vector>

namespace bench {

// A long commented query: a block comment every 50 lines, strings, numbers.
inline std::vector<std::string> QueryLines(int count) {
  static const char* const kShapes[] = {
      "SELECT l.name, l.hauptstadt, l.einwohner * 1.5e3 AS gewichtet -- Spalten",
      "  FROM land l JOIN kontinent k ON k.id = l.kontinent_id",
      " WHERE l.name LIKE 'B%' AND l.flaeche > 1000 /* nur grosse */",
      "   AND (l.einwohner BETWEEN 100 AND 2000000 OR @grenze IS NULL)",
      " GROUP BY k.name HAVING count(*) > 2",
  };
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (i % 50 == 10) lines.emplace_back("/* Abschnitt " + std::to_string(i) + ": Erklaerung,");
    else if (i % 50 == 11) lines.emplace_back("   ueber zwei Zeilen */ ORDER BY 1;");
    else lines.emplace_back(kShapes[i % 5]);
  }
  return lines;
}

// One line of `length` bytes. Code and Comment join the query lines by
// blanks: as they are, the first "--" turns the rest of the line into one
// comment; as code, each line comment becomes a block comment that ends on
// the spot. Values is one INSERT of numbered rows, where hardly a value
// comes twice.
enum class LongLineContent { Code, Comment, Values };

inline std::string LongLine(std::size_t length, LongLineContent content) {
  std::string line;
  line.reserve(length + 100);
  if (content == LongLineContent::Values) {
    line = "INSERT INTO land (id, name, flaeche) VALUES ";
    for (int i = 1; line.size() < length; ++i)
      line += "(" + std::to_string(i) + ", 'Land " + std::to_string(i * 7) + "', " + std::to_string(i * 3) + ".5), ";
    line.resize(length);
    return line;
  }
  const std::vector<std::string> shapes = QueryLines(50);
  for (std::size_t i = 0; line.size() < length; ++i) {
    if (!line.empty()) line += ' ';
    std::string shape = shapes[i % shapes.size()];
    const std::size_t dash = shape.find("--");
    if (content == LongLineContent::Code && dash != std::string::npos)
      shape.replace(dash, std::string::npos, "/* " + shape.substr(dash + 3) + " */");
    line += shape;
  }
  line.resize(length);
  return line;
}

}  // namespace bench
