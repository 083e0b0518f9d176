// The C compiler: the compiled text of small sources, the worked example,
// the origins of compiled lines, and the errors that stop a translation.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cc/compiler.h"
#include "unit_support.h"

namespace {

// The names most cases use, declared in front of them; the declaration's
// own lines are not part of the result.
const char kDeclare[] = "int a, b, c, d, i, j, n, p, s, x, y, z;\n";

struct Result {
  std::string out, labelDefs;
  std::string rest;      // the text from where the lexer was left
  std::string messages;  // what the translation reported
  int32_t openLoops = 0, errors = 0;
  std::vector<int32_t> origins;
};

Result compile(const std::string &source, bool declare = true) {
  std::string src = (declare ? kDeclare : "") + source;
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, src.data(), src.data() + src.size());
  Buf out = Buf_empty;
  // The diagnostics are written to a stream, so a temporary file catches them, to be read back
  // once the translation is over.
  FILE *f = std::tmpfile();
  Diag diag;
  Diag_init(&diag, f);
  Compiler c;
  Compiler_init(&c, &lx, &out);
  c.diag = &diag;
  c.sourceName = "t.c";
  Compiler_translate(&c, COMPILER_STATEMENTS);
  Result r;
  r.out = std::string(out, Buf_len(out));
  r.labelDefs = std::string(c.labelDefs, Buf_len(c.labelDefs));
  r.rest = std::string(lx.pos, (size_t)(src.data() + src.size() - lx.pos));
  // Buf_len counts bytes, so the length is divided by the size of an entry to get the number of
  // loops that were never closed.
  r.openLoops = Buf_len(c.loops) / (int32_t)sizeof(Compiler_Loop);
  r.errors = c.errors;
  EXPECT_EQ(c.errors, diag.errors);
  // The origins are stored as raw 4-byte integers in a byte buffer; a length of 12 bytes means
  // three compiled lines.
  r.origins.assign((int32_t *)c.lineOrigins, (int32_t *)c.lineOrigins + Buf_len(c.lineOrigins) / 4);
  // A for header's step is read before the body but comes out after it. An output pointer left
  // elsewhere would send the body's lines to the wrong buffer.
  EXPECT_EQ(c.out, &out) << "out must be restored after every for header";
  // Lines are counted by their newlines, so "Let(tmp0, i); Add(i, i, CInt:1);" is one line with
  // one origin, and an instruction copied over two source lines has two. The check comes before
  // the declaration's lines are cut off, while both sides still cover the whole output.
  size_t lines = 0;
  for (char ch : r.out) lines += ch == '\n';
  EXPECT_EQ(lines, r.origins.size()) << "one origin per compiled line: " << source;
  if (declare) {
    // The declaration ends with the first "Semi();" line, whose 8 characters with the newline are
    // cut off too. The same number of lines is then dropped from the origins, so that the two stay
    // in step.
    size_t cut = r.out.find("Semi();\n") + 8;
    size_t cutLines = 0;
    for (size_t i = 0; i < cut; i++) cutLines += r.out[i] == '\n';
    r.out = r.out.substr(cut);
    r.origins.erase(r.origins.begin(), r.origins.begin() + (long)std::min(cutLines, r.origins.size()));
  }
  // The text, label definitions and origins were copied into the result above, so the buffers can
  // go now.
  Compiler_free(&c);
  Buf_free(&out);
  // Writing left the file position at the end; without the rewind the read loop would find
  // nothing.
  std::rewind(f);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.messages.append(buf, n);
  std::fclose(f);
  return r;
}

// The first line the translation reported, without the file name.
std::string firstMessage(const Result &r) {
  // Later lines hold the quoted source, the caret and any further messages, so only the text up to
  // the first newline is kept. With rfind from position 0 the prefix test matches at the very
  // start only, and the 4 characters of "t.c:" are dropped.
  std::string m = r.messages.substr(0, r.messages.find('\n'));
  return m.rfind("t.c:", 0) == 0 ? m.substr(4) : m;
}

