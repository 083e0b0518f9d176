// The driver's command-line words: numbers, the nearest key to a wrong
// word, and the words that ask for the usage text or the version.
#include <gtest/gtest.h>

#include <string>

#include "driver/args.h"
#include "../e2e/runner.h"

namespace {

TEST(DriverArgs, Numbers) {
  // The whole word must be a number: leading blanks and a sign pass, anything trailing fails. A
  // leading 0 means octal, so 010 passes and 08 does not. The empty word counts as a number.
  struct { const char *value; bool number; } cases[] = {
      {"1", true},     {"0x10", true},   {"-1", true},  {"010", true}, {"", true},
      {" 7", true},    {"+3", true},     {"yes", false}, {"1abc", false}, {"0x", false},
      {"1 ", false},   {"-", false},     {"08", false},
  };
  for (auto &c : cases) EXPECT_EQ(c.number, Args_isNumber(c.value)) << "'" << c.value << "'";
}

TEST(DriverArgs, NearestKey) {
  // Letter case does not count as a difference, or CALC would be four edits away from calc. Text
  // after the colon is no part of the comparison.
  struct { const char *word; const char *nearest; } cases[] = {
      {"scr:x.c", "src:"},      {"CALC:1", "calc:"},  {"calc1", "calc:"},
      {"clng:1", "clang:"},     {"x86asn:1", "x86asm:"}, {"prepo:1", "prepro:"},
      {"--hlep", "--help"},     {"-version", "--version"},
      {"hello", nullptr},       {"", nullptr},        {"q:1", nullptr},
      {"frobnicate:1", nullptr},
  };
  for (auto &c : cases) {
    const char *got = Args_nearest(c.word);
    // A std::string must not be built from a null pointer, so no match is compared as "(none)".
    EXPECT_EQ(std::string(c.nearest ? c.nearest : "(none)"), std::string(got ? got : "(none)"))
        << c.word;
  }
}

TEST(DriverArgs, InformationWords) {
  // Only the exact spelling counts, including its case and dashes.
  struct { const char *word; ArgsInfo info; } cases[] = {
      {"--help", ARGS_HELP},   {"-h", ARGS_HELP},      {"help", ARGS_HELP},
      {"--version", ARGS_VERSION}, {"-help", ARGS_NONE}, {"--help:1", ARGS_NONE},
      {"HELP", ARGS_NONE},     {"version", ARGS_NONE},
  };
  for (auto &c : cases) EXPECT_EQ(c.info, Args_info(c.word)) << c.word;
}

// The three spellings give one text, which names every key the program reads.
TEST(DriverArgs, UsageText) {
  RunResult help = Orka_run({"--help"}, {});
  EXPECT_EQ(0, help.status);
  EXPECT_EQ("", help.err);
  // The two blanks tie the match to an indented entry, not to a key merely mentioned within a
  // sentence.
  for (int32_t i = 0; i < Args_keyCount; i++)
    EXPECT_NE(std::string::npos, help.out.find(std::string("  ") + Args_keys[i].key))
        << Args_keys[i].key;
  for (const char *word : {"-h", "help"}) {
    // The word comes last, yet the output is the help text alone, so the calc request before it
    // prints nothing.
    RunResult r = Orka_run({"calc:1", "src:inline:1", word}, {});
    EXPECT_EQ(0, r.status) << word;
    EXPECT_EQ(help.out, r.out) << word;
    EXPECT_EQ("", r.err) << word;
  }
}

}  // namespace
