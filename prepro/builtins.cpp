// The in-line built-in forms. One call makes one pass over a line: either
// every "##" paste of the line, or the comma clean-up together with any
// number of defRight( and defEnum( rewrites, ended at most by one __FILE__,
// __LINE__ or call-sugar rewrite. The line loop reads a changed line again,
// so whatever a rewrite produces is looked at by the next pass.
#include "prepro/builtins.h"

#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "lex/arg_list.h"
#include "prepro/line_edit.h"

int64_t Preprocessor_readInteger(const ArgList_Item &item, Buf *scratch) {
  Buf_setLen(scratch, 0);
  Buf_append(scratch, item.start, item.len);
  long long v = std::strtoll(*scratch, nullptr, 0);
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return v;
}

int32_t *Preprocessor_counterAt(Buf *counters, int64_t n) {
  int64_t need = (n + 1) * (int64_t)sizeof(int32_t);
  if (Buf_len(*counters) < need) Buf_zeroExtend(counters, need);
  return (int32_t *)*counters + n;
}

namespace {

// Points lex at the line from byte offset at on, keeping its tables.
void rewind(Lexer *lex, Buf line, int64_t at) {
  lex->pos = line + at;
  lex->end = line + Buf_len(line);
  lex->cls = 0;
  lex->kind = 0;
  lex->len = 0;
}

// Pass A: removes every "##" with the blanks around it, rescanning from the
// start after each removal. Returns whether anything was pasted.
bool pasteAll(Lexer *lex, Buf *line) {
  bool pasted = false;
  rewind(lex, *line, 0);
  for (;;) {
    const char *tok = Lexer_next(lex);
    if (lex->len == 0) return pasted;
    if (lex->len != 2 || lex->kind != KIND_PASTE) continue;
    const char *lo = tok, *hi = tok + 2, *end = *line + Buf_len(*line);
    while (lo > *line && Preprocessor_isPasteBlank(lo[-1])) lo--;
    // The line's own newline is not a blank to paste over: taking it would
    // glue this line to the next one.
    while (hi < end && Preprocessor_isPasteBlank(*hi) && *hi != '\n') hi++;
    Preprocessor_replace(line, lo - *line, hi - lo, nullptr, 0);
    pasted = true;
    rewind(lex, *line, 0);
  }
}

// The forms that take a list: the lexer stands after the word, whose next
// byte is "(". Returns true when the form was rewritten (the pass then
// restarts); false leaves it alone and the scan goes on after the word.
bool defRight(Lexer *lex, Buf *line, const char *word, Buf *args, Buf *scratch) {
  lex->pos = word + FORM_DEFRIGHT.len;
  Lexer_splitArgs(lex, args);
  if (lex->kind != ')' || ArgList_count(*args) != 2) return false;
  ArgList_Item a = ArgList_items(*args)[0], b = ArgList_items(*args)[1];
  Buf_setLen(scratch, 0);
  Buf_append(scratch, a.start, a.len);
  Buf_append(scratch, b.start, b.len);
  const char *hay = *scratch, *needle = *scratch + a.len;
  const char *hit = Text_find(hay, hay + a.len, needle, b.len);
  if (!hit) return false;
  int64_t at = word - *line, span = lex->pos - word;
  int64_t rest = hay + a.len - (hit + b.len);
  Preprocessor_replace(line, at, span, hit + b.len, rest);
  return true;
}

bool defEnum(Lexer *lex, Buf *line, const char *word, Buf *args, Buf *scratch,
             Buf *counters) {
  lex->pos = word + FORM_DEFENUM.len;
  Lexer_splitArgs(lex, args);
  int32_t count = ArgList_count(*args);
  if (lex->kind != ')' || (count != 1 && count != 2)) return false;
  ArgList_Item first = ArgList_items(*args)[0];
  ArgList_Item second = count == 2 ? ArgList_items(*args)[1] : first;
  int64_t n = Preprocessor_readInteger(first, scratch);
  if (n < 0 || n > DEFENUM_MAX_INDEX) return false;
  int64_t at = word - *line, span = lex->pos - word;
  int32_t *c = Preprocessor_counterAt(counters, n);
  if (count == 2) {
    *c = (int32_t)Preprocessor_readInteger(second, scratch);
    Preprocessor_replace(line, at, span, nullptr, 0);
    return true;
  }
  int32_t v = *c;
  *c = (int32_t)((uint32_t)v + 1u);
  Buf_setLen(scratch, 0);
  Buf_printf(scratch, "%d", v);
  Preprocessor_replace(line, at, span, *scratch, Buf_len(*scratch));
  return true;
}

// A defRight( or defEnum( list that runs unclosed to the end of the scan
// leaves every form inside it unclosed too, unless that form's own brackets
// close first. Splitting each of them again to the end costs time growing
// with the square of the line, and a line that rewrites keep doubling, such
// as a macro whose body repeats its argument next to an open defEnum(,
// would then never end. So the first such list of a scan notes, for every
// opening bracket in it, whether a later bracket closes it (brackets are
// counted, not matched, as the splitter counts them).
struct Opener {
  int64_t at;      // offset of the bracket in the line
  int32_t closed;  // a later closing bracket before the end of the scan
};

struct OpenList {
  bool valid;
  int64_t from, stop;  // the list's "(" and where the scan ends
  Buf openers;         // Opener records in line order
  Buf stack;           // indexes of openers not yet closed, while building
};

void OpenList_build(OpenList *o, const Lexer *lex, Buf line, int64_t from) {
  Buf_setLen(&o->openers, 0);
  Buf_setLen(&o->stack, 0);
  Lexer lx = *lex;
  lx.pos = line + from + 1;
  lx.end = line + Buf_len(line);
  for (;;) {
    const char *tok = Lexer_next(&lx);
    if (lx.len == 0) {
      o->stop = tok - line;
      break;
    }
    if (Lexer_isOpenBracket(&lx)) {
      int32_t index = Buf_len(o->openers) / (int32_t)sizeof(Opener);
      Opener *op = (Opener *)Buf_push(&o->openers, sizeof(Opener));
      op->at = tok - line;
      op->closed = 0;
      *(int32_t *)Buf_push(&o->stack, sizeof(int32_t)) = index;
    } else if (Lexer_isCloseBracket(&lx) &&
               Buf_len(o->stack) > 0) {
      Buf_addLen(&o->stack, -(int64_t)sizeof(int32_t));
      int32_t index = *(int32_t *)(o->stack + Buf_len(o->stack));
      ((Opener *)o->openers)[index].closed = 1;
    }
  }
  o->from = from;
  o->valid = true;
}

// True when the list opened at offset paren is known to run unclosed to the
// end of the scan.
bool OpenList_unclosed(const OpenList *o, int64_t paren) {
  if (!o->valid || paren <= o->from || paren >= o->stop) return false;
  const Opener *ops = (const Opener *)o->openers;
  int32_t lo = 0, hi = Buf_len(o->openers) / (int32_t)sizeof(Opener);
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (ops[mid].at < paren) lo = mid + 1;
    else hi = mid;
  }
  return lo < Buf_len(o->openers) / (int32_t)sizeof(Opener) && ops[lo].at == paren &&
         !ops[lo].closed;
}

