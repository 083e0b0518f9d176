// Passes of the built-in forms and of the expansion step over the kept
// tokens of a line (see line_scan.h). Each pass does what the plain passes
// of builtins.cpp and expand.cpp do, token for token, over the kept tokens
// instead of a fresh scan.
#include "prepro/line_scan.h"

#include <cstring>

#include "base/text.h"
#include "prepro/builtins.h"
#include "prepro/expand.h"
#include "prepro/line_edit.h"

namespace {

constexpr Text_Spelling FORM_DEFINED = Text_spelling("defined");
constexpr Text_Spelling FORM_DEFINED_LIST = Text_spelling("defined(");
constexpr Text_Spelling FORM_DEFINEDX = Text_spelling("definedx(");

inline LineScan_Token *tokens(const LineScan *s) { return (LineScan_Token *)s->toks; }
inline int32_t tokenCount(const LineScan *s) {
  return Buf_len(s->toks) / (int32_t)sizeof(LineScan_Token);
}
inline LineScan_Open *opens(Buf list) { return (LineScan_Open *)list; }
inline int32_t openCount(Buf list) { return Buf_len(list) / (int32_t)sizeof(LineScan_Open); }

inline bool isPunct(const LineScan_Token &t, char c) {
  return t.cls == CLS_PUNCT && t.kind == (uint8_t)c;
}
inline bool isOpener(const LineScan_Token &t) {
  return isPunct(t, '(') || isPunct(t, '[') || isPunct(t, '{');
}
inline bool isCloser(const LineScan_Token &t) {
  return isPunct(t, ')') || isPunct(t, ']') || isPunct(t, '}');
}

// One past the last byte that reading the token looked at: a word or a
// number looks at the byte after it, a literal at the byte that ended it,
// an operator at every byte a longer operator would take.
inline int32_t lookedUpTo(const LineScan *s, const LineScan_Token &t) {
  if (t.cls == CLS_OP) return t.at + (t.len > s->maxOpLen ? t.len : s->maxOpLen);
  if (t.cls == CLS_PUNCT && t.kind != '"' && t.kind != '\'') return t.at + t.len;
  return t.at + t.len + 1;
}

// The token at index i, or the end token for i at or past the count.
inline LineScan_Token tokenAt(const LineScan *s, int32_t i) {
  if (i < tokenCount(s)) return tokens(s)[i];
  return LineScan_Token{s->endAt, 0, s->endKind, s->endCls, true, nullptr};
}
// Where a lexer stands after reading token i.
inline int32_t posAfter(const LineScan *s, int32_t i) {
  if (i < tokenCount(s)) return tokens(s)[i].at + tokens(s)[i].len;
  return s->endPos;
}

// Appends the tokens of the line from offset from on to list, up to the
// end token, which is stored. With old given, stops instead at the first
// token that starts where a token of old starts after shifting by delta,
// among those from index j on that start at or after oldFrom (the
// unchanged rest); returns the index of that token of old, or -1 when the
// end was reached.
int32_t readTokens(LineScan *s, Buf line, int32_t from, Buf *list, const LineScan_Token *old,
                   int32_t j, int32_t oldCount, int32_t oldFrom, int32_t delta) {
  Lexer lx;
  Lexer_init(&lx, s->tables, line + from, Buf_end(line));
  for (;;) {
    const char *t = Lexer_next(&lx);
    if (lx.len == 0) {
      s->endAt = (int32_t)(t - line);
      s->endPos = (int32_t)(lx.pos - line);
      s->endKind = lx.kind;
      s->endCls = lx.cls;
      return -1;
    }
    int32_t at = (int32_t)(t - line);
    if (old) {
      while (j < oldCount && (old[j].at < oldFrom || old[j].at + delta < at)) j++;
      if (j < oldCount && old[j].at + delta == at) return j;
    }
    LineScan_Token *k = (LineScan_Token *)Buf_push(list, sizeof(LineScan_Token));
    *k = LineScan_Token{at, lx.len, lx.kind, lx.cls, false, nullptr};
  }
}

// Forgets the entries at or after the clean index and marks those whose
// lists reach the first changed token.
void prune(Buf *list, int32_t clean, int32_t changed) {
  int32_t n = openCount(*list);
  while (n > 0 && opens(*list)[n - 1].index >= clean) n--;
  Buf_setLen(list, (int64_t)n * (int64_t)sizeof(LineScan_Open));
  for (int32_t i = 0; i < n; i++)
    if (opens(*list)[i].reach >= changed) opens(*list)[i].reach = LINESCAN_AGAIN;
}

// Tokens from index changed on may differ from what the passes saw.
void noteChange(LineScan *s, int32_t changed) {
  if (s->cleanPaste > changed) s->cleanPaste = changed;
  if (s->cleanForms > changed) s->cleanForms = changed;
  if (s->cleanExpand > changed) s->cleanExpand = changed;
  prune(&s->forms, s->cleanForms, changed);
  prune(&s->calls, s->cleanExpand, changed);
  s->closerValid = false;
}

// Replaces count bytes at offset at by n bytes, then reads the tokens again
// from the first one the change may have touched.
void replace(LineScan *s, Buf *line, int32_t at, int32_t count, const char *bytes, int32_t n) {
  Preprocessor_replace(line, at, count, bytes, n);
  int32_t total = tokenCount(s);
  LineScan_Token *old = tokens(s);
  // Tokens that end well before the change are untouched; from the first
  // that may have looked at a changed byte on, they are read again.
  int32_t lo = 0, hi = total;
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (old[mid].at + old[mid].len + s->maxOpLen <= at) lo = mid + 1;
    else hi = mid;
  }
  int32_t first = lo;
  while (first < total && lookedUpTo(s, old[first]) <= at) first++;
  int32_t from = first > 0 ? old[first - 1].at + old[first - 1].len : 0;
  int32_t delta = n - count;
  Buf_setLen(&s->fresh, 0);
  int32_t keep = readTokens(s, *line, from, &s->fresh, old, first, total, at + count, delta);
  int32_t freshCount = Buf_len(s->fresh) / (int32_t)sizeof(LineScan_Token);
  if (keep >= 0) {
    for (int32_t i = keep; i < total; i++) old[i].at += delta;
    s->endAt += delta;
    s->endPos += delta;
  } else {
    keep = total;
  }
  Buf_splice(&s->toks, (int64_t)first * (int64_t)sizeof(LineScan_Token),
             (int64_t)(keep - first) * (int64_t)sizeof(LineScan_Token), s->fresh,
             (int64_t)freshCount * (int64_t)sizeof(LineScan_Token));
  noteChange(s, first);
}

