// The item loop shared by the calc mode and the clang mode's word loader,
// and the mapping of places in preprocessed text back to the source.
#include "driver/items.h"

#include <cstddef>

#include "lex/calc.h"

struct DriverItemRun {
  const DriverItems *items;
  bool quiet;    // a fault was told since the last separator
  bool faulted;  // a fault was told while the current item was evaluated
};

namespace {

const char leftOver[] = "expected ',' or ';' after an item";

void tell(DriverItemRun *run, const char *at, const char *what) {
  if (run->quiet) return;
  run->quiet = run->faulted = true;
  if (run->items->fault) run->items->fault(run->items->data, at, what);
}

// Tokens the evaluator takes as an operand of its own: words and numbers,
// parentheses, unary operators, string and character literals. Any other
// operator or punctuation byte reads as 0 without an error.
bool startsOperand(const Lexer *lx) {
  int32_t k = lx->kind;
  if (lx->cls == CLS_OP) return k == '+' || k == '-' || k == '!' || k == '~';
  if (lx->cls == CLS_PUNCT) return k == '(' || k == '"' || k == '\'';
  return true;
}

// The evaluator record sits inside the driver; its operand hook reaches
// the running item loop through it. It only watches: every token is still
// handled by the evaluator itself.
int32_t watchOperand(Calc *calc, Lexer *lx, int32_t, const char *tok, int32_t *) {
  Driver *d = (Driver *)((char *)calc - offsetof(Driver, calc) - offsetof(VmCalc, calc));
  if (d->items && lx->len > 0 && !startsOperand(lx)) tell(d->items, tok, "expected an expression");
  return 0;
}

}  // namespace

bool Driver_evalItems(Driver *d, const char *begin, const char *end, const DriverItems *items) {
  Lexer *lx = &d->lexer;
  Calc *calc = &d->calc.calc;
  DriverItemRun run = {items, false, false};
  CalcHook savedHook = calc->operandHook;
  calc->operandHook = watchOperand;
  d->items = &run;
  Lexer_set(lx, begin, end);
  bool afterItem = false, complete = false;
  for (;;) {
    const char *tok = Lexer_next(lx);
    if (lx->kind == ',' || lx->kind == ';') {
      if (items->separator) items->separator(items->data, (char)lx->kind);
      afterItem = run.quiet = false;
      continue;
    }
    if (tok >= end) {  // the end, where a comment may also run out
      complete = true;
      break;
    }
    run.faulted = false;
    if (lx->kind == 0) {  // a byte that forms no operator
      tell(&run, tok, afterItem ? leftOver : "expected an expression");
      break;
    }
    if (afterItem) tell(&run, tok, leftOver);
    lx->pos = tok;
    int32_t v = Calc_eval(calc, lx, CALC_WHOLE);
    if (calc->error) {
      if (!run.faulted && items->fault)
        items->fault(items->data, calc->errorAt ? calc->errorAt : tok,
                     calc->errorWhat ? calc->errorWhat : "invalid expression");
      break;
    }
    if (items->start) items->start(items->data, tok);
    if (items->value) items->value(items->data, v);
    afterItem = true;
  }
  d->items = nullptr;
  calc->operandHook = savedHook;
  return complete;
}

DiagPos Driver_sourcePos(const PreproLineMap *map, const char *begin, const char *end,
                         const char *at) {
  // The end of a text that ends with a newline stands for the end of its
  // last line.
  if (at >= end && at > begin && end[-1] == '\n') at = end - 1;
  int32_t index = 0;
  const char *lineStart = begin;
  for (const char *p = begin; p < at; p++)
    if (*p == '\n') index++, lineStart = p + 1;
  const char *lineEnd = lineStart;
  while (lineEnd < end && *lineEnd != '\n') lineEnd++;
  int32_t outLen = (int32_t)(lineEnd - lineStart);
  int32_t outCol = (int32_t)(at - lineStart) + 1;

  PreproLinePos src = PreproLineMap_at(map, index);
  DiagPos pos = {src.name, src.nameLen, src.line, 0, src.text, src.textLen};
  if (src.nameLen == 0 && src.line == 0) pos.name = nullptr;  // nothing mapped
  if (!pos.name || !src.text) return pos;
  int32_t srcLen = src.textLen;
  while (srcLen > 0 && (src.text[srcLen - 1] == '\n' || src.text[srcLen - 1] == '\r')) srcLen--;
  // The end of a line, rewritten or not, is the end of the source line.
  pos.col = outCol > outLen ? srcLen + 1
                            : Diag_sourceColumn(src.text, srcLen, lineStart, outLen, outCol);
  return pos;
}