int endPass(Buf *args, OpenList *open, int result) {
  Buf_free(args);
  Buf_free(&open->openers);
  Buf_free(&open->stack);
  return result;
}

// Pass B. Returns 1 when the line changed.
int formsPass(Lexer *lex, Buf *line, const char *name, int32_t nameLen, int32_t lineNo,
              Buf *scratch, Buf *counters) {
  bool changed = false;
  Buf args = Buf_empty;
  int32_t prevKind = 0;
  int64_t prevAt = 0;
  OpenList open = {false, 0, 0, Buf_empty, Buf_empty};
  rewind(lex, *line, 0);
  for (;;) {
    const char *tok = Lexer_next(lex);
    int32_t len = lex->len, kind = lex->kind;
    if (len == 0) break;
    const char *end = lex->end;
    int64_t at = tok - *line;
    if (kind == '.' && len == 1 && tok + 1 < end && tok[1] == '(') {
      Preprocessor_replace(line, at, 2, CALL_SUGAR.text, CALL_SUGAR.len);
      return endPass(&args, &open, 1);
    }
    if (kind == ',' && (prevKind == '(' || prevKind == '{' || prevKind == ',')) {
      (*line)[at] = ' ';
      changed = true;
      continue;
    }
    if ((kind == ')' || kind == '}') && prevKind == ',') {
      (*line)[prevAt] = ' ';
      changed = true;
      prevKind = 0;
      open.valid = false;
      rewind(lex, *line, 0);
      continue;
    }
    prevKind = kind;
    prevAt = at;
    if (lex->cls != CLS_WORD) continue;
    if (Text_wordIs(tok, len, "__FILE__")) {
      Buf_setLen(scratch, 0);
      Buf_printf(scratch, "\"%.*s\"", (int)nameLen, name);
      Preprocessor_replace(line, at, len, *scratch, Buf_len(*scratch));
      return endPass(&args, &open, 1);
    }
    if (Text_wordIs(tok, len, "__LINE__")) {
      Buf_setLen(scratch, 0);
      Buf_printf(scratch, "%d", (int)lineNo);
      Preprocessor_replace(line, at, len, *scratch, Buf_len(*scratch));
      return endPass(&args, &open, 1);
    }
    bool rewritten = false, isForm = false;
    bool right = Preprocessor_isListForm(tok, len, end, FORM_DEFRIGHT);
    if (right || Preprocessor_isListForm(tok, len, end, FORM_DEFENUM)) {
      isForm = true;
      if (OpenList_unclosed(&open, at + len)) {
        lex->pos = tok + len;  // unclosed: left unchanged without splitting again
        continue;
      }
      rewritten = right ? defRight(lex, line, tok, &args, scratch)
                        : defEnum(lex, line, tok, &args, scratch, counters);
      if (!rewritten && lex->len == 0 && !open.valid) OpenList_build(&open, lex, *line, at + len);
    }
    if (rewritten) {
      changed = true;
      prevKind = 0;
      open.valid = false;
      rewind(lex, *line, 0);
    } else if (isForm) {
      lex->pos = tok + len;
    }
  }
  return endPass(&args, &open, changed ? 1 : 0);
}

