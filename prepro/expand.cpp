// Macro invocation: selection among overloads, argument substitution into
// the stored body, and the one-replacement-per-step scan of a line.
#include "prepro/expand.h"

#include <cstring>

#include "base/text.h"

namespace {

// The spellings of the defined forms.
constexpr Text_Spelling FORM_DEFINED = Text_spelling("defined");
constexpr Text_Spelling FORM_DEFINED_LIST = Text_spelling("defined(");
constexpr Text_Spelling FORM_DEFINEDX = Text_spelling("definedx(");

}  // namespace

// Tests arguments against the patterns of one typed definition: each must begin with one of its
// pattern's alternatives, so "int" accepts both "int x" and "integer".
bool MacroDef_matches(const MacroDef *def, const ArgList_Item *items, int32_t count) {
  int32_t np = Buf_len(def->patterns) / (int32_t)sizeof(Pattern *);
  if (np == 0) return true;
  Pattern *const *pats = (Pattern *const *)def->patterns;
  for (int32_t i = 0; i < count; i++) {
    if (i >= np) return false;
    const Buf *alts = (const Buf *)pats[i]->alts;
    int32_t na = Buf_len(pats[i]->alts) / (int32_t)sizeof(Buf);
    bool ok = false;
    const char *arg = items[i].start;
    for (int32_t a = 0; a < na && !ok; a++) {
      // Most prefixes differ from the argument in their first byte.
      int32_t n = Buf_len(alts[a]);
      // An empty alternative accepts anything, even an empty argument; the length test comes
      // before arg[0] so that no byte is read past a shorter argument.
      ok = n == 0 || (items[i].len >= n && arg[0] == alts[a][0] &&
                      Text_startsWith(arg, arg + items[i].len, alts[a], n));
    }
    if (!ok) return false;
  }
  return true;
}

namespace {

void removeDefinition(MacroTable *macros, Macro *m, int32_t slot, int32_t index) {
  Buf *s = &Macro_slots(m)[slot];
  MacroDef *def = &MacroDef_items(*s)[index];
  Buf_free(&def->patterns);
  Buf_free(&def->body);
  Buf_splice(s, (int64_t)index * (int64_t)sizeof(MacroDef), sizeof(MacroDef), nullptr, 0);
  // Just trailing empty slots go, because a slot's index encodes the parameter count; a slot count
  // of zero then means that no definition is left.
  while (Macro_slotCount(m) > 0 && Buf_len(Macro_slots(m)[Macro_slotCount(m) - 1]) == 0) {
    Buf_free(&Macro_slots(m)[Macro_slotCount(m) - 1]);
    Buf_truncate(&m->defs, Buf_len(m->defs) - (int64_t)sizeof(Buf));
  }
  if (Macro_slotCount(m) == 0) {
    // The table entry goes first, since its key lies inside m.
    MacroTable_remove(macros, &m->key);
    Macro_free(m);
  }
}

}  // namespace

const Buf *Preprocessor_findDefinition(MacroTable *macros, const char *name, Lexer *lx,
                                       Buf *args, int remove, int32_t *span) {
  int32_t n = lx->len;
  Macro *m = (Macro *)MacroTable_findText(macros, name, n);
  if (!m) return nullptr;
  Buf_setLen(args, 0);
  int32_t sp = n, slot = -1, index = -1;
  if (name + n < lx->end && name[n] == '(') {
    const char *lineStart = name;
    Lexer_next(lx);
    Lexer_splitArgs(lx, args);
    int32_t k = ArgList_count(*args);
    if (k + 1 < Macro_slotCount(m) && Buf_len(Macro_slots(m)[k + 1]) > 0) {
      const char *stop = lx->pos;
      // An unclosed list runs to the end of the line, and the newline is left out of the span.
      if (lx->len == 0) stop = Preprocessor_keepNewline(stop, lineStart, lx->end);
      sp = (int32_t)(stop - name);
      Buf list = Macro_slots(m)[k + 1];
      for (int32_t d = MacroDef_count(list) - 1; d >= 0; d--)
        if (MacroDef_matches(&MacroDef_items(list)[d], ArgList_items(*args), k)) {
          slot = k + 1, index = d;
          break;
        }
    }
  }
  if (slot < 0) {
    // The span stays: a list that had overloads but no match goes with
    // the call. The parameterless body takes no arguments.
    Buf_setLen(args, 0);
    // Fallback with F and F(a,b) defined: "F(1)" finds slot 2 empty, so the span covers just F and
    // "(1)" stays in the line; "F(1,2)" failing its patterns loses the whole call.
    if (Macro_slotCount(m) == 0 || Buf_len(Macro_slots(m)[0]) == 0) return nullptr;
    slot = 0, index = MacroDef_count(Macro_slots(m)[0]) - 1;
  }
  if (remove) {
    removeDefinition(macros, m, slot, index);
    return nullptr;
  }
  *span = sp;
  // Points into the macro's own storage, so it holds until the definitions change.
  return &MacroDef_items(Macro_slots(m)[slot])[index].body;
}

