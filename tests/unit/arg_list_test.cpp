// Argument lists and escape decoding.
#include <gtest/gtest.h>

#include <string>

#include "lex/arg_list.h"
#include "unit_support.h"

namespace {

// Splits the list that follows the opening bracket at the start of s.
std::string split(const std::string &s, int32_t *kindOut = nullptr) {
  Lexer lx = Unit_lexer();
  // Starts one past the opening bracket, which counts as already read.
  Lexer_set(&lx, s.data() + 1, s.data() + s.size());
  Buf args = Buf_empty;
  Lexer_splitArgs(&lx, &args);
  std::string r;
  for (int i = 0; i < ArgList_count(args); i++)
    r += "<" + std::string(ArgList_items(args)[i].start, (size_t)ArgList_items(args)[i].len) + ">";
  // The lexer is left on the token that ended the list, with kind 0 at the end of the text.
  if (kindOut) *kindOut = lx.kind;
  Buf_free(&args);
  return r;
}

TEST(SplitArgs, Lists) {
  // Empty items are dropped, so "(a,,b)" gives two, and commas in nested brackets, strings or
  // comments do not split.
  struct { const char *in, *out; } cases[] = {
      {"(a, b)", "<a><b>"},
      {"( a , ( b , c ) )", "<a><( b , c )>"},
      {"()", ""},
      {"( , )", ""},
      {"(a,,b)", "<a><b>"},
      {"(  spaced arg  )", "<spaced arg>"},
      {"(\"x, y\", z)", "<\"x, y\"><z>"},
      {"(a, b", "<a><b>"},
      {"(a ? b)", "<a>"},
      {"(a // c, d\n, e)", "<a><e>"},
  };
  for (auto &c : cases) EXPECT_EQ(c.out, split(c.in)) << c.in;
  int32_t kind = 0;
  // A wrong or absent closing bracket still yields the items; only the kind shows it.
  EXPECT_EQ("<a>", split("(a]", &kind));
  EXPECT_EQ(']', kind);
  EXPECT_EQ("<a>", split("(a", &kind));
  EXPECT_EQ(0, kind);
}

std::string unescape(const std::string &s) {
  Buf b = Buf_empty;
  Buf_append(&b, s.data(), (int64_t)s.size());
  unescapeText(&b);
  // Built with the length because decoded text may hold zero bytes, as "\xg" does.
  std::string r(b, (size_t)Buf_len(b));
  EXPECT_EQ(0, b[Buf_len(b)]);
  Buf_free(&b);
  return r;
}

TEST(Unescape, Sequences) {
  // Octal digits run on past three and the low byte is kept: \1012 is 522, and 522 - 512 = 10, a
  // newline. A ";" or "." right after the digits ends the number and is swallowed.
  struct { std::string in, out; } cases[] = {
      {"a\\tb", "a\tb"},
      {"\\a\\b\\f\\n\\r\\v", "\a\b\f\n\r\v"},
      {"\\101\\102", "AB"},
      {"\\1012", "\n"},
      {"\\101;2", "A2"},
      {"\\x41", "A"},
      {"\\x41.5", "A5"},
      {"\\xg", std::string("\0g", 2)},
      {"\\q", "q"},
      {"\\\\", "\\"},
      {"\\\"", "\""},
      {"\\08", std::string("\0" "8", 2)},
      {"ab\\", std::string("ab\0", 3)},
      {"plain text", "plain text"},
      {"\\777777777777", "\xff"},
      {"", ""},
  };
  for (auto &c : cases) EXPECT_EQ(c.out, unescape(c.in)) << c.in;
}

}  // namespace
