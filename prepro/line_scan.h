// The tokens of the line that the line loop is rewriting, kept from one pass
// to the next, so that a pass after a rewrite goes on from where the rewrite
// happened instead of reading the whole line again.
//
// A pass of the built-in forms or of the expansion step reads the line's
// tokens from the left and acts on the first that asks for it. After a
// rewrite the text before it is unchanged, and so are the tokens there,
// except those whose reading looked at a byte the rewrite changed (a word
// looks at the byte after it, an operator at the bytes that could make it
// longer). Their outcome in a new pass is the one they had, unless it
// depended on tokens further right: a call or a defRight( or defEnum( form
// reads its whole argument list. So each pass notes where the line is known
// to hold nothing for it (its clean index) and the calls and forms before
// that point whose lists it read (with the last token of each list); a
// rewrite lowers the clean index to the first token it may have changed and
// marks the calls and forms whose lists reach that far. The next pass looks
// again at those, in order, and then scans on from the clean index: it
// finds exactly what a scan from the start of the line would find.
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
  bool looked;   // macro has been looked up
  Macro *macro;  // word tokens: the macro of that name, or none
};

// A call or form that a pass looked at without rewriting it, and the index
// of the token that ended its argument list (the token count when the list
// ran to the end of the scan). LINESCAN_AGAIN asks for a new look.
struct LineScan_Open {
  int32_t index;
  int32_t reach;
};
enum { LINESCAN_AGAIN = -1 };

struct LineScan {
  const LexTables *tables;
  int32_t maxOpLen;  // the longest operator the tables hold
  Buf toks;          // LineScan_Token, in line order
  // The token of length zero that ends every scan: the end of the line, an
  // operator byte that no table knows, or a "//" comment that runs to the
  // end. endAt is where it starts, endPos where the lexer then stands.
  int32_t endAt, endPos, endKind;
  uint8_t endCls;
  // The clean indexes of the pasting pass, of the other forms and of the
  // expansion step, with the lists of the latter two (ascending indexes).
  int32_t cleanPaste, cleanForms, cleanExpand;
  Buf forms, calls;
  // For each opening bracket, the index of the bracket that closes the list
  // it opens, or -1 when the list runs to the end; found when a list is
  // first seen to run open, kept until the next change of the line.
  Buf closer;
  bool closerValid;
  Buf fresh;  // scratch: tokens read again after a rewrite
};

void LineScan_init(LineScan *s, const LexTables *tables);
void LineScan_free(LineScan *s);
// Reads the tokens of a line that no pass has looked at yet.
void LineScan_load(LineScan *s, Buf line);
// One pass of the built-in forms over the loaded line, with the contract of
// Preprocessor_builtins; args is scratch for argument lists.
int LineScan_builtins(LineScan *s, Buf *line, const char *name, int32_t nameLen, int32_t lineNo,
                      Buf *scratch, Buf *counters, Buf *args);
// One expansion step over the loaded line, with the contract of
// Preprocessor_expand. The macro table must not change while a line is
// loaded.
int LineScan_expand(LineScan *s, Buf *line, MacroTable *macros, Buf *args, Buf *work,
                    int markBase);
