// Control flow over compiled text: a walk from the first line along the
// lines that can follow each other.
#include "cc/cc_flow.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

struct Line {
  std::string_view target;  // the label a jump goes to, or empty
  bool falls;               // control can go on to the next line
};

// The label after prefix in the line, up to the ")" or "," that ends it.
std::string_view labelAfter(std::string_view line, std::string_view prefix) {
  size_t at = line.find(prefix);
  if (at == std::string_view::npos) return {};
  size_t from = at + prefix.size(), to = from;
  while (to < line.size() && line[to] != ')' && line[to] != ',' && line[to] != ' ') to++;
  return line.substr(from, to - from);
}

}  // namespace

bool CcFlow_reachesEnd(const char *text, const char *end, const char *stop) {
  std::vector<Line> lines;
  std::vector<std::pair<std::string_view, size_t>> labels;  // name, line
  for (const char *p = text; p < end;) {
    const char *nl = (const char *)std::memchr(p, '\n', (size_t)(end - p));
    const char *e = nl ? nl : end;
    std::string_view line(p, (size_t)(e - p));
    Line l = {{}, true};
    if (line.rfind("Lbl_T(", 0) == 0) {
      labels.push_back({labelAfter(line, "Lbl_T("), lines.size()});
    } else if (line.rfind("Jmp_T(", 0) == 0) {
      l = {labelAfter(line, "Jmp_T("), false};
    } else if (line.rfind("orka_Fail(", 0) == 0) {
      l.falls = false;
    } else {
      l.target = labelAfter(line, "Txt:");
    }
    lines.push_back(l);
    p = nl ? nl + 1 : end;
  }
  std::sort(labels.begin(), labels.end());
  std::string_view stopName(stop ? stop : "");
  std::vector<char> seen(lines.size(), 0);
  std::vector<size_t> todo;
  if (lines.empty()) return true;
  todo.push_back(0);
  seen[0] = 1;
  auto visit = [&](size_t i) {
    if (i < lines.size() && !seen[i]) seen[i] = 1, todo.push_back(i);
  };
  while (!todo.empty()) {
    size_t i = todo.back();
    todo.pop_back();
    const Line &l = lines[i];
    if (l.falls && i + 1 == lines.size()) return true;
    if (l.falls) visit(i + 1);
    if (l.target.empty()) continue;
    if (!stopName.empty() && l.target == stopName) return true;
    auto it = std::lower_bound(labels.begin(), labels.end(), std::make_pair(l.target, size_t{0}));
    if (it != labels.end() && it->first == l.target) visit(it->second);
  }
  return false;
}