TEST(Compiler, StatementsAndExpressions) {
  // Plain variables and numbers are used as operands directly; only computed values take a
  // temporary, and numbering starts at tmp0 again with each statement. Call arguments are copied
  // to temporaries of their own: in setPix(x, y + 1, 255) the sum lands in tmp1 and is copied to
  // tmp2, so the call gets tmp0, tmp2 and tmp3. Mul64Shr_RRRI is copied as written, line break
  // included, and brings no Semi of its own.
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
      {"waitInf();", "waitInf();\nSemi();\n"},
      {"x = waitInf();", "waitInf();\nLet(x, tmp0);\nSemi();\n"},
      {"setPix(x, y + 1, 255);",
       "Let(tmp0, x);\nAdd(tmp1, y, CInt:1);\nLet(tmp2, tmp1);\nLet(tmp3, CInt:255);\n"
       "setPix(tmp0,tmp2,tmp3);\nSemi();\n"},
      {"Mul64Shr_RRRI(Int:1, Int:2, Int:3, 16);  x;",
       "Mul64Shr_RRRI(Int:1, Int:2, Int:3, 16);\nSemi();\n"},
      {"Mul64Shr_RRRI(x, y,\n z, 0x10); x;", "Mul64Shr_RRRI(x, y,\n z, 0x10);\nSemi();\n"},
      {"L1: x = 1;", "Lbl_T(L1);\nLet(x, CInt:1);\nSemi();\n"},
      {"if (a < b) goto L; x; L:",
       "Clt(tmp0, a, b);\nJne(tmp0, CInt:0, Txt:L);\nSemi();\nSemi();\nLbl_T(L);\n"},
      {"x = (x = 3) * x;", "Let(x, CInt:3);\nMul(tmp0, x, x);\nLet(x, tmp0);\nSemi();\n"},
      {"x = 10u + 0L;", "Add(tmp0, CInt:10u, CInt:0L);\nLet(x, tmp0);\nSemi();\n"},
  };
  for (auto &k : cases) {
    Result r = compile(k.src);
    EXPECT_EQ(r.out, k.out) << "source: " << k.src;
    EXPECT_EQ(r.errors, 0) << "source: " << k.src << "\n" << r.messages;
  }
  // Compiled without kDeclare, so that the lines cut off elsewhere can be seen: one definition per
  // variable, and one Semi for the whole declaration.
  EXPECT_EQ(compile("int a, b;", false).out,
            "#defineX a  Int:defEnum(0)\n#defineX b  Int:defEnum(0)\nSemi();\n");
}

TEST(Compiler, Loops) {
  // Each for header takes four labels in a row: body, step, test and exit. The first loop has
  // LT0000 to LT0003, the next one starts at LT0004. The code jumps to the test first and the test
  // jumps back to the body. The header is read in source order, so the condition has tmp0 and the
  // step tmp1, although the step's line comes out first.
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
      // A loop whose body is a loop with a block: the first ";" in that
      // block ends the inner loop, the "}" the outer one.
      {"for (;;) for (;;) { x; y; }",
       "Jmp_T(LT0002);\nLbl_T(LT0000);\nJmp_T(LT0006);\nLbl_T(LT0004);\nSemi();\n"
       "Lbl_T(LT0005);\nLbl_T(LT0006);\nJmp_T(LT0004);\nLbl_T(LT0007);\nSemi();\n"
       "Lbl_T(LT0001);\nLbl_T(LT0002);\nJmp_T(LT0000);\nLbl_T(LT0003);\n"},
      // Mul64Shr_RRRI ends no loop body: the statement after it closes it.
      {"for (;;) Mul64Shr_RRRI(x, x, x, 16); y;",
       "Jmp_T(LT0002);\nLbl_T(LT0000);\nMul64Shr_RRRI(x, x, x, 16);\nSemi();\n"
       "Lbl_T(LT0001);\nLbl_T(LT0002);\nJmp_T(LT0000);\nLbl_T(LT0003);\n"},
  };
  for (auto &k : cases) {
    Result r = compile(k.src);
    EXPECT_EQ(r.out, k.out) << "source: " << k.src;
    // A loop still on the stack would mean that its step, test and exit label were never written.
    EXPECT_EQ(r.openLoops, 0) << "source: " << k.src;
    EXPECT_EQ(r.errors, 0) << "source: " << k.src << "\n" << r.messages;
  }
}

