// Macro definition: name, parameter list, body extraction, parameter
// marking and storage by parameter count.
#include "prepro/define.h"

#include <cstring>

#include "base/alloc.h"
#include "base/text.h"

namespace {

// The brackets of a body that may run over several lines.
constexpr Text_Spelling BODY_OPEN = Text_spelling("[^");
constexpr Text_Spelling BODY_CLOSE = Text_spelling("^]");

const char *findOpen(const char *p, const char *end) {
  return Text_find(p, end, BODY_OPEN.text, BODY_OPEN.len);
}
const char *findClose(const char *p, const char *end) {
  return Text_find(p, end, BODY_CLOSE.text, BODY_CLOSE.len);
}

// Collects the lines of a bracketed body that did not close on its first
// line: a line holding "[^" opens one level, a line holding "^]" closes
// one; the body ends before the first "^]" of the line that closes the
// outermost level.
void readBracketedBody(Preprocessor_SourceFiles *sources, Buf *body, Buf *scratch) {
  // With no source to read from, an unclosed body keeps just what its first line held.
  if (!sources) return;
  int32_t depth = 1;
  for (;;) {
    Preprocessor_SourceFiles_readLine(sources, scratch);
    int32_t n = Buf_len(*scratch);
    if (n == 0) return;
    const char *s = *scratch, *end = s + n;
    // At most one level opens and one closes per line, however many brackets it holds: at depth 1,
    // "a [^ b ^] c" goes to 2 and back to 1, so the whole line is kept.
    if (findOpen(s, end)) depth++;
    const char *close = findClose(s, end);
    if (close) depth--;
    if (depth > 0) {
      Buf_append(body, s, n);
    } else {
      Buf_append(body, s, close - s);
      return;
    }
  }
}

}  // namespace

void Preprocessor_define1(int kind, Lexer *lex, Buf *, Preprocessor_SourceFiles *sources,
                          Buf *args, Buf *body, Buf *scratch, MacroTable *macros, int markBase,
                          MacroTable *patterns) {
  const char *name = Lexer_next(lex);
  int32_t nameLen = lex->len;
  const char *lineEnd = lex->end;
  int32_t count = -1;
  const char *after = name + nameLen;
  Buf_setLen(args, 0);
  if (after < lineEnd && *after == '(') {
    lex->pos = after + 1;
    Lexer_splitArgs(lex, args);
    if (lex->len == 0) return;  // the list is not closed on the line
    count = ArgList_count(*args);
    // The check runs before typed entries are halved, so their patterns count too. With markBase
    // 1, 255 entries pass and the last index, 254, gives marker byte 255, the highest one byte can
    // hold.
    if (markBase + count > MARK_LIMIT)
      fatal("Preprocessor_define1: too many args (c=%d, n=%d)", markBase, count);
  }
  if (kind == DEFINE_TYPED && count < 2) return;

  const char *start = Lexer_next(lex);
  Buf_setLen(body, 0);
  Buf_append(body, start, lineEnd - start);
  bool bracketed = Text_startsWith(*body, Buf_end(*body), BODY_OPEN);
  if (bracketed) {
    Buf_dropFront(body, BODY_OPEN.len);
    const char *close = findClose(*body, Buf_end(*body));
    if (close) Buf_setLen(body, close - *body);
    else readBracketedBody(sources, body, scratch);
  } else {
    int32_t n = Buf_len(*body);
    while (n > 0 && (signed char)(*body)[n - 1] <= 0x20) n--;
    Buf_setLen(body, n);
  }
  Buf_terminate(body);

  const ArgList_Item *items = ArgList_items(*args);
  int32_t params = count < 0 ? 0 : count;
  int32_t stride = 1;
  const ArgList_Item *names = items;
  if (kind == DEFINE_TYPED) {
    // A typed list alternates pattern and name, so four entries make two parameters, with the
    // names at entries 1 and 3; a stride of 2 steps from name to name.
    count /= 2;
    params = count;
    stride = 2;
    names = items + 1;
  }
  if (bracketed) Preprocessor_markParamsRaw(body, names, params, stride, markBase, scratch);
  else Preprocessor_markParams(body, names, params, stride, markBase, lex);
  // items lives in args, so args may not double as the scratch buffer, which Pattern_intern
  // overwrites while the items are still being read.
  Preprocessor_addDefinition(macros, name, nameLen, *body, count,
                             kind == DEFINE_TYPED ? patterns : nullptr,
                             kind == DEFINE_TYPED ? items : nullptr, lex, scratch);
}

