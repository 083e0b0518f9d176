// The line loop, directive dispatch, the rewrite budget and the two sinks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "prepro/preprocessor.h"
#include "unit_support.h"

namespace {

// Runs text as a source called name and returns the output. Without err the run must also write
// nothing to stderr, so a test that expects messages has to pass err, even if it only looks at the
// output.
std::string run(const std::string &text, PreproMode mode, std::string *err = nullptr,
                const std::string &name = "t.c") {
  // The spec carries the program text itself in place of a path; the name between the angle
  // brackets is what markers and __FILE__ show.
  std::string spec = "imm<" + name + ">:" + text;
  Buf out = Buf_empty;
  testing::internal::CaptureStderr();
  Preprocessor_run(Unit_prepro(), spec.data(), (int32_t)spec.size(), mode, &out);
  std::string e = testing::internal::GetCapturedStderr();
  if (err) *err = e;
  else EXPECT_EQ("", e) << text;
  std::string r(out, (size_t)Buf_len(out));
  Buf_free(&out);
  return r;
}

TEST(Preprocessor, IsDirective) {
  // Only the first byte that is not blank decides. Control bytes such as 0x01 count as blank,
  // while bytes from 0x80 up do not, which a signed comparison would get wrong.
  struct { const char *text; bool yes; } cases[] = {
      {"#define", true}, {"  \t#x", true}, {"# define", true}, {"##a", true},
      {"a #", false},    {"", false},      {"   \n", false},   {"\x01#", true},
      {"\xC3\xA9#", false},
  };
  for (auto &c : cases)
    EXPECT_EQ(c.yes, Preprocessor_isDirective(c.text, c.text + std::strlen(c.text))) << c.text;
}

// The mode-1 sink, fed lines with chosen source names and numbers.
TEST(Preprocessor, MarkedSinkMarkersAndNewlineRuns) {
  Preprocessor_SourceFiles s;
  Preprocessor_SourceFiles_init(&s);
  ASSERT_GT(Preprocessor_SourceFiles_addFile(&s, "imm<a.c>:x", -1, SOURCES_REPORT), 0);
  SourceFile *top = Preprocessor_SourceFiles_top(&s);
  Buf out = Buf_empty, line = Buf_empty;
  // The state carries the last name and line from one step to the next, so the order of the steps
  // matters.
  SinkState st = {&s, &out, Buf_empty, 0};
  struct { const char *name; int32_t n; const char *marker; } steps[] = {
      {"a.c", 1, "#line 1 \"a.c\"\n"},
      {"a.c", 2, ""},
      {"a.c", 4, "\n"},
      {"a.c", 12, "\n\n\n\n\n\n\n"},
      {"a.c", 21, "#line 21\n"},
      {"a.c", 21, "#line 21\n"},
      {"a.c", 5, "#line 5\n"},
      {"b.h", 1, "#line 1 \"b.h\"\n"},
      {"b.hh", 2, "#line 2 \"b.hh\"\n"},
      {"a.c", 3, "#line 3 \"a.c\"\n"},
      {"", 4, "#line 4 \"\"\n"},
      {"", 9, "\n\n\n\n"},
  };
  for (auto &step : steps) {
    // The position is written straight into the top source, where the sink reads it. Clearing out
    // leaves just this step's marker and line to compare.
    Buf_setLen(&top->name, 0);
    Buf_append(&top->name, step.name, -1);
    top->line = step.n;
    Buf_setLen(&out, 0);
    Buf_setLen(&line, 0);
    Buf_append(&line, "L\n", -1);
    Preprocessor_sinkMarked(&st, &line, &s);
    EXPECT_EQ(std::string(step.marker) + "L\n", std::string(out, (size_t)Buf_len(out)))
        << step.name << ":" << step.n;
  }
  Buf_free4(&out, &line, &st.lastName, nullptr);
  Preprocessor_SourceFiles_free(&s);
}

TEST(Preprocessor, AnEmptyNameNeverGetsTheFullMarkerFirst) {
  EXPECT_EQ("a\nb\n", run("a\nb\n", PREPRO_MARKED, nullptr, ""));
}

TEST(Preprocessor, PlainSinkDivertsDirectives) {
  std::string err;
  // A line whose first non-blank byte is '#' goes to stderr with its indentation kept; the others
  // pass unchanged.
  EXPECT_EQ("a\n  b\n", run("a\n#pragma x\n  b\n  # y\n", PREPRO_PLAIN, &err));
  EXPECT_EQ("[err] #pragma x\n[err]   # y\n", err);
}

TEST(Preprocessor, OutputIsAppendedAndOtherModesReadNothing) {
  Buf out = Buf_empty;
  Buf_append(&out, "keep|", -1);
  Preprocessor_run(Unit_prepro(), "imm<x>:text\n", -1, PREPRO_PLAIN, &out);
  // Neither a mode value outside the named ones nor the open-only mode may add text, so only the
  // first run shows up behind "keep|".
  Preprocessor_run(Unit_prepro(), "imm<x>:more\n", 12, (PreproMode)3, &out);
  Preprocessor_run(Unit_prepro(), "imm<x>:more\n", 12, PREPRO_OPEN_ONLY, &out);
  EXPECT_STREQ("keep|text\n", out);
  Buf_free(&out);
}

TEST(Preprocessor, EachRunStartsFresh) {
  EXPECT_EQ("1\n", run("#define X 1\nX\n", PREPRO_PLAIN));
  EXPECT_EQ("X\n", run("X\n", PREPRO_PLAIN));
  // The built-in macros are ordinary macros.
  EXPECT_EQ("if    0\nifdef\n", run("ifdef\n#undef ifdef\nifdef\n", PREPRO_PLAIN));
}

TEST(Preprocessor, DirectiveDispatch) {
  // Several cases come in contrasting pairs. #defineX fixes V as 3 at once, so it survives #undef
  // N, while #define stores the body as written and U ends as N. MK shows that a directive
  // produced by a rewrite is carried out. #undefx takes away only the newest F, so F(1) gives A
  // again.
  struct { const char *in, *out, *err; } cases[] = {
      {"#define X 1\nX\n", "1\n", ""},
      // A blank after '#': no directive of the table, so the line is left over.
      {"# define X 1\nX\n", "X\n", "[err] # define X 1\n"},
      {"#define X 1\n#undef X\nX\n", "X\n", ""},
      {"#define MK #define Y 2\nMK\nY\n", "2\n", ""},
      {"#define N 3\n#defineX V N\n#undef N\nV\n", "3\n", ""},
      // defineX expands the whole line, the name included.
      {"#define NAME W\n#defineX NAME 5\nW\nNAME\n", "5\n5\n", ""},
      {"#define V N\n#define N 3\n#define U V\n#undef N\nU\n", "N\n", ""},
      {"#typedDef F(Int:, v) i v\n#typedDefX G(Int:, v) F(v)\nG(Int:1)\n", "i Int:1\n", ""},
      {"#define F(a) A\n#define F(a) B\n#undefx F(1)\nF(1)\n", "A\n", ""},
      {"#define X 1\n#ifdef X\nyes\n#else\nno\n#endif\n", "yes\n", ""},
      {"#ifndef X\nyes\n#endif\n", "yes\n", ""},
      {"#if 0\n#define X 1\n#endif\nX\n", "X\n", ""},
      {"#if 0\n#include \"missing\"\n#endif\nz\n", "z\n", ""},
      // Only directive words written as such count, not macros giving them.
      {"#define LN line\n#LN 40\n", "", "[err] #LN 40\n"},
      {"#include <stdio.h>\n", "", "[err] #include <stdio.h>\n"},
  };
  for (auto &c : cases) {
    std::string err;
    EXPECT_EQ(c.out, run(c.in, PREPRO_PLAIN, &err)) << c.in;
    EXPECT_EQ(c.err, err) << c.in;
  }
}

TEST(Preprocessor, ContinuationLines) {
  EXPECT_EQ("#line 2 \"t.c\"\na b\nc\n", run("a \\\nb\nc\n", PREPRO_MARKED));
  EXPECT_EQ("#line 3 \"t.c\"\na bc\n", run("a \\\nb\\\nc\n", PREPRO_MARKED));
  // A joined directive is one directive.
  EXPECT_EQ("12\n", run("#define X 1\\\n2\nX\n", PREPRO_PLAIN));
  // At the very end the line keeps the position of the source it came from.
  EXPECT_EQ("#line 1 \"t.c\"\nx\ntail 2 \"t.c\" ",
            run("x\ntail __LINE__ __FILE__ \\\n", PREPRO_MARKED));
}

TEST(Preprocessor, RewriteBudgetIsSharedByTheLinesOfOneExpansion) {
  // 64 rewrites in all: one for M, 63 for the first B; the second B comes
  // out of the same pending text and gets none.
  std::string out = run("#define B B+\n#define M [^B\nB^]\nM\nB\n", PREPRO_PLAIN);
  // The last B is read from the source after the pending text is used up, so it has a full 64
  // rewrites of its own.
  EXPECT_EQ("B" + std::string(63, '+') + "\nB\nB" + std::string(64, '+') + "\n", out);
}

TEST(Preprocessor, TheBudgetAlsoStopsDirectiveRewrites) {
  std::string err;
  // The word if rewrites into itself until the budget is spent, and the line is then left over
  // instead of opening a skipped region.
  run("#define if if\n#if 0\nx\n", PREPRO_PLAIN, &err);
  EXPECT_EQ("[err] #if 0\n", err);
}

TEST(Preprocessor, SkippedRegionsStillExpand) {
  // The call in the skipped region already takes the value 0 from the counter, so the one after it
  // gives 1.
  EXPECT_EQ("1\n", run("#if 0\ndefEnum(0)\n#endif\ndefEnum(0)\n", PREPRO_PLAIN));
}

// Long runs of rewritten lines must not make the pending text grow.
TEST(Preprocessor, PendingTextStaysSmall) {
  std::string text = "#define M(a) [^a\na a^]\n";
  for (int i = 0; i < 20000; i++) text += "M(x)\n";
  std::string spec = "imm<t>:" + text;
  // The preprocessor is set up by hand here because the check needs its pending buffer, which has
  // to be read before Preprocessor_free().
  Preprocessor P;
  Preprocessor_init(&P, Unit_prepro());
  Buf out = Buf_empty;
  SinkState st = {&P.sources, &out, Buf_empty, 0};
  P.sink = Preprocessor_sinkPlain;
  P.sinkData = &st;
  Preprocessor_SourceFiles_addFile(&P.sources, spec.data(), (int32_t)spec.size(), SOURCES_REPORT);
  Preprocessor_processLines(&P);
  // The capacity is checked because the length at the end would say nothing about a peak on the
  // way. Each M(x) gives "x\nx x\n", 6 bytes, hence the total below.
  EXPECT_LT(Buf_cap(P.sources.pending), 256);
  EXPECT_EQ(20000 * 6, Buf_len(out));
  Preprocessor_free(&P);
  Buf_free(&out);
}

struct Recorded {
  std::vector<std::string> includes, lines;
};

// The text begins right after the directive word, so text[1] is the first letter behind the blank.
// Returning 1 for "yes" marks the line as dealt with; 0 for "no" lets it go on to the sink.
int32_t recordInclude(void *data, const char *text, const char *end, Preprocessor_SourceFiles *) {
  ((Recorded *)data)->includes.push_back(std::string(text, (size_t)(end - text)));
  return text[1] == 'y';
}

void recordLine(void *data, Buf *line, Preprocessor_SourceFiles *) {
  ((Recorded *)data)->lines.push_back(std::string(*line, (size_t)Buf_len(*line)));
}

TEST(Preprocessor, HooksReceiveTheirData) {
  Preprocessor P;
  Preprocessor_init(&P, Unit_prepro());
  Recorded rec;
  P.includeHook = recordInclude;
  // Both hooks get the same Recorded object, each through its own data pointer.
  P.includeData = &rec;
  P.sink = recordLine;
  P.sinkData = &rec;
  Preprocessor_SourceFiles_addFile(&P.sources, "imm<t>:#include yes\n#include no\nend", -1, SOURCES_REPORT);
  Preprocessor_processLines(&P);
  Preprocessor_free(&P);
  // Both includes reach the hook, but only the refused one reaches the sink, whole and with its
  // '#'. The strings are copies, so they can be compared after the preprocessor is freed.
  EXPECT_EQ((std::vector<std::string>{" yes\n", " no\n"}), rec.includes);
  EXPECT_EQ((std::vector<std::string>{"#include no\n", "end"}), rec.lines);
}

}  // namespace