// The constructs beyond the older subset, as C reads them: conditions jump
// from each part of && and ||, loops test at the bottom, a block's
// registers are taken again by the next one.
TEST(Compiler, CConstructs) {
  // The conditional jump is taken when its operands differ. "a == 1" can therefore skip the body
  // with one Jne(a, CInt:1, ...), while a plain "a" is first compared with 0 to get a value that
  // differs from 0 when a is false. A comparison result is 0 or 1, so it may be tested against 1
  // instead, as a < b is in front of &&. After the block that declares t, defEnum(0, 12) sets the
  // counter back to 12, the number of variables in kDeclare, and u takes the register t had.
  struct { const char *src, *out; } cases[] = {
      {"if (a) x = 1; else x = 2;",
       "Ceq(tmp0, a, CInt:0);\nJne(tmp0, CInt:0, Txt:LT0000);\nLet(x, CInt:1);\nSemi();\n"
       "Jmp_T(LT0001);\nLbl_T(LT0000);\nLet(x, CInt:2);\nSemi();\nLbl_T(LT0001);\n"},
      // An if after an else ends where the chain does.
      {"if (a == 1) x = 1; else if (a == 2) x = 2; else x = 3;",
       "Jne(a, CInt:1, Txt:LT0000);\nLet(x, CInt:1);\nSemi();\nJmp_T(LT0001);\nLbl_T(LT0000);\n"
       "Jne(a, CInt:2, Txt:LT0002);\nLet(x, CInt:2);\nSemi();\nJmp_T(LT0001);\nLbl_T(LT0002);\n"
       "Let(x, CInt:3);\nSemi();\nLbl_T(LT0001);\n"},
      {"if (!(a || b)) x = 1;",
       "Jne(a, CInt:0, Txt:LT0000);\nJne(b, CInt:0, Txt:LT0000);\nLet(x, CInt:1);\nSemi();\n"
       "Lbl_T(LT0000);\n"},
      {"if (a < b && (c || d)) x = 1;",
       "Clt(tmp0, a, b);\nJne(tmp0, CInt:1, Txt:LT0000);\nJne(c, CInt:0, Txt:LT0001);\n"
       "Ceq(tmp1, d, CInt:0);\nJne(tmp1, CInt:0, Txt:LT0000);\nLbl_T(LT0001);\nLet(x, CInt:1);\n"
       "Semi();\nLbl_T(LT0000);\n"},
      {"while (i < n) i += 2;",
       "Jmp_T(LT0001);\nLbl_T(LT0000);\nAdd(i, i, CInt:2);\nSemi();\nLbl_T(LT0001);\n"
       "Clt(tmp0, i, n);\nJne(tmp0, CInt:0, Txt:LT0000);\n"},
      {"while (1) { if (i == 3) break; ++i; }",
       "Lbl_T(LT0000);\nCeq(tmp0, i, CInt:3);\nJne(tmp0, CInt:0, Txt:LT0002);\nSemi();\n"
       "Add(i, i, CInt:1);\nSemi();\nJmp_T(LT0000);\nLbl_T(LT0002);\n"},
      {"do { if (i) continue; x--; } while (i != 5);",
       "Lbl_T(LT0000);\nJne(i, CInt:0, Txt:LT0001);\nSemi();\nLet(tmp0, x); Sub(x, x, CInt:1);\n"
       "Semi();\nLbl_T(LT0001);\nJne(i, CInt:5, Txt:LT0000);\nSemi();\n"},
      {"x = a && b || !c;",
       "Cne(tmp0, a, CInt:0);\nJne(tmp0, CInt:1, Txt:LT0000);\nCne(tmp0, b, CInt:0);\n"
       "Lbl_T(LT0000);\nJne(tmp0, CInt:0, Txt:LT0001);\nCeq(tmp1, c, CInt:0);\n"
       "Cne(tmp0, tmp1, CInt:0);\nLbl_T(LT0001);\nLet(x, tmp0);\nSemi();\n"},
      {"x = a > b ? a : b;",
       "Cgt(tmp0, a, b);\nJne(tmp0, CInt:1, Txt:LT0000);\nLet(tmp1, a);\nJmp_T(LT0001);\n"
       "Lbl_T(LT0000);\nLet(tmp1, b);\nLbl_T(LT0001);\nLet(x, tmp1);\nSemi();\n"},
      {"x = ~a + -b + +c; x = !!a;",
       "Xor(tmp0, a, CInt:-1);\nMul(tmp1, b, CInt:-1);\nAdd(tmp2, tmp0, tmp1);\n"
       "Add(tmp3, tmp2, c);\nLet(x, tmp3);\nSemi();\nCeq(tmp0, a, CInt:0);\n"
       "Ceq(tmp1, tmp0, CInt:0);\nLet(x, tmp1);\nSemi();\n"},
      {"x = 'a' + '\\n'; x <<= 2; x &= 3;",
       "Add(tmp0, CInt:97, CInt:10);\nLet(x, tmp0);\nSemi();\nShl(x, x, CInt:2);\nSemi();\n"
       "And(x, x, CInt:3);\nSemi();\n"},
      {"for (i = 0, j = 9; i < j; i++, j--) ;",
       "Let(i, CInt:0);\nLet(j, CInt:9);\nJmp_T(LT0002);\nLbl_T(LT0000);\nSemi();\n"
       "Lbl_T(LT0001);\nLet(tmp1, i); Add(i, i, CInt:1);\nLet(tmp2, j); Sub(j, j, CInt:1);\n"
       "Lbl_T(LT0002);\nClt(tmp0, i, j);\nJne(tmp0, CInt:0, Txt:LT0000);\nLbl_T(LT0003);\n"},
      // Declarations anywhere, with initializers; a block's registers are
      // free after it, and a name declared again is spelled apart.
      {"{ int t = a; a = b; b = t; } { int u = 1; int x = u; }",
       "#defineX t  Int:defEnum(0)\nLet(t, a);\nSemi();\nLet(a, b);\nSemi();\nLet(b, t);\nSemi();\n"
       "defEnum(0, 12)\n#defineX u  Int:defEnum(0)\nLet(u, CInt:1);\nSemi();\n"
       "#defineX x@1  Int:defEnum(0)\nLet(x@1, u);\nSemi();\n"},
      {"if (a) goto L; else x = 1; L: if (a && b) goto L;",
       "Jne(a, CInt:0, Txt:L);\nSemi();\nLet(x, CInt:1);\nSemi();\nLbl_T(L);\n"
       "Ceq(tmp0, a, CInt:0);\nJne(tmp0, CInt:0, Txt:LT0000);\nJne(b, CInt:0, Txt:L);\n"
       "Lbl_T(LT0000);\nSemi();\n"},
      {"if (x) return 2; return x;",
       "Ceq(tmp0, x, CInt:0);\nJne(tmp0, CInt:0, Txt:LT0000);\nPut(CInt:256, CInt:2);\n"
       "Jmp_T(LT0001);\nSemi();\nLbl_T(LT0000);\nPut(CInt:256, x);\nSemi();\nLbl_T(LT0001);\n"},
      // The same nesting the older subset reads its own way (see Loops)
      // is C's in a program that uses anything new.
      {"for (;;) for (;;) { x; y; } x += 1;",
       "Jmp_T(LT0002);\nLbl_T(LT0000);\nJmp_T(LT0006);\nLbl_T(LT0004);\nSemi();\nSemi();\n"
       "Lbl_T(LT0005);\nLbl_T(LT0006);\nJmp_T(LT0004);\nLbl_T(LT0007);\n"
       "Lbl_T(LT0001);\nLbl_T(LT0002);\nJmp_T(LT0000);\nLbl_T(LT0003);\nAdd(x, x, CInt:1);\nSemi();\n"},
  };
  for (auto &k : cases) {
    Result r = compile(k.src);
    EXPECT_EQ(r.out, k.out) << "source: " << k.src;
    EXPECT_EQ(r.errors, 0) << "source: " << k.src << "\n" << r.messages;
    EXPECT_EQ(r.openLoops, 0) << "source: " << k.src;
  }
  // main's body runs in place; its end ends the program.
  Result r = compile("int n;\nint main(void) {\n  n = 1;\n  return n;\n}\n", false);
  // The return is the last statement, so its value is stored and no jump to an end label is
  // needed. In the case "if (x) return 2; return x;" the first return does jump, over the code
  // that follows it.
  EXPECT_EQ(r.out, "#defineX n  Int:defEnum(0)\nSemi();\nLet(n, CInt:1);\nSemi();\nPut(CInt:256, n);\nSemi();\n");
}