// What a byte-level look at the line allows. The token scans are the
// costly part of a pass and most lines hold none of the forms, so a line is
// scanned only when its bytes could hold one: "##" needs two adjacent '#';
// the other forms need their spelling, ".(", or a comma next to a bracket
// or a comma with only blanks between. A "//" comment can hide what lies
// between two tokens, so it always asks for the scan. A "maybe" may still
// find nothing; a "no" is never wrong.
struct Candidates {
  bool paste = false, forms = false;
};

// A set of byte values, made when the program is compiled.
struct ByteSet {
  bool at[256];
};

constexpr ByteSet byteSet(const char *bytes) {
  ByteSet s{};
  for (; *bytes; bytes++) s.at[(uint8_t)*bytes] = true;
  return s;
}

// The bytes at which one of the forms can start.
constexpr ByteSet FORM_STARTS = byteSet("#./_d,");

bool startsForm(uint8_t b) { return FORM_STARTS.at[b]; }

Candidates lookAtBytes(const Lexer *lex, Buf line) {
  Candidates c;
  const uint8_t *cls = lex->tables->cls;
  const char *begin = line, *end = line + Buf_len(line);
  for (const char *p = begin; p < end; p++) {
    if (!startsForm((uint8_t)*p)) continue;
    bool two = p + 1 < end;
    switch (*p) {
      case '#':
        if (two && p[1] == '#') c.paste = true;
        break;
      case '.':
        if (two && p[1] == '(') c.forms = true;
        break;
      case '/':
        if (two && p[1] == '/') c.forms = true;
        break;
      case '_':
        if (two && p[1] == '_' &&
            (Text_startsWith(p, end, "__FILE__") || Text_startsWith(p, end, "__LINE__")))
          c.forms = true;
        break;
      case 'd':
        if (two && p[1] == 'e' &&
            (Text_startsWith(p, end, FORM_DEFRIGHT) || Text_startsWith(p, end, FORM_DEFENUM)))
          c.forms = true;
        break;
      case ',': {
        const char *q = p;
        while (q > begin && cls[(uint8_t)q[-1]] == CLS_BLANK) q--;
        if (q > begin && (q[-1] == '(' || q[-1] == '{' || q[-1] == ',')) c.forms = true;
        q = p + 1;
        while (q < end && cls[(uint8_t)*q] == CLS_BLANK) q++;
        if (q < end && (*q == ')' || *q == '}' || *q == ',')) c.forms = true;
        break;
      }
      default:
        break;
    }
    if (c.paste && c.forms) break;
  }
  return c;
}

}  // namespace

int Preprocessor_builtins(Lexer *lex, Buf *line, const char *name, int32_t nameLen,
                          int32_t lineNo, Buf *scratch, Buf *counters) {
  Candidates c = lookAtBytes(lex, *line);
  if (c.paste && pasteAll(lex, line)) return 1;
  if (!c.forms) return 0;
  return formsPass(lex, line, name, nameLen, lineNo, scratch, counters);
}
