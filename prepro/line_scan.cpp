// Passes of the built-in forms and of the expansion step over the kept
// tokens of a line (see line_scan.h). Each pass does what the plain passes
// of builtins.cpp and expand.cpp do at a token, in the same order, but only
// at the tokens, forms and calls marked for it.
#include "prepro/line_scan.h"

#include <cstring>

#include "base/text.h"
#include "prepro/builtins.h"
#include "prepro/expand.h"
#include "prepro/line_edit.h"

namespace {

bool inTable(const int32_t *table, int32_t code) {
  for (; *table; table++)
    if (*table == code) return true;
  return false;
}

inline bool hasBit(const uint64_t *bits, uint32_t code) { return (bits[code >> 6] >> (code & 63)) & 1; }

constexpr Text_Spelling FORM_DEFINED = Text_spelling("defined");
constexpr Text_Spelling FORM_DEFINED_LIST = Text_spelling("defined(");
constexpr Text_Spelling FORM_DEFINEDX = Text_spelling("definedx(");

inline LineScan_Token *tokens(const LineScan *s) { return (LineScan_Token *)s->toks; }
inline int32_t tokenCount(const LineScan *s) { return s->count; }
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

// The mark of each pass; the forms pass also looks at LINESCAN_PAIR.
constexpr uint8_t PASS_MARKS[LINESCAN_PASSES] = {LINESCAN_PASTE, LINESCAN_FORMS, LINESCAN_EXPAND};

// The passes that may have to act at a token, whatever stands around it:
// pasting at "##"; the other forms at ".", at the commas and closing
// brackets of the comma clean-up and at words of the lengths of __FILE__,
// __LINE__, defRight and defEnum; expansion at every word.
inline uint8_t marksFor(int32_t kind, uint8_t cls, int32_t len, char first) {
  if (cls == CLS_WORD) {
    bool form = (len == 8 || len == 7) && (first == '_' || first == 'd');
    return form ? LINESCAN_EXPAND | LINESCAN_FORMS : LINESCAN_EXPAND;
  }
  if (cls == CLS_PUNCT) return kind == ',' || kind == ')' || kind == '}' ? LINESCAN_FORMS : 0;
  if (cls == CLS_OP) return kind == KIND_PASTE ? LINESCAN_PASTE : kind == '.' ? LINESCAN_FORMS : 0;
  return 0;
}

// A token whose kind the comma clean-up looks at when the token before it
// changes.
inline uint8_t pairMark(const LineScan_Token &t) {
  return t.cls == CLS_PUNCT && (t.kind == ',' || t.kind == ')' || t.kind == '}') ? LINESCAN_PAIR : 0;
}

// The macro named by word token i, looked up on first use.
inline Macro *macroAt(const LineScan *s, Buf line, int32_t i) {
  LineScan_Token &t = tokens(s)[i];
  if (t.ref == LINESCAN_UNLOOKED) {
    t.ref = (uint64_t)(uintptr_t)MacroTable_findText((MacroTable *)s->macros, line + t.at, t.len);
  }
  return (Macro *)(uintptr_t)t.ref;
}

// The token at index i, or the end token for i at or past the count.
inline LineScan_Token tokenAt(const LineScan *s, int32_t i) {
  if (i < tokenCount(s)) return tokens(s)[i];
  return LineScan_Token{s->endAt, 0, s->endKind, s->endCls, 0, 0};
}
// Where a lexer stands after reading token i.
inline int32_t posAfter(const LineScan *s, int32_t i) {
  if (i < tokenCount(s)) return tokens(s)[i].at + tokens(s)[i].len;
  return s->endPos;
}

// One token as Lexer_next reads it from p on, which then stands after it;
// false at the token of length zero that ends the scan, which is stored in
// s's end fields. Inlined into each of its loops: it is the inner loop of
// every line read.
struct Scanned {
  const char *at, *end;
  int32_t kind;
  uint8_t cls;
};

[[gnu::always_inline]] inline bool nextToken(LineScan *s, const char *line, const char *&p,
                                            const char *end, Scanned *out) {
  const LexTables *T = s->tables;
  const uint8_t *cls = T->cls;
  for (;;) {
    while (p < end && cls[(uint8_t)*p] == CLS_BLANK) p++;
    if (p >= end) {
      s->endAt = s->endPos = (int32_t)(end - line);
      s->endKind = 0;
      s->endCls = CLS_BLANK;
      return false;
    }
    const char *t = p, *q;
    uint8_t c = cls[(uint8_t)*p];
    int32_t kind = (uint8_t)*p;
    if (c == CLS_WORD) {
      q = p + 1;
      // The line ends with a zero byte, a blank: it ends the run.
      if (*end == 0)
        while (cls[(uint8_t)*q] == CLS_WORD) q++;
      else
        while (q < end && cls[(uint8_t)*q] == CLS_WORD) q++;
      if (kind >= '0' && kind <= '9')
        while (q < end) {
          char b = *q;
          if (b == '.' || b == '_' || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') ||
              (b >= 'A' && b <= 'Z') || ((b == '+' || b == '-') && q[-1] == 'e'))
            q++;
          else
            break;
        }
    } else if (c == CLS_PUNCT) {
      q = p + 1;
      if (kind == '"' || kind == '\'') {
        while (q < end) {
          char b = *q;
          if (b == (char)kind) {
            q++;
            break;
          }
          if (b == '\n') break;
          if (b == '\\') {
            if (q + 1 >= end || q[1] == '\n') {
              q++;
              break;
            }
            q += 2;
            continue;
          }
          q++;
        }
      }
    } else {
      uint32_t code = 0;
      if (end - p >= 4)
        code = (uint32_t)(uint8_t)p[0] | (uint32_t)(uint8_t)p[1] << 8 |
               (uint32_t)(uint8_t)p[2] << 16 | (uint32_t)(uint8_t)p[3] << 24;
      else
        for (int i = 0; p + i < end; i++) code |= (uint32_t)(uint8_t)p[i] << (8 * i);
      int32_t len;
      if (T->ops4[0] && s->opStart[(uint8_t)*p] & 4 && inTable(T->ops4, (int32_t)code)) len = 4;
      else if (s->opStart[(uint8_t)*p] & 1 && inTable(T->ops3, (int32_t)(code & 0xFFFFFF))) len = 3;
      else if (hasBit(T->bits2, code & 0xFFFF)) len = 2;
      else if (hasBit(T->bits1, code & 0xFF)) len = 1;
      else {
        s->endAt = s->endPos = (int32_t)(p - line);
        s->endKind = 0;
        s->endCls = CLS_BADOP;
        return false;
      }
      kind = (int32_t)(len == 4 ? code : code & ((1u << (8 * len)) - 1));
      if (kind == KIND_COMMENT) {
        const char *nl = (const char *)std::memchr(p, '\n', (size_t)(end - p));
        if (nl) {
          p = nl;
          continue;
        }
        s->endAt = s->endPos = (int32_t)(end - line);
        s->endKind = KIND_COMMENT;
        s->endCls = CLS_OP;
        return false;
      }
      q = p + len;
    }
    p = q;
    *out = Scanned{t, q, kind, c};
    return true;
  }
}

// Appends the tokens of the line from offset from on to list, up to the
// end token, which is stored. With old given, stops instead at the first
// token that starts where a token of old starts after shifting by delta,
// among those from index j on that start at or after oldFrom (the
// unchanged rest); returns the index of that token of old, or -1 when the
// end was reached.
int32_t readTokens(LineScan *s, Buf line, int32_t from, Buf *list, const LineScan_Token *old,
                   int32_t j, int32_t oldCount, int32_t oldFrom, int32_t delta) {
  const char *p = line + from, *end = Buf_end(line);
  // Tokens are written into room reserved in steps, and counted at the end.
  enum { STEP = 64 };
  LineScan_Token *out = (LineScan_Token *)Buf_reserveTail(list, STEP * sizeof(LineScan_Token));
  int32_t made = 0, room = STEP, result = -1, total = 0;
  for (LineScan_Window &m : s->marked) m = {0, 0};
  // The old tokens before the unchanged rest can never match.
  if (old)
    while (j < oldCount && old[j].at < oldFrom) j++;
  Scanned k;
  while (nextToken(s, line, p, end, &k)) {
    int32_t at = (int32_t)(k.at - line), len = (int32_t)(k.end - k.at);
    if (old) {
      while (j < oldCount && old[j].at + delta < at) j++;
      if (j < oldCount && old[j].at + delta == at) {
        result = j;
        break;
      }
    }
    if (made == room) {
      Buf_commit(list, (int64_t)made * (int64_t)sizeof(LineScan_Token));
      out = (LineScan_Token *)Buf_reserveTail(list, STEP * sizeof(LineScan_Token));
      total += made;
      made = 0;
    }
    uint8_t marks = marksFor(k.kind, k.cls, len, *k.at);
    // Words are everywhere: the expansion step's range is all of the
    // tokens read, the rarer marks of the forms are noted one by one.
    if (marks & (LINESCAN_PASTE | LINESCAN_FORMS)) {
      int32_t index = total + made;
      for (int m = 0; m < LINESCAN_PASS_EXPAND; m++)
        if (marks & PASS_MARKS[m]) {
          if (s->marked[m].lo >= s->marked[m].hi) s->marked[m].lo = index;
          s->marked[m].hi = index + 1;
        }
    }
    uint64_t ref = k.cls == CLS_WORD ? (uint64_t)LINESCAN_UNLOOKED : 0;
    out[made++] = LineScan_Token{at, len, k.kind, k.cls, marks, ref};
  }
  Buf_commit(list, (int64_t)made * (int64_t)sizeof(LineScan_Token));
  total += made;
  s->marked[LINESCAN_PASS_EXPAND] = total ? LineScan_Window{0, total} : LineScan_Window{0, 0};
  return result;
}

// After old tokens [first, keep) were replaced by fresh tokens [first,
// freshEnd): the entries before first whose lists reach it ask for a new
// look, those in the replaced tokens go, those after them move.
void moveEntries(Buf *list, int32_t first, int32_t keep, int32_t freshEnd) {
  int32_t n = openCount(*list), w = 0, d = freshEnd - keep;
  LineScan_Open *e = opens(*list);
  for (int32_t i = 0; i < n; i++) {
    LineScan_Open o = e[i];
    if (o.index < first) {
      if (o.reach >= first) o.reach = LINESCAN_AGAIN;
    } else if (o.index < keep) {
      continue;
    } else {
      o.index += d;
      if (o.reach != LINESCAN_AGAIN) o.reach += d;
    }
    e[w++] = o;
  }
  Buf_setLen(list, (int64_t)w * (int64_t)sizeof(LineScan_Open));
}

// The same move of a window's bounds; then the window takes in [addLo,
// addHi) (when not empty).
void moveWindow(LineScan_Window *w, int32_t first, int32_t keep, int32_t freshEnd, int32_t addLo,
                int32_t addHi) {
  bool had = w->lo < w->hi, add = addLo < addHi;
  if (!had) {
    *w = add ? LineScan_Window{addLo, addHi} : LineScan_Window{0, 0};
    return;
  }
  auto move = [&](int32_t x) { return x <= first ? x : x >= keep ? x + freshEnd - keep : freshEnd; };
  w->lo = move(w->lo);
  w->hi = move(w->hi);
  if (add) {
    if (addLo < w->lo) w->lo = addLo;
    if (addHi > w->hi) w->hi = addHi;
  }
}

// Old tokens [first, keep) are now the fresh tokens [first, freshEnd),
// whose marks readTokens noted in s->marked (from index 0 for the first
// fresh token). The token after them has a new token before it.
void noteChange(LineScan *s, int32_t first, int32_t keep, int32_t freshEnd,
                bool bracketsKept = false) {
  for (int k = 0; k < LINESCAN_PASSES; k++) {
    LineScan_Window add = s->marked[k];
    add = add.lo < add.hi ? LineScan_Window{first + add.lo, first + add.hi} : LineScan_Window{0, 0};
    if (k == LINESCAN_PASS_FORMS && freshEnd < s->count && pairMark(tokens(s)[freshEnd])) {
      tokens(s)[freshEnd].marks |= LINESCAN_PAIR;
      if (add.lo >= add.hi) add.lo = freshEnd;
      add.hi = freshEnd + 1;
    }
    moveWindow(&s->window[k], first, keep, freshEnd, add.lo, add.hi);
  }
  moveEntries(&s->forms, first, keep, freshEnd);
  moveEntries(&s->calls, first, keep, freshEnd);
  s->formsAgain = s->callsAgain = 0;
  if (!bracketsKept) s->closerValid = false;
}

// Before the first change of the loaded line, its text is kept.
inline void keepOriginal(LineScan *s, Buf line) {
  if (s->changed) return;
  Buf_setLen(&s->original, 0);
  Buf_append(&s->original, line, Buf_len(line));
  s->changed = true;
}

// Replaces count bytes at offset at by n bytes, then reads the tokens again
// from the first one the change may have touched.
void replace(LineScan *s, Buf *line, int32_t at, int32_t count, const char *bytes, int32_t n) {
  keepOriginal(s, *line);
  Preprocessor_replace(line, at, count, bytes, n);
  int32_t total = s->count;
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
  s->count = total - (keep - first) + freshCount;
  noteChange(s, first, keep, first + freshCount);
}

// A comma becomes a blank: its token goes, and no other token changes, for
// a comma and a blank end words, numbers and operators alike. The token
// after it has a new token before it.
void blankComma(LineScan *s, Buf *line, int32_t i) {
  keepOriginal(s, *line);
  (*line)[tokens(s)[i].at] = ' ';
  Buf_splice(&s->toks, (int64_t)i * (int64_t)sizeof(LineScan_Token), sizeof(LineScan_Token),
             nullptr, 0);
  s->count--;
  for (LineScan_Window &m : s->marked) m = {0, 0};
  noteChange(s, i, i + 1, i, true);
}

// Notes, for every opening bracket of the line, whether a later bracket
// closes the list it opens (brackets counted, not matched, as the splitter
// counts them). By offsets, which a comma turned blank leaves as they are.
void findClosers(LineScan *s) {
  int32_t n = tokenCount(s);
  Buf_setLen(&s->closer, 0);
  // The stack of open brackets lives in the same array: an open bracket's
  // entry holds the position of the open bracket below it until it is
  // closed.
  int32_t top = -1;
  for (int32_t i = 0; i < n; i++) {
    const LineScan_Token &t = tokens(s)[i];
    if (isOpener(t)) {
      LineScan_Opener *o = (LineScan_Opener *)Buf_push(&s->closer, sizeof(LineScan_Opener));
      *o = LineScan_Opener{t.at, top};
      top = Buf_len(s->closer) / (int32_t)sizeof(LineScan_Opener) - 1;
    } else if (isCloser(t) && top >= 0) {
      LineScan_Opener *o = &((LineScan_Opener *)s->closer)[top];
      top = o->below;
      o->below = LINESCAN_CLOSED;
    }
  }
  s->closerValid = true;
}

// Whether the list opened by the bracket at offset at is known to run to the
// end of the line.
bool runsOpen(const LineScan *s, int32_t at) {
  if (!s->closerValid) return false;
  const LineScan_Opener *o = (const LineScan_Opener *)s->closer;
  int32_t lo = 0, hi = Buf_len(s->closer) / (int32_t)sizeof(LineScan_Opener);
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (o[mid].at < at) lo = mid + 1;
    else hi = mid;
  }
  return lo < Buf_len(s->closer) / (int32_t)sizeof(LineScan_Opener) && o[lo].at == at &&
         o[lo].below != LINESCAN_CLOSED;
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
    int32_t k = t.cls == CLS_PUNCT ? t.kind : 0;
    if (k == ',') {
      if (depth == 0 && open) {
        ArgList_Item *it = ArgList_items(*args) + ArgList_count(*args) - 1;
        it->len = (int32_t)(line + prevEnd - it->start);
        open = false;
      }
    } else if (k == ')' || k == ']' || k == '}') {
      if (--depth < 0) break;
    } else {
      if (!open && depth == 0) {
        ArgList_Item *it = (ArgList_Item *)Buf_push(args, sizeof(ArgList_Item));
        it->start = line + t.at;
        it->len = 0;
        open = true;
      }
      if (k == '(' || k == '[' || k == '{') depth++;
    }
    prevEnd = t.at + t.len;
  }
  if (open) {
    ArgList_Item *it = ArgList_items(*args) + ArgList_count(*args) - 1;
    it->len = (int32_t)(line + prevEnd - it->start);
  }
  if (i > n) i = n;
  return ListEnd{i, tokenAt(s, i), posAfter(s, i)};
}