// One program that puts declarations, a loop, a call, a forward goto and a label together, checked
// for its text, its label definitions and the origin of every line.
TEST(Compiler, WorkedExample) {
  Result r = compile(
      "int i, s;\n"
      "s = 0;\n"
      "for (i = 0; i < 10; i++) s = s + i;\n"
      "printf(\"%d\\n\", s);\n"
      "if (s > 40) goto done;\n"
      "s = -s;\n"
      "done:\n",
      false);
  EXPECT_EQ(r.errors, 0) << r.messages;
  // Label definitions are gathered in a buffer of their own and are not yet part of the output;
  // Compiler_prependLabelDefs puts them there.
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
  // Each compiled line knows the text line its statement stands on; the
  // loop's step and condition lines come from the header's line.
  std::vector<int32_t> want = {0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                               2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6};
  EXPECT_EQ(r.origins, want);
}

// Works on the compiler directly instead of through compile(), because the definitions have to be
// put in front between the translation and the reading of the output.
TEST(Compiler, LabelDefsGoInFrontWithoutOrigins) {
  const char src[] = "int x;\nL: x = 1;\nM: if (x) goto L;\n";
  Lexer lx = Unit_lexer();
  // sizeof counts the terminating zero of the array, which is not part of the source.
  Lexer_set(&lx, src, src + sizeof src - 1);
  Buf out = Buf_empty;
  Compiler c;
  Compiler_init(&c, &lx, &out);
  Compiler_translate(&c, COMPILER_STATEMENTS);
  // This has to follow the translation: the set of labels is complete only when the whole text has
  // been read.
  Compiler_prependLabelDefs(&c);
  std::string text(out, Buf_len(out));
  EXPECT_EQ(text.rfind("#defineX L  defEnum(1)\n#defineX M  defEnum(1)\n#defineX x", 0), 0u) << text;
  // 16 bytes are four origins. An ASSERT stops the test here if there are fewer, since the reads
  // below would run past the buffer.
  ASSERT_GE(Buf_len(c.lineOrigins), 16);
  int32_t *o = (int32_t *)c.lineOrigins;
  EXPECT_EQ(o[0], -1);
  EXPECT_EQ(o[1], -1);
  EXPECT_EQ(o[2], 0);
  size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  // Text and origins must grow by the same number of lines; if only the text grew, every later
  // line would be given the origin of another.
  EXPECT_EQ((size_t)Buf_len(c.lineOrigins) / 4, lines);
  Compiler_free(&c);
  Buf_free(&out);
}

