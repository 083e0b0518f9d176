// C-subset compiler: the compiled text of small sources, the worked example,
// and the inputs that must end a translation cleanly.
#include <gtest/gtest.h>

#include <string>

#include "cc/compiler.h"
#include "unit_support.h"

namespace {

struct Result {
  std::string out, labelDefs;
  std::string rest;  // the text from where the lexer was left
  int32_t openLoops;
};

Result compile(const std::string &src) {
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, src.data(), src.data() + src.size());
  Buf out = Buf_empty;
  Compiler c;
  Compiler_init(&c, &lx, &out);
  Compiler_translate(&c, COMPILER_STATEMENTS);
  Result r{std::string(out, Buf_len(out)), std::string(c.labelDefs, Buf_len(c.labelDefs)),
           std::string(lx.pos, src.data() + src.size()),
           Buf_len(c.loops) / (int32_t)sizeof(Loop)};
  EXPECT_EQ(c.out, &out) << "out must be restored after every for header";
  Compiler_free(&c);
  Buf_free(&out);
  return r;
}

TEST(Compiler, StatementsAndExpressions) {
  struct { const char *src, *out; } cases[] = {
      {"", ""},
      {"x = 1;", "Let(x, CInt:1);\nSemi();\n"},
      {"x;", "Semi();\n"},
      {"a - b - c;", "Sub(tmp0, a, b);\nSub(tmp1, tmp0, c);\nSemi();\n"},
      {"a = b = c;", "Let(b, c);\nLet(a, b);\nSemi();\n"},
      {"a + b * c;", "Mul(tmp0, b, c);\nAdd(tmp1, a, tmp0);\nSemi();\n"},
      {"a * b + c;", "Mul(tmp0, a, b);\nAdd(tmp1, tmp0, c);\nSemi();\n"},
      {"-(a + b);", "Add(tmp0, a, b);\nMul(tmp1, tmp0, CInt:-1);\nSemi();\n"},
      {"i++;", "Let(tmp0, i); Add(i, i, CInt:1);\nSemi();\n"},
      {"x = 0x1F;", "Let(x, CInt:0x1F);\nSemi();\n"},
      {"x = 'a';", "Let(x, 'a');\nSemi();\n"},
      {"x = 1; y = 2 + x;", "Let(x, CInt:1);\nSemi();\nAdd(tmp0, CInt:2, x);\nLet(y, tmp0);\nSemi();\n"},
      {"a < b == c;", "Clt(tmp0, a, b);\nCeq(tmp1, tmp0, c);\nSemi();\n"},
      {"a | b ^ c & d;", "And(tmp0, c, d);\nXor(tmp1, b, tmp0);\nOr_(tmp2, a, tmp1);\nSemi();\n"},
      {"a << 1 >> 2;", "Shl(tmp0, a, CInt:1);\nShr(tmp1, tmp0, CInt:2);\nSemi();\n"},
      {"a <= b; a >= b; a != b; a > b;",
       "Cle(tmp0, a, b);\nSemi();\nCge(tmp0, a, b);\nSemi();\nCne(tmp0, a, b);\nSemi();\n"
       "Cgt(tmp0, a, b);\nSemi();\n"},
      {"a / b % c;", "Div(tmp0, a, b);\nMod(tmp1, tmp0, c);\nSemi();\n"},
      {"x = -y * 2;", "Mul(tmp0, y, CInt:-1);\nMul(tmp1, tmp0, CInt:2);\nLet(x, tmp1);\nSemi();\n"},
      {"s = \"a\\n\";", "Let(s, CInt:\"a\\n\");\nSemi();\n"},
      {"int a, b;", "#defineX a  Int:defEnum(0)\n#defineX b  Int:defEnum(0)\nSemi();\n"},
      {"waitInf();", "waitInf();\nSemi();\n"},
      {"x = waitInf();", "waitInf();\nLet(x, tmp0);\nSemi();\n"},
      {"setPix(x, y + 1, 255);",
       "Let(tmp0, x);\nAdd(tmp1, y, CInt:1);\nLet(tmp2, tmp1);\nLet(tmp3, CInt:255);\n"
       "setPix(tmp0,tmp2,tmp3);\nSemi();\n"},
      {"Mul64Shr_RRRI(Int:1, Int:2, Int:3, 16);  x;",
       "Mul64Shr_RRRI(Int:1, Int:2, Int:3, 16);\nSemi();\n"},
      {"L1: x = 1;", "Lbl_T(L1);\nLet(x, CInt:1);\nSemi();\n"},
      {"if (a < b) goto L; x;", "Clt(tmp0, a, b);\nJne(tmp0, CInt:0, Txt:L);\nSemi();\nSemi();\n"},
      {"x = (a; b);", "Semi();\nLet(x, b);\nSemi();\n"},
      // A ";" below statement level other than in a for header or argument
      // still ends the statement; reading goes on at that level.
      {"x = y +; z = 1;", "Semi();\nAdd(tmp0, y, z);\nLet(tmp0, CInt:1);\nLet(x, tmp0);\nSemi();\n"},
  };
  for (auto &k : cases) EXPECT_EQ(compile(k.src).out, k.out) << "source: " << k.src;
}

