// The tokens of the line that the line loop is rewriting, kept from one pass
// to the next, so that a pass after a rewrite goes on from where the rewrite
// happened instead of reading the whole line again.
//
// A pass of the built-in forms or of the expansion step reads the line's
// tokens from the left and acts on the first that asks for it. After a
// rewrite, the tokens outside the rewritten part are unchanged, except those
// whose reading looked at a byte the rewrite changed (a word looks at the
// byte after it, an operator at the bytes that could make it longer), which
// are read again with it. What a pass does at an unchanged token is what it
// did before, unless that depended on other tokens: the forms pass looks at
// the kind of the token before (the comma clean-up), and a call or a
// defRight( or defEnum( form reads its whole argument list. So every token
// carries marks of the passes that must look at it again: a token read
// again gets every mark, the token after it the mark of the comma clean-up;
// and each pass keeps the calls or forms it looked at without a rewrite
// with the last token of their lists, so that a change at or before that
// token marks them for a new look. A pass then looks, from the left, only
// at its marked tokens and calls or forms, and finds exactly what a scan of
// the whole line from its start would find.
//
// The tokens after a rewrite are read again only until the reading meets a
// token of the old line at the same place in the unchanged rest, from where
// the old tokens hold. Each word's macro is looked up once for the line.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/arg_list.h"
#include "lex/lexer.h"
#include "prepro/macro_table.h"

struct LineScan_Token {
  int32_t at;  // offset in the line
  int32_t len;
  int32_t kind;
  uint8_t cls;
  uint8_t marks;  // LINESCAN_* bits of the passes that must look again
  // Word tokens: the macro of that name (none: no macro), once looked up;
  // LINESCAN_UNLOOKED until then.
  uint64_t ref;
};

enum : uint64_t { LINESCAN_UNLOOKED = 1 };

// The marks: pasting, the other forms, only the comma clean-up of those
// (the token before changed), the expansion step.
enum : uint8_t {
  LINESCAN_PASTE = 1,
  LINESCAN_FORMS = 2,
  LINESCAN_PAIR = 4,
  LINESCAN_EXPAND = 8,
  LINESCAN_ALL = 15,
};

// A call or form that a pass looked at without rewriting it, and the index
// of the token that ended its argument list (the token count when the list
// ran to the end of the scan). LINESCAN_AGAIN asks for a new look.
struct LineScan_Open {
  int32_t index;
  int32_t reach;
};
enum { LINESCAN_AGAIN = -1 };

// The tokens a pass must look at again all lie in [lo, hi).
struct LineScan_Window {
  int32_t lo, hi;
};
enum { LINESCAN_PASS_PASTE, LINESCAN_PASS_FORMS, LINESCAN_PASS_EXPAND, LINESCAN_PASSES };

// An opening bracket: its offset, and LINESCAN_CLOSED when a later bracket
// closes the list it opens (while the brackets are counted, the position of
// the open bracket below it).
struct LineScan_Opener {
  int32_t at;
  int32_t below;
};
enum { LINESCAN_CLOSED = -2 };

struct LineScan {
  const LexTables *tables;
  const MacroTable *macros;  // where the words of the loaded line are looked up
  int32_t maxOpLen;  // the longest operator the tables hold
  // Bit 1: some three-character operator starts with the byte; bit 4: some
  // four-character one.
  uint8_t opStart[256];
  Buf toks;          // LineScan_Token, in line order
  int32_t count;     // of toks
  // For each pass, the first and last tokens with its mark among those the
  // last reading of tokens made (counted from the first of them).
  LineScan_Window marked[LINESCAN_PASSES];
  // The token of length zero that ends every scan: the end of the line, an
  // operator byte that no table knows, or a "//" comment that runs to the
  // end. endAt is where it starts, endPos where the lexer then stands.
  int32_t endAt, endPos, endKind;
  uint8_t endCls;
  LineScan_Window window[LINESCAN_PASSES];
  // The forms and the calls looked at without a rewrite (ascending
  // indexes); no entry before formsAgain or callsAgain asks for a new look.
  Buf forms, calls;
  int32_t formsAgain, callsAgain;
  // The opening brackets of the line (LineScan_Opener, in line order),
  // found when a list is first seen to run open, kept until the next change
  // of the line other than a comma turned blank.
  Buf closer;
  bool closerValid;
  Buf fresh;  // scratch: tokens read again after a rewrite
  // A rewrite since the line was loaded read or set a defEnum( counter, or
  // wrote the source's name or line number.
  bool impure;
  // The text of the line as it was loaded, kept at its first change.
  bool changed;
  Buf original;
};

void LineScan_init(LineScan *s, const LexTables *tables);
void LineScan_free(LineScan *s);
// True when no pass would change the line: no "##", no form of the forms
// pass, no word that is a macro or a defined form. A quick look, before a
// line is loaded; false may also mean it cannot tell.
bool LineScan_quiet(LineScan *s, Buf line, const MacroTable *macros);
// Reads the tokens of a line that no pass has looked at yet, looking its
// words up in macros, which must not change while the line is loaded.
void LineScan_load(LineScan *s, Buf line, const MacroTable *macros);
// One pass of the built-in forms over the loaded line, with the contract of
// Preprocessor_builtins; args is scratch for argument lists.
int LineScan_builtins(LineScan *s, Buf *line, const char *name, int32_t nameLen, int32_t lineNo,
                      Buf *scratch, Buf *counters, Buf *args);
// One expansion step over the loaded line, with the contract of
// Preprocessor_expand, with the macros the line was loaded with.
int LineScan_expand(LineScan *s, Buf *line, MacroTable *macros, Buf *args, Buf *work,
                    int markBase);