// What stops a translation: the message and where it points, as
// LINE:COL: error: WHAT (the declarations are on line 1).
TEST(Compiler, ErrorsStopTheTranslation) {
  // A token that does not fit is reported where it stands, but a missing one just behind the last
  // token read: in "x = 1\ny = 2;" the ';' is missed at 2:6, right after the 1, and not on the
  // next line. Cases that break off, such as "x = 1 +", point behind the last character in the
  // same way.
  struct { const char *src, *message; } cases[] = {
      {"} x = 1;", "2:1: error: '}' without an open block"},
      {"for (;;) { x; } }", "2:17: error: '}' without an open block"},
      {"x = 1; fox(1);", "2:8: error: call to undeclared function 'fox'; did you mean 'for'?"},
      {"for (i = 0; if (x) y; ) z;", "2:13: error: expected an expression before 'if'"},
      {"x = 1; int a2, b2", "2:18: error: expected ';'"},
      {"int a2 ? b;", "2:7: error: expected ';'"},
      {"x = 1; Mul64Shr_RRRI(a, b, c, 16)", "2:34: error: expected ';'"},
      {"Mul64Shr_RRRI(a ? b);", "2:17: error: expected ','"},
      {"Mul64Shr_RRRI(a, b, 32768, 16);", "2:21: error: operand 3 of Mul64Shr_RRRI must be a variable"},
      {"Mul64Shr_RRRI(a, b, c, s);", "2:24: error: the shift of Mul64Shr_RRRI must be a number"},
      {"x = 1; printf(\"%d\", x", "2:22: error: expected ',' or ')' in the arguments of 'printf'"},
      {"printf(a, ; b); x = 1;", "2:11: error: expected an expression"},
      {"printf(a, }); x = 1;", "2:11: error: expected an expression"},
      {"printf(a, if (x) y); x = 1;", "2:11: error: expected an expression before 'if'"},
      {"printf(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);", "2:35: error: too many arguments to 'printf': it takes at most 9"},
      {"x = }", "2:5: error: expected an expression"},
      {"x = 1 +", "2:8: error: expected an expression"},
      {"x = -", "2:6: error: expected an expression"},
      {"x = (", "2:6: error: expected an expression"},
      {"x = (1 + 2; y = 3;", "2:11: error: expected ')'"},
      {"x = (a; b);", "2:7: error: expected ')'"},
      {"x = y +; z = 1;", "2:8: error: expected an expression"},
      {"if (a) goto", "2:12: error: expected a label name after 'goto'"},
      {"if (", "2:5: error: expected an expression"},
      {"for (", "2:6: error: expected an expression"},
      {"for (;;) { x = 1;", "2:18: error: expected '}'"},
      {"for (;;)", "2:9: error: expected a statement"},
      {"x = 1\ny = 2;", "2:6: error: expected ';'"},
      {"x = 1.5f;", "2:5: error: float constants are not supported: write '1.5' without 'f'"},
      {"x = 1.5L;", "2:5: error: long double constants are not supported: write '1.5' without 'L'"},
      {"x = 1e+;", "2:5: error: invalid number '1e+'"},
      {"x = 0x1.8;", "2:5: error: hexadecimal floating constant requires an exponent: '0x1.8'"},
      {"x = 08;", "2:5: error: invalid number '08'"},
      {"x = 0x;", "2:5: error: invalid number '0x'"},
      {"x = 12ab;", "2:5: error: invalid number '12ab'"},
      {"x = \"abc;", "2:5: error: missing terminating '\"' character"},
      {"x = printf;", "2:11: error: expected '(' after 'printf'"},
      {"x = Mul64Shr_RRRI(a, b, c, 1);", "2:5: error: Mul64Shr_RRRI has no value: write it as a statement of its own"},
      {"break;", "2:1: error: 'break' outside a loop"},
      {"x = 1; else x = 2;", "2:8: error: 'else' without a previous 'if'"},
      {"do x++; x = 2;", "2:9: error: expected 'while' after the body of 'do'"},
      {"x = a ? b;", "2:10: error: expected ':'"},
      {"x = '';", "2:5: error: empty character constant"},
      {"x = *a;", "2:5: error: pointers are not supported: unary '*' has nothing to act on"},
      {"int f(void) { }", "2:5: error: a program with functions needs a 'main' function to run"},
      {"switch (x) { }", "2:1: error: 'switch' is not supported"},
  };
  for (auto &k : cases) {
    Result r = compile(k.src);
    // Only the first message is compared in full; the count below needs just one error, so
    // messages that follow from the first do not fail a case.
    EXPECT_EQ(firstMessage(r), k.message) << "source: " << k.src << "\n" << r.messages;
    EXPECT_GE(r.errors, 1) << "source: " << k.src;
  }
}

