// The table from words back to source lines, and the fault messages that
// name the source line through it.
#include <gtest/gtest.h>

#include <string>

#include "vm_program.h"

namespace {

// Builds small source maps by hand and checks what they give back. One test looks words up through
// find, which packs the three out-parameters of a lookup into a value that can be compared;
// another turns faults into message text; the last runs a program that really faults. Ranges go in
// by rising start word, and a range with a null name marks words without source.
struct Where {
  bool found;
  std::string name;
  int32_t line;
};

Where find(const VmSourceMap *m, int32_t word) {
  const char *name = nullptr;
  int32_t len = 0, line = 0;
  bool found = VmSourceMap_find(m, word, &name, &len, &line);
  return {found, found ? std::string(name, (size_t)len) : "", found ? line : 0};
}

TEST(VmSourceMap, RangesRunToTheNextOne) {
  VmSourceMap m;
  VmSourceMap_init(&m);
  VmSourceMap_add(&m, 0, nullptr, 0, 0);      // the frame bracket: no source
  VmSourceMap_add(&m, 8, "p.c", 3, 1);
  VmSourceMap_add(&m, 12, "p.c", 3, 1);       // the same line goes on
  VmSourceMap_add(&m, 20, "p.c", 3, 4);
  VmSourceMap_add(&m, 20, "lib.h", 5, 9);     // the range at 20 held no word
  VmSourceMap_add(&m, 28, "lib.h", 5, 10);
  VmSourceMap_add(&m, 24, "p.c", 3, 2);       // going back is ignored
  VmSourceMap_add(&m, 40, nullptr, 0, 0);     // the closing Lev
  // Eight calls leave five ranges, starting at 0, 8, 20, 28 and 40: 12 continues the line of 8,
  // the second add at 20 replaces the first, and 24 comes after 28.
  EXPECT_EQ(Buf_len(m.ranges) / (int32_t)sizeof(VmSourceMap_Range), 5);
  struct { int32_t word; Where where; } cases[] = {
      {-1, {false, "", 0}},   {0, {false, "", 0}},      {7, {false, "", 0}},
      {8, {true, "p.c", 1}},  {19, {true, "p.c", 1}},   {20, {true, "lib.h", 9}},
      {27, {true, "lib.h", 9}}, {28, {true, "lib.h", 10}}, {39, {true, "lib.h", 10}},
      {40, {false, "", 0}},   {1 << 30, {false, "", 0}},
  };
  for (auto &c : cases) {
    Where w = find(&m, c.word);
    EXPECT_EQ(w.found, c.where.found) << c.word;
    EXPECT_EQ(w.name, c.where.name) << c.word;
    EXPECT_EQ(w.line, c.where.line) << c.word;
  }
  VmSourceMap_free(&m);
  EXPECT_FALSE(find(&m, 8).found);
  EXPECT_FALSE(find(nullptr, 8).found);
}

TEST(VmSourceMap, FaultMessagesNameTheLineWhenTheTableKnowsIt) {
  VmSourceMap m;
  VmSourceMap_init(&m);
  VmSourceMap_add(&m, 8, "prog.c", 6, 19003);
  VmSourceMap_add(&m, 16, nullptr, 0, 0);
  struct { int fault; int32_t word; const VmSourceMap *map; const char *text; } cases[] = {
      {VM_FAULT_DIV_ZERO, 12, &m, "vm: division by zero at prog.c:19003 (word 12)\n"},
      {VM_FAULT_LABEL, 8, &m, "vm: jump to an undefined label at prog.c:19003 (word 8)\n"},
      {VM_FAULT_OFF_END, 16, &m, "vm: pc ran off the end of the words at word 16\n"},
      {VM_FAULT_DIV_ZERO, 4, &m, "vm: division by zero at word 4\n"},
      {VM_FAULT_DIV_ZERO, 12, nullptr, "vm: division by zero at word 12\n"},
  };
  for (auto &c : cases) {
    Buf out = Buf_empty;
    Vm_faultMessage(&out, c.fault, c.word, c.map);
    EXPECT_EQ(std::string(out, (size_t)Buf_len(out)), c.text);
    Buf_free(&out);
  }
  VmSourceMap_free(&m);
}

TEST(VmSourceMapDeathTest, VmRunNamesTheSourceLine) {
  VmProgram p;
  p.ent(2, 0, 0).op(Let_RI, 1, 3).op(Div_RRI, 0, 1, 0).op(Lev_III);
  VmSourceMap m;
  VmSourceMap_init(&m);
  VmSourceMap_add(&m, 8, "d.c", 3, 4);
  VmSourceMap_add(&m, 12, "d.c", 3, 5);
  VmSourceMap_add(&m, 16, nullptr, 0, 0);
  int32_t args[1] = {0};
  EXPECT_EXIT(Vm_run(p.w.data(), p.index(), 1, args, nullptr, &m), testing::ExitedWithCode(1),
              "^vm: division by zero at d.c:5 \\(word 12\\)\n$");
  VmSourceMap_free(&m);
}

}  // namespace