// A comma becomes a blank: its token goes, and no other token changes, for
// a comma and a blank end words, numbers and operators alike.
void blankComma(LineScan *s, Buf *line, int32_t i) {
  (*line)[tokens(s)[i].at] = ' ';
  Buf_splice(&s->toks, (int64_t)i * (int64_t)sizeof(LineScan_Token), sizeof(LineScan_Token),
             nullptr, 0);
  noteChange(s, i);
}

void findClosers(LineScan *s) {
  int32_t n = tokenCount(s);
  Buf_setLen(&s->closer, (int64_t)n * 4);
  int32_t *closer = (int32_t *)s->closer;
  // The stack of open brackets lives in the same array: an open bracket's
  // entry holds the index of the open bracket below it until it is closed.
  int32_t top = -1;
  for (int32_t i = 0; i < n; i++) {
    const LineScan_Token &t = tokens(s)[i];
    closer[i] = -1;
    if (isOpener(t)) {
      closer[i] = top;
      top = i;
    } else if (isCloser(t) && top >= 0) {
      int32_t below = closer[top];
      closer[top] = i;
      top = below;
    }
  }
  while (top >= 0) {
    int32_t below = closer[top];
    closer[top] = -1;
    top = below;
  }
  s->closerValid = true;
}

// How an argument list ended: the index of the token that closed it (the
// token count when the end token ended it), that token and the offset
// after it.
struct ListEnd {
  int32_t index;
  LineScan_Token tok;
  int32_t pos;
};

