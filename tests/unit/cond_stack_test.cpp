// Conditional directives: the condition stack driven line by line the way
// the line loop drives it (a directive line is dropped when it was accepted
// or when the region is now dropped, otherwise it is kept like text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prepro/cond_stack.h"
#include "unit_support.h"

namespace {

struct Cond {
  Calc calc;
  CondStack cond;
  Lexer lex = Unit_lexer();

  Cond() {
    Calc_init(&calc);
    CondStack_init(&cond, &calc);
  }
  ~Cond() {
    CondStack_free(&cond);
    Buf_free(&calc.scratch);
  }

  // One directive line without its '#'; returns CondStack_directive's result.
  int directive(const std::string &text) {
    Lexer_set(&lex, text.data(), text.data() + text.size());
    const char *word = Lexer_next(&lex);
    return CondStack_directive(&cond, &lex, word);
  }

  // Lines starting with '#' are directives; returns the kept lines, each
  // followed by a blank.
  std::string run(const std::vector<std::string> &lines) {
    std::string kept;
    for (const std::string &l : lines) {
      bool keep = cond.active != 0;
      if (l[0] == '#') {
        int r = directive(l.substr(1) + "\n");
        keep = r != 1 && cond.active;
      }
      if (keep) kept += l + " ";
    }
    return kept;
  }
  int depth() const { return Buf_len(cond.levels); }
  int innermost() const { return (uint8_t)cond.levels[depth() - 1]; }
};

TEST(CondStack, InitialState) {
  Cond c;
  EXPECT_EQ(1, c.depth());
  EXPECT_EQ(5, c.innermost());
  EXPECT_EQ(1, c.cond.active);
  EXPECT_GE(Buf_cap(c.cond.levels), 16);
}

TEST(CondStack, Branches) {
  struct {
    std::vector<std::string> lines;
    const char *kept;
  } cases[] = {
      {{"#if 0", "A", "#else", "B", "#endif"}, "B "},
      {{"#if 1", "A", "#else", "B", "#endif"}, "A "},
      {{"#if 1", "A", "#elif 1", "B", "#else", "C", "#endif"}, "A "},
      {{"#if 0", "A", "#elif 0", "B", "#elif 1", "C", "#else", "D", "#endif"}, "C "},
      {{"#if 0", "A", "#elif 0", "B", "#endif", "E"}, "E "},
      {{"#if undefined_name", "A", "#endif"}, ""},
      {{"#if 2 > 1 && 3", "A", "#endif"}, "A "},
      {{"#if 0 ? 1 : 1", "A", "#else", "B", "#endif"}, "B "},
      {{"#if 1 // note", "A", "#endif"}, "A "},
      {{"#if 1 2", "A", "#else", "B", "#endif"}, "#if 1 2 A "},
      {{"#if 1 /* note */", "A", "#endif"}, "#if 1 /* note */ A "},
      {{"#if", "A", "#else", "B", "#endif"}, "#if A "},
      {{"#if (1", "A", "#endif"}, "#if (1 A "},
      {{"#if 1/0", "A", "#endif"}, "#if 1/0 A "},
      // A failed #elif is treated as taken: no later branch is kept.
      {{"#if 0", "A", "#elif 1 2", "B", "#else", "C", "#endif"}, "#elif 1 2 B "},
      // An #elif after a taken branch is not evaluated: even a malformed one
      // is dropped silently.
      {{"#if 1", "A", "#elif 1 2", "B", "#endif"}, "A "},
      {{"#if 1", "A", "#elif 1/0", "B", "#endif"}, "A "},
      // Tokens after #else and #endif are not examined.
      {{"#if 0", "A", "#else junk", "B", "#endif junk", "C"}, "B C "},
  };
  for (auto &k : cases) {
    Cond c;
    EXPECT_EQ(k.kept, c.run(k.lines)) << k.lines[0] << " / " << k.lines[1];
    EXPECT_EQ(1, c.cond.active);
  }
}

TEST(CondStack, Nesting) {
  struct {
    std::vector<std::string> lines;
    const char *kept;
  } cases[] = {
      // An #if inside a dropped region: nothing of it is kept, and its
      // #endif closes only the inner level.
      {{"#if 0", "#if 1", "A", "#else", "B", "#endif", "C", "#else", "D", "#endif", "E"},
       "D E "},
      // Not evaluated inside a dropped region, so not reported either.
      {{"#if 0", "#if 1 2", "#elif 1/0", "A", "#endif", "#endif"}, ""},
      {{"#if 1", "#if 0", "A", "#elif 1", "B", "#endif", "C", "#endif"}, "B C "},
      {{"#if 1", "#if 1", "#if 0", "#else", "A", "#endif", "#endif", "#else", "B", "#endif"},
       "A "},
      {{"#if 0", "#elif 1", "#if 0", "#else", "A", "#endif", "B", "#endif", "C"}, "A B C "},
  };
  for (auto &k : cases) {
    Cond c;
    EXPECT_EQ(k.kept, c.run(k.lines)) << k.lines[0] << " / " << k.lines[1];
    EXPECT_EQ(1, c.depth());
    EXPECT_EQ(1, c.cond.active);
  }
}

TEST(CondStack, RejectedDirectivesChangeNothing) {
  Cond c;
  EXPECT_EQ(0, c.directive("endif\n"));
  EXPECT_EQ(0, c.directive("else\n"));
  EXPECT_EQ(0, c.directive("elif 1\n"));
  EXPECT_EQ(1, c.depth());
  EXPECT_EQ(1, c.cond.active);

  EXPECT_EQ(1, c.directive("if 0\n"));
  EXPECT_EQ(1, c.directive("else\n"));
  EXPECT_EQ(COND_ACTIVE | COND_ELSE | COND_TAKEN, c.innermost());
  EXPECT_EQ(1, c.cond.active);
  int before = c.innermost();
  EXPECT_EQ(0, c.directive("else\n"));
  EXPECT_EQ(0, c.directive("elif 1\n"));
  EXPECT_EQ(before, c.innermost());
  EXPECT_EQ(2, c.depth());
  EXPECT_EQ(1, c.cond.active);
  EXPECT_EQ(1, c.directive("endif\n"));
  EXPECT_EQ(0, c.directive("endif\n"));
  EXPECT_EQ(1, c.depth());
}

TEST(CondStack, RejectedLinesInKeptRegionsAreKept) {
  Cond c;
  EXPECT_EQ("#endif #else A ", c.run({"#endif", "#else", "A"}));
  EXPECT_EQ("#else #elif 1 B ",
            c.run({"#if 0", "#else", "#else", "#elif 1", "#endif", "B"}));
}

TEST(CondStack, LevelBits) {
  Cond c;
  EXPECT_EQ(1, c.directive("if 0\n"));
  EXPECT_EQ(0, c.innermost());
  EXPECT_EQ(1, c.directive("elif 1\n"));
  EXPECT_EQ(COND_ACTIVE | COND_TAKEN, c.innermost());
  // Not evaluated after a taken branch, so the condition is not clean; the
  // region is dropped all the same.
  EXPECT_EQ(0, c.directive("elif 1\n"));
  EXPECT_EQ(COND_TAKEN, c.innermost());
  EXPECT_EQ(0, c.cond.active);
  EXPECT_EQ(1, c.directive("else\n"));
  EXPECT_EQ(COND_TAKEN | COND_ELSE, c.innermost());
  EXPECT_EQ(1, c.directive("endif\n"));

  EXPECT_EQ(0, c.directive("if 1 1\n"));
  EXPECT_EQ(COND_ACTIVE | COND_TAKEN, c.innermost());
  EXPECT_EQ(1, c.cond.active);
  EXPECT_EQ(1, c.directive("else\n"));
  EXPECT_EQ(COND_ELSE | COND_TAKEN, c.innermost());
  EXPECT_EQ(1, c.directive("endif\n"));
}

TEST(CondStack, OtherWordsAreNotConditionals) {
  Cond c;
  for (const char *w : {"ifdef X\n", "iff 1\n", "elseif\n", "endiff\n", "define X 1\n",
                        "i\n", "\n", "IF 1\n"}) {
    EXPECT_EQ(0, c.directive(w)) << w;
    EXPECT_EQ(1, c.depth()) << w;
  }
}

TEST(CondStack, ErrorFlagIsClearedFirst) {
  Cond c;
  c.calc.error = 1;
  EXPECT_EQ(1, c.directive("if 1\n"));
  EXPECT_EQ(1, c.directive("elif\n"));  // not evaluated: a branch was taken
  c.calc.error = 1;
  EXPECT_EQ(1, c.directive("endif\n"));
  EXPECT_EQ(0, c.calc.error);
}

TEST(CondStack, ConditionWithoutNewlineAndDeepNesting) {
  Cond c;
  EXPECT_EQ(1, c.directive("if 1 // runs to the end"));
  EXPECT_EQ(1, c.cond.active);
  // Nesting is limited only by memory; a condition nested too deeply for the
  // evaluator is not clean and counts as true.
  for (int i = 0; i < 5000; i++) EXPECT_EQ(1, c.directive(i % 2 ? "if 1\n" : "if 0 == 0\n"));
  EXPECT_EQ(5002, c.depth());
  EXPECT_EQ(0, c.directive("if " + std::string(3000, '(') + "0\n"));
  EXPECT_EQ(1, c.cond.active);
  for (int i = 0; i < 5002; i++) c.directive("endif\n");
  EXPECT_EQ(1, c.depth());
  EXPECT_EQ(1, c.cond.active);
}

}  // namespace