TEST(Compiler, Loops) {
  struct { const char *src, *out; } cases[] = {
      {"for (;;) { x = 1; }",
       "Jmp_T(LT0002);\nLbl_T(LT0000);\nLet(x, CInt:1);\nSemi();\n"
       "Lbl_T(LT0001);\nLbl_T(LT0002);\nJmp_T(LT0000);\nLbl_T(LT0003);\n"},
      {"for (;;) {} for (;;) {}",
       "Jmp_T(LT0002);\nLbl_T(LT0000);\nLbl_T(LT0001);\nLbl_T(LT0002);\nJmp_T(LT0000);\nLbl_T(LT0003);\n"
       "Jmp_T(LT0006);\nLbl_T(LT0004);\nLbl_T(LT0005);\nLbl_T(LT0006);\nJmp_T(LT0004);\nLbl_T(LT0007);\n"},
      // Both single-statement loops close after the body's ";", inner first.
      {"for (i = 0; i < 2; i++) for (j = 0; j < 2; j++) x = x + 1;",
       "Let(i, CInt:0);\nJmp_T(LT0002);\nLbl_T(LT0000);\n"
       "Let(j, CInt:0);\nJmp_T(LT0006);\nLbl_T(LT0004);\n"
       "Add(tmp0, x, CInt:1);\nLet(x, tmp0);\nSemi();\n"
       "Lbl_T(LT0005);\nLet(tmp1, j); Add(j, j, CInt:1);\n"
       "Lbl_T(LT0006);\nClt(tmp0, j, CInt:2);\nJne(tmp0, CInt:0, Txt:LT0004);\nLbl_T(LT0007);\n"
       "Lbl_T(LT0001);\nLet(tmp1, i); Add(i, i, CInt:1);\n"
       "Lbl_T(LT0002);\nClt(tmp0, i, CInt:2);\nJne(tmp0, CInt:0, Txt:LT0000);\nLbl_T(LT0003);\n"},
      // A block inside a block: labels are numbered in header order.
      {"for (;;) { for (;;) { } y; }",
       "Jmp_T(LT0002);\nLbl_T(LT0000);\nJmp_T(LT0006);\nLbl_T(LT0004);\n"
       "Lbl_T(LT0005);\nLbl_T(LT0006);\nJmp_T(LT0004);\nLbl_T(LT0007);\nSemi();\n"
       "Lbl_T(LT0001);\nLbl_T(LT0002);\nJmp_T(LT0000);\nLbl_T(LT0003);\n"},
  };
  for (auto &k : cases) {
    Result r = compile(k.src);
    EXPECT_EQ(r.out, k.out) << "source: " << k.src;
    EXPECT_EQ(r.openLoops, 0) << "source: " << k.src;
  }
}

TEST(Compiler, WorkedExample) {
  Result r = compile(
      "int i, s;\n"
      "s = 0;\n"
      "for (i = 0; i < 10; i++) s = s + i;\n"
      "printf(\"%d\\n\", s);\n"
      "if (s > 40) goto done;\n"
      "s = -s;\n"
      "done:\n");
  EXPECT_EQ(r.labelDefs, "#defineX done  defEnum(1)\n");
  EXPECT_EQ(r.out,
            "#defineX i  Int:defEnum(0)\n"
            "#defineX s  Int:defEnum(0)\n"
            "Semi();\n"
            "Let(s, CInt:0);\n"
            "Semi();\n"
            "Let(i, CInt:0);\n"
            "Jmp_T(LT0002);\n"
            "Lbl_T(LT0000);\n"
            "Add(tmp0, s, i);\n"
            "Let(s, tmp0);\n"
            "Semi();\n"
            "Lbl_T(LT0001);\n"
            "Let(tmp1, i); Add(i, i, CInt:1);\n"
            "Lbl_T(LT0002);\n"
            "Clt(tmp0, i, CInt:10);\n"
            "Jne(tmp0, CInt:0, Txt:LT0000);\n"
            "Lbl_T(LT0003);\n"
            "Let(tmp0, CInt:\"%d\\n\");\n"
            "Let(tmp1, s);\n"
            "printf(tmp0,tmp1);\n"
            "Semi();\n"
            "Cgt(tmp0, s, CInt:40);\n"
            "Jne(tmp0, CInt:0, Txt:done);\n"
            "Semi();\n"
            "Mul(tmp0, s, CInt:-1);\n"
            "Let(s, tmp0);\n"
            "Semi();\n"
            "Lbl_T(done);\n");
}