// Lexer_splitArgs over the kept tokens, from token index from on.
ListEnd splitArgs(const LineScan *s, Buf line, int32_t from, Buf *args) {
  Buf_setLen(args, 0);
  int32_t depth = 0, prevEnd = 0, n = tokenCount(s), i = from;
  bool open = false;
  for (; i < n; i++) {
    const LineScan_Token &t = tokens(s)[i];
    if (isPunct(t, ',')) {
      if (depth == 0 && open) {
        ArgList_Item *it = ArgList_items(*args) + ArgList_count(*args) - 1;
        it->len = (int32_t)(line + prevEnd - it->start);
        open = false;
      }
    } else if (isCloser(t)) {
      if (--depth < 0) break;
    } else if (!open && depth == 0) {
      ArgList_Item *it = (ArgList_Item *)Buf_push(args, sizeof(ArgList_Item));
      it->start = line + t.at;
      it->len = 0;
      open = true;
    }
    if (isOpener(t)) depth++;
    prevEnd = t.at + t.len;
  }
  if (open) {
    ArgList_Item *it = ArgList_items(*args) + ArgList_count(*args) - 1;
    it->len = (int32_t)(line + prevEnd - it->start);
  }
  if (i > n) i = n;
  return ListEnd{i, tokenAt(s, i), posAfter(s, i)};
}

// Adds an entry at the end of a list.
void note(Buf *list, int32_t index, int32_t reach) {
  *(LineScan_Open *)Buf_push(list, sizeof(LineScan_Open)) = LineScan_Open{index, reach};
}

// --- The forms -----------------------------------------------------------

// The pasting pass: every "##" with the blanks around it goes, the first
// from the left each time.
bool pasteAll(LineScan *s, Buf *line) {
  bool pasted = false;
  for (int32_t i = s->cleanPaste; i < tokenCount(s); i++) {
    LineScan_Token t = tokens(s)[i];
    if (t.len != 2 || t.kind != KIND_PASTE) continue;
    int32_t lo = t.at, hi = t.at + 2, end = Buf_len(*line);
    while (lo > 0 && Preprocessor_isPasteBlank((*line)[lo - 1])) lo--;
    // The line's own newline is not a blank to paste over.
    while (hi < end && Preprocessor_isPasteBlank((*line)[hi]) && (*line)[hi] != '\n') hi++;
    s->cleanPaste = i;
    replace(s, line, lo, hi - lo, nullptr, 0);
    pasted = true;
    i = s->cleanPaste - 1;
  }
  s->cleanPaste = tokenCount(s);
  return pasted;
}

// A defRight( or defEnum( form at token index w, whose "(" is token w + 1.
// Returns true when it was rewritten; otherwise *reach is the index of the
// token that ended its list.
bool rewriteForm(LineScan *s, Buf *line, int32_t w, bool right, Buf *args, Buf *scratch,
                 Buf *counters, int32_t *reach) {
  ListEnd e = splitArgs(s, *line, w + 2, args);
  *reach = e.index;
  int32_t count = ArgList_count(*args);
  int32_t at = tokens(s)[w].at, span = e.pos - at;
  if (e.tok.kind != ')') return false;
  if (right) {
    if (count != 2) return false;
    ArgList_Item a = ArgList_items(*args)[0], b = ArgList_items(*args)[1];
    Buf_setLen(scratch, 0);
    Buf_append(scratch, a.start, a.len);
    Buf_append(scratch, b.start, b.len);
    const char *hay = *scratch, *needle = *scratch + a.len;
    const char *hit = Text_find(hay, hay + a.len, needle, b.len);
    if (!hit) return false;
    int32_t rest = (int32_t)(hay + a.len - (hit + b.len));
    s->cleanForms = w;
    replace(s, line, at, span, hit + b.len, rest);
    return true;
  }
  if (count != 1 && count != 2) return false;
  ArgList_Item first = ArgList_items(*args)[0];
  ArgList_Item second = count == 2 ? ArgList_items(*args)[1] : first;
  int64_t n = Preprocessor_readInteger(first, scratch);
  if (n < 0 || n > DEFENUM_MAX_INDEX) return false;
  int32_t *c = Preprocessor_counterAt(counters, n);
  s->cleanForms = w;
  if (count == 2) {
    *c = (int32_t)Preprocessor_readInteger(second, scratch);
    replace(s, line, at, span, nullptr, 0);
    return true;
  }
  int32_t v = *c;
  *c = (int32_t)((uint32_t)v + 1u);
  Buf_setLen(scratch, 0);
  Buf_printf(scratch, "%d", v);
  replace(s, line, at, span, *scratch, Buf_len(*scratch));
  return true;
}

