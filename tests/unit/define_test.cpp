// Macro definitions: names, parameter lists, bodies, markers and storage.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "prepro/define.h"
#include "unit_support.h"

namespace {

// Shows a stored body with each marker as <i>.
std::string show(Buf body) {
  std::string r;
  for (int32_t i = 0; i < Buf_len(body); i++) {
    // A marker takes two bytes, MARK_BASE and then MARK_BASE plus the parameter index, so both are
    // consumed here. A MARK_BASE in the last position has no index byte after it and is shown as
    // it is.
    if (body[i] == MARK_BASE && i + 1 < Buf_len(body)) {
      // Without the cast, a byte above 127 would turn negative where char is signed, and an index
      // such as the 254 in ParameterLimit would come out wrong.
      r += "<" + std::to_string((uint8_t)body[i + 1] - MARK_BASE) + ">";
      i++;
    } else {
      r += body[i];
    }
  }
  return r;
}

class Define : public testing::Test {
 protected:
  MacroTable macros, patterns;
  Preprocessor_SourceFiles sources;
  Lexer lex = Unit_lexer();
  Buf line = Buf_empty, args = Buf_empty, body = Buf_empty, scratch = Buf_empty;

  void SetUp() override {
    MacroTable_init(&macros, Macro_free);
    MacroTable_init(&patterns, Pattern_free);
    Preprocessor_SourceFiles_init(&sources);
  }
  void TearDown() override {
    MacroTable_free(&macros);
    MacroTable_free(&patterns);
    Preprocessor_SourceFiles_free(&sources);
    Buf_free4(&line, &args, &body, &scratch);
  }
  // Defines from the text after the directive word; further lines of a
  // bracketed body come from rest.
  void define(int kind, const std::string &text, const std::string &rest = "") {
    // The further lines must be in sources before the directive runs, because a bracketed body
    // left open on its first line goes on reading from there.
    if (!rest.empty()) {
      std::string spec = "imm<src>:" + rest;
      // ASSERT_GT leaves only this helper when it fails; the calling test goes on.
      ASSERT_GT(Preprocessor_SourceFiles_addFile(&sources, spec.data(), (int32_t)spec.size(), SOURCES_REPORT), 0);
    }
    Buf_setLen(&line, 0);
    Buf_append(&line, text.data(), (int64_t)text.size());
    // Appending can move the buffer's storage, so the lexer gets its bounds only once the text is
    // in place.
    Lexer_set(&lex, line, Buf_end(line));
    Preprocessor_define1(kind, &lex, &line, &sources, &args, &body, &scratch, &macros, MARK_BASE,
                         &patterns);
  }
  Macro *macro(const std::string &name) {
    return (Macro *)MacroTable_findText(&macros, name.data(), (int32_t)name.size());
  }
  // The bodies of one slot, oldest first, or "none" when the slot is absent.
  std::vector<std::string> slot(const std::string &name, int32_t index) {
    Macro *m = macro(name);
    // Slot 0 holds definitions without a list, and slot n+1 those with n parameters. A slot that
    // exists but is empty gives an empty list, which tests can tell from "none".
    if (!m || index >= Macro_slotCount(m)) return {"none"};
    std::vector<std::string> r;
    Buf s = Macro_slots(m)[index];
    for (int32_t d = 0; d < MacroDef_count(s); d++) r.push_back(show(MacroDef_items(s)[d].body));
    return r;
  }
  std::string rest() {
    std::string r;
    for (;;) {
      Preprocessor_SourceFiles_readLine(&sources, &scratch);
      // A blank source line still carries its newline, so length 0 can only mean the end of the
      // input.
      if (Buf_len(scratch) == 0) return r;
      r += std::string(scratch, (size_t)Buf_len(scratch));
    }
  }
};

using Strings = std::vector<std::string>;

TEST_F(Define, OneLineDefinitions) {
  // F followed by a blank has no list and goes to slot 0. Empty names are skipped: F(a,,b) has two
  // parameters, so b is <1> and the slot is 3. A repeated name still counts, but the body refers
  // to its first position. In these one-line bodies only whole words are replaced, which leaves xy
  // alone.
  struct { const char *text, *name; int32_t slot; const char *body; } cases[] = {
      {" F (x) x\n", "F", 0, "(x) x"},
      {" F(x) x+xy\n", "F", 2, "<0>+xy"},
      {" X a // note\n", "X", 0, "a"},
      {" F(a,a) a\n", "F", 3, "<0>"},
      {" F(a,,b) b a\n", "F", 3, "<1> <0>"},
      {" F(,) 1\n", "F", 1, "1"},
      {" F() 1\n", "F", 1, "1"},
      {" S(x) \"x\" 'x' x\n", "S", 2, "\"x\" 'x' <0>"},
      {" Q 1 ? 2\n", "Q", 0, "1"},
      {" T  a  b \t \n", "T", 0, "a  b"},
      {" E\n", "E", 0, ""},
      {" 1 one\n", "1", 0, "one"},
      {" G(x, y) y## x\n", "G", 3, "<1>## <0>"},
  };
  for (auto &c : cases) {
    // Several cases share a name and slot, such as the two F definitions in slot 3. A table kept
    // from the case before would show two bodies where one is expected.
    MacroTable_free(&macros);
    MacroTable_init(&macros, Macro_free);
    define(DEFINE_PLAIN, c.text);
    EXPECT_EQ(Strings{c.body}, slot(c.name, c.slot)) << c.text;
  }
}

TEST_F(Define, NothingAfterTheWordDefinesTheEmptyName) {
  define(DEFINE_PLAIN, "\n");
  EXPECT_EQ(Strings{""}, slot("", 0));
}

TEST_F(Define, SlotsByParameterCountAndNewestLast) {
  define(DEFINE_PLAIN, " F() 1\n");
  define(DEFINE_PLAIN, " F 2\n");
  define(DEFINE_PLAIN, " F(a,b,c) three\n");
  define(DEFINE_PLAIN, " F 22\n");
  EXPECT_EQ((Strings{"2", "22"}), slot("F", 0));
  EXPECT_EQ(Strings{"1"}, slot("F", 1));
  // The three-parameter definition extends the slots up to index 4, so slots 2 and 3 exist without
  // ever being defined.
  EXPECT_EQ(Strings{}, slot("F", 2));
  EXPECT_EQ(Strings{}, slot("F", 3));
  EXPECT_EQ(Strings{"three"}, slot("F", 4));
  EXPECT_EQ(5, Macro_slotCount(macro("F")));
}

TEST_F(Define, UnclosedListDefinesNothing) {
  define(DEFINE_PLAIN, " F(a, b\n");
  // The "?" ends the list early, so the ")" after it does not count as closing it.
  define(DEFINE_PLAIN, " G(a ? b) x\n");
  EXPECT_EQ(nullptr, macro("F"));
  EXPECT_EQ(nullptr, macro("G"));
}

TEST_F(Define, BracketedBodies) {
  // Unlike a one-line body, this one is replaced inside words too: cab becomes c<0>. The text
  // after "^]" is discarded.
  define(DEFINE_PLAIN, " F(ab) [^ab cab^] tail\n");
  EXPECT_EQ(Strings{"<0> c<0>"}, slot("F", 2));
  define(DEFINE_PLAIN, " K(x) [^  x  ^]\n");
  EXPECT_EQ(Strings{"  <0>  "}, slot("K", 2));
  // Parameters are replaced in list order, by substring, everywhere.
  define(DEFINE_PLAIN, " P(a, b) [^ab \"a\" //b^]\n");
  // The pass for a turns ab into <0>b, and the pass for b then gives <0><1>. Quotes and "//"
  // protect nothing inside brackets.
  EXPECT_EQ(Strings{"<0><1> \"<0>\" //<1>"}, slot("P", 3));
}

TEST_F(Define, BracketedBodyOverSeveralLines) {
  define(DEFINE_PLAIN, " F(x) [^\n", " x\n [^ inner ^]\n^] tail\nnext line\n");
  EXPECT_EQ(Strings{"\n <0>\n [^ inner ^]\n"}, slot("F", 2));
  // The line with the closing "^]" is consumed whole, including its tail, so reading resumes on
  // the line after it.
  EXPECT_EQ("next line\n", rest());
}

TEST_F(Define, NestedBracketsCountOncePerLine) {
  // The depth is 1 after the first line, 2 after the line with b and 1 after the line with c. The
  // first "^]" behind d brings it to 0, and the rest of that line is dropped.
  define(DEFINE_PLAIN, " N [^a\n", "[^ [^ b\nc ^]\nd ^]^] e\nafter\n");
  // "[^ [^" opens one level, so the second "^]" line closes the body.
  EXPECT_EQ(Strings{"a\n[^ [^ b\nc ^]\nd "}, slot("N", 0));
  EXPECT_EQ("after\n", rest());
}

TEST_F(Define, UnendedBracketedBodyTakesEverything) {
  define(DEFINE_PLAIN, " U [^start\n", "one\ntwo");
  EXPECT_EQ(Strings{"start\none\ntwo"}, slot("U", 0));
  EXPECT_EQ("", rest());
  // Without sources the body is the rest of the line.
  Buf_setLen(&line, 0);
  Preprocessor_defineText(DEFINE_PLAIN, "V [^only", &lex, &macros, MARK_BASE, &patterns);
  EXPECT_EQ(Strings{"only"}, slot("V", 0));
}

TEST_F(Define, TypedDefinitions) {
  // A typed list is read in pairs, a pattern and then a name. One item makes no pair, and a typed
  // definition without any pair is refused.
  define(DEFINE_TYPED, " F(CInt:) x\n");
  EXPECT_EQ(nullptr, macro("F"));
  define(DEFINE_TYPED, " F x\n");
  EXPECT_EQ(nullptr, macro("F"));
  define(DEFINE_TYPED, " F(CInt:, v) v\n");
  EXPECT_EQ(Strings{"<0>"}, slot("F", 2));
  // Five items make two pairs, so the slot is 3 and the leftover item is ignored. Only a and b are
  // parameters.
  define(DEFINE_TYPED, " G((Int:, CInt:), a, Txt:, b, odd) b a\n");
  EXPECT_EQ(Strings{"<1> <0>"}, slot("G", 3));
  MacroDef *g = &MacroDef_items(Macro_slots(macro("G"))[3])[0];
  // The patterns buffer holds raw Pattern pointers and its length is in bytes, hence the division.
  ASSERT_EQ(2, Buf_len(g->patterns) / (int32_t)sizeof(Pattern *));
  Pattern *p0 = ((Pattern **)g->patterns)[0];
  EXPECT_EQ("(Int:, CInt:)", std::string(p0->key.name, (size_t)p0->key.len));
  ASSERT_EQ(2, Buf_len(p0->alts) / (int32_t)sizeof(Buf));
  EXPECT_STREQ("Int:", ((Buf *)p0->alts)[0]);
  EXPECT_STREQ("CInt:", ((Buf *)p0->alts)[1]);
}

TEST_F(Define, PatternsAreShared) {
  define(DEFINE_TYPED, " A(CInt:, v) 1\n");
  define(DEFINE_TYPED, " B(CInt:, w, x, v) 2\n");
  define(DEFINE_TYPED, " C([], v) 3\n");
  EXPECT_EQ(3, MacroTable_count(&patterns));  // CInt:, x and []
  Pattern *a = ((Pattern **)MacroDef_items(Macro_slots(macro("A"))[2])[0].patterns)[0];
  Pattern *b = ((Pattern **)MacroDef_items(Macro_slots(macro("B"))[3])[0].patterns)[0];
  // Equal patterns are one object reached from both definitions, so removing one macro must leave
  // the Pattern usable for the other.
  EXPECT_EQ(a, b);
  Pattern *c = ((Pattern **)MacroDef_items(Macro_slots(macro("C"))[2])[0].patterns)[0];
  EXPECT_EQ(0, Buf_len(c->alts));  // accepts nothing
}

TEST_F(Define, ParameterLimit) {
  std::string list;
  for (int i = 0; i < 255; i++) list += (i ? ",p" : "p") + std::to_string(i);
  define(DEFINE_PLAIN, " F(" + list + ") p254 p0 p128\n");
  // The highest index is 254 and the slot is 256. The name p25 is also a parameter and a prefix of
  // p254, so this also relies on whole-word replacement.
  EXPECT_EQ(Strings{"<254> <0> <128>"}, slot("F", 256));
  // The program exits here, so the call runs in a child process and the test's own tables stay as
  // they were.
  EXPECT_EXIT(define(DEFINE_PLAIN, " G(" + list + ",p255) x\n"), testing::ExitedWithCode(1),
              "^Preprocessor_define1: too many args \\(c=1, n=256\\)\n$");
}

TEST_F(Define, DefineTextMakesTheBuiltIns) {
  Preprocessor_defineText(DEFINE_PLAIN, "ifndef    if   !defined", &lex, &macros, MARK_BASE,
                          &patterns);
  EXPECT_EQ(Strings{"if   !defined"}, slot("ifndef", 0));
}

}  // namespace