// Where the translation ends: the text emitted before stays, and the lexer
// is left at the token that ended it.
TEST(Compiler, EndsOfTranslation) {
  struct { const char *src, *out, *rest; } cases[] = {
      {"if (x) y = 1;", "", "if (x) y = 1;"},
      {"x = a && b; y = 1;", "Let(x, a);\n", "&& b; y = 1;"},
      {"} x = 1;", "", "} x = 1;"},
      {"x = 1; fox(1);", "Let(x, CInt:1);\nSemi();\n", "(1);"},
      {"x = 1 ? 2;", "Let(x, CInt:1);\n", "? 2;"},
      // "!" is no operator: read as an operand it names itself, and the
      // next word then ends the statement level.
      {"a = !b;", "Let(a, !);\n", "b;"},
      // A pending close that finds no loop: the closing brace of the block
      // below already closed it.
      {"for (;;) { x; } }", nullptr, "}"},
      // An if without goto in a for header: the lexer stays at the if.
      {"for (i = 0; if (x) y; ) z;", nullptr, "if (x) y; ) z;"},
  };
  for (auto &k : cases) {
    Result r = compile(k.src);
    if (k.out) {
      EXPECT_EQ(r.out, k.out) << "source: " << k.src;
    }
    EXPECT_EQ(r.rest, k.rest) << "source: " << k.src;
  }
}

// Inputs on which a scan could make no progress, or a step gets no name
// where the next one needs one: each ends cleanly, dropping the partial
// statement, and nothing after it is compiled.
TEST(Compiler, BadInputEndsCleanly) {
  struct { const char *src, *out; } cases[] = {
      {"x = 1; int a, b", "Let(x, CInt:1);\nSemi();\n"},
      {"int a ? b;", ""},
      {"x = 1; Mul64Shr_RRRI(a, b, c, 16)", "Let(x, CInt:1);\nSemi();\n"},
      {"Mul64Shr_RRRI(a ? b);", ""},
      {"x = 1; printf(\"%d\", x", "Let(x, CInt:1);\nSemi();\n"},
      {"printf(a, ; b); x = 1;", ""},
      {"printf(a, }); x = 1;", ""},
      {"printf(a, if (x) y); x = 1;", ""},
      {"printf(a ? b); x = 1;", ""},
      {"x = }", ""},
      {"x = 1 +", ""},
      {"x = -", ""},
      {"x = (", ""},
      {"if (a) goto", ""},
      {"if (", ""},
      {"for (", "Jmp_T(LT0002);\nLbl_T(LT0000);\n"},
      {"for (;;) { x = 1;", "Jmp_T(LT0002);\nLbl_T(LT0000);\nLet(x, CInt:1);\nSemi();\n"},
  };
  for (auto &k : cases) EXPECT_EQ(compile(k.src).out, k.out) << "source: " << k.src;
}

// A "}" or a statement end inside a for header that would close the loop
// being read ends the translation instead of writing into a closed loop.
TEST(Compiler, LoopClosedInsideItsOwnHeader) {
  for (const char *src : {"for (; } ;) x = 1; y = 2;",
                          "for (;;) for (; (a; b) ;) x = 1; y = 2;"}) {
    Result r = compile(src);
    EXPECT_EQ(r.out.find("y, CInt:2"), std::string::npos) << "source: " << src;
  }
}

TEST(Compiler, DeepNestingEndsTheTranslation) {
  for (const char *open : {"(", "- ", "a = "}) {
    std::string src = "x = ";
    for (int i = 0; i < 100000; i++) src += open;
    src += "1;";
    Result r = compile(src);
    EXPECT_EQ(r.out.find("Let(x"), std::string::npos) << open;
  }
  // Moderate nesting is compiled in full.
  std::string src = "x = ";
  for (int i = 0; i < 200; i++) src += "(";
  src += "1";
  for (int i = 0; i < 200; i++) src += ")";
  src += ";";
  EXPECT_EQ(compile(src).out, "Let(x, CInt:1);\nSemi();\n");
}

TEST(Compiler, NewTempCopiesEveryName) {
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, "", "");
  Buf out = Buf_empty;
  Compiler c;
  Compiler_init(&c, &lx, &out);
  c.tempCount = 41;
  const char *a = Compiler_newTemp(&c);
  c.tempCount = 41;
  const char *b = Compiler_newTemp(&c);
  EXPECT_STREQ(a, "tmp41");
  EXPECT_STREQ(b, "tmp41");
  EXPECT_NE(a, b);
  EXPECT_EQ(c.tempCount, 42);
  Compiler_free(&c);
}

}  // namespace
