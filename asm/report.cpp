// Diagnostics of the assembler's problems. The item text is the source
// after the header's macros have rewritten it, so a problem's column is
// found again in the source line by the text around it (a name, the start
// of a value), by the label it concerns, or by the instruction call whose
// operands it holds; the header is asked which names it defines (mnemonics,
// and registers as _R<name>) to tell a misspelt instruction from one given
// the wrong operands.
#include "asm/report.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/text.h"
#include "prepro/preprocessor.h"

namespace {

bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '$' || c == '@' || c == '`';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBlankByte(char c) { return (unsigned char)c <= ' '; }

// The length of the token at p: a run of word bytes, or one byte.
int32_t tokenLength(const char *p, const char *end) {
  if (p >= end) return 0;
  const char *q = p;
  while (q < end && isWordByte(*q)) q++;
  return q > p ? (int32_t)(q - p) : 1;
}

// The place in src where s[0, n) stands for the (skip + 1)-th time, not
// glued to a word on either side; the first place when there are fewer;
// -1 when there is none.
int32_t findWords(const char *src, int32_t srcLen, const char *s, int32_t n, int32_t skip = 0) {
  if (n <= 0) return -1;
  int32_t first = -1;
  for (int32_t i = 0; i + n <= srcLen; i++) {
    if (std::memcmp(src + i, s, (size_t)n) != 0) continue;
    if (isWordByte(s[0]) && i > 0 && isWordByte(src[i - 1])) continue;
    if (isWordByte(s[n - 1]) && i + n < srcLen && isWordByte(src[i + n])) continue;
    if (first < 0) first = i;
    if (skip-- == 0) return i;
  }
  return first;
}

// How often s[0, n) stands in text[0, len) as in findWords.
int32_t countWords(const char *text, int32_t len, const char *s, int32_t n) {
  int32_t k = 0;
  for (int32_t i = 0; i + n <= len; i++)
    if (std::memcmp(text + i, s, (size_t)n) == 0 &&
        !(isWordByte(s[0]) && i > 0 && isWordByte(text[i - 1])) &&
        !(isWordByte(s[n - 1]) && i + n < len && isWordByte(text[i + n])))
      k++;
  return k;
}

// The start of the outermost call in src whose argument list holds column
// c (from 0), or of the call whose name stands at c: the name's column and
// length; false when there is none.
bool enclosingCall(const char *src, int32_t srcLen, int32_t c, int32_t *name, int32_t *nameLen) {
  int32_t open = -1;
  for (int32_t i = c - 1, depth = 0; i >= 0; i--) {
    if (src[i] == ')') depth++;
    else if (src[i] == '(' && depth > 0) depth--;
    else if (src[i] == '(') open = i;
  }
  if (open < 0) {
    int32_t e = c;
    while (e < srcLen && isWordByte(src[e])) e++;
    if (e == c || e >= srcLen || src[e] != '(') return false;
    open = e;
  }
  int32_t s = open;
  while (s > 0 && isWordByte(src[s - 1])) s--;
  if (s == open) return false;
  *name = s;
  *nameLen = open - s;
  return true;
}

// A problem's line in the item text and in the user's source.
struct Place {
  const char *out;  // the item text line
  int32_t outLen, outCol;
  DiagPos pos;      // col 0 until a column is found
  int32_t source, physLine;
  bool cut;
  // The column of the problem before on the same source line: problems
  // come in the order of their text, so a text that the line holds more
  // than once is looked for from there on.
  int32_t minCol;
};

struct Report {
  Diag *d;
  const Assembler *as;
  const AsmReportInput *in;
  Buf lineStarts;  // int32_t offsets of the item text's lines
  Buf queries;     // names for the header, zero-terminated
  Buf queryAt;     // int32_t offset of each query in queries
  Buf answers;     // uint8_t per query
  Buf msg;         // the message being worded
  Buf lastMsg;     // the last message reported, to drop a repeat
  DiagPos lastPos;
  int32_t cutSource, cutLine;  // the last line reported as cut short
  int32_t prevSource, prevLine, prevCol;  // where the last problem was found
  Buf syntax;  // SyntaxProblem[]: the lines whose items are not reported
  Buf reserved;  // ReservedLabel[]: label names that x86asm.h or the assembler uses
};

struct ReservedLabel {
  int32_t name, len;  // offsets into the label names
  int32_t kind;       // SYNTAX_REGISTER or SYNTAX_RESERVED
};

int32_t lineIndex(const Report *r, int32_t at) {
  const int32_t *s = (const int32_t *)r->lineStarts;
  int32_t lo = 0, hi = Buf_len(r->lineStarts) / (int32_t)sizeof(int32_t) - 1;
  while (lo < hi) {
    int32_t mid = (lo + hi + 1) / 2;
    if (s[mid] <= at) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

Place placeOf(const Report *r, int32_t at) {
  const AsmReportInput *in = r->in;
  Place p = {};
  int32_t i = lineIndex(r, at);
  // A problem at the very end of the text, after its last newline, belongs
  // to the last line.
  int32_t mapped = PreproLineMap_count(in->map);
  if (i >= mapped && mapped > 0 && at >= in->textLen) i = mapped - 1;
  int32_t start = ((const int32_t *)r->lineStarts)[i];
  const char *end = in->text + in->textLen;
  p.out = in->text + start;
  const char *nl = (const char *)std::memchr(p.out, '\n', (size_t)(end - p.out));
  p.outLen = (int32_t)((nl ? nl : end) - p.out);
  p.outCol = at - start < p.outLen ? at - start : p.outLen;
  p.pos = {"", 0, 0, 0, "", 0};
  p.source = -1;
  if (i >= PreproLineMap_count(in->map)) return p;
  const PreproLineMap_Line &l = ((const PreproLineMap_Line *)in->map->lines)[i];
  PreproLinePos lp = PreproLineMap_at(in->map, i);
  p.source = l.source;
  p.physLine = l.physLine;
  p.cut = l.cut != 0;
  p.pos = {lp.name, lp.nameLen, lp.line, 0, lp.text, lp.textLen};
  if (l.source == in->wrapSource && l.physLine > in->lineOffset) {
    // The user's source inside the wrapper; a #line in it stays in force.
    p.pos.name = in->fileName;
    p.pos.nameLen = in->fileNameLen;
    if (lp.line == l.physLine) p.pos.line = l.physLine - in->lineOffset;
  }
  return p;
}

// The column (from 0) in the source line of out[at, at + len): the longest
// start of that text, cut at a token's end, that the source holds (where
// it stands as often before as on the item line); -1 when not even the
// first token is there.
// Lines longer than this are not searched word by word: the caret goes to
// the line's first non-blank byte.
enum { SEARCHED_LINE_MAX = 4096 };

bool searchable(const Place &p) {
  return p.pos.textLen <= SEARCHED_LINE_MAX && p.outLen <= 16 * SEARCHED_LINE_MAX;
}

int32_t locateFrom(const Place &p, int32_t at, int32_t len) {
  const char *src = p.pos.text;
  int32_t srcLen = p.pos.textLen;
  if (!searchable(p)) return -1;
  if (at + len > p.outLen) len = p.outLen - at;
  if (len > 64) len = 64;
  int32_t first = tokenLength(p.out + at, p.out + p.outLen);
  for (int32_t k = len; k >= first && k > 0; k--) {
    if (k < len && isWordByte(p.out[at + k - 1]) && isWordByte(p.out[at + k])) continue;
    const char *s = p.out + at;
    int32_t inSrc = countWords(src, srcLen, s, k);
    if (inSrc == 0) continue;
    // The same occurrence, counted from the left, when both lines hold the
    // text as often; else the first after the problem before, since an
    // expansion may have taken some (as @name becomes a number).
    int32_t before = countWords(p.out, at, s, k);
    int32_t after = countWords(p.out + at + k, p.outLen - at - k, s, k);
    if (before + 1 + after == inSrc) return findWords(src, srcLen, s, k, before);
    int32_t i = -1;
    for (int32_t n = 0; n < inSrc && i < p.minCol; n++) i = findWords(src, srcLen, s, k, n);
    if (i < p.minCol) i = findWords(src, srcLen, s, k);
    if (i >= 0) return i;
  }
  return -1;
}

int32_t locate(const Place &p, int32_t at, int32_t len) {
  if (p.pos.textLen == p.outLen && std::memcmp(p.pos.text, p.out, (size_t)p.outLen) == 0)
    return at;
  // A value that begins with brackets, such as (256+0), is looked for from
  // its first word: the brackets alone would be found anywhere.
  int32_t skip = 0;
  while (skip < len && at + skip < p.outLen && !isWordByte(p.out[at + skip]) &&
         p.out[at + skip] != '"' && p.out[at + skip] != '\'')
    skip++;
  if (skip > 0 && skip < len) {
    int32_t i = locateFrom(p, at + skip, len - skip);
    if (i >= 0) return i;
  }
  return locateFrom(p, at, len);
}

const char *labelName(const Report *r, int32_t label, int32_t *len) {
  const char *n = r->in->labelNames, *end = n + r->in->labelNamesLen;
  for (int32_t i = ASM_FIRST_LABEL; n < end; i++) {
    int32_t l = (int32_t)std::strlen(n);
    if (i == label) {
      *len = l;
      return n;
    }
    n += l + 1;
  }
  return nullptr;
}

// The column of a label's name in the source line, or -1.
int32_t labelColumn(const Report *r, const Place &p, int32_t label, const char **name,
                    int32_t *nameLen) {
  *name = labelName(r, label, nameLen);
  if (!searchable(p)) return -1;
  return *name ? findWords(p.pos.text, p.pos.textLen, *name, *nameLen) : -1;
}

// The column of the name in the source's mark LBL(name) that the mark at
// `at` of the item line comes from: the marks are counted on both lines.
// -1 when the source line has fewer marks (or the lines are the same).
int32_t markColumn(const Place &p, int32_t at) {
  if (!searchable(p)) return -1;
  if (p.pos.textLen == p.outLen && std::memcmp(p.pos.text, p.out, (size_t)p.outLen) == 0)
    return -1;
  int32_t k = 0;
  for (int32_t i = 0; i + 3 <= at; i++)
    if (std::memcmp(p.out + i, "LBL", 3) == 0 && (i == 0 || !isWordByte(p.out[i - 1])) &&
        (i + 3 >= p.outLen || !isWordByte(p.out[i + 3])))
      k++;
  const char *src = p.pos.text;
  for (int32_t i = 0; i + 4 <= p.pos.textLen; i++)
    if (std::memcmp(src + i, "LBL(", 4) == 0 && --k == 0) {
      int32_t c = i + 4;
      while (c < p.pos.textLen && (src[c] == ' ' || src[c] == '\t')) c++;
      return c;
    }
  return -1;
}

// For operands that no definition took: the instruction of the source line
// whose operands hold a word of the leftover call at `at`.
bool instructionOf(const Place &p, int32_t at, int32_t *col, int32_t *nameLen) {
  if (!searchable(p)) return false;
  const char *q = p.out + at, *end = p.out + p.outLen;
  q += tokenLength(q, end);
  for (int depth = 0; q < end; q += tokenLength(q, end)) {
    if (*q == '(') depth++;
    if (*q == ')' && --depth <= 0) break;
    int32_t n = tokenLength(q, end);
    if (!isWordByte(*q) || *q == '_' || isDigit(*q)) continue;
    int32_t c = findWords(p.pos.text, p.pos.textLen, q, n);
    if (c >= 0 && enclosingCall(p.pos.text, p.pos.textLen, c, col, nameLen)) return true;
  }
  // Else the first call on the line.
  for (int32_t c = 0; c < p.pos.textLen; c++)
    if (isWordByte(p.pos.text[c]) && (c == 0 || !isWordByte(p.pos.text[c - 1])) &&
        enclosingCall(p.pos.text, p.pos.textLen, c, col, nameLen))
      return true;
  return false;
}

// The column of the last operand of a CHECK's text "a, b, c": the whole
// text (or its longest start) is looked for in the source line, and from
// there the source's own commas are counted, brackets and strings skipped;
// the last operand alone when that fails. -1 when neither is found.
int32_t checkColumn(const Place &p, const AsmProblem &pr) {
  const char *t = p.out + p.outCol, *tEnd = t + pr.len;
  if (p.outCol + pr.len > p.outLen) tEnd = p.out + p.outLen;
  int32_t commas = 0;
  const char *last = t;
  for (const char *q = t; q < tEnd; q++) {
    if (*q == '(' || *q == '[') {
      for (int depth = 0; q < tEnd; q++) {
        if (*q == '(' || *q == '[') depth++;
        if ((*q == ')' || *q == ']') && --depth == 0) break;
      }
      if (q >= tEnd) break;
    } else if (*q == ',') {
      commas++;
      last = q + 1;
      while (last < tEnd && isBlankByte(*last)) last++;
    }
  }
  int32_t col = locate(p, p.outCol, (int32_t)(tEnd - t));
  if (col < 0 || commas == 0) return commas == 0 ? col : locate(p, (int32_t)(last - p.out), (int32_t)(tEnd - last));
  const char *src = p.pos.text, *end = src + p.pos.textLen;
  const char *q = src + col;
  for (int depth = 0; q < end && commas > 0; q++) {
    if (*q == '"' || *q == '\'') {
      char quote = *q;
      for (q++; q < end && *q != quote; q++)
        if (*q == '\\') q++;
      if (q >= end) break;
    } else if (*q == '(' || *q == '[') {
      depth++;
    } else if (*q == ')' || *q == ']') {
      if (--depth < 0) break;
    } else if (*q == ',' && depth == 0) {
      commas--;
    }
  }
  if (commas > 0) return locate(p, (int32_t)(last - p.out), (int32_t)(tEnd - last));
  while (q < end && isBlankByte(*q)) q++;
  return (int32_t)(q - src);
}

void setColumn(Place *p, int32_t col) {
  if (col < 0) col = Diag_sourceColumn(p->pos.text, p->pos.textLen, p->out, p->outLen,
                                       p->outCol + 1) - 1;
  p->pos.col = p->pos.line > 0 ? col + 1 : 0;
}

// Names asked of the header: the name itself (with a prefix such as _R)
// and every name one edit away from it, for "did you mean".
const char variantBytes[] = "abcdefghijklmnopqrstuvwxyz0123456789_";

int32_t queryCount(const Report *r) { return Buf_len(r->queryAt) / (int32_t)sizeof(int32_t); }

void addQuery(Report *r, const char *prefix, const char *n, int32_t len) {
  int32_t at = Buf_len(r->queries);
  Buf_append(&r->queryAt, &at, sizeof at);
  Buf_append(&r->queries, prefix, (int64_t)std::strlen(prefix));
  Buf_append(&r->queries, n, len);
  Buf_append(&r->queries, "", 1);
}

int32_t addVariants(Report *r, const char *prefix, const char *n, int32_t len) {
  int32_t count = 0;
  char v[40];
  auto add = [&](int32_t l) {
    addQuery(r, prefix, v, l);
    count++;
  };
  if (len < 3 || len > 24) return 0;  // a shorter name is one edit from too many
  for (int32_t i = 0; i < len; i++) v[i] = (char)std::tolower((unsigned char)n[i]);
  if (std::memcmp(v, n, (size_t)len) != 0) add(len);
  for (int32_t i = 0; i + 1 < len; i++) {  // neighbours swapped
    std::memcpy(v, n, (size_t)len);
    std::swap(v[i], v[i + 1]);
    add(len);
  }
  for (int32_t i = 0; i < len && len > 1; i++) {  // a byte left out
    std::memcpy(v, n, (size_t)i);
    std::memcpy(v + i, n + i + 1, (size_t)(len - i - 1));
    add(len - 1);
  }
  for (int32_t i = 0; i < len; i++)  // a byte replaced
    for (const char *b = variantBytes; *b; b++) {
      if (*b == n[i]) continue;
      std::memcpy(v, n, (size_t)len);
      v[i] = *b;
      add(len);
    }
  for (int32_t i = 0; i <= len; i++)  // a byte added
    for (const char *b = variantBytes; *b; b++) {
      std::memcpy(v, n, (size_t)i);
      v[i] = *b;
      std::memcpy(v + i + 1, n + i, (size_t)(len - i));
      add(len + 1);
    }
  return count;
}

// What one problem asks of the header: [first, first + 1 + variants).
struct Asked {
  int32_t first, variants;
  // For a call that no definition took: a name called in its operands that
  // the source holds (dwrod(...)), as an offset into the item text; -1 when
  // there is none, and the call itself is asked about.
  int32_t word, wordLen;
};

// The first name of the leftover call at `at` that stands as name(...) in
// its operands and in the source line, not one of the header's own (_...).
bool calledWord(const Report *r, int32_t at, int32_t *word, int32_t *wordLen) {
  Place p = placeOf(r, at);
  if (!searchable(p)) return false;
  const char *q = p.out + p.outCol, *end = p.out + p.outLen;
  q += tokenLength(q, end);
  for (int depth = 0; q < end; q += tokenLength(q, end)) {
    if (*q == '(') depth++;
    if (*q == ')' && --depth <= 0) break;
    int32_t n = tokenLength(q, end);
    if (!isWordByte(*q) || *q == '_' || isDigit(*q) || q + n >= end || q[n] != '(') continue;
    if (findWords(p.pos.text, p.pos.textLen, q, n) < 0) continue;
    *word = (int32_t)(q - r->in->text);
    *wordLen = n;
    return true;
  }
  return false;
}

bool asks(const AsmProblem &pr, const AsmReportInput *in) {
  if (pr.len <= 0 || pr.at >= in->textLen) return false;
  char c = in->text[pr.at];
  if (pr.kind == ASM_UNKNOWN_TEXT)
    return isWordByte(c) && !isDigit(c) && c != '@' && !(pr.flags & ASM_STRAY);
  return pr.kind == ASM_UNKNOWN_NAME && c != '@';
}

Asked ask(Report *r, const AsmProblem &pr) {
  const char *n = r->in->text + pr.at;
  // A name called as name(...) is taken for a misspelt macro (a size
  // keyword, most likely), any other for a misspelt register.
  bool macro = pr.kind == ASM_UNKNOWN_TEXT || (pr.flags & ASM_CALLED);
  const char *prefix = macro ? "" : "_R";
  int32_t first = queryCount(r), word = -1, wordLen = 0;
  if (pr.kind == ASM_UNKNOWN_TEXT && n[0] == '_' && calledWord(r, pr.at, &word, &wordLen)) {
    addQuery(r, "", r->in->text + word, wordLen);
    return {first, addVariants(r, "", r->in->text + word, wordLen), word, wordLen};
  }
  addQuery(r, prefix, n, pr.len);
  return {first, addVariants(r, prefix, n, pr.len), -1, 0};
}

bool answer(const Report *r, int32_t i) {
  return i >= 0 && i < Buf_len(r->answers) && r->answers[i] != 0;
}

// The query text of answer i.
const char *queryText(const Report *r, int32_t i) {
  return r->queries + ((const int32_t *)r->queryAt)[i];
}

// Up to three names to suggest, without repeats.
struct Suggestions {
  const char *names[3];
  int count;
};

void suggest(Suggestions *s, const char *name) {
  for (int i = 0; i < s->count; i++)
    if (std::strcmp(s->names[i], name) == 0) return;
  if (s->count < 3) s->names[s->count++] = name;
}

// The defined variants that a user may write (not the header's own names,
// which begin with _), without their prefix.
void suggestDefined(const Report *r, const Asked &a, int32_t prefixLen, Suggestions *s) {
  for (int32_t i = a.first + 1; i <= a.first + a.variants; i++) {
    if (!answer(r, i)) continue;
    const char *v = queryText(r, i) + prefixLen;
    if (*v && *v != '_') suggest(s, v);
  }
}

// The label names close enough to n to be a slip.
void suggestLabels(const Report *r, const char *n, int32_t len, Suggestions *s) {
  if (len < 3) return;
  const char *p = r->in->labelNames, *end = p + r->in->labelNamesLen;
  int32_t limit = len < 5 ? 1 : 2;
  for (; p < end; p += std::strlen(p) + 1) {
    int32_t d = Diag_distance(n, len, p, (int32_t)std::strlen(p), limit);
    if (d > 0 && d <= limit) suggest(s, p);
  }
}

void addMsg(Report *r, const char *format, ...) __attribute__((format(printf, 2, 3)));
void addMsg(Report *r, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  Buf_vprintf(&r->msg, format, ap);
  va_end(ap);
}

void addSuggestions(Report *r, const Suggestions &s) {
  for (int i = 0; i < s.count; i++)
    addMsg(r, "%s'%s'", i == 0 ? "; did you mean " : i == s.count - 1 ? " or " : ", ",
           s.names[i]);
  if (s.count) addMsg(r, "?");
}

void say(Report *r, DiagKind kind, const DiagPos *pos) {
  bool repeat = Buf_len(r->msg) == Buf_len(r->lastMsg) &&
                std::memcmp(r->msg, r->lastMsg, (size_t)Buf_len(r->msg)) == 0 &&
                pos->line == r->lastPos.line && pos->col == r->lastPos.col &&
                pos->nameLen == r->lastPos.nameLen &&
                std::memcmp(pos->name, r->lastPos.name, (size_t)pos->nameLen) == 0;
  if (!repeat) Diag_report(r->d, kind, pos->nameLen || pos->line ? pos : nullptr, "%s", r->msg);
  Buf_setLen(&r->lastMsg, 0);
  Buf_append(&r->lastMsg, r->msg, Buf_len(r->msg));
  r->lastPos = *pos;
  Buf_setLen(&r->msg, 0);
}

// Text of the item line, for a message: at most 24 bytes.
int clip(int32_t len) { return len > 24 ? 24 : (int)len; }

void operandsMessage(Report *r, Place *p, int32_t at) {
  int32_t col, nameLen;
  if (instructionOf(*p, at, &col, &nameLen)) {
    setColumn(p, col);
    addMsg(r, "no form of '%.*s' takes these operands", (int)nameLen, p->pos.text + col);
  } else {
    setColumn(p, -1);
    addMsg(r, "no instruction form takes these operands");
  }
}

void unknownText(Report *r, const AsmProblem &pr, Place *p, const Asked *a) {
  const char *t = r->in->text + pr.at;
  int32_t col = locate(*p, p->outCol, pr.len);
  if (!a) {
    setColumn(p, col);
    addMsg(r, "unexpected '%.*s'", clip(pr.len), t);
  } else if (col < 0 && t[0] == '_' && a->word >= 0 && !answer(r, a->first)) {
    // The operands hold a name that nothing defined: that is the mistake.
    const char *w = r->in->text + a->word;
    setColumn(p, findWords(p->pos.text, p->pos.textLen, w, a->wordLen));
    addMsg(r, "unknown name '%.*s'", clip(a->wordLen), w);
    Suggestions s = {};
    suggestDefined(r, *a, 0, &s);
    addSuggestions(r, s);
  } else if (col < 0 && t[0] == '_') {
    operandsMessage(r, p, p->outCol);
  } else if (answer(r, a->first) && (pr.at + pr.len >= r->in->textLen || t[pr.len] != '(')) {
    // A defined name left alone: an instruction written without brackets.
    setColumn(p, col);
    addMsg(r, "'%.*s' takes its operands in brackets: %.*s(...)", clip(pr.len), t, clip(pr.len),
           t);
  } else if (answer(r, a->first)) {
    setColumn(p, col);
    addMsg(r, "no form of '%.*s' takes these operands", (int)pr.len, t);
  } else {
    setColumn(p, col);
    addMsg(r, "unknown instruction '%.*s'", clip(pr.len), t);
    Suggestions s = {};
    suggestDefined(r, *a, 0, &s);
    addSuggestions(r, s);
  }
}

void unknownName(Report *r, const AsmProblem &pr, Place *p, const Asked *a) {
  const char *n = r->in->text + pr.at;
  int len = (int)pr.len;
  int32_t col = locate(*p, p->outCol, p->outLen - p->outCol);
  if (n[0] == '@') {
    setColumn(p, col);
    if (pr.flags & ASM_IN_LABEL_SLOT)
      addMsg(r, "a jump or call takes the label's name, without the @ of '%.*s'", len, n);
    else
      addMsg(r, "the label address '%.*s' needs a 32-bit slot", len, n);
    return;
  }
  bool called = pr.flags & ASM_CALLED;
  if (a && !called && answer(r, a->first)) {
    setColumn(p, col);
    if (pr.flags & ASM_SCALED) addMsg(r, "'%.*s' cannot be an index register", len, n);
    else addMsg(r, "register '%.*s' cannot be used here", len, n);
    return;
  }
  if (n[0] == '_' && findWords(p->pos.text, p->pos.textLen, n, len) < 0) {
    operandsMessage(r, p, p->outCol);
    return;
  }
  setColumn(p, col);
  Suggestions s = {};
  if (pr.flags & ASM_IN_LABEL_SLOT) {
    addMsg(r, "label '%.*s' is used but never marked", len, n);
    suggestLabels(r, n, len, &s);
  } else {
    addMsg(r, "unknown name '%.*s'", len, n);
    if (a) suggestDefined(r, *a, called ? 0 : 2, &s);
    suggestLabels(r, n, len, &s);
  }
  addSuggestions(r, s);
}

// The message for a problem of a line the rewrite budget cut short: one for
// the source line, whatever its problems are.
bool cutShort(Report *r, Place *p) {
  if (!p->cut) return false;
  if (p->source == r->cutSource && p->physLine == r->cutLine) return true;
  r->cutSource = p->source;
  r->cutLine = p->physLine;
  // About the whole line: the caret at its first word.
  int32_t first = 0;
  while (first < p->pos.textLen && isBlankByte(p->pos.text[first])) first++;
  setColumn(p, first < p->pos.textLen ? first : -1);
  addMsg(r, "this line needs more than %d rewrites; split it into several lines",
         (int)MAX_REWRITES);
  say(r, DIAG_ERROR, &p->pos);
  return true;
}

void labelMessage(Report *r, const char *what, int32_t label) {
  int32_t len;
  const char *name = labelName(r, label, &len);
  if (name) addMsg(r, "label '%.*s' %s", (int)len, name, what);
  else addMsg(r, "label %d %s", (int)label, what);
}

enum SyntaxKind { SYNTAX_EMPTY, SYNTAX_OPEN, SYNTAX_REGISTER, SYNTAX_RESERVED };

// A mistake of a source line that the preprocessor hides from the items:
// it drops an empty argument, and takes a call whose ")" is missing up to
// the line's end. So the lines that gave items are read once more here.
struct SyntaxProblem {
  int32_t at;  // the start of the first item line that the source line gave
  int32_t source, physLine;
  int32_t col;  // from 0, in the source line
  int32_t kind;  // a SyntaxKind
  int32_t label, labelLen;  // SYNTAX_LABEL: the name, as offsets into the label names
};

void addSyntax(Buf *list, SyntaxProblem sp, int32_t col, int32_t kind) {
  sp.col = col;
  sp.kind = kind;
  Buf_append(list, &sp, sizeof sp);
}

// The mistakes of one source line s[0, n): every empty operand between
// "(" or "," and "," or ")" ("()" is an empty list, not an empty operand),
// and the innermost '(' the line leaves open. Strings, character literals
// and comments are skipped; a string or comment that runs past the line's
// end ends the scan, with no '(' reported.
void scanLine(const Report *r, const char *s, int32_t n, SyntaxProblem sp, Buf *opens,
              Buf *list) {
  // Marks of label names that are taken: every LBL( counts, as in the scan
  // that numbers the labels.
  const ReservedLabel *res = (const ReservedLabel *)r->reserved;
  int32_t nres = Buf_len(r->reserved) / (int32_t)sizeof(ReservedLabel);
  for (int32_t k = 0; nres > 0 && k + 4 <= n; k++) {
    if (std::memcmp(s + k, "LBL(", 4) != 0) continue;
    int32_t c = k + 4;
    while (c < n && isBlankByte(s[c])) c++;
    for (int32_t j = 0; j < nres; j++) {
      const char *name = r->in->labelNames + res[j].name;
      int32_t e = c + res[j].len;
      if (e > n || std::memcmp(s + c, name, (size_t)res[j].len) != 0) continue;
      while (e < n && isBlankByte(s[e])) e++;
      if (e >= n || s[e] != ')') continue;
      sp.label = res[j].name;
      sp.labelLen = res[j].len;
      addSyntax(list, sp, c, res[j].kind);
    }
  }
  int32_t i = 0;
  // The end of a block comment begun on a line before.
  for (int32_t k = 0; k + 1 < n; k++) {
    if (s[k] == '/' && s[k + 1] == '*') break;
    if (s[k] == '*' && s[k + 1] == '/') {
      i = k + 2;
      break;
    }
  }
  Buf_setLen(opens, 0);
  int32_t sep = -1;  // the last '(' or ',' with only blanks after it
  for (; i < n; i++) {
    char c = s[i];
    if (isBlankByte(c)) continue;
    if (c == '/' && i + 1 < n && (s[i + 1] == '/' || s[i + 1] == '*')) {
      if (s[i + 1] == '/') break;
      int32_t k = i + 2;
      while (k + 1 < n && !(s[k] == '*' && s[k + 1] == '/')) k++;
      if (k + 1 >= n) return;
      i = k + 1;
      continue;
    }
    if (c == '"' || c == '\'') {
      int32_t k = i + 1;
      while (k < n && s[k] != c) k += s[k] == '\\' ? 2 : 1;
      if (k >= n) return;
      i = k;
      sep = -1;
      continue;
    }
    int32_t depth = Buf_len(*opens) / (int32_t)sizeof(int32_t);
    if ((c == ',' || c == ')') && sep >= 0 && depth > 0 && (c == ',' || s[sep] == ','))
      addSyntax(list, sp, i, SYNTAX_EMPTY);
    sep = -1;
    if (c == '(') {
      Buf_append(opens, &i, sizeof i);
      sep = i;
    } else if (c == ')') {
      if (depth > 0) Buf_setLen(opens, Buf_len(*opens) - (int32_t)sizeof(int32_t));
    } else if (c == ',') {
      sep = i;
    }
  }
  int32_t depth = Buf_len(*opens) / (int32_t)sizeof(int32_t);
  if (depth > 0) addSyntax(list, sp, ((const int32_t *)*opens)[depth - 1], SYNTAX_OPEN);
}

// Reads every source line that gave item lines (the wrapper's own lines
// aside) once, in order.
void scanSource(const Report *r, Buf *list) {
  const AsmReportInput *in = r->in;
  const PreproLineMap *m = in->map;
  int32_t n = PreproLineMap_count(m);
  int32_t itemLines = Buf_len(r->lineStarts) / (int32_t)sizeof(int32_t);
  if (n > itemLines) n = itemLines;
  const PreproLineMap_Line *lines = (const PreproLineMap_Line *)m->lines;
  const PreproLineMap_Source *sources = (const PreproLineMap_Source *)m->sources;
  // A cursor over the current source's text: lines come mostly in order.
  int32_t curSource = -1, curLine = 0;
  const char *cur = nullptr, *start = nullptr, *end = nullptr;
  int32_t lastSource = -1, lastLine = -1;
  Buf opens = Buf_empty;
  for (int32_t i = 0; i < n; i++) {
    const PreproLineMap_Line &l = lines[i];
    if (l.source < 0 || (l.source == lastSource && l.physLine == lastLine)) continue;
    lastSource = l.source;
    lastLine = l.physLine;
    if (l.source == in->wrapSource && l.physLine <= in->lineOffset) continue;
    if (l.source != curSource || l.physLine < curLine) {
      const PreproLineMap_Source &src = sources[l.source];
      curSource = l.source;
      curLine = 1;
      cur = start = m->store + src.text;
      end = start + src.textLen;
    }
    while (curLine < l.physLine && cur < end) {
      const char *nl = (const char *)std::memchr(cur, '\n', (size_t)(end - cur));
      cur = nl ? nl + 1 : end;
      curLine++;
    }
    if (curLine != l.physLine || cur >= end) continue;
    // The last line of a joined one: its start is not the start of the text.
    if (cur - start >= 2 && cur[-2] == '\\') continue;
    const char *nl = (const char *)std::memchr(cur, '\n', (size_t)(end - cur));
    if (nl && nl > cur && nl[-1] == '\\') continue;
    int32_t len = (int32_t)((nl ? nl : end) - cur);
    SyntaxProblem sp = {((const int32_t *)r->lineStarts)[i], l.source, l.physLine, 0, 0, 0, 0};
    scanLine(r, cur, len, sp, &opens, list);
  }
  Buf_free(&opens);
}

bool onSyntaxLine(const Report *r, const Place &p) {
  const SyntaxProblem *sp = (const SyntaxProblem *)r->syntax;
  int32_t n = Buf_len(r->syntax) / (int32_t)sizeof(SyntaxProblem);
  // The list is in the order of the item lines; a binary search would do,
  // but few lines have such mistakes.
  for (int32_t i = 0; i < n; i++)
    if (sp[i].source == p.source && sp[i].physLine == p.physLine) return true;
  return false;
}

void describeSyntax(Report *r, const SyntaxProblem &sp) {
  Place p = placeOf(r, sp.at);
  setColumn(&p, sp.col);
  const char *name = r->in->labelNames + sp.label;
  if (sp.kind == SYNTAX_OPEN) addMsg(r, "'(' is not closed on this line");
  else if (sp.kind == SYNTAX_EMPTY) addMsg(r, "an operand is missing");
  else if (sp.kind == SYNTAX_REGISTER)
    addMsg(r, "'%.*s' is a register and cannot name a label", clip(sp.labelLen), name);
  else
    addMsg(r, "'%.*s' is an instruction or a keyword and cannot name a label", clip(sp.labelLen),
           name);
  say(r, DIAG_ERROR, &p.pos);
}

void describe(Report *r, const AsmProblem &pr, const Asked *a) {
  Place p = placeOf(r, pr.at);
  // What the items of a line with a syntax mistake get wrong follows from it.
  if (onSyntaxLine(r, p)) return;
  if (p.source == r->prevSource && p.physLine == r->prevLine) p.minCol = r->prevCol;
  const char *t = r->in->text + pr.at;
  const char *name;
  int32_t nameLen;
  bool mark = pr.kind == ASM_MARKED_TWICE || pr.kind == ASM_LABEL_RANGE;
  int32_t col = mark ? markColumn(p, p.outCol) : -1;
  if (col < 0 && pr.label >= 0) col = labelColumn(r, p, pr.label, &name, &nameLen);
  if (col < 0) col = locate(p, p.outCol, pr.len);
  if (cutShort(r, &p)) return;
  DiagKind kind = DIAG_ERROR;
  switch (pr.kind) {
    case ASM_UNKNOWN_TEXT:
      unknownText(r, pr, &p, a);
      break;
    case ASM_UNKNOWN_NAME:
      unknownName(r, pr, &p, a);
      break;
    case ASM_UNMARKED_LABEL:
      setColumn(&p, col);
      labelMessage(r, "is used but never marked", pr.label);
      break;
    case ASM_TEXT_VALUE:
      setColumn(&p, col);
      addMsg(r, "a string is not a number; db(...) takes text");
      break;
    case ASM_NOT_A_VALUE:
      setColumn(&p, col);
      addMsg(r, "expected a value, not '%.*s'", clip(pr.len), t);
      break;
    case ASM_BAD_NUMBER:
      setColumn(&p, col);
      addMsg(r, "bad number '%.*s'", clip(pr.len), t);
      break;
    case ASM_BIG_NUMBER:
      setColumn(&p, col);
      kind = DIAG_WARNING;
      addMsg(r, "%.*s is above 2147483647 and reads as 2147483647; write it as a negative number",
             clip(pr.len), t);
      break;
    case ASM_BAD_VALUE:
      setColumn(&p, col);
      if (pr.len == 0) addMsg(r, "a value is missing");
      else addMsg(r, "this value cannot be computed (a division by zero, or a bracket missing)");
      break;
    case ASM_OUT_OF_RANGE:
      setColumn(&p, col);
      if (pr.flags & ASM_RELATIVE) {
        addMsg(r, "displacement %d to ", (int)pr.value);
        if (const char *n = labelName(r, pr.label, &nameLen))
          addMsg(r, "label '%.*s'", (int)nameLen, n);
        else
          addMsg(r, "label %d", (int)pr.label);
        addMsg(r, " is out of range (%d to %d)", (int)pr.lo, (int)pr.hi);
      } else {
        addMsg(r, "value %d does not fit in %s (%d to %d)", (int)pr.value,
               pr.hi == 127 ? "a signed byte" : pr.hi == 255 ? "a byte"
               : pr.hi == 32767 ? "a signed word" : "a word",
               (int)pr.lo, (int)pr.hi);
      }
      break;
    case ASM_MARKED_TWICE: {
      setColumn(&p, col);
      labelMessage(r, "is marked twice", pr.label);
      say(r, DIAG_ERROR, &p.pos);
      Place f = placeOf(r, pr.first);
      int32_t fc = markColumn(f, f.outCol);
      if (fc < 0) fc = labelColumn(r, f, pr.label, &name, &nameLen);
      setColumn(&f, fc >= 0 ? fc : locate(f, f.outCol, 1));
      addMsg(r, "first marked here");
      say(r, DIAG_NOTE, &f.pos);
      return;
    }
    case ASM_LABEL_RANGE: {
      setColumn(&p, col);
      const char *n = labelName(r, pr.label, &nameLen);
      if (n)
        addMsg(r, "too many labels: '%.*s' would be label number %d, and %d is the last",
               (int)nameLen, n, (int)pr.value, ASM_LABELS - 1);
      else
        addMsg(r, "label number %d is out of range (%d to %d)", (int)pr.value, ASM_FIRST_LABEL,
               ASM_LABELS - 1);
      break;
    }
    case ASM_STOP:
      setColumn(&p, col);
      addMsg(r, "unexpected '%c': nothing after it is assembled", *t);
      break;
    case ASM_BAD_LIST:
      setColumn(&p, col);
      if (pr.value == '(') addMsg(r, "expected '(' and a list of values");
      else addMsg(r, "expected ',' or ')' in a list of values");
      break;
    case ASM_OPEN_STRING:
      setColumn(&p, col);
      addMsg(r, "a string without its closing quote");
      break;
    case ASM_CHECK:
      setColumn(&p, checkColumn(p, pr));
      addMsg(r, "%.*s", (int)pr.msgLen, r->in->text + pr.msg);
      break;
    case ASM_LONG_CHAR:
      setColumn(&p, col);
      addMsg(r, "a character literal holds one character: db(...) takes text");
      break;
    case ASM_LABEL_OFFSET: {
      // Point at the offset: the label number before it is not in the source.
      int32_t first = tokenLength(p.out + p.outCol, p.out + p.outLen);
      int32_t c = locate(p, p.outCol + first, pr.len - first);
      setColumn(&p, c >= 0 ? c : col);
      addMsg(r, "a label takes no offset here: the sum is the number of another label");
      break;
    }
  }
  say(r, kind, &p.pos);
  r->prevSource = p.source;
  r->prevLine = p.physLine;
  r->prevCol = p.pos.col > 0 ? p.pos.col - 1 : 0;
}

}  // namespace

void AsmReport_x86asmDefines(void *settings, const char *names, int32_t count, uint8_t *result) {
  static const char head[] = "imm<sys>:#include \"x86asm.h\"\n";
  Buf probe = Buf_empty, out = Buf_empty;
  Buf_append(&probe, head, (int64_t)sizeof head - 1);
  const char *n = names;
  for (int32_t i = 0; i < count; i++, n += std::strlen(n) + 1)
    Buf_printf(&probe, "defined(%s)\n", n);
  Preprocessor_run((const PreproSettings *)settings, probe, Buf_len(probe), PREPRO_PLAIN, &out);
  // The answers are the last count lines: the header itself emits none.
  const char *p = Buf_end(out);
  for (int32_t i = 0; i < count; i++) result[i] = 0;
  for (int32_t i = count; i > 0 && p > out;) {
    const char *lineEnd = p[-1] == '\n' ? p - 1 : p;
    const char *start = lineEnd;
    while (start > out && start[-1] != '\n') start--;
    result[--i] = lineEnd - start == 1 && *start == '1';
    p = start;
  }
  Buf_free4(&probe, &out, nullptr, nullptr);
}

void AsmReport_problems(Diag *d, const Assembler *as, const AsmReportInput *in) {
  int32_t count = Assembler_problemCount(as);
  Report r = {};
  r.d = d;
  r.as = as;
  r.in = in;
  r.lineStarts = r.queries = r.queryAt = r.answers = r.msg = r.lastMsg = r.syntax = Buf_empty;
  r.reserved = Buf_empty;
  r.cutSource = r.prevSource = -1;
  int32_t zero = 0;
  Buf_append(&r.lineStarts, &zero, sizeof zero);
  for (int32_t i = 0; i < in->textLen; i++)
    if (in->text[i] == '\n') {
      int32_t next = i + 1;
      Buf_append(&r.lineStarts, &next, sizeof next);
    }
  int32_t shown = count < ASM_REPORT_MAX ? count : ASM_REPORT_MAX;
  // Ask the header about every name at once: the label names (is one a
  // register, _R<name>, or a macro?) and the names of the problems.
  Buf labelAsked = Buf_empty;  // ReservedLabel[] of every label name, kind unknown
  const char *names = in->labelNames, *namesEnd = names + in->labelNamesLen;
  for (const char *n = names; n < namesEnd; n += std::strlen(n) + 1) {
    int32_t len = (int32_t)std::strlen(n);
    bool word = len > 0;
    for (int32_t i = 0; i < len; i++) word = word && isWordByte(n[i]);
    if (!word) continue;
    ReservedLabel l = {(int32_t)(n - names), len, queryCount(&r)};
    Buf_append(&labelAsked, &l, sizeof l);
    addQuery(&r, "", n, len);
    addQuery(&r, "_R", n, len);
  }
  Buf asked = Buf_empty;
  for (int32_t i = 0; i < shown; i++) {
    const AsmProblem &pr = *Assembler_problem(as, i);
    Asked a = {-1, 0, -1, 0};
    if (asks(pr, in)) a = ask(&r, pr);
    Buf_append(&asked, &a, sizeof a);
  }
  int32_t nq = queryCount(&r);
  Buf_zeroExtend(&r.answers, nq);
  if (nq && in->defines) in->defines(in->definesData, r.queries, nq, (uint8_t *)r.answers);
  static const char *const items[] = {"LBL", "DB",  "DW",  "DD",  "DB_L",
                                      "DW_L", "DD_L", "DB_S", "DBS", "CHECK"};
  for (int32_t i = 0; i < Buf_len(labelAsked) / (int32_t)sizeof(ReservedLabel); i++) {
    ReservedLabel l = ((const ReservedLabel *)labelAsked)[i];
    int32_t q = l.kind;
    bool item = false;
    for (const char *w : items) item = item || Text_wordIs(names + l.name, l.len, w);
    if (answer(&r, q + 1)) l.kind = SYNTAX_REGISTER;
    else if (answer(&r, q) || item) l.kind = SYNTAX_RESERVED;
    else continue;
    Buf_append(&r.reserved, &l, sizeof l);
  }
  if (in->map) scanSource(&r, &r.syntax);
  SyntaxProblem *syntax = (SyntaxProblem *)r.syntax;
  int32_t syntaxCount = Buf_len(r.syntax) / (int32_t)sizeof(SyntaxProblem);
  std::stable_sort(syntax, syntax + syntaxCount,
                   [](const SyntaxProblem &a, const SyntaxProblem &b) { return a.at < b.at; });
  int32_t syntaxShown = syntaxCount < ASM_REPORT_MAX ? syntaxCount : ASM_REPORT_MAX;
  int32_t k = 0;  // the next syntax problem
  for (int32_t i = 0; i < shown; i++) {
    const AsmProblem &pr = *Assembler_problem(as, i);
    for (; k < syntaxShown && syntax[k].at <= pr.at; k++) describeSyntax(&r, syntax[k]);
    const Asked &a = ((const Asked *)asked)[i];
    describe(&r, pr, a.first >= 0 ? &a : nullptr);
  }
  for (; k < syntaxShown; k++) describeSyntax(&r, syntax[k]);
  int32_t hidden = count - shown + syntaxCount - syntaxShown;
  if (hidden > 0) {
    Buf_printf(&r.msg, "%d more problems are not shown", (int)hidden);
    DiagPos none = {"", 0, 0, 0, nullptr, 0};
    say(&r, DIAG_NOTE, &none);
  }
  Buf_free4(&r.lineStarts, &r.queries, &r.answers, &r.msg);
  Buf_free4(&r.lastMsg, &r.queryAt, &asked, &r.syntax);
  Buf_free4(&r.reserved, &labelAsked, nullptr, nullptr);
}
