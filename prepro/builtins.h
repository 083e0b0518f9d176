// The in-line built-in forms: token pasting, __FILE__, __LINE__,
// defRight(, defEnum(, the call sugar and the comma clean-up.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "base/text.h"
#include "lex/arg_list.h"
#include "lex/lexer.h"

// defEnum( indexes above this leave the form alone instead of allocating.
enum { DEFENUM_MAX_INDEX = 1000000 };

// The spellings of the list forms, their "(" included, and what the call
// sugar puts in place of ".(".
constexpr Text_Spelling FORM_DEFRIGHT = Text_spelling("defRight(");
constexpr Text_Spelling FORM_DEFENUM = Text_spelling("defEnum(");
constexpr Text_Spelling CALL_SUGAR = Text_spelling("(_a, ");

// One pass of the forms over *line, scanned with lex. name/nameLen and
// lineNo describe the current source. counters is the Buf of signed 32-bit
// defEnum counters. Returns 1 when the line was changed, 0 otherwise.
// The bytes that pasting takes away with a "##": every byte whose value,
// taken as a signed byte, is at most 0x20.
inline bool Preprocessor_isPasteBlank(char c) { return (signed char)c <= 0x20; }
// strtol with base 0 over an argument, clamped to the 32-bit range as a
// 32-bit long would clamp it.
int64_t Preprocessor_readInteger(const ArgList_Item &item, Buf *scratch);
// Counter n of a defEnum( counter array, extended with zero counters up to
// it.
int32_t *Preprocessor_counterAt(Buf *counters, int64_t n);

int Preprocessor_builtins(Lexer *lex, Buf *line, const char *name, int32_t nameLen,
                          int32_t lineNo, Buf *scratch, Buf *counters);