// Errors about names: reported, and the translation goes on to the next.
TEST(Compiler, NameErrorsAreAllReported) {
  // Each line of this source breaks a rule about names, the last one by assigning to a number.
  // None of them makes the rest unreadable, so one run has to report them all, even several within
  // a single declaration.
  Result r = compile(
      "int a, a, tmp1, LT5, Let, orka_x, printf, q@r;\n"
      "b = a * 2;\n"
      "prnitf(\"%d\", a);\n"
      "L: L: a = 1;\n"
      "if (a) goto M;\n"
      "a = 3 = 4;\n",
      false);
  // The full layout is spelled out once: the message, the source line, a caret under the column,
  // and a note that shows the earlier declaration in the same form.
  const char *want =
      "t.c:1:8: error: redefinition of 'a'\n"
      "int a, a, tmp1, LT5, Let, orka_x, printf, q@r;\n"
      "       ^\n"
      "t.c:1:5: note: the first declaration is here\n"
      "int a, a, tmp1, LT5, Let, orka_x, printf, q@r;\n"
      "    ^\n"
      "t.c:1:11: error: 'tmp1' is reserved: it names a temporary\n";
  // Further messages follow these, so only as many characters as the expected text has are
  // compared.
  EXPECT_EQ(r.messages.substr(0, std::string(want).size()), want);
  // These are searched for anywhere, so their order is not tested. A goto may name a label that
  // comes later, so M can be called undeclared only after the text has been read to its end.
  for (const char *m : {"1:17: error: 'LT5' is reserved: names beginning with LT are generated labels",
                        "1:22: error: 'Let' is reserved: the instruction header uses it",
                        "1:27: error: 'orka_x' is reserved: names beginning with orka_ belong to the instruction header",
                        "1:35: error: 'printf' is reserved: it names a native function",
                        "1:44: error: '@' cannot be part of a name",
                        "2:1: error: use of undeclared identifier 'b'\n",
                        "3:1: error: call to undeclared function 'prnitf'; did you mean 'printf'?",
                        "4:4: error: redefinition of label 'L'",
                        "4:1: note: the first definition is here",
                        "6:7: error: expression is not assignable",
                        "5:13: error: use of undeclared label 'M'"})
    EXPECT_NE(r.messages.find(m), std::string::npos) << m << "\n" << r.messages;
  // Seven errors come from the declaration and one each from b, prnitf, the second L, the
  // assignment to 3 and the label M. The two notes are not counted.
  EXPECT_EQ(r.errors, 12);
}

TEST(Compiler, RegistersRunOut) {
  // 255 registers hold the variables and the temporaries of a statement.
  std::string decl = "int v0";
  // v0 to v251 are 252 variables, which leaves three of the 255 registers for temporaries.
  for (int i = 1; i < 252; i++) decl += ", v" + std::to_string(i);
  decl += ";\n";
  // The product and the sum take one temporary each, so this still fits.
  EXPECT_EQ(compile(decl + "v0 = v1 + v2 * v3;\n", false).errors, 0);
  // The format string and the three values are each copied to a temporary, which makes four where
  // three are left.
  Result r = compile(decl + "printf(\"%d %d %d\\n\", v0, v1, v2);\n", false);
  // The fourth temporary, for v2, is one too many.
  EXPECT_EQ(firstMessage(r), "2:30: error: out of registers: the variables and temporaries here need more than 255");
  std::string many = "int w0";
  // w0 to w255 are 256 variables, one more than there are registers, so the declaration fails by
  // itself.
  for (int i = 1; i < 256; i++) many += ", w" + std::to_string(i);
  // find counts from 0 and columns from 1, hence the + 1. The error points at the name that no
  // longer gets a register.
  EXPECT_EQ(firstMessage(compile(many + ";\n", false)),
            "1:" + std::to_string(many.find("w255") + 1) +
                ": error: out of registers: the variables and temporaries here need more than 255");
}