// Works left to right in one pass; inserted arguments go straight to work and are not searched for
// markers.
void Preprocessor_substitute(Buf body, const ArgList_Item *items, int32_t count, Buf *work,
                             int markBase) {
  Buf_setLen(work, 0);
  const char *p = body, *e = body + Buf_len(body);
  while (p < e) {
    const char *m = (const char *)std::memchr(p, (char)markBase, (size_t)(e - p));
    if (!m || m + 1 >= e) {
      Buf_append(work, p, e - p);
      break;
    }
    Buf_append(work, p, m - p);
    // The cast keeps bytes from 128 up positive: with markBase 1, the bytes 1 and 3 name argument
    // 2, and a second byte of 255 names 254.
    int32_t i = (int32_t)(uint8_t)m[1] - markBase;
    if (i >= 0 && i < count) {
      Preprocessor_checkLineLength((int64_t)Buf_len(*work) + items[i].len);
      Buf_append(work, items[i].start, items[i].len);
    }
    p = m + 2;
  }
  Buf_terminate(work);
}

namespace {

// definedx( NAME ... ): 1 when a call at NAME would select a definition.
void expandDefinedx(const char *t, const char *begin, const char *end, Lexer *argLex,
                    Buf *line, MacroTable *macros, Buf *args) {
  Lexer_set(argLex, t + FORM_DEFINEDX.len, end);
  const char *nm = Lexer_next(argLex);
  int32_t nmLen = argLex->len, span = 0;
  bool found = Preprocessor_findDefinition(macros, nm, argLex, args, 0, &span) != nullptr;
  // The call's own argument list belongs to the form even when the name is
  // no macro.
  if (argLex->pos == nm + nmLen && nm + nmLen < end && nm[nmLen] == '(') {
    // findDefinition returns before reading the list when the name is no macro; it is consumed
    // here so that no arguments stay behind after the result digit.
    Lexer_next(argLex);
    Lexer_splitArgs(argLex, args);
  }
  const char *stop = argLex->pos;
  const char *tok = Lexer_next(argLex);
  if (Lexer_isPunct(argLex, ')')) stop = tok + 1;
  else stop = Preprocessor_keepNewline(stop, begin, end);
  if (stop < t + FORM_DEFINEDX.len) stop = t + FORM_DEFINEDX.len;
  Preprocessor_replace(line, t - begin, stop - t, found ? "1" : "0", 1);
}

}  // namespace

// Scans from the left and returns after the first replacement, because that edit may move the line
// and leave begin, end and both lexers stale.
int Preprocessor_expand(Lexer *lex, Lexer *argLex, Buf *line, MacroTable *macros, Buf *args,
                        Buf *work, int markBase) {
  const char *begin = *line, *end = Buf_end(*line);
  Lexer_set(lex, begin, end);
  for (;;) {
    const char *t = Lexer_next(lex);
    int32_t n = lex->len;
    if (n == 0) return 0;
    if (lex->cls != CLS_WORD) continue;
    if (Preprocessor_isListForm(t, n, end, FORM_DEFINED_LIST)) {
      Lexer_set(argLex, t + FORM_DEFINED_LIST.len, end);
      Lexer_splitArgs(argLex, args);
      // A list that is unclosed or does not hold exactly one entry falls through to the bare
      // "defined" branch, which takes the next token as its operand.
      if (Lexer_isPunct(argLex, ')') && ArgList_count(*args) == 1) {
        const ArgList_Item *it = ArgList_items(*args);
        bool found = MacroTable_findText(macros, it->start, it->len) != nullptr;
        Preprocessor_replace(line, t - begin, argLex->pos - t, found ? "1" : "0", 1);
        return 1;
      }
    }
    if (Text_wordIs(t, n, FORM_DEFINED.text)) {
      Lexer_set(argLex, t + FORM_DEFINED.len, end);
      const char *op = Lexer_next(argLex);
      bool found = MacroTable_findText(macros, op, argLex->len) != nullptr;
      const char *stop = Preprocessor_keepNewline(op + argLex->len, begin, end);
      if (stop < t + FORM_DEFINED.len) stop = t + FORM_DEFINED.len;
      Preprocessor_replace(line, t - begin, stop - t, found ? "1" : "0", 1);
      return 1;
    }
    if (Preprocessor_isListForm(t, n, end, FORM_DEFINEDX)) {
      expandDefinedx(t, begin, end, argLex, line, macros, args);
      return 1;
    }
    *argLex = *lex;  // the same as reading the word again from t
    int32_t span = 0;
    const Buf *body = Preprocessor_findDefinition(macros, t, argLex, args, 0, &span);
    // lex still stands right behind the word, since argLex did the reading ahead, so the scan goes
    // on inside an argument list that followed.
    if (!body) continue;
    // The arguments may still point into the line, so the result is built in work before the line
    // is edited.
    Preprocessor_substitute(*body, ArgList_items(*args), ArgList_count(*args), work, markBase);
    // For "x F(1) y" with the one-parameter body "a+1", the 4 bytes at offset 2 are replaced by
    // "1+1", giving "x 1+1 y".
    Preprocessor_replace(line, t - begin, span, *work, Buf_len(*work));
    return 1;
  }
}

void Preprocessor_undef(Lexer *lex, MacroTable *macros) {
  const char *name = Lexer_next(lex);
  // This key borrows the name from the line, which is enough for a lookup; an unknown name leaves
  // the table as it is.
  TableKey key = {name, lex->len, 0};
  Macro *m = (Macro *)MacroTable_remove(macros, &key);
  if (m) Macro_free(m);
}