// Whether the word token at index i is a defRight( or defEnum( form.
inline bool formAt(const LineScan *s, Buf line, int32_t i, bool *right) {
  const LineScan_Token &t = tokens(s)[i];
  const char *tok = line + t.at, *end = Buf_end(line);
  *right = Preprocessor_isListForm(tok, t.len, end, FORM_DEFRIGHT);
  return *right || Preprocessor_isListForm(tok, t.len, end, FORM_DEFENUM);
}

// The pass of the other forms. A restart of the plain pass (after a comma
// before a closing bracket goes, or after a form is rewritten) becomes a
// new look at the marked forms followed by the scan from the clean index.
int formsPass(LineScan *s, Buf *line, const char *name, int32_t nameLen, int32_t lineNo,
              Buf *scratch, Buf *counters, Buf *args) {
  bool changed = false;
restart:
  for (int32_t e = 0; e < openCount(s->forms); e++) {
    if (opens(s->forms)[e].reach != LINESCAN_AGAIN) continue;
    int32_t w = opens(s->forms)[e].index, reach;
    bool right;
    formAt(s, *line, w, &right);
    if (rewriteForm(s, line, w, right, args, scratch, counters, &reach)) {
      changed = true;
      goto restart;
    }
    opens(s->forms)[e].reach = reach;
  }
  {
    int32_t k = s->cleanForms;
    int32_t prevKind = k > 0 ? tokens(s)[k - 1].kind : 0, prev = k - 1;
    while (k < tokenCount(s)) {
      LineScan_Token t = tokens(s)[k];
      int32_t lineLen = Buf_len(*line);
      if (t.kind == '.' && t.len == 1 && t.at + 1 < lineLen && (*line)[t.at + 1] == '(') {
        s->cleanForms = k;
        replace(s, line, t.at, 2, CALL_SUGAR.text, CALL_SUGAR.len);
        return 1;
      }
      if (t.kind == ',' && (prevKind == '(' || prevKind == '{' || prevKind == ',')) {
        s->cleanForms = k;
        blankComma(s, line, k);
        changed = true;
        continue;
      }
      if ((t.kind == ')' || t.kind == '}') && prevKind == ',') {
        s->cleanForms = k;
        blankComma(s, line, prev);
        changed = true;
        goto restart;
      }
      prevKind = t.kind;
      prev = k;
      if (t.cls != CLS_WORD) {
        k++;
        continue;
      }
      const char *tok = *line + t.at;
      if (Text_wordIs(tok, t.len, "__FILE__") || Text_wordIs(tok, t.len, "__LINE__")) {
        Buf_setLen(scratch, 0);
        if (tok[2] == 'F') Buf_printf(scratch, "\"%.*s\"", (int)nameLen, name);
        else Buf_printf(scratch, "%d", (int)lineNo);
        s->cleanForms = k;
        replace(s, line, t.at, t.len, *scratch, Buf_len(*scratch));
        return 1;
      }
      bool right;
      if (formAt(s, *line, k, &right)) {
        int32_t reach;
        if (s->closerValid && ((const int32_t *)s->closer)[k + 1] < 0) {
          reach = tokenCount(s);  // runs open to the end: left as it is
        } else if (rewriteForm(s, line, k, right, args, scratch, counters, &reach)) {
          changed = true;
          goto restart;
        } else if (reach >= tokenCount(s) && !s->closerValid) {
          findClosers(s);
        }
        note(&s->forms, k, reach);
      }
      k++;
    }
  }
  s->cleanForms = tokenCount(s);
  return changed ? 1 : 0;
}

// --- The expansion step --------------------------------------------------

inline Macro *macroAt(LineScan *s, Buf line, MacroTable *macros, int32_t i) {
  LineScan_Token &t = tokens(s)[i];
  if (!t.looked) {
    t.macro = (Macro *)MacroTable_findText(macros, line + t.at, t.len);
    t.looked = true;
  }
  return t.macro;
}

// What definition selection found for a name.
struct Selection {
  const Buf *body;   // none: nothing selected
  int32_t span;      // from the name on
  bool list;         // the name was followed by "(" and its list was read
  ListEnd end;       // then: how the list ended
};