// Doubles: double registers named Dbl:N (variables from counter 2, the
// temporaries of a statement from 254 down, numbered with the int ones),
// numbers loaded by their two words, and the int side of a mixed operation
// converted first.
TEST(Compiler, Doubles) {
  // The low word of a number comes first, then the high one: 1.5 has the high word 0x3FF80000,
  // which is 1073217536, and a low word of 0. Ints and doubles share one count of temporaries:
  // number 0 is tmp0 or Dbl:254, number 1 is tmp1 or Dbl:253. The printf case thus uses tmp0,
  // Dbl:253 and tmp2. In x += e the sum is formed in a double register and cut to an int only when
  // stored in x.
  struct { const char *src, *out; } cases[] = {
      {"double e = 1.5, f; f = e * a + 2;",
       "#defineX e  Dbl:defEnum(2)\nLet(e, CInt:0, CInt:1073217536);\n"
       "#defineX f  Dbl:defEnum(2)\nSemi();\nLet(Dbl:254, a);\nMul(Dbl:253, e, Dbl:254);\n"
       "Let(Dbl:252, CInt:0, CInt:1073741824);\nAdd(Dbl:251, Dbl:253, Dbl:252);\n"
       "Let(f, Dbl:251);\nSemi();\n"},
      // A comparison gives an int; a double's truth is its difference from 0.
      {"double e; x = e < 0.5; if (e) x = 1;",
       "#defineX e  Dbl:defEnum(2)\nSemi();\nLet(Dbl:254, CInt:0, CInt:1071644672);\n"
       "Clt(tmp1, e, Dbl:254);\nLet(x, tmp1);\nSemi();\nLet(Dbl:254, CInt:0, CInt:0);\n"
       "Cne(tmp1, e, Dbl:254);\nJne(tmp1, CInt:1, Txt:LT0000);\nLet(x, CInt:1);\nSemi();\n"
       "Lbl_T(LT0000);\n"},
      // An int that takes a double's value truncates it.
      {"double e; e++; x = -e; x += e;",
       "#defineX e  Dbl:defEnum(2)\nSemi();\nLet(Dbl:254, CInt:0, CInt:1072693248);\n"
       "Let(Dbl:253, e); Add(e, e, Dbl:254);\nSemi();\norka_Neg(Dbl:254, e);\n"
       "Let(x, Dbl:254);\nSemi();\nLet(Dbl:254, x);\n"
       "Add(Dbl:254, Dbl:254, e);\nLet(x, Dbl:254);\nSemi();\n"},
      {"double e; printf(\"%f %d\\n\", e, x);",
       "#defineX e  Dbl:defEnum(2)\nSemi();\nLet(tmp0, CInt:\"%f %d\\n\");\nLet(Dbl:253, e);\n"
       "Let(tmp2, x);\nCallNativeV(printf, tmp0, Dbl:253, tmp2);\nSemi();\n"},
      {"x = (int)2.5 + (double)a / 2;",
       "Let(Dbl:254, CInt:0, CInt:1074003968);\nLet(tmp1, Dbl:254);\nLet(Dbl:252, a);\n"
       "Let(Dbl:251, CInt:0, CInt:1073741824);\nDiv(Dbl:250, Dbl:252, Dbl:251);\n"
       "Let(Dbl:249, tmp1);\nAdd(Dbl:248, Dbl:249, Dbl:250);\nLet(x, Dbl:248);\nSemi();\n"},
      {"double e; while (e != a) e = e / 2;",
       "#defineX e  Dbl:defEnum(2)\nSemi();\nJmp_T(LT0001);\nLbl_T(LT0000);\n"
       "Let(Dbl:254, CInt:0, CInt:1073741824);\nDiv(Dbl:253, e, Dbl:254);\nLet(e, Dbl:253);\n"
       "Semi();\nLbl_T(LT0001);\nLet(Dbl:254, a);\nCne(tmp1, e, Dbl:254);\n"
       "Jne(tmp1, CInt:0, Txt:LT0000);\n"},
      // A number with a minus is one number, loaded into the variable
      // itself; its word -2147483648 is written so that it reads as one.
      // -x flips the sign bit, so that -(-0.0) is 0.0.
      {"double e = -0.0, f = -(e);",
       "#defineX e  Dbl:defEnum(2)\nLet(e, CInt:0, CInt:-2147483647-1);\n#defineX f  Dbl:defEnum(2)\n"
       "orka_Neg(Dbl:252, e);\nLet(f, Dbl:252);\nSemi();\n"},
  };
  for (auto &k : cases) {
    Result r = compile(k.src);
    EXPECT_EQ(r.out, k.out) << "source: " << k.src;
    EXPECT_EQ(r.errors, 0) << "source: " << k.src << "\n" << r.messages;
  }
  // So has a global's.
  Result g = compile("double g = -0.0;\nint main(void) { return g; }\nint f(void) { return 1; }\n", false);
  // In a program with several functions a global lives in array 0, where element 0 is main's
  // result and g is element 1. The number is therefore loaded into a temporary and stored from
  // there. Only these two lines are looked for, as the rest of the output is not the point here.
  EXPECT_NE(g.out.find("Let(Dbl:254, CInt:0, CInt:-2147483647-1);\nStD(CInt:1, CInt:0, Dbl:254);\n"),
            std::string::npos)
      << g.out;
}

TEST(Compiler, DoubleRegistersRunOut) {
  // Double variables and temporaries have 255 double registers of their
  // own: 252 doubles and 252 ints fit together.
  std::string decl = "double d0", ints = "int i0";
  // Both lists run from 0 to 251, so 252 registers of each kind are taken and three double
  // registers are left.
  for (int i = 1; i < 252; i++) decl += ", d" + std::to_string(i), ints += ", i" + std::to_string(i);
  decl += ";\n" + ints + ";\n";
  // i3 converted to a double, the product and the sum take exactly the three that are left.
  EXPECT_EQ(compile(decl + "d0 = d1 + d2 * i3;\n", false).errors, 0);
  Result r = compile(decl + "d0 = d1 + (d2 + (d3 + (d4 + d5)));\n", false);
  EXPECT_EQ(firstMessage(r),
            "3:9: error: out of double registers: the variables and temporaries here need more than 255");
  std::string many = "double w0";
  // w0 to w255 are 256 doubles, so the last one finds all 255 double registers taken.
  for (int i = 1; i < 256; i++) many += ", w" + std::to_string(i);
  EXPECT_EQ(firstMessage(compile(many + ";\n", false)),
            "1:" + std::to_string(many.find("w255") + 1) +
                ": error: out of double registers: the variables and temporaries here need more than 255");
}

TEST(Compiler, DeepNestingIsAnError) {
  // Three ways to nest without end: parentheses, unary operators and assignments, which group from
  // the right. The space after the minus keeps two of them from being read as "--".
  for (const char *open : {"(", "- ", "a = "}) {
    std::string src = "x = ";
    for (int i = 0; i < 100000; i++) src += open;
    src += "1;";
    Result r = compile(src);
    // No store to x may come out, as its value was never read in full.
    EXPECT_EQ(r.out.find("Let(x"), std::string::npos) << open;
    EXPECT_NE(r.messages.find("error: expression nested too deeply"), std::string::npos) << open;
  }
  // Moderate nesting is compiled in full.
  std::string src = "x = ";
  // Parentheses produce no code of their own, so 200 of them must give the same text as "x = 1;".
  // Together with the loop above this puts the limit somewhere between 200 and 100000 levels.
  for (int i = 0; i < 200; i++) src += "(";
  src += "1";
  for (int i = 0; i < 200; i++) src += ")";
  src += ";";
  EXPECT_EQ(compile(src).out, "Let(x, CInt:1);\nSemi();\n");
}

