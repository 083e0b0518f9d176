// One expansion step over a line: the first `defined`, `definedx(` or macro
// call from the left is replaced, and the caller reads the line again.
// Definition selection by argument count and argument prefixes also serves
// #undefx; #undef removes a whole macro.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/arg_list.h"
#include "lex/lexer.h"
#include "prepro/line_edit.h"
#include "prepro/macro_table.h"

// Returns 1 when the line was changed, 0 when it was left as it was.
int Preprocessor_expand(Lexer *lex, Lexer *argLex, Buf *line, MacroTable *macros, Buf *args,
                        Buf *work, int markBase);
// lx's current token is the name at name (lx->len its length) and lx->end
// the end of the line. Lookup mode (remove 0): the selected body, with the
// call span through *span and the call's arguments left in *args (none
// when the selected definition takes no argument list). Removal mode:
// removes the selected definition and returns none.
const Buf *Preprocessor_findDefinition(MacroTable *macros, const char *name, Lexer *lx,
                                       Buf *args, int remove, int32_t *span);
bool MacroDef_matches(const MacroDef *def, const ArgList_Item *items, int32_t count);
// Copies body into work with every marker replaced by its argument. A
// marker naming no argument inserts nothing; a marker byte at the very end
// is copied as it is.
void Preprocessor_substitute(Buf body, const ArgList_Item *items, int32_t count, Buf *work,
                             int markBase);
// lex stands after the word undef.
void Preprocessor_undef(Lexer *lex, MacroTable *macros);
