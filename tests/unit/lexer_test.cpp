// Tokenizer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lex/lexer.h"
#include "unit_support.h"

namespace {

// Checks the tokenizer by running Lexer_next over short texts and comparing text, class and kind.
// A Tok copies what the lexer held after one call, so it stays valid once the input string is
// gone. The tokens helper gathers these until a token of length zero, and texts joins them in
// brackets, so "a" reads "[a][]".
struct Tok {
  std::string text;
  int cls;
  int32_t kind;
};

// The last entry has empty text but keeps the class and kind that ended the reading. The guard
// stops a lexer that makes no progress: after 100 tokens the list simply lacks its empty end.
std::vector<Tok> tokens(const std::string &s) {
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, s.data(), s.data() + s.size());
  std::vector<Tok> r;
  for (int guard = 0; guard < 100; guard++) {
    const char *t = Lexer_next(&lx);
    if (lx.len == 0) {
      r.push_back({"", lx.cls, lx.kind});
      break;
    }
    r.push_back({std::string(t, (size_t)lx.len), lx.cls, lx.kind});
  }
  return r;
}

std::string texts(const std::string &s) {
  std::string r;
  for (auto &t : tokens(s)) r += "[" + t.text + "]";
  return r;
}

// The named kinds are the operators' bytes packed little-endian.
TEST(Lexer, NamedKindsArePackedOperatorBytes) {
  // The first byte is the lowest: "<=" is 0x3C then 0x3D, hence 0x3D3C.
  struct { int32_t kind, code; const char *op; } cases[] = {
      {KIND_COMMENT, 0x2F2F, "//"}, {KIND_PASTE, 0x2323, "##"}, {KIND_INC, 0x2B2B, "++"},
      {KIND_SHL, 0x3C3C, "<<"},     {KIND_SHR, 0x3E3E, ">>"},   {KIND_LE, 0x3D3C, "<="},
      {KIND_GE, 0x3D3E, ">="},      {KIND_EQ, 0x3D3D, "=="},    {KIND_NE, 0x3D21, "!="},
      {KIND_AND_AND, 0x2626, "&&"}, {KIND_OR_OR, 0x7C7C, "||"},
  };
  for (auto &c : cases) {
    EXPECT_EQ(c.code, c.kind) << c.op;
    // For "//" this is the end entry itself: a comment running to the end has length zero but
    // keeps its kind.
    EXPECT_EQ(c.code, tokens(c.op)[0].kind) << c.op;
  }
  EXPECT_EQ(0x3D3C3C, Lexer_opKind("<<="));
  EXPECT_EQ('=', Lexer_opKind("="));
}

TEST(Lexer, IsPunctWantsThePunctuationClass) {
  // A matching byte is not enough: "%" and "a" fail on class, and the empty text must not match 0.
  struct { const char *text; char c; bool yes; } cases[] = {
      {"(", '(', true}, {")", '(', false}, {"'x'", '\'', true}, {"\"s\"", '"', true},
      {"a", 'a', false}, {"%", '%', false}, {"", 0, false},
  };
  for (auto &c : cases) {
    Lexer lx = Unit_lexer();
    Lexer_set(&lx, c.text, c.text + std::strlen(c.text));
    Lexer_next(&lx);
    EXPECT_EQ(c.yes, Lexer_isPunct(&lx, c.c)) << c.text;
  }
}

TEST(Lexer, BracketsOfEveryShape) {
  struct { const char *text; bool open, close; } cases[] = {
      {"(", true, false}, {"[", true, false},  {"{", true, false}, {")", false, true},
      {"]", false, true}, {"}", false, true},  {"<", false, false}, {"\"(\"", false, false},
      {"a", false, false}, {"", false, false},
  };
  for (auto &c : cases) {
    Lexer lx = Unit_lexer();
    Lexer_set(&lx, c.text, c.text + std::strlen(c.text));
    Lexer_next(&lx);
    EXPECT_EQ(c.open, Lexer_isOpenBracket(&lx)) << c.text;
    EXPECT_EQ(c.close, Lexer_isCloseBracket(&lx)) << c.text;
  }
}

