// The assembler's label scan and its two passes over item text.
#include <gtest/gtest.h>

#include <string>

#include "asm/assembler.h"
#include "unit_support.h"

namespace {

// Assembles item text and returns the bytes of the last pass as hex.
std::string assemble(const std::string &items, Assembler *as = nullptr) {
  Assembler local;
  if (!as) as = &local;
  Assembler_init(as);
  Calc calc;
  Calc_init(&calc);
  Lexer lx = Unit_lexer();
  Buf out = Buf_empty;
  Assembler_passes(as, &lx, &calc, items.data(), (int32_t)items.size(), &out);
  std::string hex;
  char b[4];
  for (int32_t i = 0; i < Buf_len(out); i++) {
    std::snprintf(b, sizeof b, "%02X ", (unsigned char)out[i]);
    hex += b;
  }
  Buf_free(&out);
  Buf_free(&calc.scratch);
  if (as == &local) Assembler_free(as);
  return hex;
}

TEST(Assembler, ItemForms) {
  struct { const char *items, *hex; } cases[] = {
      {"", ""},
      {"DB 300", "2C "},
      {"DW 258", "02 01 "},
      {"DD -1", "FF FF FF FF "},
      {"DB(1+2) DW(0x1234), DD 0x12345678; DB 'A'", "03 34 12 78 56 34 12 41 "},
      // the 8-bit displacement of a jump to a label marked later
      {"DB 0xEB DB_L(2, 1, -1) DB 0x90 DB 0x90 LBL(2)", "EB 02 90 90 "},
      // a backward reference
      {"LBL 2 DB 0x90 DB 0xEB DB_L(2, 1, -1)", "90 EB FD "},
      // label 2 marked at 10, reference read at position 5
      {"DB 0 DB 0 DB 0 DB 0 DB 0 DB_L(2, 1, 0) DB 0 DB 0 DB 0 DB 0 LBL(2)",
       "00 00 00 00 00 05 00 00 00 00 "},
      // out-of-range marks change nothing; 999 is a plain value
      {"LBL 999 LBL -1 DB_L(999, 0, 0)", "E7 "},
      // 0 is itself and 1 the current position, before the item's bytes
      {"DB 7 DW_L(1, 0, 0) DD_L(0, 1, 100)", "07 01 00 61 00 00 00 "},
      {"DD_L(-5, 0, 0)", "FB FF FF FF "},
      // any single token serves as the ignored separators
      {"DB_L x 2 x 0 x 3 x LBL 2", "04 "},
      // unknown words, lower-case keywords and longer names are skipped
      {"mov db 1 DBX 2 LBLX 3 DB 4", "04 "},
      // a question mark ends the items
      {"DB 1 ? DB 2", "01 "},
      {"DB 1 // DB 2", "01 "},
      // a failing expression still gives its value
      {"DB 5 / 0 DB 6", "00 06 "},
      {"DB", "00 "},
  };
  for (auto &c : cases) EXPECT_EQ(c.hex, assemble(c.items)) << c.items;
}

TEST(Assembler, ChecksGiveNoBytes) {
  EXPECT_EQ("05 01 ", assemble("DB CHECK(0, \"m\", x)+5 CHECK(1, \"m\", (a, b)) DB 1"));
  EXPECT_EQ("04 00 00 00 ", assemble("DD_L(2, 0, 0) CHECK(0, \"m\", y) LBL 2"));
}

TEST(Assembler, LabelMarkedTwiceHoldsItsLatestMark) {
  // Before its first mark in the second pass a label holds the address of
  // its last mark in the first pass.
  Assembler as;
  EXPECT_EQ("03 01 09 03 ", assemble("DB_L(2,0,0) LBL 2 DB_L(2,0,0) DB 9 LBL 2 DB_L(2,0,0)", &as));
  EXPECT_EQ(3, as.labels[2]);
  EXPECT_EQ(0, as.passesLeft);
  ASSERT_EQ(1, Assembler_problemCount(&as));
  EXPECT_EQ(ASM_MARKED_TWICE, Assembler_problem(&as, 0)->kind);
  Assembler_free(&as);
}

TEST(Assembler, ByteListsSignedBytesAndThePlusZeroOfOperands) {
  struct { const char *items, *hex; } cases[] = {
      // DBS: a byte for every value, the bytes of every string, escapes decoded
      {"DBS(1, \"ab\", -1) DBS() DBS(\"\")", "01 61 62 FF "},
      {"DBS(\"a,b\\n\\x41\\\"\")", "61 2C 62 0A 41 22 "},
      {"DBS('A', 2+3)", "41 05 "},
      {"DB_S -128 DB_S 127", "80 7F "},
      // a "+0" right after a computed item belongs to it
      {"DD_L(2, 0, 0)+0 LBL 2", "04 00 00 00 "},
  };
  for (auto &c : cases) EXPECT_EQ(c.hex, assemble(c.items)) << c.items;
}

// The problems of item text, as "KIND@offset" with a value or a flag where
// they tell the kind apart, separated by blanks.
std::string problems(const std::string &items) {
  Assembler as;
  Assembler_init(&as);
  Calc calc;
  Calc_init(&calc);
  Lexer lx = Unit_lexer();
  Buf out = Buf_empty;
  Assembler_passes(&as, &lx, &calc, items.data(), (int32_t)items.size(), &out);
  static const char *const names[] = {
      "UNKNOWN_TEXT", "UNKNOWN_NAME", "UNMARKED_LABEL", "TEXT_VALUE", "NOT_A_VALUE",
      "BAD_NUMBER",   "BIG_NUMBER",   "BAD_VALUE",      "OUT_OF_RANGE", "MARKED_TWICE",
      "LABEL_RANGE",  "STOP",         "BAD_LIST",       "OPEN_STRING",  "LABEL_OFFSET",
      "CHECK",        "LONG_CHAR"};
  std::string r;
  for (int32_t i = 0; i < Assembler_problemCount(&as); i++) {
    const AsmProblem &p = *Assembler_problem(&as, i);
    if (!r.empty()) r += " ";
    r += std::string(names[p.kind]) + "@" + std::to_string(p.at);
    if (p.kind == ASM_OUT_OF_RANGE)
      r += "=" + std::to_string(p.value) + "[" + std::to_string(p.lo) + "," + std::to_string(p.hi) + "]";
    if (p.kind == ASM_MARKED_TWICE) r += "/" + std::to_string(p.first);
    if (p.kind == ASM_UNMARKED_LABEL || p.kind == ASM_LABEL_RANGE) r += "=" + std::to_string(p.value);
    if (p.flags & ASM_IN_LABEL_SLOT) r += ":label";
    if (p.flags & ASM_CALLED) r += ":called";
    if (p.flags & ASM_SCALED) r += ":scaled";
    if (p.flags & ASM_RELATIVE) r += ":relative";
    if (p.flags & ASM_STRAY) r += ":stray";
    if (p.kind == ASM_CHECK)
      r += "'" + items.substr((size_t)p.msg, (size_t)p.msgLen) + "'[" +
           items.substr((size_t)p.at, (size_t)p.len) + "]";
  }
  Assembler_free(&as);
  Buf_free(&out);
  Buf_free(&calc.scratch);
  return r;
}

TEST(Assembler, ProblemsOfTheLastPass) {
  const std::string far = "LBL 2 DBS(\"" + std::string(130, 'x') + "\") DB_L(2, 1, -1)";
  struct { std::string items; const char *found; } cases[] = {
      // every value at the edge of its item's range fits
      {"DB 255 DB -128 DW 65535 DW -32768 DB_S 127 DB_S -128 DD -2147483647", ""},
      {"DB_L(0, 0, -128) DB_L(0, 0, 127) DW_L(0, 0, 32767) DD_L(0, 0, 2147483647)", ""},
      {"DB 256 DB -129", "OUT_OF_RANGE@3=256[-128,255] OUT_OF_RANGE@10=-129[-128,255]"},
      {"DW 65536 DB_S 128 DBS(1, 300)", "OUT_OF_RANGE@3=65536[-32768,65535] "
                                         "OUT_OF_RANGE@14=128[-128,127] OUT_OF_RANGE@25=300[-128,255]"},
      {"DB_L(0, 0, 128) DW_L(0, 0, -32769)",
       "OUT_OF_RANGE@11=128[-128,127] OUT_OF_RANGE@27=-32769[-32768,32767]"},
      // a distance from here points at its target
      {"DB 0xEB DB_L(2, 1, -1) DD 0 DD 0 DB 0 LBL 2 ", ""},
      {far, "OUT_OF_RANGE@149=-131[-128,127]:relative"},
      // labels: marked twice, out of range, referenced but never marked
      {"LBL 2 DB 0 LBL 2", "MARKED_TWICE@15/4"},
      {"LBL 999 LBL 1 LBL(0)", "LABEL_RANGE@4=999 LABEL_RANGE@12=1 LABEL_RANGE@17=0"},
      {"DD_L(5, 1, 0) DD_L(1, 6, 0) DD_L(999, 0, 0)", "UNMARKED_LABEL@5=5:label UNMARKED_LABEL@22=6:label"},
      // a label number alone, or with the +0 of an operand; not with more
      {"LBL 2 DD_L(2+0, 1, 0) DD_L((2), 1, 0) DD_L(2+4, 0, 0) DB_L(0, 1+1, 0)",
       "LABEL_OFFSET@43 LABEL_OFFSET@62"},
      // names that nothing defined, and how they stand
      {"DB foo DB bar(1) DB eax * 2 DD_L(baz, 1, 0)",
       "UNKNOWN_NAME@3 UNKNOWN_NAME@10:called UNKNOWN_NAME@20:scaled UNKNOWN_NAME@33:label"},
      // values the evaluator cannot read; a number too big is only noted
      {"DB \"x\" DB ) DB 10h DB 08", "TEXT_VALUE@3 NOT_A_VALUE@10 BAD_NUMBER@15 BAD_NUMBER@22"},
      {"DD 0xFFFFFFFF", "BIG_NUMBER@3"},
      {"DB 'a' DB '\\n' DW 'ab' DB ''", "LONG_CHAR@18 LONG_CHAR@26"},
      {"DB 1/0 DB (1", "BAD_VALUE@3 BAD_VALUE@10"},
      {"DB", "BAD_VALUE@2"},
      // text that forms no item: one problem for a call with its arguments,
      // and none for what follows a bad value on its line
      {"mov(eax, 1) DB 1 2 ) DB 3", "UNKNOWN_TEXT@0 UNKNOWN_TEXT@17"},
      {"DB foo 5\n5", "UNKNOWN_NAME@3 UNKNOWN_TEXT@9"},
      {"DD foo\nmvo(1)", "UNKNOWN_NAME@3 UNKNOWN_TEXT@7"},
      {"DB 1 ? DB 2", "STOP@5"},
      // CHECK: a term of value 0 or an item of no bytes; a condition that
      // is 0 or names what nothing defined fails, at the text as written
      {"CHECK(1, \"m\", eax) DB CHECK(2 > 1, \"m\", x)+5", ""},
      {"DB CHECK(0, \"bad\", ebx, ecx * 3 )+5", "CHECK@19'bad'[ebx, ecx * 3]"},
      {"DB CHECK(_QXfoo == 0, \"m\", foo(1))", "CHECK@27'm'[foo(1)]"},
      // only the first failure of a value; a failed item covers the next value
      {"DB CHECK(0, \"a\", x)+CHECK(0, \"b\", y)+z DB w", "CHECK@17'a'[x] UNKNOWN_NAME@42"},
      {"CHECK(0, \"a\", x) DD eax DD edx", "CHECK@14'a'[x] UNKNOWN_NAME@27"},
      {"DB CHECK(0, \"m\")", "CHECK@13'm'[]"},
      // the ignored tokens of a computed item: others than ( , , ) are
      // stray text, and the rest of the item is not looked at
      {"DB_L(0, 1, 0) DD_L(2 b, 1, -4) LBL 2", "UNKNOWN_TEXT@21:stray"},
      {"DW_L 1 2 3 4 5 DB 1", "UNKNOWN_TEXT@5:stray"},
      // byte lists
      {"DBS 1 DBS(1 2) DBS(\"ab", "BAD_LIST@4 BAD_LIST@12 OPEN_STRING@19"},
  };
  for (auto &c : cases) EXPECT_EQ(c.found, problems(c.items)) << c.items;
}

TEST(Assembler, ScanGivesTheNamesInNumberOrder) {
  Buf defs = Buf_empty, names = Buf_empty;
  std::string src = "LBL( a ) LBL(b) LBL(a) LBL(c)";
  Assembler_scanLabels(src.data(), (int32_t)src.size(), &defs, &names);
  EXPECT_EQ(std::string("a\0b\0c\0", 6), std::string(names, (size_t)Buf_len(names)));
  Buf_free4(&defs, &names, nullptr, nullptr);
}

std::string scan(const std::string &src) {
  Buf defs = Buf_empty;
  Assembler_scanLabels(src.data(), (int32_t)src.size(), &defs);
  std::string r(defs, (size_t)Buf_len(defs));
  Buf_free(&defs);
  return r;
}

TEST(Assembler, LabelScanOfManyNames) {
  std::string src, want;
  for (int i = 0; i < 5000; i++) src += "LBL(n" + std::to_string(i % 3000) + ") ";
  for (int i = 0; i < 3000; i++) want += "#defineX n" + std::to_string(i) + "  defEnum(0)\n";
  EXPECT_EQ(want, scan(src));
}

TEST(Assembler, LabelScan) {
  EXPECT_EQ("", scan("nop()"));
  EXPECT_EQ("#defineX a  defEnum(0)\n#defineX  b c   defEnum(0)\n",
            scan("LBL(a) jmp(a) // LBL( b c ) in a comment\n"));
  // a mark without ")" ends the scan, later marks included
  EXPECT_EQ("#defineX a  defEnum(0)\n", scan("LBL(a) nop() LBL(b\nnop"));
  EXPECT_EQ("", scan("LBL(never closed"));
  EXPECT_EQ("#defineX   defEnum(0)\n", scan("LBL()"));
  // a name marked again keeps its first number
  EXPECT_EQ("#defineX a  defEnum(0)\n#defineX b  defEnum(0)\n",
            scan("LBL(a) LBL(b) LBL( a ) LBL(a)"));
  // the name runs to the first ")", whatever it holds
  EXPECT_EQ("#defineX LBL(x  defEnum(0)\n", scan("LBL(LBL(x)"));
}

}  // namespace