void Preprocessor_defineText(int kind, const char *text, Lexer *lex, MacroTable *macros,
                             int markBase, MacroTable *patterns) {
  Buf line = Buf_empty, args = Buf_empty, body = Buf_empty, scratch = Buf_empty;
  Buf_append(&line, text, -1);
  Lexer_set(lex, line, Buf_end(line));
  Preprocessor_define1(kind, lex, &line, nullptr, &args, &body, &scratch, macros, markBase,
                       patterns);
  Buf_free4(&line, &args, &body, &scratch);
}

namespace {

// A parameter name in the temporary table of markParams.
struct ParamKey {
  TableKey key;
  int32_t index;
};

}  // namespace

// Works by tokens, so parameter x is replaced in "x+1" but not inside "max". One pass finds where
// the last token ends, a second swaps names for markers.
void Preprocessor_markParams(Buf *body, const ArgList_Item *names, int32_t count, int32_t stride,
                             int markBase, Lexer *lex) {
  // Cut after the last token before the end or a token of length zero.
  Lexer_set(lex, *body, Buf_end(*body));
  const char *cut = *body;
  for (;;) {
    const char *tok = Lexer_next(lex);
    if (lex->len == 0) break;
    cut = tok + lex->len;
  }
  // This cut comes before the early return because bodies without parameters need it too; a body
  // with no token becomes empty.
  Buf_setLen(body, cut - *body);
  Buf_terminate(body);
  if (count <= 0) return;

  Buf keys = Buf_empty;
  // Room for all keys is taken up front: the table keeps pointers into this buffer, and a push
  // that moved it would leave them dangling.
  Buf_reserve(&keys, (int64_t)count * (int64_t)sizeof(ParamKey));
  MacroTable table;
  MacroTable_init(&table, nullptr);
  for (int32_t i = 0; i < count; i++) {
    ParamKey *k = (ParamKey *)Buf_push(&keys, sizeof(ParamKey));
    const ArgList_Item *it = &names[(int64_t)i * stride];
    *k = ParamKey{{it->start, it->len, 0}, i};
    MacroTable_insert(&table, k);  // a repeated name keeps its first position
  }
  Lexer_set(lex, *body, Buf_end(*body));
  for (;;) {
    const char *tok = Lexer_next(lex);
    if (lex->len == 0) break;
    ParamKey *k = (ParamKey *)MacroTable_findText(&table, tok, lex->len);
    if (!k) continue;
    // Kept as an offset, since the splice may move the body and make tok stale.
    int64_t at = tok - *body;
    // With markBase 1, the third parameter (index 2) becomes the bytes 1 and 3.
    char marker[2] = {(char)markBase, (char)(markBase + k->index)};
    Buf_splice(body, at, lex->len, marker, 2);
    // Reading resumes behind the marker so that its bytes are not taken for a token; both lexer
    // pointers are rebuilt because the body's address and length may have changed.
    lex->pos = *body + at + 2;
    lex->end = Buf_end(*body);
  }
  Buf_terminate(body);
  MacroTable_free(&table);
  Buf_free(&keys);
}

