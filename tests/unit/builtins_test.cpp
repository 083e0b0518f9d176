// In-line built-in forms: one call of Preprocessor_builtins on a line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "prepro/builtins.h"
#include "unit_support.h"

namespace {

struct Forms {
  Lexer lex = Unit_lexer();
  Buf line = Buf_empty, scratch = Buf_empty, counters = Buf_empty;
  std::string name = "t.c";
  int32_t lineNo = 3;

  Forms() {
    Lexer_set(&lex, nullptr, nullptr);
  }
  ~Forms() { Buf_free4(&line, &scratch, &counters, nullptr); }

  // One call on text; returns the changed flag, the line is in `line`.
  int call(const std::string &text) {
    Buf_setLen(&line, 0);
    Buf_append(&line, text.data(), (int64_t)text.size());
    return again();
  }
  int again() {
    return Preprocessor_builtins(&lex, &line, name.data(), (int32_t)name.size(), lineNo,
                                 &scratch, &counters);
  }
  std::string text() const { return std::string(line, (size_t)Buf_len(line)); }
  int32_t counter(int n) const {
    if ((n + 1) * 4 > Buf_len(counters)) return 0;
    return ((const int32_t *)counters)[n];
  }
};

struct Row {
  const char *in, *out;
  int changed;
};

void expectRows(const std::vector<Row> &rows) {
  for (const Row &r : rows) {
    Forms f;
    EXPECT_EQ(r.changed, f.call(r.in)) << r.in;
    EXPECT_EQ(std::string(r.out), f.text()) << r.in;
    EXPECT_EQ(0, f.line[Buf_len(f.line)]) << "line stays zero-terminated: " << r.in;
  }
}

TEST(Builtins, Pasting) {
  expectRows({
      {"a ## b", "ab", 1},
      {"x  ##  y ## z", "xyz", 1},
      {"## a", "a", 1},
      {"a##b\n", "ab\n", 1},
      {"a \t\x80## b", "ab", 1},          // bytes from 0x80 up are blanks here
      {"a ##", "a", 1},
      {"a ## \t\n", "a\n", 1},          // the line end stays
      {"a ### b", "a# b", 1},              // "##" then "#": only the pair goes
      {"\"a ## b\" c", "\"a ## b\" c", 0}, // inside a literal it is text
      {"a // ## b", "a // ## b", 0},       // inside a comment too
      {"a ? b ## c", "a ? b ## c", 0},     // nothing after a question mark
      // A paste pass does not go on to the other forms.
      {"a ## b __LINE__ (,x)", "ab __LINE__ (,x)", 1},
  });
}

TEST(Builtins, FileLineAndCallSugar) {
  expectRows({
      {"__FILE__", "\"t.c\"", 1},
      {"f(__LINE__)\n", "f(3)\n", 1},
      {"__LINE__ __LINE__", "3 __LINE__", 1},   // one such rewrite per call
      {"__LINE", "__LINE", 0},
      {"__LINE__x __FILE__2", "__LINE__x __FILE__2", 0},
      {"\"__FILE__\"", "\"__FILE__\"", 0},
      {"? __LINE__", "? __LINE__", 0},
      {"obj.(x)", "obj(_a, x)", 1},
      {"obj.()", "obj(_a, )", 1},
      {"obj. (x)", "obj. (x)", 0},
      {"obj..(x)", "obj..(x)", 0},             // ".." is one operator
      {"1.(x)", "1.(x)", 0},                   // the period belongs to the number
      {"a.(", "a(_a, ", 1},
      {"a.", "a.", 0},
  });
}

TEST(Builtins, FileNameIsInsertedVerbatim) {
  Forms f;
  f.name = "dir/a \"b\".c";
  EXPECT_EQ(1, f.call("x __FILE__ y"));
  EXPECT_EQ("x \"dir/a \"b\".c\" y", f.text());
  f.name = "";
  EXPECT_EQ(1, f.call("__FILE__"));
  EXPECT_EQ("\"\"", f.text());
}

TEST(Builtins, LineNumbers) {
  Forms f;
  for (int32_t n : {0, 1, 2147483647, -5}) {
    f.lineNo = n;
    EXPECT_EQ(1, f.call("__LINE__"));
    EXPECT_EQ(std::to_string(n), f.text());
  }
}

TEST(Builtins, CommaCleanUp) {
  expectRows({
      {"f(a, )", "f(a  )", 1},
      {"{a,}", "{a }", 1},
      {"(,a)", "( a)", 1},
      {"a,,b", "a, b", 1},
      {"(a,,)", "(a  )", 1},
      {"{,,a}", "{  a}", 1},
      {"f(a,,,b)", "f(a,  b)", 1},
      {"(,)", "( )", 1},
      {"[,a]", "[,a]", 0},
      {"[a,]", "[a,]", 0},
      {"f(a, \",\", ',', b)", "f(a, \",\", ',', b)", 0},
      {"f(a, // c\n)", "f(a  // c\n)", 1},     // the comment is skipped
      {"(a,,) ? (,b)", "(a  ) ? (,b)", 1},
      {"a, b", "a, b", 0},
  });
}

// Tokens are neighbours across blanks of every kind and across a "//"
// comment, and only then; a line without such a pair is left as it is.
TEST(Builtins, NeighboursAcrossBlanksAndComments) {
  expectRows({
      {"( \t\x80\\\x01,a)", "( \t\x80\\\x01 a)", 1},
      {"a, \x7f\xff\n}", "a  \x7f\xff\n}", 1},
      {"(// c\n,a)", "(// c\n a)", 1},
      {"a, // c\n, b", "a, // c\n  b", 1},
      {",a a, ,", ",a a,  ", 1},
      {",a", ",a", 0},
      {"a,", "a,", 0},
      {"f(a, b) // (,)", "f(a, b) // (,)", 0},
      {"a # # b", "a # # b", 0},
      {"\"##\" ## x", "\"##\"x", 1},
  });
}

TEST(Builtins, SugarAfterCommaFixesEndsThePass) {
  Forms f;
  EXPECT_EQ(1, f.call("(,a) x.(y) (,b)"));
  EXPECT_EQ("( a) x(_a, y) (,b)", f.text());
  EXPECT_EQ(1, f.again());
  EXPECT_EQ("( a) x(_a, y) ( b)", f.text());
  EXPECT_EQ(0, f.again());
}

TEST(Builtins, EmptyCallSugarNeedsTwoCalls) {
  Forms f;
  EXPECT_EQ(1, f.call("obj.()"));
  EXPECT_EQ("obj(_a, )", f.text());
  EXPECT_EQ(1, f.again());
  EXPECT_EQ("obj(_a  )", f.text());
  EXPECT_EQ(0, f.again());
}

TEST(Builtins, DefRight) {
  expectRows({
      {"defRight(abc.def, .)", "def", 1},
      {"defRight(abc, x)", "defRight(abc, x)", 0},
      {"defRight(a.b.c, .)", "b.c", 1},
      {"x defRight(a.b, a.b) y", "x  y", 1},        // the part after B is empty
      {"defRight(ab cd, b c)", "d", 1},             // blanks inside items count
      // One item only: the form stays, and the stray commas are cleaned.
      {"defRight(f(a, b), ,)", "defRight(f(a, b)   )", 1},
      {"defRight(a.b, .", "defRight(a.b, .", 0},    // not closed
      {"defRight(a.b, .]", "defRight(a.b, .]", 0},  // closed by the wrong bracket
      {"defRight(a, b, c)", "defRight(a, b, c)", 0},
      {"defRight (a.b, .)", "defRight (a.b, .)", 0},
      {"defRightx(a.b, .)", "defRightx(a.b, .)", 0},
      {"defRight", "defRight", 0},
      // A result is looked at again in the same pass.
      {"defRight(x.defRight(p.q, .), .)", "q", 1},
      // Arguments are taken as written: the inner form is rewritten only
      // because the scan goes on inside the outer one, which it leaves alone.
      {"defRight(defRight(b.c, .), :)", "defRight(c, :)", 1},
      // After a form left alone the scan goes on inside it.
      {"defRight(a, b,) (,x)", "defRight(a, b ) ( x)", 1},
  });
}

TEST(Builtins, DefEnum) {
  expectRows({
      {"defEnum(0) defEnum(0) defEnum(1)", "0 1 0", 1},
      {"defEnum(0, 2) defEnum(0)", " 2", 1},
      {"defEnum(010)", "0", 1},
      {"defEnum(IDX)", "0", 1},
      {"defEnum(0", "defEnum(0", 0},
      {"defEnum(1, 2, 3)", "defEnum(1, 2, 3)", 0},
      {"defEnum()", "defEnum()", 0},
      {"defEnum(-1)", "defEnum(-1)", 0},
      {"defEnum(1000001)", "defEnum(1000001)", 0},
      {"defEnum(99999999999, 1)", "defEnum(99999999999, 1)", 0},
      {"defEnum (0)", "defEnum (0)", 0},
      {"defEnumX(0)", "defEnumX(0)", 0},
      {"\"defEnum(0)\"", "\"defEnum(0)\"", 0},
      {"a defEnum(0, 7)b", "a b", 1},
  });
}

TEST(Builtins, DefEnumCounters) {
  Forms f;
  EXPECT_EQ(1, f.call("defEnum(0x10, 5)"));
  EXPECT_EQ("", f.text());
  EXPECT_EQ(5, f.counter(16));
  EXPECT_EQ(0, f.counter(3));
  EXPECT_EQ(1, f.call("defEnum(16)"));
  EXPECT_EQ("5", f.text());
  EXPECT_EQ(6, f.counter(16));
  EXPECT_EQ(1, f.call("defEnum(010, -3) defEnum(8) defEnum(8)"));
  EXPECT_EQ(" -3 -2", f.text());
  // Values read like strtol with base 0 and saturate at 32 bits.
  EXPECT_EQ(1, f.call("defEnum(2, 0x7FFFFFFF) defEnum(2) defEnum(2)"));
  EXPECT_EQ(" 2147483647 -2147483648", f.text());
  EXPECT_EQ(1, f.call("defEnum(3, 99999999999) defEnum(3)"));
  EXPECT_EQ(" 2147483647", f.text());
  EXPECT_EQ(1, f.call("defEnum(4, -99999999999) defEnum(4)"));
  EXPECT_EQ(" -2147483648", f.text());
  EXPECT_EQ(1, f.call("defEnum(5, 12abc) defEnum(5) defEnum(5, x) defEnum(5)"));
  EXPECT_EQ(" 12  0", f.text());
  // The largest index accepted is still allocated and usable.
  EXPECT_EQ(1, f.call("defEnum(1000000, 9) defEnum(1000000)"));
  EXPECT_EQ(" 9", f.text());
}

TEST(Builtins, OneCallMixesCommaFixesAndListForms) {
  Forms f;
  EXPECT_EQ(1, f.call("f(,defEnum(0)) defRight(a.b, .) g(x,) __LINE__ (,y)"));
  EXPECT_EQ("f( 0) b g(x ) 3 (,y)", f.text());
}

TEST(Builtins, UnchangedLines) {
  expectRows({
      {"", "", 0},
      {"\n", "\n", 0},
      {"int a = b + c; // ## c\n", "int a = b + c; // ## c\n", 0},
      {"f(a, b) {x, y} [p, q]", "f(a, b) {x, y} [p, q]", 0},
      {"# define X 1\n", "# define X 1\n", 0},
  });
}

// A line several times larger than the initial buffer, with many pastes and
// counters, shows that pointers into the line survive its growth.
TEST(Builtins, GrowingLine) {
  Forms f;
  std::string in, want;
  for (int i = 0; i < 300; i++) in += "defEnum(7) ";
  f.call(in);
  for (int i = 0; i < 300; i++) want += std::to_string(i) + " ";
  EXPECT_EQ(want, f.text());
  f.name = std::string(5000, 'n');
  EXPECT_EQ(1, f.call("__FILE__"));
  EXPECT_EQ("\"" + f.name + "\"", f.text());
}

}  // namespace
