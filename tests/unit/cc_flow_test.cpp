// Control flow over compiled text: whether a function's lines can run off
// their end or reach a jump to a given label.
#include "cc/cc_flow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct FlowCase {
  const char *text;
  const char *stop;
  bool reaches;
};

TEST(CcFlow, ReachesEnd) {
  const FlowCase cases[] = {
      {"", nullptr, true},
      {"Let(a, CInt:1);\n", nullptr, true},
      // A return jumps past the end: the label it names is not in the text.
      {"Put(CInt:256, a);\nJmp_T(LT0009);\n", nullptr, false},
      // if (a) return 1; and nothing after: the false side runs on.
      {"Jne(a, CInt:1, Txt:LT0001);\nJmp_T(LT0009);\nLbl_T(LT0001);\n", nullptr, true},
      // if (a) return 1; else return 2;
      {"Jne(a, CInt:1, Txt:LT0001);\nJmp_T(LT0009);\nJmp_T(LT0002);\nLbl_T(LT0001);\n"
       "Jmp_T(LT0009);\nLbl_T(LT0002);\n",
       nullptr, false},
      // for (;;) { ... } without a break: the exit label is never jumped to.
      {"Jmp_T(LT0002);\nLbl_T(LT0000);\nLet(x, CInt:1);\nLbl_T(LT0001);\nLbl_T(LT0002);\n"
       "Jmp_T(LT0000);\nLbl_T(LT0003);\n",
       nullptr, false},
      // The same loop with a break in its body.
      {"Jmp_T(LT0002);\nLbl_T(LT0000);\nJne(x, CInt:0, Txt:LT0003);\nLbl_T(LT0001);\n"
       "Lbl_T(LT0002);\nJmp_T(LT0000);\nLbl_T(LT0003);\n",
       nullptr, true},
      // A goto back to a label before it, forever.
      {"Lbl_T(top);\nLet(x, CInt:1);\nJmp_T(top);\n", nullptr, false},
      // A jump to the stop label counts as reaching the end.
      {"Jne(x, CInt:0, Txt:LT0007);\nJmp_T(LT0009);\n", "LT0007", true},
      {"Jne(x, CInt:0, Txt:LT0007);\nJmp_T(LT0009);\n", "LT0008", false},
      // orka_Fail ends the run.
      {"orka_Fail(CInt:\"no\");\n", nullptr, false},
      // Code after a jump that no label leads to never runs.
      {"Jmp_T(LT0009);\nLet(x, CInt:1);\n", nullptr, false},
  };
  for (const FlowCase &k : cases)
    EXPECT_EQ(CcFlow_reachesEnd(k.text, k.text + std::strlen(k.text), k.stop), k.reaches) << k.text;
}

}  // namespace