// Matches bare bytes with no regard to word limits, one parameter after another over the whole
// body. Parameter order therefore matters: with a before ab, the text "ab" becomes the marker of a
// followed by b.
void Preprocessor_markParamsRaw(Buf *body, const ArgList_Item *names, int32_t count, int32_t stride,
                                int markBase, Buf *scratch) {
  for (int32_t i = 0; i < count; i++) {
    const ArgList_Item *it = &names[(int64_t)i * stride];
    if (it->len <= 0) continue;
    Buf_setLen(scratch, 0);
    Buf_append(scratch, it->start, it->len);
    char marker[2] = {(char)markBase, (char)(markBase + i)};
    int64_t at = 0;
    for (;;) {
      const char *s = *body, *end = Buf_end(*body);
      const char *hit = Text_find(s + at, end, *scratch, it->len);
      if (!hit) break;
      at = hit - s;
      Buf_splice(body, at, it->len, marker, 2);
      at += 2;
    }
  }
  Buf_terminate(body);
}

// Equal pattern texts share one Pattern, held by the table; definitions store just the pointer, so
// removing a definition must not free it.
Pattern *Pattern_intern(MacroTable *patterns, const char *text, int32_t len, Lexer *lex,
                        Buf *scratch) {
  Pattern *p = (Pattern *)MacroTable_findText(patterns, text, len);
  if (p) return p;
  p = (Pattern *)malloc_(sizeof(Pattern));
  char *copy = (char *)malloc_(len);
  std::memcpy(copy, text, (size_t)len);
  p->key = TableKey{copy, len, 0};
  p->alts = Buf_empty;
  const char *from = copy;
  // The split starts behind an opening bracket: "(int,long)" yields the alternatives "int" and
  // "long".
  if (len > 0 && (*copy == '(' || *copy == '{' || *copy == '[')) from++;
  Lexer_set(lex, from, copy + len);
  Lexer_splitArgs(lex, scratch);
  for (int32_t i = 0; i < ArgList_count(*scratch); i++) {
    const ArgList_Item *it = &ArgList_items(*scratch)[i];
    Buf alt = Buf_empty;
    Buf_append(&alt, it->start, it->len);
    // The handle itself is copied into alts, which takes over the text; alt is therefore not freed
    // here.
    Buf_append(&p->alts, &alt, sizeof alt);
  }
  MacroTable_insert(patterns, p);
  return p;
}

void Preprocessor_addDefinition(MacroTable *macros, const char *name, int32_t nameLen, Buf body,
                                int32_t count, MacroTable *patterns, const ArgList_Item *patternItems,
                                Lexer *lex, Buf *scratch) {
  Macro *m = (Macro *)MacroTable_findText(macros, name, nameLen);
  if (!m) {
    m = (Macro *)malloc_(sizeof(Macro));
    char *copy = (char *)malloc_(nameLen);
    if (nameLen) std::memcpy(copy, name, (size_t)nameLen);
    m->key = TableKey{copy, nameLen, 0};
    m->defs = Buf_empty;
    MacroTable_insert(macros, m);
  }
  // Slot 0 holds definitions without parentheses and slot n+1 those with n parameters, so two
  // parameters go to slot 3, and a new macro first gets empty slots 0 to 3.
  int32_t slot = count + 1;
  while (Macro_slotCount(m) <= slot) {
    Buf empty = Buf_empty;
    Buf_append(&m->defs, &empty, sizeof empty);
  }
  MacroDef def = {Buf_empty, Buf_empty};
  Buf_append(&def.body, body, Buf_len(body));
  if (patterns && count > 0) {
    for (int32_t i = 0; i < count; i++) {
      const ArgList_Item *it = &patternItems[2 * i];
      Pattern *p = Pattern_intern(patterns, it->start, it->len, lex, scratch);
      Buf_append(&def.patterns, &p, sizeof p);
    }
  }
  // Appended last, so findDefinition, which searches a slot from its end, prefers the newest
  // definition.
  Buf_append(&Macro_slots(m)[slot], &def, sizeof def);
}