// Adds an entry at its place in a list; *again is the list's hint, which
// moves with the entries after the new one.
void note(Buf *list, int32_t *again, int32_t index, int32_t reach) {
  int32_t lo = 0, hi = openCount(*list);
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (opens(*list)[mid].index < index) lo = mid + 1;
    else hi = mid;
  }
  LineScan_Open o = {index, reach};
  Buf_splice(list, (int64_t)lo * (int64_t)sizeof(LineScan_Open), 0, &o, sizeof o);
  if (lo < *again) (*again)++;
}

// The position in a list of the first entry that asks for a new look and
// lies before token index limit, or -1.
int32_t firstAgain(Buf list, int32_t *again, int32_t limit) {
  int32_t n = openCount(list);
  const LineScan_Open *e = opens(list);
  for (int32_t i = *again; i < n; i++) {
    if (e[i].index >= limit) return -1;
    if (e[i].reach == LINESCAN_AGAIN) return *again = i;
    *again = i + 1;
  }
  return -1;
}

// The first token from the window's start on that carries one of marks;
// the window's start moves up to it. INT32_MAX when there is none.
inline int32_t nextMarked(LineScan *s, LineScan_Window *w, uint8_t marks) {
  while (w->lo < w->hi && !(tokens(s)[w->lo].marks & marks)) w->lo++;
  if (w->lo < w->hi) return w->lo;
  w->lo = w->hi = 0;
  return INT32_MAX;
}

