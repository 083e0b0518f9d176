// The assembler's problems as diagnostics in the user's source: each one
// is traced from the item text back through the preprocessor's line map to
// a source line and column, and worded from what the header defines.
#pragma once
#include <cstdint>

#include "asm/assembler.h"
#include "base/diag.h"
#include "prepro/line_map.h"

// Answers, for count zero-terminated names stored one after another,
// whether the header defines each as a macro (result[i] set to 1 or 0).
typedef void (*AsmReport_Defines)(void *data, const char *names, int32_t count,
                                  uint8_t *result);

struct AsmReportInput {
  const char *text;  // the item text the passes read
  int32_t textLen;
  const PreproLineMap *map;  // where each line of text came from
  // Label names from number 2 on, each followed by a zero byte.
  const char *labelNames;
  int32_t labelNamesLen;
  // The wrapper's lines that come from the user's source are reported with
  // this name and their line number less lineOffset.
  const char *fileName;
  int32_t fileNameLen;
  int32_t wrapSource;  // the wrapper's index among the map's sources
  int32_t lineOffset;
  AsmReport_Defines defines;
  void *definesData;
};

// The answers of x86asm.h, found as the preprocessor finds it with the
// PreproSettings given as data: it is read once more, followed by a line
// "defined(NAME)" for each name.
void AsmReport_x86asmDefines(void *settings, const char *names, int32_t count, uint8_t *result);

enum { ASM_REPORT_MAX = 100 };  // problems shown; a note counts the rest

// Reports every problem of the assembler's last pass through d, in order.
void AsmReport_problems(Diag *d, const Assembler *as, const AsmReportInput *in);