// Preprocessor_findDefinition in lookup mode for the name token at index
// i (m its macro), over the kept tokens.
Selection select(const LineScan *s, Buf line, Macro *m, int32_t i, Buf *args) {
  Selection r = {nullptr, 0, false, {}};
  LineScan_Token t = tokenAt(s, i);
  int32_t n = t.len;
  Buf_setLen(args, 0);
  r.span = n;
  int32_t slot = -1, index = -1;
  if (t.at + n < Buf_len(line) && line[t.at + n] == '(') {
    r.list = true;
    r.end = splitArgs(s, line, i + 2, args);
    int32_t k = ArgList_count(*args);
    if (k + 1 < Macro_slotCount(m) && Buf_len(Macro_slots(m)[k + 1]) > 0) {
      const char *stop = line + r.end.pos;
      if (r.end.tok.len == 0) stop = Preprocessor_keepNewline(stop, line + t.at, Buf_end(line));
      r.span = (int32_t)(stop - (line + t.at));
      Buf list = Macro_slots(m)[k + 1];
      for (int32_t d = MacroDef_count(list) - 1; d >= 0; d--)
        if (MacroDef_matches(&MacroDef_items(list)[d], ArgList_items(*args), k)) {
          slot = k + 1, index = d;
          break;
        }
    }
  }
  if (slot < 0) {
    Buf_setLen(args, 0);
    if (Macro_slotCount(m) == 0 || Buf_len(Macro_slots(m)[0]) == 0) return r;
    slot = 0, index = MacroDef_count(Macro_slots(m)[0]) - 1;
  }
  r.body = &MacroDef_items(Macro_slots(m)[slot])[index].body;
  return r;
}

void replaceByDigit(LineScan *s, Buf *line, int32_t from, int32_t to, bool one) {
  replace(s, line, from, to - from, one ? "1" : "0", 1);
}

// definedx( NAME ...) at token index i, whose "(" is token i + 1.
void definedx(LineScan *s, Buf *line, MacroTable *macros, int32_t i, Buf *args) {
  int32_t at = tokens(s)[i].at, lineLen = Buf_len(*line);
  int32_t nameIndex = i + 2;
  LineScan_Token nm = tokenAt(s, nameIndex);
  bool found = false;
  int32_t last = nameIndex;  // the last token the form has read
  bool listRead = false;
  Macro *m = (Macro *)MacroTable_findText(macros, *line + nm.at, nm.len);
  if (m) {
    Selection sel = select(s, *line, m, nameIndex, args);
    found = sel.body != nullptr;
    if (sel.list) last = sel.end.index, listRead = true;
  }
  // The call's own argument list belongs to the form even when the name is
  // no macro.
  if (!listRead && nm.at + nm.len < lineLen && (*line)[nm.at + nm.len] == '(') {
    ListEnd e = splitArgs(s, *line, nameIndex + 2, args);
    last = e.index;
  }
  int32_t stop = last < tokenCount(s) ? posAfter(s, last) : s->endPos;
  if (nameIndex >= tokenCount(s)) stop = s->endPos;
  LineScan_Token next = tokenAt(s, last < tokenCount(s) ? last + 1 : tokenCount(s));
  if (isPunct(next, ')')) stop = next.at + 1;
  else stop = (int32_t)(Preprocessor_keepNewline(*line + stop, *line, *line + lineLen) - *line);
  if (stop < at + FORM_DEFINEDX.len) stop = at + FORM_DEFINEDX.len;
  replaceByDigit(s, line, at, stop, found);
}