// --- The forms -----------------------------------------------------------

// The pasting pass: every "##" with the blanks around it goes, the first
// from the left each time.
bool pasteAll(LineScan *s, Buf *line) {
  bool pasted = false;
  LineScan_Window *w = &s->window[LINESCAN_PASS_PASTE];
  for (int32_t i; (i = nextMarked(s, w, LINESCAN_PASTE)) != INT32_MAX;) {
    LineScan_Token *t = &tokens(s)[i];
    t->marks &= (uint8_t)~LINESCAN_PASTE;
    if (t->len != 2 || t->kind != KIND_PASTE) continue;
    int32_t lo = t->at, hi = t->at + 2, end = Buf_len(*line);
    while (lo > 0 && Preprocessor_isPasteBlank((*line)[lo - 1])) lo--;
    // The line's own newline is not a blank to paste over.
    while (hi < end && Preprocessor_isPasteBlank((*line)[hi]) && (*line)[hi] != '\n') hi++;
    replace(s, line, lo, hi - lo, nullptr, 0);
    pasted = true;
  }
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
    replace(s, line, at, span, hit + b.len, rest);
    return true;
  }
  if (count != 1 && count != 2) return false;
  ArgList_Item first = ArgList_items(*args)[0];
  ArgList_Item second = count == 2 ? ArgList_items(*args)[1] : first;
  int64_t n = Preprocessor_readInteger(first, scratch);
  if (n < 0 || n > DEFENUM_MAX_INDEX) return false;
  int32_t *c = Preprocessor_counterAt(counters, n);
  s->impure = true;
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
// before a closing bracket goes, or after a form is rewritten) is a new look
// from the left at what is marked.
int formsPass(LineScan *s, Buf *line, const char *name, int32_t nameLen, int32_t lineNo,
              Buf *scratch, Buf *counters, Buf *args) {
  bool changed = false;
  LineScan_Window *w = &s->window[LINESCAN_PASS_FORMS];
  for (;;) {
    int32_t k = nextMarked(s, w, LINESCAN_FORMS | LINESCAN_PAIR);
    int32_t e = firstAgain(s->forms, &s->formsAgain, k);
    if (e >= 0) {
      int32_t f = opens(s->forms)[e].index, reach;
      bool right;
      formAt(s, *line, f, &right);
      if (runsOpen(s, tokens(s)[f + 1].at)) {
        opens(s->forms)[e].reach = tokenCount(s);  // left as it is
      } else if (rewriteForm(s, line, f, right, args, scratch, counters, &reach)) {
        changed = true;
      } else {
        opens(s->forms)[e].reach = reach;
        if (reach >= tokenCount(s) && !s->closerValid) findClosers(s);
      }
      continue;
    }
    if (k == INT32_MAX) break;
    LineScan_Token t = tokens(s)[k];
    tokens(s)[k].marks &= (uint8_t)~(LINESCAN_FORMS | LINESCAN_PAIR);
    int32_t prevKind = k > 0 ? tokens(s)[k - 1].kind : 0;
    bool full = t.marks & LINESCAN_FORMS;
    if (full && t.kind == '.' && t.len == 1 && t.at + 1 < Buf_len(*line) &&
        (*line)[t.at + 1] == '(') {
      replace(s, line, t.at, 2, CALL_SUGAR.text, CALL_SUGAR.len);
      return 1;
    }
    if (t.kind == ',' && (prevKind == '(' || prevKind == '{' || prevKind == ',')) {
      blankComma(s, line, k);
      changed = true;
      continue;
    }
    if ((t.kind == ')' || t.kind == '}') && prevKind == ',') {
      blankComma(s, line, k - 1);
      changed = true;
      continue;
    }
    if (!full || t.cls != CLS_WORD) continue;
    const char *tok = *line + t.at;
    if (Text_wordIs(tok, t.len, "__FILE__") || Text_wordIs(tok, t.len, "__LINE__")) {
      Buf_setLen(scratch, 0);
      s->impure = true;
      if (tok[2] == 'F') Buf_printf(scratch, "\"%.*s\"", (int)nameLen, name);
      else Buf_printf(scratch, "%d", (int)lineNo);
      replace(s, line, t.at, t.len, *scratch, Buf_len(*scratch));
      return 1;
    }
    bool right;
    if (!formAt(s, *line, k, &right)) continue;
    int32_t reach;
    if (runsOpen(s, tokens(s)[k + 1].at)) {
      reach = tokenCount(s);  // runs open to the end: left as it is
    } else if (rewriteForm(s, line, k, right, args, scratch, counters, &reach)) {
      changed = true;
      continue;
    } else if (reach >= tokenCount(s) && !s->closerValid) {
      findClosers(s);
    }
    note(&s->forms, &s->formsAgain, k, reach);
  }
  return changed ? 1 : 0;
}

