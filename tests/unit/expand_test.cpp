// Expansion steps, definition selection, argument matching and removal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "prepro/define.h"
#include "prepro/expand.h"
#include "unit_support.h"

namespace {

class Expand : public testing::Test {
 protected:
  MacroTable macros, patterns;
  Lexer lex = Unit_lexer(), argLex = Unit_lexer();
  Buf line = Buf_empty, args = Buf_empty, work = Buf_empty;

  void SetUp() override {
    MacroTable_init(&macros, Macro_free);
    MacroTable_init(&patterns, Pattern_free);
  }
  void TearDown() override {
    MacroTable_free(&macros);
    MacroTable_free(&patterns);
    Buf_free4(&line, &args, &work, nullptr);
  }
  // Each text is a definition line without its '#': "define ..." or
  // "typedDef ...".
  void defs(std::initializer_list<const char *> list) {
    for (const char *d : list) {
      // The offsets 9 and 7 are the lengths of "typedDef " and "define ", so a text that starts
      // with neither would be cut in the wrong place.
      bool typed = std::strncmp(d, "typedDef ", 9) == 0;
      Preprocessor_defineText(typed ? DEFINE_TYPED : DEFINE_PLAIN, d + (typed ? 9 : 7), &lex,
                              &macros, MARK_BASE, &patterns);
    }
  }
  // One step; "=" in front of the result when nothing changed.
  std::string step(const std::string &text) {
    Buf_setLen(&line, 0);
    Buf_append(&line, text.data(), (int64_t)text.size());
    // The step rewrites line in place and returns zero when it replaced nothing.
    int r = Preprocessor_expand(&lex, &argLex, &line, &macros, &args, &work, MARK_BASE);
    return (r ? "" : "=") + std::string(line, (size_t)Buf_len(line));
  }
  // Steps until nothing changes (at most 64).
  std::string full(const std::string &text) {
    std::string s = text;
    for (int i = 0; i < 64; i++) {
      std::string r = step(s);
      // Both checks are needed, because a changed line may itself begin with "=". Only a mark
      // followed by the same text means that nothing happened.
      if (r[0] == '=' && r.substr(1) == s) return s;
      s = r;
    }
    return s;
  }
  void undefx(const std::string &text) {
    Buf_setLen(&line, 0);
    Buf_append(&line, text.data(), (int64_t)text.size());
    Lexer_set(&lex, line, Buf_end(line));
    // Reading the name leaves the lexer just behind it, where the lookup expects to find the
    // argument list.
    const char *name = Lexer_next(&lex);
    int32_t span;
    // The 1 asks for removal of the selected definition, and in that mode the result is null
    // whether or not one was found.
    EXPECT_EQ(nullptr, Preprocessor_findDefinition(&macros, name, &lex, &args, 1, &span));
  }
};

TEST_F(Expand, DefinedForms) {
  defs({"define X 1"});
  // The bracket form needs "(" directly after the word and exactly one item. Otherwise the next
  // token is the operand: in "defined (X)" that is "(", which is not defined, so 0 replaces both
  // and "X)" stays behind. A "?" ends the scan, which leaves whatever follows it untouched.
  struct { const char *in, *out; } cases[] = {
      {"defined X", "1"},
      {"defined(X)", "1"},
      {"defined( X )", "1"},
      {"defined Y", "0"},
      {"defined(Y) + 2", "0 + 2"},
      {"defined (X)", "0X)"},
      {"defined(X, Y)", "0X, Y)"},  // not one item: falls to the word form
      {"a defined\n", "a 0\n"},      // no operand: the line keeps its end
      {"defined", "0"},
      {"x ? defined X", "=x ? defined X"},
  };
  for (auto &c : cases) EXPECT_EQ(c.out, step(c.in)) << c.in;
}

TEST_F(Expand, OverloadsByCount) {
  defs({"define F(a) one", "define F(a,b) two", "define G g", "define P(x) [x]",
        "define E() empty"});
  // Empty items are not counted, so E(,) has no arguments, like E(). G has only a plain
  // definition, so its name is replaced and "(1)" stays. A blank before "(" means there is no
  // call, and the comma inside f(1,2) does not split F's argument.
  struct { const char *in, *out; } cases[] = {
      {"F(1)", "one"},     {"F(1,2)", "two"},      {"F", "=F"},
      {"F()", "=F()"},     {"G(1)", "g(1)"},       {"P( a b )", "[a b]"},
      {"E()", "empty"},    {"E(,)", "empty"},      {"E", "=E"},
      {"F (1)", "=F (1)"}, {"x.F(1);", "x.one;"},  {"F(f(1,2))", "one"},
  };
  for (auto &c : cases) EXPECT_EQ(c.out, step(c.in)) << c.in;
}

TEST_F(Expand, TypedSelection) {
  defs({"typedDef M(CInt:, v) A v", "typedDef M(Int:, v) B v",
        "typedDef N((Int:, Txt:), v) N1 v"});
  // An argument must begin with the pattern, so CInt:1 does not fit Int: although it contains it.
  // The prefix is not stripped: v receives CInt:5 whole.
  struct { const char *in, *out; } cases[] = {
      {"M(CInt:5)", "A CInt:5"}, {"M(Int:5)", "B Int:5"}, {"M(Txt:x)", "=M(Txt:x)"},
      {"M(In)", "=M(In)"},       {"N(Txt:y)", "N1 Txt:y"}, {"N(Int:)", "N1 Int:"},
      {"N(CInt:1)", "=N(CInt:1)"},
  };
  for (auto &c : cases) EXPECT_EQ(c.out, step(c.in)) << c.in;
  defs({"define M Z"});
  EXPECT_EQ("Z", step("M(Txt:x)"));   // the unmatched list goes with the call
  EXPECT_EQ("Z(1,2)", step("M(1,2)"));  // no list for two: only the name
}

TEST_F(Expand, OneReplacementPerStepFromTheLeft) {
  defs({"define F(a) <a>", "define A A", "define B B+"});
  EXPECT_EQ("<1> F(2)", step("F(1) F(2)"));
  EXPECT_EQ("<1> <2>", step("<1> F(2)"));
  // Replacing A by itself still counts as a change, which is why full() needs its bound of 64
  // steps.
  EXPECT_EQ("A", step("A"));
  EXPECT_EQ("B++", step("B+"));
  EXPECT_EQ("1 ? F(2)", step("1 ? F(2)").substr(1));
}

TEST_F(Expand, ArgumentsAreInsertedAsWritten) {
  defs({"define Q(a,b) b-a", "define X x"});
  // X is a macro too, but it goes in unexpanded. A later step would find it in the rewritten line.
  EXPECT_EQ("X-1", step("Q(1,X)"));
  // Commas inside brackets or quotes do not split, so a is (1, 2) and b is the whole string.
  EXPECT_EQ("\"s, t\"-(1, 2)", step("Q((1, 2), \"s, t\")"));
}

TEST_F(Expand, UnclosedCallRunsToTheEndButKeepsTheNewline) {
  defs({"define F(a) <a>"});
  EXPECT_EQ("<1 2>\n", step("F(1 2\n"));
  // The argument ends at the "?", and the text from there on survives behind the replacement.
  EXPECT_EQ("<1>?x\n", step("F(1?x\n"));
}

TEST_F(Expand, DefinedxFollowsSelection) {
  defs({"define F(a) f", "define G g", "typedDef T(Int:, v) t"});
  // The answer is 1 exactly where the call itself would be replaced. F alone gives 0, as only a
  // one-parameter form exists, while G(1) gives 1 through the plain G.
  struct { const char *in, *out; } cases[] = {
      {"definedx(F(1))", "1"},     {"definedx(F)", "0"},
      {"definedx(F(1,2))", "0"},   {"definedx(G(1)) x", "1 x"},
      {"definedx(H(1))", "0"},     {"definedx(T(Int:1))", "1"},
      {"definedx(T(Txt:1))", "0"}, {"definedx( G )", "1"},
      {"definedx(F(1)\n", "1\n"},  // no ")" closes the form
      {"definedx(F(1) y\n", "1 y\n"},
      {"definedx(F(1\n", "1\n"},
  };
  for (auto &c : cases) EXPECT_EQ(c.out, step(c.in)) << c.in;
}

TEST_F(Expand, UndefxPeelsTheSelectedDefinition) {
  // Slot 2 holds old and new, and slot 0 holds plain. Each removal takes the newest definition
  // that the call would select at that moment.
  defs({"define F(a) old", "define F(a) new", "define F plain"});
  EXPECT_EQ("new", step("F(1)"));
  undefx("F(1)");
  EXPECT_EQ("old", step("F(1)"));
  undefx("F(1)");
  EXPECT_EQ("plain(1)", step("F(1)"));  // slot 1 is gone
  undefx("F(1)");                        // falls back to the plain one
  // Removing the last definition takes the macro itself out of the table.
  EXPECT_EQ(nullptr, MacroTable_findText(&macros, "F", 1));
  undefx("F(1)");                        // nothing left: no effect
}

TEST_F(Expand, UndefxTrimsEmptySlotsButKeepsTheMacro) {
  defs({"define F one", "define F(a,b) two"});
  undefx("F(1,2)");
  Macro *m = (Macro *)MacroTable_findText(&macros, "F", 1);
  ASSERT_NE(nullptr, m);
  // The slots ran up to index 3 for two parameters. Once that one is empty, the empty slots 1 and
  // 2 below it go as well, leaving just slot 0.
  EXPECT_EQ(1, Macro_slotCount(m));
  EXPECT_EQ("one", step("F"));
}

TEST_F(Expand, UndefRemovesTheWholeMacro) {
  defs({"define F(a) one", "define F two"});
  Buf_setLen(&line, 0);
  Buf_append(&line, " F rest", -1);
  Lexer_set(&lex, line, Buf_end(line));
  Preprocessor_undef(&lex, &macros);
  EXPECT_EQ(nullptr, MacroTable_findText(&macros, "F", 1));
  // The first call moved the lexer past the name, so it is set back to read F again.
  Lexer_set(&lex, line, Buf_end(line));
  Preprocessor_undef(&lex, &macros);  // absent: nothing happens
}

TEST_F(Expand, MatchesChecksEveryArgumentPrefix) {
  defs({"typedDef M(CInt:, a, (Int:, Txt:), b) x"});
  Macro *m = (Macro *)MacroTable_findText(&macros, "M", 1);
  const MacroDef *def = &MacroDef_items(Macro_slots(m)[3])[0];
  // The items point into the strings of v, so v is taken by reference; a copy would be gone before
  // the items are used.
  auto items = [](std::vector<std::string> &v) {
    std::vector<ArgList_Item> r;
    for (auto &s : v) r.push_back({s.data(), (int32_t)s.size()});
    return r;
  };
  struct { std::vector<std::string> args; bool ok; } cases[] = {
      {{"CInt:1", "Int:2"}, true}, {{"CInt:1", "Txt:2"}, true}, {{"CInt:", "Txt:"}, true},
      {{"Int:1", "Int:2"}, false}, {{"CInt:1", "CInt:2"}, false}, {{"CInt", "Int:"}, false},
  };
  for (auto &c : cases) {
    auto it = items(c.args);
    EXPECT_EQ(c.ok, MacroDef_matches(def, it.data(), 2)) << c.args[0] << "," << c.args[1];
  }
  MacroDef plain = {Buf_empty, Buf_empty};
  EXPECT_TRUE(MacroDef_matches(&plain, nullptr, 0));
}

// Bytes 0x01 in source text never make a step read beyond the call.
TEST_F(Expand, StrayMarkerBytesAreSafe) {
  // Bracketed, so that the trailing 0x01 stays in the body.
  std::string body = "define S [^a\x01\x05" "b\x01^]";
  defs({body.c_str(), "define P(x) [x\x01\x09]"});
  // The pair 0x01 0x05 refers to a parameter that S does not have and yields nothing. The last
  // 0x01 has no index byte and is copied as it is.
  EXPECT_EQ("ab\x01", step("S"));
  EXPECT_EQ("ab\x01(1)", step("S(1)"));
  EXPECT_EQ("[1]", step("P(1)"));
  EXPECT_EQ("x\x01\x01y", step("x\x01\x01y").substr(1));  // a line is not a body
}

TEST_F(Expand, LinesThatGrowTooLongStopTheProgram) {
  defs({"define D(x) D(x x)"});
  // Each step doubles the argument. After 16 steps it is about 65.6 million bytes, just under 64
  // MiB, and step 17 goes over, well within the 64 steps of full().
  EXPECT_EXIT(full("D(" + std::string(1000, 'a') + ")"), testing::ExitedWithCode(1),
              "^Preprocessor: line too long after expansion \\(limit 64 MiB\\)\n$");
}

}  // namespace
