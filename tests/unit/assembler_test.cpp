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

TEST(Assembler, LabelMarkedTwiceHoldsItsLatestMark) {
  // Before its first mark in the second pass a label holds the address of
  // its last mark in the first pass.
  Assembler as;
  EXPECT_EQ("03 01 09 03 ", assemble("DB_L(2,0,0) LBL 2 DB_L(2,0,0) DB 9 LBL 2 DB_L(2,0,0)", &as));
  EXPECT_EQ(3, as.labels[2]);
  EXPECT_EQ(0, as.passesLeft);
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