// --- The expansion step --------------------------------------------------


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
  if ((t.len != 7 && t.len != 8) || (*line)[t.at] != 'd') return false;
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
  replace(s, line, tokens(s)[i].at, sel.span, *work, Buf_len(*work));
  return true;
}

}  // namespace

bool LineScan_quiet(LineScan *s, Buf line, const MacroTable *macros) {
  const char *p = line, *end = Buf_end(line);
  int32_t prevKind = 0;
  Scanned k;
  while (nextToken(s, line, p, end, &k)) {
    int32_t len = (int32_t)(k.end - k.at);
    if (k.cls == CLS_WORD) {
      // The forms spelled as words, the defined forms, and macros.
      if ((len == 7 || len == 8) && (*k.at == '_' || *k.at == 'd')) {
        if (Text_wordIs(k.at, len, "__FILE__") || Text_wordIs(k.at, len, "__LINE__") ||
            Text_wordIs(k.at, len, FORM_DEFINED.text) ||
            Preprocessor_isListForm(k.at, len, end, FORM_DEFRIGHT) ||
            Preprocessor_isListForm(k.at, len, end, FORM_DEFENUM) ||
            Preprocessor_isListForm(k.at, len, end, FORM_DEFINEDX))
          return false;
      }
      if (MacroTable_findText((MacroTable *)macros, k.at, len)) return false;
    } else if (k.kind == KIND_PASTE) {
      return false;
    } else if (k.kind == '.' && k.end < end && *k.end == '(') {  // the call sugar
      return false;
    } else if (k.kind == ',' && (prevKind == '(' || prevKind == '{' || prevKind == ',')) {
      return false;  // the comma clean-up
    } else if ((k.kind == ')' || k.kind == '}') && prevKind == ',') {
      return false;
    }
    prevKind = k.kind;
  }
  return true;
}

