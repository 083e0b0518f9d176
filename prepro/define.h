// Macro definitions: the rest of a #define, #defineX, #typedDef or
// #typedDefX line (and, for a body bracketed by "[^" and "^]", the lines
// that follow) becomes a stored definition with parameter markers.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/arg_list.h"
#include "lex/lexer.h"
#include "prepro/macro_table.h"
#include "prepro/source_files.h"

// A parameter i stands in a stored body as the two bytes MARK_BASE and
// MARK_BASE + i, so MARK_BASE plus the number of list entries may not pass
// MARK_LIMIT.
enum { MARK_BASE = 1, MARK_LIMIT = 256 };
enum { DEFINE_PLAIN = 0, DEFINE_TYPED = 1 };

// lex stands right after the directive word of line. sources supplies the
// further lines of a bracketed body (none for a self-contained text).
void Preprocessor_define1(int kind, Lexer *lex, Buf *line, Preprocessor_SourceFiles *sources,
                          Buf *args, Buf *body, Buf *scratch, MacroTable *macros, int markBase,
                          MacroTable *patterns);
// Defines from a complete one-line text that starts with the name.
void Preprocessor_defineText(int kind, const char *text, Lexer *lex, MacroTable *macros,
                             int markBase, MacroTable *patterns);
void Preprocessor_markParams(Buf *body, const ArgList_Item *names, int32_t count, int32_t stride,
                             int markBase, Lexer *lex);
void Preprocessor_markParamsRaw(Buf *body, const ArgList_Item *names, int32_t count, int32_t stride,
                                int markBase, Buf *scratch);
// count is -1 for a definition without parentheses; patterns and
// patternItems are none for plain definitions.
void Preprocessor_addDefinition(MacroTable *macros, const char *name, int32_t nameLen, Buf body,
                                int32_t count, MacroTable *patterns, const ArgList_Item *patternItems,
                                Lexer *lex, Buf *scratch);
Pattern *Pattern_intern(MacroTable *patterns, const char *text, int32_t len, Lexer *lex,
                        Buf *scratch);