// The defined forms at word token i; returns true when one was rewritten
// (the word defined always is).
bool definedForms(LineScan *s, Buf *line, MacroTable *macros, int32_t i, Buf *args) {
  LineScan_Token t = tokens(s)[i];
  const char *tok = *line + t.at, *end = Buf_end(*line);
  if (Preprocessor_isListForm(tok, t.len, end, FORM_DEFINED_LIST)) {
    ListEnd e = splitArgs(s, *line, i + 2, args);
    if (isPunct(e.tok, ')') && e.tok.len > 0 && ArgList_count(*args) == 1) {
      const ArgList_Item *it = ArgList_items(*args);
      bool found = MacroTable_findText(macros, it->start, it->len) != nullptr;
      replaceByDigit(s, line, t.at, e.pos, found);
      return true;
    }
  }
  if (Text_wordIs(tok, t.len, FORM_DEFINED.text)) {
    LineScan_Token op = tokenAt(s, i + 1);
    bool found = MacroTable_findText(macros, *line + op.at, op.len) != nullptr;
    const char *stop = Preprocessor_keepNewline(*line + op.at + op.len, *line, end);
    if (stop < tok + FORM_DEFINED.len) stop = tok + FORM_DEFINED.len;
    replaceByDigit(s, line, t.at, (int32_t)(stop - *line), found);
    return true;
  }
  if (Preprocessor_isListForm(tok, t.len, end, FORM_DEFINEDX)) {
    definedx(s, line, macros, i, args);
    return true;
  }
  return false;
}

// A call at word token i, m its macro. Returns true when it was replaced;
// otherwise *reach is the last token its selection read (i itself when it
// read no list).
bool call(LineScan *s, Buf *line, Macro *m, int32_t i, Buf *args, Buf *work, int markBase,
          int32_t *reach) {
  Selection sel = select(s, *line, m, i, args);
  *reach = sel.list ? sel.end.index : i;
  if (!sel.body) return false;
  Preprocessor_substitute(*sel.body, ArgList_items(*args), ArgList_count(*args), work, markBase);
  s->cleanExpand = i;
  replace(s, line, tokens(s)[i].at, sel.span, *work, Buf_len(*work));
  return true;
}

}  // namespace

void LineScan_init(LineScan *s, const LexTables *tables) {
  s->tables = tables;
  s->maxOpLen = tables->ops4[0] ? 4 : tables->ops3[0] ? 3 : tables->ops2[0] ? 2 : 1;
  s->toks = s->forms = s->calls = s->closer = s->fresh = Buf_empty;
  s->endAt = s->endPos = s->endKind = 0;
  s->endCls = 0;
  s->cleanPaste = s->cleanForms = s->cleanExpand = 0;
  s->closerValid = false;
}

void LineScan_free(LineScan *s) {
  Buf_free4(&s->toks, &s->forms, &s->calls, &s->closer);
  Buf_free(&s->fresh);
  s->toks = s->forms = s->calls = s->closer = s->fresh = Buf_empty;
}

void LineScan_load(LineScan *s, Buf line) {
  Buf_setLen(&s->toks, 0);
  Buf_setLen(&s->forms, 0);
  Buf_setLen(&s->calls, 0);
  readTokens(s, line, 0, &s->toks, nullptr, 0, 0, 0, 0);
  s->cleanPaste = s->cleanForms = s->cleanExpand = 0;
  s->closerValid = false;
}

int LineScan_builtins(LineScan *s, Buf *line, const char *name, int32_t nameLen, int32_t lineNo,
                      Buf *scratch, Buf *counters, Buf *args) {
  if (pasteAll(s, line)) return 1;
  return formsPass(s, line, name, nameLen, lineNo, scratch, counters, args);
}

int LineScan_expand(LineScan *s, Buf *line, MacroTable *macros, Buf *args, Buf *work,
                    int markBase) {
  // The calls marked for a new look come first: their lists reach the
  // tokens a rewrite changed.
  for (int32_t e = 0; e < openCount(s->calls); e++) {
    if (opens(s->calls)[e].reach != LINESCAN_AGAIN) continue;
    int32_t i = opens(s->calls)[e].index, reach;
    if (call(s, line, macroAt(s, *line, macros, i), i, args, work, markBase, &reach)) return 1;
    opens(s->calls)[e].reach = reach;
  }
  for (int32_t i = s->cleanExpand; i < tokenCount(s); i++) {
    if (tokens(s)[i].cls != CLS_WORD) continue;
    s->cleanExpand = i;
    if (definedForms(s, line, macros, i, args)) return 1;
    Macro *m = macroAt(s, *line, macros, i);
    if (!m) continue;
    int32_t reach;
    if (call(s, line, m, i, args, work, markBase, &reach)) return 1;
    if (reach > i) note(&s->calls, i, reach);
  }
  s->cleanExpand = tokenCount(s);
  return 0;
}