void LineScan_init(LineScan *s, const LexTables *tables) {
  s->tables = tables;
  s->maxOpLen = tables->ops4[0] ? 4 : tables->ops3[0] ? 3 : tables->ops2[0] ? 2 : 1;
  std::memset(s->opStart, 0, sizeof s->opStart);
  for (const int32_t *op = tables->ops3; *op; op++) s->opStart[*op & 0xFF] |= 1;
  for (const int32_t *op = tables->ops4; *op; op++) s->opStart[*op & 0xFF] |= 4;
  s->toks = s->forms = s->calls = s->closer = s->fresh = Buf_empty;
  s->macros = nullptr;
  s->impure = false;
  s->changed = false;
  s->original = Buf_empty;
  s->count = 0;
  s->endAt = s->endPos = s->endKind = 0;
  s->endCls = 0;
  for (LineScan_Window &w : s->window) w = {0, 0};
  s->formsAgain = s->callsAgain = 0;
  s->closerValid = false;
}

void LineScan_free(LineScan *s) {
  Buf_free4(&s->toks, &s->forms, &s->calls, &s->closer);
  Buf_free(&s->fresh);
  Buf_free(&s->original);
  s->toks = s->forms = s->calls = s->closer = s->fresh = Buf_empty;
}

void LineScan_load(LineScan *s, Buf line, const MacroTable *macros) {
  Buf_setLen(&s->toks, 0);
  Buf_setLen(&s->forms, 0);
  Buf_setLen(&s->calls, 0);
  s->macros = macros;
  s->impure = false;
  s->changed = false;
  readTokens(s, line, 0, &s->toks, nullptr, 0, 0, 0, 0);
  s->count = Buf_len(s->toks) / (int32_t)sizeof(LineScan_Token);
  for (int p = 0; p < LINESCAN_PASSES; p++) s->window[p] = s->marked[p];
  s->formsAgain = s->callsAgain = 0;
  s->closerValid = false;
}