TEST(LexTables, OperatorCounts) {
  int32_t t[64];
  EXPECT_EQ(0, LexTables_parseOps(t, ""));
  EXPECT_EQ(3, LexTables_parseOps(t, ">>= <<= ..."));
  EXPECT_EQ(0x3D3E3E, t[0]);
  // The five-byte item ends the list, so "c" is not counted. Slot 2 held "..." from the call
  // before, so its zero must have been written by this one.
  EXPECT_EQ(2, LexTables_parseOps(t, "a b abcde c"));
  EXPECT_EQ(0, t[2]);
}

TEST(Lexer, TokenSequences) {
  // The longest operator wins, so "<<<" splits as "<<" and "<". A sign joins a number after "e"
  // but not after "E". An open literal ends at the newline, and "?" ends the sequence though text
  // follows.
  struct { const char *in, *out; } cases[] = {
      {"", "[]"},
      {"   \t ", "[]"},
      {"<<=", "[<<=][]"},
      {"<<<", "[<<][<][]"},
      {"+++", "[++][+][]"},
      {"a|b", "[a][|][b][]"},
      {"a||b", "[a][||][b][]"},
      {"a\\\x0b\xe9\x7f" "b", "[a][b][]"},
      {"a$@_`9 x", "[a$@_`9][x][]"},
      {"x // note\ny", "[x][y][]"},
      {"'\\''z", "['\\''][z][]"},
      {"\"ab\ncd", "[\"ab][cd][]"},
      {"1.5e-3", "[1.5e-3][]"},
      {"1.5E-3", "[1.5E][-][3][]"},
      {"1.5$", "[1.5][$][]"},
      {"12$", "[12$][]"},
      {"0x1e+5", "[0x1e+5][]"},
      {"a ? b", "[a][]"},
      {"\"a\\", "[\"a\\][]"},
  };
  for (auto &c : cases) EXPECT_EQ(c.out, texts(c.in)) << c.in;
}

TEST(Lexer, KindsAndClasses) {
  auto t = tokens("<<= && || = ( \"s\" x 7");
  EXPECT_EQ(0x3D3C3C, t[0].kind);
  EXPECT_EQ(0x2626, t[1].kind);
  EXPECT_EQ(0x7C7C, t[2].kind);
  EXPECT_EQ(0x3D, t[3].kind);
  EXPECT_EQ(CLS_PUNCT, t[4].cls);
  EXPECT_EQ('"', t[5].kind);
  EXPECT_EQ(CLS_PUNCT, t[5].cls);
  EXPECT_EQ('x', t[6].kind);
  EXPECT_EQ(CLS_WORD, t[7].cls);
}

// The lexer skips the blanks but does not move past "?", so a caller that loops must stop on
// length zero.
TEST(Lexer, QuestionMarkStaysPut) {
  std::string s = "  ?x";
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, s.data(), s.data() + s.size());
  const char *t = Lexer_next(&lx);
  EXPECT_EQ(CLS_BADOP, lx.cls);
  EXPECT_EQ(0, lx.kind);
  EXPECT_EQ(0, lx.len);
  EXPECT_EQ(s.data() + 2, t);
  EXPECT_EQ(s.data() + 2, lx.pos);
  EXPECT_EQ(t, Lexer_next(&lx));
}

TEST(Lexer, CommentToEndAndEndState) {
  std::string s = "a // rest";
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, s.data(), s.data() + s.size());
  Lexer_next(&lx);
  const char *t = Lexer_next(&lx);
  EXPECT_EQ(s.data() + s.size(), t);
  EXPECT_EQ(KIND_COMMENT, lx.kind);
  EXPECT_EQ(0, lx.len);
  // Nothing is read at or beyond the end: an operator at the very end
  // matches one-character operators only.
  std::string t2 = "<<";
  // The second "<" is in memory but outside the range; reading it would give KIND_SHL.
  Lexer_set(&lx, t2.data(), t2.data() + 1);
  Lexer_next(&lx);
  EXPECT_EQ('<', lx.kind);
  EXPECT_EQ(1, lx.len);
}

}  // namespace