// A "}" or a statement end inside a for header never closes the loop being
// read: the translation stops with an error instead.
TEST(Compiler, LoopClosedInsideItsOwnHeader) {
  // The first source has the "}" in the place of the condition; the second has a ';' inside
  // parentheses in an inner header, while the outer loop still waits for its body.
  for (const char *src : {"for (; } ;) x = 1; y = 2;",
                          "for (;;) for (; (a; b) ;) x = 1; y = 2;"}) {
    Result r = compile(src);
    // y = 2 comes after the broken header, so a trace of it in the output would mean that the
    // translation had gone on.
    EXPECT_EQ(r.out.find("y, CInt:2"), std::string::npos) << "source: " << src;
    // Exactly one error: the stop must not set off further messages about the loops left open.
    EXPECT_EQ(r.errors, 1) << "source: " << src;
  }
}

TEST(Compiler, NewTempCopiesEveryName) {
  Lexer lx = Unit_lexer();
  // The text can be empty because nothing is translated here; only the naming of temporaries is
  // called.
  Lexer_set(&lx, "", "");
  Buf out = Buf_empty;
  Compiler c;
  Compiler_init(&c, &lx, &out);
  // The count is set to 41 before both calls, so both produce the same name and only the storage
  // can tell them apart.
  c.tempCount = 41;
  const char *a = Compiler_newTemp(&c);
  c.tempCount = 41;
  const char *b = Compiler_newTemp(&c);
  EXPECT_STREQ(a, "tmp41");
  EXPECT_STREQ(b, "tmp41");
  // If both calls used one shared buffer, the pointers would be equal and a name held by a caller
  // would change with the next call. Two operands of one instruction need their names at the same
  // time.
  EXPECT_NE(a, b);
  // The name uses the count before it is raised, so after a call the count is the number of the
  // next temporary.
  EXPECT_EQ(c.tempCount, 42);
  Compiler_free(&c);
}

}  // namespace

// A program with functions: array 0 for main's result and the globals, a
// jump over the routines to the call of main, each routine's frame with
// the local words its calls pass, parameters read from the caller's words.
TEST(Compiler, FunctionsAreRoutines) {
  // The globals stay reachable from both functions, so g is read with LdI and written back with
  // StI around every change, unlike a local variable, which has a register. The call passes a
  // number and a global, which shows that an argument in memory is loaded first.
  Result r = compile(
      "int g;\n"
      "int add(int a, int b) { g++; return a + b; }\n"
      "int main(void) { return add(1, g); }\n",
      false);
  EXPECT_EQ(r.errors, 0) << r.messages;
  // LT0000 is add, LT0001 is main and LT0002 the start code, while LT0003 and LT0004 mark the ends
  // of the two routines. main reserves two words in Ent_III for the arguments of its call and add
  // none. What main puts in words 0 and 1 add reads as 256 and 257, and the sum add puts in 256
  // main gets back from word 0. main stores its own result in element 0 of the array, from where
  // the last two lines put it in 256.
  EXPECT_EQ(r.out,
      "NewI(tmp0, CInt:     2);\n"
      "Jmp_T(LT0002);\n"
      "Semi();\n"
      "Lbl_T(LT0000);\n"
      "Ent_III(256,0,  0);\n"
      "#defineX a  Int:defEnum(0)\n"
      "orka_Get(a, CInt:256);\n"
      "#defineX b  Int:defEnum(0)\n"
      "orka_Get(b, CInt:257);\n"
      "LdI(tmp0, CInt:0, CInt:1);\n"
      "Let(tmp1, tmp0); Add(tmp0, tmp0, CInt:1);\n"
      "StI(CInt:0, CInt:1, tmp0);\n"
      "Semi();\n"
      "Add(tmp0, a, b);\n"
      "Put(CInt:256, tmp0);\n"
      "Semi();\n"
      "Lbl_T(LT0003);\n"
      "Lev_III(0,0,0);\n"
      "Lbl_T(LT0001);\n"
      "Ent_III(256,0,  2);\n"
      "LdI(tmp0, CInt:0, CInt:1);\n"
      "Let(tmp1, tmp0);\n"
      "Put(CInt:0, CInt:1);\n"
      "Put(CInt:1, tmp1);\n"
      "orka_Call(LT0000);\n"
      "orka_Get(tmp2, CInt:0);\n"
      "StI(CInt:0, CInt:0, tmp2);\n"
      "Semi();\n"
      "Lbl_T(LT0004);\n"
      "Lev_III(0,0,0);\n"
      "Lbl_T(LT0002);\n"
      "orka_Call(LT0001);\n"
      "LdI(tmp0, CInt:0, CInt:0);\n"
      "Put(CInt:256, tmp0);\n");
}