int LineScan_builtins(LineScan *s, Buf *line, const char *name, int32_t nameLen, int32_t lineNo,
                      Buf *scratch, Buf *counters, Buf *args) {
  if (pasteAll(s, line)) return 1;
  return formsPass(s, line, name, nameLen, lineNo, scratch, counters, args);
}

int LineScan_expand(LineScan *s, Buf *line, MacroTable *macros, Buf *args, Buf *work,
                    int markBase) {
  LineScan_Window *w = &s->window[LINESCAN_PASS_EXPAND];
  for (;;) {
    int32_t i = nextMarked(s, w, LINESCAN_EXPAND);
    int32_t e = firstAgain(s->calls, &s->callsAgain, i);
    int32_t reach;
    if (e >= 0) {
      // A call whose list reaches a changed token.
      int32_t c = opens(s->calls)[e].index;
      if (call(s, line, macroAt(s, *line, c), c, args, work, markBase, &reach)) return 1;
      opens(s->calls)[e].reach = reach;
      continue;
    }
    if (i == INT32_MAX) return 0;
    tokens(s)[i].marks &= (uint8_t)~LINESCAN_EXPAND;
    if (tokens(s)[i].cls != CLS_WORD) continue;
    if (definedForms(s, line, macros, i, args)) return 1;
    Macro *m = macroAt(s, *line, i);
    if (!m) continue;
    if (call(s, line, m, i, args, work, markBase, &reach)) return 1;
    if (reach > i) note(&s->calls, &s->callsAgain, i, reach);
  }
}
