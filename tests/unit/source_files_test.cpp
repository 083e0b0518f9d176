// The source stack: specifications, file reading, line cutting, pending
// text, #include and #line, and loadText.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "prepro/source_files.h"
#include "unit_support.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh folder of its own.
class SourceFiles : public testing::Test {
 protected:
  // The folder the test works in, and the working directory to go back to once it is done.
  fs::path dir, saved;
  Preprocessor_SourceFiles s;
  Buf line = Buf_empty;

  void SetUp() override {
    saved = fs::current_path();
    // The random number keeps two processes running the same test apart, and the test name keeps
    // tests of one process apart.
    dir = fs::temp_directory_path() /
          ("orka_src_" + std::to_string(std::random_device{}()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Relative names in the tests, such as "main.c", resolve against this folder from here on.
    fs::current_path(dir);
    Preprocessor_SourceFiles_init(&s);
  }
  void TearDown() override {
    Preprocessor_SourceFiles_free(&s);
    Buf_free(&line);
    // The working directory goes back first, because removing the folder a process stands in fails
    // on some platforms.
    fs::current_path(saved);
    fs::remove_all(dir);
  }
  // Binary mode puts "\r\n" on disk byte for byte, which the carriage return tests depend on. The
  // stream is a temporary, so the file is flushed and closed when the statement ends and can be
  // read at once.
  void write(const std::string &name, const std::string &text) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  // Pushes a source and passes on the result: above zero when it was pushed, 0 for an empty text,
  // -1 when it could not be opened. SOURCES_REPORT sends a refusal to stderr, which the tests
  // capture.
  int32_t add(const std::string &spec) {
    return Preprocessor_SourceFiles_addFile(&s, spec.data(), (int32_t)spec.size(), SOURCES_REPORT);
  }
  // Reads every remaining line as "name:line:text|".
  std::string readAll() {
    std::string r;
    for (;;) {
      // The line is read before the top is asked for, because reading may pop an exhausted source.
      // Asking first would pair the line with the name and number of the wrong source.
      Preprocessor_SourceFiles_readLine(&s, &line);
      if (Buf_len(line) == 0) return r;
      SourceFile *top = Preprocessor_SourceFiles_top(&s);
      r += std::string(top->name, (size_t)Buf_len(top->name)) + ":" + std::to_string(top->line) +
           ":" + std::string(line, (size_t)Buf_len(line)) + "|";
    }
  }
  std::string next() {
    Preprocessor_SourceFiles_readLine(&s, &line);
    return std::string(line, (size_t)Buf_len(line));
  }
  // Hands over what follows the directive's word. The result is 1 when the form is recognised,
  // even if no file could be opened, and 0 when it is declined.
  int32_t include(const std::string &text) {
    return Preprocessor_SourceFiles_include(nullptr, text.data(), text.data() + text.size(), &s);
  }
};

// The buffer is shared by the cases, so the last one also shows that old content is replaced:
// after "no newline" an empty range must leave length 0. For "ab\ncd" the line is "ab\n" and the
// returned position is 3 bytes in, at 'c'.
TEST_F(SourceFiles, CutLineKeepsTheNewline) {
  struct { const char *in; const char *first; } cases[] = {
      {"ab\ncd", "ab\n"}, {"\nx", "\n"}, {"no newline", "no newline"}, {"", ""},
  };
  for (auto &c : cases) {
    const char *end = c.in + std::strlen(c.in);
    const char *after = cutLine(&line, c.in, end);
    EXPECT_EQ(c.first, std::string(line, (size_t)Buf_len(line))) << c.in;
    EXPECT_EQ(0, line[Buf_len(line)]);
    EXPECT_EQ(c.in + std::strlen(c.first), after);
  }
}

// A carriage return goes wherever it stands, not just before a newline: "b\rc" becomes "bc". Ten
// bytes hold five of them, so five are reported removed and five are left, and a second pass finds
// none.
TEST_F(SourceFiles, StripCRRemovesEveryCarriageReturn) {
  Buf b = Buf_empty;
  Buf_append(&b, "a\r\nb\rc\r\r\n\r", -1);
  EXPECT_EQ(5, stripCR(&b));
  EXPECT_STREQ("a\nbc\n", b);
  EXPECT_EQ(5, Buf_len(b));
  EXPECT_EQ(0, stripCR(&b));
  Buf_free(&b);
}

TEST_F(SourceFiles, ReadFileAppendsAndFitsTheStorage) {
  // Three mebibytes plus 17 bytes, so the size is no round number of blocks and a short last read
  // has to be handled too.
  std::string big(3 * 1048576 + 17, 'x');
  write("big", big);
  write("empty", "");
  Buf b = Buf_empty;
  Buf_append(&b, "head:", -1);
  // The result counts the bytes read from the file, while the length also covers the 5 bytes of
  // "head:" already there. The capacity is the length plus one byte for the closing zero.
  EXPECT_EQ((int32_t)big.size(), Buf_readFile(&b, "big"));
  EXPECT_EQ((int32_t)big.size() + 5, Buf_len(b));
  EXPECT_EQ(Buf_len(b) + 1, Buf_cap(b));
  EXPECT_EQ(0, b[Buf_len(b)]);
  EXPECT_EQ("head:xx", std::string(b, 7));
  // A file that cannot be opened gives -1, which keeps it apart from an empty file, whose result
  // is 0.
  EXPECT_EQ(-1, Buf_readFile(&b, "missing"));
  Buf_free(&b);
  b = Buf_empty;
  EXPECT_EQ(0, Buf_readFile(&b, "empty"));
  EXPECT_EQ(0, Buf_len(b));
  Buf_free(&b);
}

// The result is the length of the text after conversion. The inline form decodes escapes, so the
// four characters a\nb become 3 bytes, while the imm form keeps them raw and counts 5. The first
// ">:" ends an imm name, which leaves "b>:c" as text. The file has 10 bytes on disk and 8 without
// its carriage returns.
TEST_F(SourceFiles, Specifications) {
  write("crlf.c", "one\r\ntwo\r\n");
  struct { const char *spec; int32_t result; const char *name, *text; } cases[] = {
      {"inline:a\\nb", 3, "inline:a\\nb", "a\nb"},
      {"imm<sys>:x\\n y", 5, "sys", "x\\n y"},
      {"imm<a>:b>:c", 4, "a", "b>:c"},
      {"imm<>:z", 1, "", "z"},
      {"crlf.c", 8, "crlf.c", "one\ntwo\n"},
      {"imm<x>", -1, nullptr, nullptr},
      {"imm<x>z", -1, nullptr, nullptr},
      {"missing.c", -1, nullptr, nullptr},
      {"inline:", 0, nullptr, nullptr},
      {"imm<x>:", 0, nullptr, nullptr},
  };
  for (auto &c : cases) {
    SourceFile sf;
    int32_t r = SourceFile_open(&sf, c.spec, (int32_t)std::strlen(c.spec));
    EXPECT_EQ(c.result, r) << c.spec;
    // Rows without a name are refused specifications, where the result alone is compared: -1 for a
    // malformed or missing source, 0 for an empty text.
    if (c.name) {
      EXPECT_EQ(c.name, std::string(sf.name, (size_t)Buf_len(sf.name))) << c.spec;
      EXPECT_EQ(c.text, std::string(sf.text, (size_t)Buf_len(sf.text))) << c.spec;
      EXPECT_EQ(sf.text, sf.pos);
      EXPECT_EQ(0, sf.line);
    }
    // This runs after a refused open as well, so SourceFile_open must leave the structure fit to
    // be freed on each of its paths.
    SourceFile_free(&sf);
  }
  // The count bounds the source text: the ">:" must lie inside it.
  SourceFile sf;
  // Six bytes cover "imm<x>" and end before the colon, so the form is incomplete although the
  // colon follows in memory.
  EXPECT_EQ(-1, SourceFile_open(&sf, "imm<x>:text", 6));
  SourceFile_free(&sf);
}

TEST_F(SourceFiles, RefusedSourcesAreReportedAndNotPushed) {
  write("empty.c", "");
  for (const char *spec : {"missing.c", "empty.c", "inline:", "imm<x>"}) {
    testing::internal::CaptureStderr();
    // The missing file and the malformed form give -1 and the two empty texts give 0, so the test
    // is for not above zero. All four share one message, with the specification as it was given.
    EXPECT_LE(add(spec), 0);
    EXPECT_EQ(std::string("Preprocessor_SourceFiles_addFile: fopen error: path=\"") + spec + "\"\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(nullptr, Preprocessor_SourceFiles_top(&s));
  }
  // Without SOURCES_REPORT nothing is written.
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, Preprocessor_SourceFiles_addFile(&s, "missing.c", -1, 0));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(SourceFiles, LinesAreNumberedAndSourcesPopWhenExhausted) {
  write("main.c", "m1\nm2\n");
  write("inc.h", "i1\ni2");  // last line without a newline
  add("main.c");
  EXPECT_EQ("m1\n", next());
  add("inc.h");
  EXPECT_EQ("inc.h:1:i1\n|inc.h:2:i2|main.c:2:m2\n|", readAll());
  EXPECT_EQ(nullptr, Preprocessor_SourceFiles_top(&s));
  // After the end the position of the last source is still known.
  const char *name;
  int32_t len;
  EXPECT_EQ(2, Preprocessor_SourceFiles_current(&s, &name, &len));
  EXPECT_EQ("main.c", std::string(name, (size_t)len));
  // Reading past the end again is allowed and gives an empty line once more.
  EXPECT_EQ("", next());
}

TEST_F(SourceFiles, PendingTextComesFirstAndIsNotCounted) {
  add("inline:a\\nb\\n");
  EXPECT_EQ("a\n", next());
  EXPECT_FALSE(Preprocessor_SourceFiles_hasPending(&s));
  Preprocessor_SourceFiles_pushBack(&s, "p1\np2", 5);
  EXPECT_TRUE(Preprocessor_SourceFiles_hasPending(&s));
  EXPECT_EQ("inline:a\\nb\\n:1:p1\n|inline:a\\nb\\n:1:p2|inline:a\\nb\\n:2:b\n|", readAll());
}

// Text pushed back is read before the unread rest of the pending text,
// whether it fits in the part already read or not.
TEST_F(SourceFiles, PushBackGoesInFrontOfTheUnreadPendingText) {
  add("inline:src");
  // The first two reads use up 8 of these 14 bytes. The 2 bytes pushed next fit into that space,
  // while the 201 bytes pushed later do not, so both ways of inserting in front of "three\n" are
  // run.
  Preprocessor_SourceFiles_pushBack(&s, "one\ntwo\nthree\n", 14);
  EXPECT_EQ("one\n", next());
  EXPECT_EQ("two\n", next());
  Preprocessor_SourceFiles_pushBack(&s, "2\n", 2);  // fits in what was read
  EXPECT_EQ("2\n", next());
  std::string longer = std::string(200, 'x') + "\n";
  Preprocessor_SourceFiles_pushBack(&s, longer.data(), (int32_t)longer.size());
  EXPECT_EQ(longer, next());
  EXPECT_EQ("three\n", next());
  EXPECT_FALSE(Preprocessor_SourceFiles_hasPending(&s));
  EXPECT_EQ("src", next());
  // Once everything pending is read it starts afresh and does not grow.
  int32_t cap = Buf_cap(s.pending);
  for (int i = 0; i < 100; i++) {
    Preprocessor_SourceFiles_pushBack(&s, longer.data(), (int32_t)longer.size());
    EXPECT_EQ(longer, next());
    EXPECT_EQ("", next());
  }
  EXPECT_EQ(cap, Buf_cap(s.pending));
}

// Angle brackets around a name ending in .h are declined, even for the bare ".h", while <foo> is
// opened like a quoted name. A name with no delimiters is declined, and words after the closing
// quote are ignored. A declined form must push nothing, or "base" would not be the next line after
// a later include.
TEST_F(SourceFiles, IncludeForms) {
  write("foo", "foo text\n");
  write("foo.h", "foo.h text\n");
  add("inline:base");
  struct { const char *text; int32_t result; const char *line; } cases[] = {
      {" <stdio.h>\n", 0, nullptr},
      {" <.h>\n", 0, nullptr},
      {"  <foo>\n", 1, "foo text\n"},
      {" \"foo.h\"\n", 1, "foo.h text\n"},
      {"\t\"foo.h\" trailing words\n", 1, "foo.h text\n"},
      {" foo.h\n", 0, nullptr},
      {"\n", 0, nullptr},
  };
  for (auto &c : cases) {
    EXPECT_EQ(c.result, include(c.text)) << c.text;
    if (c.line) {
      EXPECT_EQ(c.line, next()) << c.text;
      EXPECT_EQ("base", next()) << c.text;  // then the includer goes on
      // The old base text has just been read to its end, so the next case needs a new one to
      // return to.
      add("inline:base");
    }
  }
}

// The directive counts as taken although nothing opens, so the result stays 1 and the depth stays
// at the one base source. Without a closing quote the name runs to the end of the text, newline
// included, which is why the second message breaks before its last quote.
TEST_F(SourceFiles, IncludeOfAMissingFileIsTakenAndReported) {
  add("inline:base");
  testing::internal::CaptureStderr();
  EXPECT_EQ(1, include(" \"nothere.h\"\n"));
  EXPECT_EQ(1, include(" \"unclosed\n"));
  EXPECT_EQ(
      "Preprocessor_SourceFiles_addFile: fopen error: path=\"nothere.h\"\n"
      "Preprocessor_SourceFiles_addFile: fopen error: path=\"unclosed\n\"\n",
      testing::internal::GetCapturedStderr());
  EXPECT_EQ(1, Preprocessor_SourceFiles_depth(&s));
}

TEST_F(SourceFiles, IncludeFallsBackToTheSearchDirectories) {
  write("first/only1.h", "from first\n");
  write("second/only1.h", "shadowed\n");
  write("second/only2.h", "from second\n");
  write("here.h", "from cwd\n");
  write("first/here.h", "shadowed\n");
  add("inline:base");
  // Without settings nothing is searched.
  testing::internal::CaptureStderr();
  EXPECT_EQ(1, include(" \"only1.h\""));
  EXPECT_EQ("Preprocessor_SourceFiles_addFile: fopen error: path=\"only1.h\"\n",
            testing::internal::GetCapturedStderr());
  PreproSettings settings;
  PreproSettings_init(&settings, Unit_tables());
  // The folders are searched in the order they were added, so first/only1.h wins over
  // second/only1.h. The working directory comes before both, as here.h shows.
  PreproSettings_addSearchDir(&settings, (dir / "first").string().c_str());
  PreproSettings_addSearchDir(&settings, (dir / "second").string().c_str());
  s.settings = &settings;
  struct { const char *inc, *line; } cases[] = {
      {" \"only1.h\"", "from first\n"},
      {" <only2.h>x", nullptr},  // .h between angle brackets is declined
      {" \"only2.h\"", "from second\n"},
      {" \"here.h\"", "from cwd\n"},
  };
  for (auto &c : cases) {
    int32_t r = include(c.inc);
    if (!c.line) {
      EXPECT_EQ(0, r);
      continue;
    }
    EXPECT_EQ(1, r);
    EXPECT_EQ(c.line, next()) << c.inc;
    SourceFile *top = Preprocessor_SourceFiles_top(&s);
    std::string name(top->name, (size_t)Buf_len(top->name));
    // Position 2 skips the blank and the opening quote. The source is named "only1.h" and not by
    // the path it was found under.
    EXPECT_EQ(std::string(c.inc).substr(2, name.size()), name);  // the name as written
    // Reading on pops the included source, so the next case does not start on top of it.
    next();
  }
  // A name found nowhere is reported under the name as written.
  testing::internal::CaptureStderr();
  include(" \"nowhere.h\"");
  EXPECT_EQ("Preprocessor_SourceFiles_addFile: fopen error: path=\"nowhere.h\"\n",
            testing::internal::GetCapturedStderr());
  // The main source is never searched.
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, add("only1.h"));
  testing::internal::GetCapturedStderr();
  // The settings are local to this test, so the stack lets go of them before they are freed.
  s.settings = nullptr;
  PreproSettings_free(&settings);
}

// The file does not include itself: the depth comes from pushing it again and again without
// reading. The first push lies outside the count, so the final depth is one above the number
// accepted. The refused pushes after that repeat the message, and the test looks at the first.
TEST_F(SourceFiles, IncludeNestingIsBounded) {
  write("self.h", "x\n");
  add("self.h");
  testing::internal::CaptureStderr();
  int accepted = 0;
  for (int i = 0; i < 250; i++) accepted += add("self.h") > 0;
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SOURCES_MAX_NESTING, accepted);
  EXPECT_EQ(SOURCES_MAX_NESTING + 1, Preprocessor_SourceFiles_depth(&s));
  EXPECT_EQ(0u, err.find("Preprocessor_SourceFiles_addFile: include nesting too deep: path=\"self.h\"\n"));
}

// The directive numbers the line that follows it, so one less is stored and reading adds it back:
// 10 is stored as 9, 0x10 as 15 and octal 010 as 7. The cases share one source and their order
// matters, because a directive without a name keeps the current one: the last row still sees "q".
TEST_F(SourceFiles, LineDirective) {
  add("inline:a\\nb\\nc\\nd\\n");
  struct { const char *args; int32_t line; const char *name; } cases[] = {
      {" 10", 9, "inline:a\\nb\\nc\\nd\\n"},
      {" 0x10 \"x.c\"", 15, "x.c"},
      {" 010 \"\"", 7, ""},
      {" word \"y.c", -1, "y."},  // a non-number reads as 0; the last byte is dropped
      {" 20 \"q\" more", 19, "q"},
      {" 2147483647", 2147483646, "q"},
  };
  for (auto &c : cases) {
    Lexer lx = Unit_lexer();
    Lexer_set(&lx, c.args, c.args + std::strlen(c.args));
    Preprocessor_SourceFiles_setLine(&s, &lx);
    SourceFile *top = Preprocessor_SourceFiles_top(&s);
    EXPECT_EQ(c.line, top->line) << c.args;
    EXPECT_EQ(c.name, std::string(top->name, (size_t)Buf_len(top->name))) << c.args;
  }
  Preprocessor_SourceFiles_top(&s)->line = 9;
  next();
  EXPECT_EQ(10, Preprocessor_SourceFiles_top(&s)->line);
}

// Quotes around the specification and a "file:" prefix are dropped first, so "file:inline:x" is
// still an inline text. Escapes are decoded in inline text unless LOAD_KEEP_INLINE is set, and in
// file text when LOAD_DECODE_FILE is set. LOAD_INLINE takes a specification without a prefix as
// the text itself.
TEST_F(SourceFiles, LoadText) {
  const int KEEP = LOAD_KEEP_STORAGE;
  write("t.txt", "l1\r\nl2\\n\r\n");
  struct { const char *spec; int flags; const char *text; } cases[] = {
      {"t.txt", KEEP | LOAD_STRIP_CR, "l1\nl2\\n\n"},
      {"\"t.txt\"", KEEP | LOAD_STRIP_CR, "l1\nl2\\n\n"},
      {"file:t.txt", KEEP, "l1\r\nl2\\n\r\n"},
      {"t.txt", KEEP | LOAD_DECODE_FILE, "l1\r\nl2\n\r\n"},
      {"inline:a\\tb", KEEP | LOAD_STRIP_CR, "a\tb"},
      {"\"inline:a\\tb\"", KEEP | LOAD_STRIP_CR, "a\tb"},
      {"file:inline:x", KEEP | LOAD_STRIP_CR, "x"},
      {"a\\tb", KEEP | LOAD_STRIP_CR | LOAD_INLINE, "a\tb"},
      {"a\\tb", KEEP | LOAD_INLINE | LOAD_KEEP_INLINE, "a\\tb"},
  };
  for (auto &c : cases) {
    Buf b = Buf_empty;
    // Earlier content must be replaced, not appended to.
    Buf_append(&b, "old content", -1);
    loadText(&b, c.spec, c.flags);
    EXPECT_EQ(c.text, std::string(b, (size_t)Buf_len(b))) << c.spec << " " << c.flags;
    EXPECT_EQ(0, b[Buf_len(b)]);
    Buf_free(&b);
  }
}

TEST_F(SourceFiles, LoadTextOfAMissingFileStops) {
  Buf b = Buf_empty;
  // The call ends the process, so the test library runs it in a child and the buffer here stays
  // empty. The message gives the path without the quotes and the "file:" prefix.
  EXPECT_EXIT(loadText(&b, "\"file:nothere.s\"", LOAD_KEEP_STORAGE | LOAD_STRIP_CR), testing::ExitedWithCode(1),
              "^fopen error: nothere.s\n$");
}

TEST_F(SourceFiles, LoadTextOfAnEmptyTextStops) {
  write("empty.s", "");
  Buf b = Buf_empty;
  EXPECT_EXIT(loadText(&b, "file:empty.s", LOAD_KEEP_STORAGE | LOAD_STRIP_CR), testing::ExitedWithCode(1),
              "^fopen error: empty.s\n$");
  // An empty inline text stops the program as an empty file does, but here the prefix stays in the
  // message.
  EXPECT_EXIT(loadText(&b, "inline:", LOAD_KEEP_STORAGE | LOAD_STRIP_CR), testing::ExitedWithCode(1),
              "^fopen error: inline:\n$");
}

}  // namespace
