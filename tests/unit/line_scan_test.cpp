// The kept tokens of a line: the tokens a line scan reads are those of the
// lexer, and after every rewrite they are those a fresh reading of the new
// line gives.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "prepro/define.h"
#include "prepro/line_scan.h"
#include "unit_support.h"

namespace {

struct Tok {
  int32_t at, len, kind, cls;
  bool operator==(const Tok &o) const {
    return at == o.at && len == o.len && kind == o.kind && cls == o.cls;
  }
};

std::string show(const std::vector<Tok> &ts) {
  std::string s;
  for (const Tok &t : ts)
    s += "[" + std::to_string(t.at) + "+" + std::to_string(t.len) + " k" + std::to_string(t.kind) +
         " c" + std::to_string(t.cls) + "]";
  return s;
}

// The tokens Lexer_next gives, and the token of length zero that ends them.
std::vector<Tok> lexed(Buf line) {
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, line, Buf_end(line));
  std::vector<Tok> r;
  for (;;) {
    const char *t = Lexer_next(&lx);
    r.push_back({(int32_t)(t - line), lx.len, lx.kind, lx.cls});
    if (lx.len == 0) {
      r.push_back({(int32_t)(lx.pos - line), -1, 0, 0});
      return r;
    }
  }
}

std::vector<Tok> kept(const LineScan &s) {
  std::vector<Tok> r;
  const LineScan_Token *t = (const LineScan_Token *)s.toks;
  for (int32_t i = 0; i < s.count; i++) r.push_back({t[i].at, t[i].len, t[i].kind, t[i].cls});
  r.push_back({s.endAt, 0, s.endKind, s.endCls});
  r.push_back({s.endPos, -1, 0, 0});
  return r;
}

// Bytes of every class, literals, escapes, comments, operators that grow
// into longer ones, the byte no operator starts with, and bytes from 0x80.
std::string randomLine(std::mt19937 &rng) {
  static const char *const pieces[] = {
      "a", "b1", "_x", "$", "@", "`", "0", "0x1F", "1.5e", "-", "+", "e", "=", "<", "<<", ">",
      ">>=", ".", "..", "...", "#", "##", "/", "//", "*", "!", "?", ":", "::", "(", ")", ",",
      "[", "]", "{", "}", ";", "\"", "'", "\\", " ", "  ", "\t", "\x01", "\x7f", "\xc3\xa9", "\"s\"",
      "'c'", "\"a\\\"b\""};
  std::string s;
  int n = (int)(rng() % 14);
  for (int i = 0; i < n; i++) s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
  if (rng() % 4) s += "\n";
  return s;
}

TEST(LineScan, TokensAreTheLexersTokens) {
  std::mt19937 rng(11);
  LineScan s;
  LineScan_init(&s, Unit_tables());
  MacroTable macros;
  MacroTable_init(&macros, Macro_free);
  Buf line = Buf_empty;
  for (int i = 0; i < 20000; i++) {
    std::string text = randomLine(rng);
    Buf_setLen(&line, 0);
    Buf_append(&line, text.data(), (int64_t)text.size());
    LineScan_load(&s, line, &macros);
    ASSERT_EQ(show(lexed(line)), show(kept(s))) << text;
  }
  Buf_free(&line);
  MacroTable_free(&macros);
  LineScan_free(&s);
}

// Random lines of calls to macros whose bodies glue onto their neighbours
// (operators that grow, words that join, literals that open): after every
// rewrite the kept tokens are those of the new line.
TEST(LineScan, TokensAfterEveryRewriteAreThoseOfTheNewLine) {
  static const char *const definitions[] = {
      "P(x) x", "E =", "Q x\"", "W a", "N 1e", "M(a, b) a##b", "O <", "C ,", "Z",
      "S(s) s.(y)", "R(r) defRight(r, :)", "K(k) k,}", "D defined W", "X(x) definedx(P(x))"};
  MacroTable macros, patterns;
  MacroTable_init(&macros, Macro_free);
  MacroTable_init(&patterns, Pattern_free);
  Lexer lex = Unit_lexer();
  for (const char *d : definitions)
    Preprocessor_defineText(DEFINE_PLAIN, d, &lex, &macros, MARK_BASE, &patterns);
  static const char *const words[] = {"P(", "E", "Q", "W", "N", "M(", "O", "C", "Z", "S(",
                                      "R(", "K(", "D", "X(", "1", "-", "+", "<", "(", ")",
                                      ",", " ", "\"", "x", "a.b:c", ":", "##", "=", "e"};
  std::mt19937 rng(5);
  LineScan s;
  LineScan_init(&s, Unit_tables());
  Buf line = Buf_empty, args = Buf_empty, work = Buf_empty, scratch = Buf_empty,
      counters = Buf_empty;
  int rewrites = 0;
  for (int i = 0; i < 3000; i++) {
    std::string text;
    int n = 1 + (int)(rng() % 12);
    for (int k = 0; k < n; k++) text += words[rng() % (sizeof words / sizeof words[0])];
    text += "\n";
    Buf_setLen(&line, 0);
    Buf_append(&line, text.data(), (int64_t)text.size());
    LineScan_load(&s, line, &macros);
    for (int pass = 0; pass < 30; pass++) {
      bool changed = LineScan_builtins(&s, &line, "t.c", 3, 1, &scratch, &counters, &args) ||
                     LineScan_expand(&s, &line, &macros, &args, &work, MARK_BASE);
      ASSERT_EQ(show(lexed(line)), show(kept(s)))
          << text << " after pass " << pass << ": " << std::string(line, (size_t)Buf_len(line));
      if (!changed) break;
      rewrites++;
    }
  }
  EXPECT_GT(rewrites, 3000);  // the lines are rewritten, many times
  Buf_free4(&line, &args, &work, &scratch);
  Buf_free(&counters);
  LineScan_free(&s);
  MacroTable_free(&macros);
  MacroTable_free(&patterns);
}

}  // namespace
