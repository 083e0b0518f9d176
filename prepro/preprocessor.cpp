// The preprocessor's run: set-up, the line loop with its rewrite budget,
// directive dispatch and the two output sinks.
//
// A line is never expanded to completion in place: each pass makes at most
// one kind of change, and a changed line is put back in front of the
// pending text and read again, so that it is joined, recognised as a
// directive and expanded exactly like a line of the source.
#include "prepro/preprocessor.h"

#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "prepro/builtins.h"
#include "prepro/define.h"
#include "prepro/expand.h"
#include "prepro/line_memo.h"
#include "prepro/line_scan.h"

bool Preprocessor_isDirective(const char *begin, const char *end) {
  for (const char *p = begin; p < end; p++)
    if ((uint8_t)*p > 0x20) return *p == '#';
  return false;
}

void Preprocessor_init(Preprocessor *P, const PreproSettings *settings) {
  Lexer_init(&P->lex, settings->tables, nullptr, nullptr);
  Lexer_init(&P->argLex, settings->tables, nullptr, nullptr);
  Preprocessor_SourceFiles_init(&P->sources);
  P->sources.settings = settings;
  MacroTable_init(&P->macros, Macro_free);
  MacroTable_init(&P->patterns, Pattern_free);
  Calc_init(&P->calc);
  CondStack_init(&P->cond, &P->calc);
  P->counters = Buf_empty;
  P->includeHook = Preprocessor_SourceFiles_include;
  P->sink = nullptr;
  P->includeData = nullptr;
  P->sinkData = nullptr;
  P->fullRescan = settings->fullRescan;
  P->defsVersion = 0;
  static const char *const builtins[] = {
      "ifdef     if    defined",
      "ifndef    if   !defined",
      "elifdef   elif  defined",
      "elifndef  elif !defined",
  };
  for (const char *text : builtins)
    Preprocessor_defineText(DEFINE_PLAIN, text, &P->lex, &P->macros, MARK_BASE, &P->patterns);
}

void Preprocessor_free(Preprocessor *P) {
  MacroTable_free(&P->macros);
  MacroTable_free(&P->patterns);
  Preprocessor_SourceFiles_free(&P->sources);
  CondStack_free(&P->cond);
  Buf_free(&P->calc.scratch);
  Buf_free(&P->counters);
  P->calc.scratch = P->counters = Buf_empty;
}

// Appends a line to the output. A streaming run writes out what it has
// once enough has gathered, and a line that long by itself goes straight to
// the stream.
static void put(SinkState *st, Buf line) {
  int32_t n = Buf_len(line);
  if (st->stream && Buf_len(*st->out) + (int64_t)n >= PREPRO_FLUSH) {
    std::fwrite(*st->out, 1, (size_t)Buf_len(*st->out), st->stream);
    Buf_truncate(st->out, 0);
    if (n >= PREPRO_FLUSH) {
      std::fwrite(line, 1, (size_t)n, st->stream);
      return;
    }
  }
  Buf_append(st->out, line, n);
}

void Preprocessor_sinkMarked(void *state, Buf *line, Preprocessor_SourceFiles *) {
  SinkState *st = (SinkState *)state;
  const char *name;
  int32_t nameLen;
  int32_t n = Preprocessor_SourceFiles_current(st->sources, &name, &nameLen);
  int32_t lastLen = Buf_len(st->lastName);
  if (nameLen != lastLen || (nameLen > 0 && std::memcmp(name, st->lastName, (size_t)nameLen))) {
    Buf_printf(st->out, "#line %d \"%.*s\"\n", n, (int)nameLen, name);
    Buf_setLen(&st->lastName, 0);
    Buf_append(&st->lastName, name, nameLen);
  } else {
    int64_t last = st->lastLine, next = n;
    if (next == last + 1) {
    } else if (next > last + 1 && next < last + 9) {
      std::memset(Buf_push(st->out, next - last - 1), '\n', (size_t)(next - last - 1));
    } else {
      Buf_printf(st->out, "#line %d\n", n);
    }
  }
  put(st, *line);
  st->lastLine = n;
}

namespace {

// One map entry for every output line that the appended text starts.
void recordLines(SinkState *st, Buf text) {
  int32_t phys;
  int32_t source = Preprocessor_SourceFiles_where(st->sources, &phys);
  const char *name;
  int32_t nameLen;
  int32_t line = Preprocessor_SourceFiles_current(st->sources, &name, &nameLen);
  int32_t n = Buf_len(*st->out);
  bool atStart = n == 0 || (*st->out)[n - 1] == '\n';
  const char *p = text, *end = Buf_end(text);
  while (p < end) {
    if (atStart) PreproLineMap_addLine(st->map, source, line, phys, st->sources->lineCut);
    const char *nl = (const char *)std::memchr(p, '\n', (size_t)(end - p));
    if (!nl) break;
    p = nl + 1;
    atStart = true;
  }
}

}  // namespace

void Preprocessor_sinkPlain(void *state, Buf *line, Preprocessor_SourceFiles *) {
  SinkState *st = (SinkState *)state;
  if (Preprocessor_isDirective(*line, Buf_end(*line)))
    std::fprintf(stderr, "[err] %.*s", (int)Buf_len(*line), *line);
  else {
    if (st->map) recordLines(st, *line);
    put(st, *line);
  }
}

namespace {

// The loop's line and its three scratch buffers: continuation lines and
// formatting work; argument lists; expansion work and body lines.
struct Loop {
  Preprocessor *P;
  Buf line, work1, args, work3;
  LineScan scan;  // the tokens of the line being rewritten, on the fast path
  LineMemo memo;  // what the rewrites of lines gave, on the fast path
};

void emit(Loop *L) {
  if (L->P->cond.active) L->P->sink(L->P->sinkData, &L->line, &L->P->sources);
}

// Hands on a line whose rewrite budget is spent, which the line map marks.
void emitCut(Loop *L) {
  L->P->sources.lineCut = 1;
  emit(L);
  L->P->sources.lineCut = 0;
}

// While the line ends with a backslash and a newline, the next line takes
// the place of those two bytes; with no next line they are just removed.
void joinContinuations(Loop *L) {
  for (;;) {
    int32_t len = Buf_len(L->line);
    if (len < 2 || L->line[len - 2] != '\\' || L->line[len - 1] != '\n') return;
    Preprocessor_SourceFiles_readLine(&L->P->sources, &L->work1);
    int32_t n = Buf_len(L->work1);
    Buf_splice(&L->line, len - 2, 2, L->work1, n);
    Buf_terminate(&L->line);
    if (n == 0) return;
  }
}

// One pass of the built-in forms, else one expansion step.
bool rewrite(Loop *L) {
  Preprocessor *P = L->P;
  const char *name;
  int32_t nameLen;
  int32_t lineNo = Preprocessor_SourceFiles_current(&P->sources, &name, &nameLen);
  if (Preprocessor_builtins(&P->lex, &L->line, name, nameLen, lineNo, &L->work1, &P->counters))
    return true;
  return Preprocessor_expand(&P->lex, &P->argLex, &L->line, &P->macros, &L->args, &L->work3,
                             MARK_BASE) != 0;
}

// Whether reading the rewritten line back from the pending text would give
// it again, whole, as a line that is no directive: it holds no newline but
// its last byte, it does not end with a backslash and a newline (which
// would join the next line to it), and it is not empty (an empty line reads
// as the end of the pending text).
static bool readsBackAsItself(Loop *L) {
  int32_t len = Buf_len(L->line);
  if (len == 0) return false;
  const char *nl = (const char *)std::memchr(L->line, '\n', (size_t)len);
  if (nl ? nl != L->line + len - 1 : Preprocessor_SourceFiles_hasPending(&L->P->sources))
    return false;
  if (len >= 2 && L->line[len - 2] == '\\' && L->line[len - 1] == '\n') return false;
  return !Preprocessor_isDirective(L->line, Buf_end(L->line));
}

// The fast path of a line that is no directive: rewrite passes go on over
// the kept tokens for as long as the rewritten line would be read back
// exactly as it is; otherwise it goes back in front of the pending text as
// on the plain path. Every rewrite counts against the budget as there.
static void rewriteInPlace(Loop *L, int32_t *rewrites) {
  Preprocessor *P = L->P;
  // A line whose text was met before, with these macros, gets what its
  // rewrites gave then, if the budget left would have let them all happen.
  int32_t len = Buf_len(L->line);
  if (LineMemo_worthLooking(&L->memo, P->defsVersion))
    if (const LineMemo_Slot *e = LineMemo_find(&L->memo, L->line, len))
      if (*rewrites + e->rewrites < MAX_REWRITES) {
        Buf_setLen(&L->line, 0);
        Buf_append(&L->line, LineMemo_result(&L->memo, e), e->resultLen);
        *rewrites += e->rewrites;
        emit(L);
        return;
      }
  if (LineScan_quiet(&L->scan, L->line, &P->macros)) {
    emit(L);
    return;
  }
  int32_t start = *rewrites;
  const char *name;
  int32_t nameLen;
  int32_t lineNo = Preprocessor_SourceFiles_current(&P->sources, &name, &nameLen);
  LineScan_load(&L->scan, L->line, &P->macros);
  for (;;) {
    bool changed = LineScan_builtins(&L->scan, &L->line, name, nameLen, lineNo, &L->work1,
                                     &P->counters, &L->args) ||
                   LineScan_expand(&L->scan, &L->line, &P->macros, &L->args, &L->work3,
                                   MARK_BASE);
    if (!changed) {
      if (*rewrites > start && !L->scan.impure)
        LineMemo_add(&L->memo, P->defsVersion, L->scan.original, Buf_len(L->scan.original),
                     L->line, Buf_len(L->line), *rewrites - start);
      emit(L);
      return;
    }
    Preprocessor_checkLineLength(Buf_len(L->line));
    (*rewrites)++;
    if (!readsBackAsItself(L)) {
      Preprocessor_SourceFiles_pushBack(&P->sources, L->line, Buf_len(L->line));
      return;
    }
    if (*rewrites >= MAX_REWRITES) {
      emitCut(L);
      return;
    }
  }
}

// Handles the directive words of the table while lines are kept. Returns
// true when the line was consumed.
bool dispatch(Loop *L, const char *word, const char *end) {
  Preprocessor *P = L->P;
  int32_t n = P->lex.len;
  if (Text_wordIs(word, n, "include"))
    return P->includeHook(P->includeData, word + n, end, &P->sources) > 0;
  int kind = -1;
  if (Text_wordIs(word, n, "define") || Text_wordIs(word, n, "defineX")) kind = DEFINE_PLAIN;
  else if (Text_wordIs(word, n, "typedDef") || Text_wordIs(word, n, "typedDefX")) kind = DEFINE_TYPED;
  if (kind >= 0) {
    P->defsVersion++;
    Preprocessor_define1(kind, &P->lex, &L->line, &P->sources, &L->args, &L->work1, &L->work3,
                         &P->macros, MARK_BASE, &P->patterns);
    return true;
  }
  if (Text_wordIs(word, n, "line")) {
    Preprocessor_SourceFiles_setLine(&P->sources, &P->lex);
    return true;
  }
  if (Text_wordIs(word, n, "undef")) {
    P->defsVersion++;
    Preprocessor_undef(&P->lex, &P->macros);
    return true;
  }
  if (Text_wordIs(word, n, "undefx")) {
    P->defsVersion++;
    const char *name = Lexer_next(&P->lex);
    int32_t span;
    Preprocessor_findDefinition(&P->macros, name, &P->lex, &L->args, 1, &span);
    return true;
  }
  return false;
}

// A directive line. Returns true when the line was rewritten and must be
// read again; otherwise it was consumed, dropped or emitted.
bool directive(Loop *L) {
  Preprocessor *P = L->P;
  int64_t wordAt = 0;
  while ((uint8_t)L->line[wordAt] <= 0x20) wordAt++;
  wordAt++;  // the byte after the '#'
  const char *word = L->line + wordAt, *end = Buf_end(L->line);
  if (Text_startsWith(word, end, "if") || Text_startsWith(word, end, "elif") ||
      Text_startsWith(word, end, "defineX") || Text_startsWith(word, end, "typedDefX")) {
    if (rewrite(L)) return true;
    word = L->line + wordAt, end = Buf_end(L->line);
  }
  Lexer_set(&P->lex, word, end);
  const char *tok = Lexer_next(&P->lex);
  if (P->cond.active && tok == word && P->lex.len > 0 && dispatch(L, word, end)) return false;
  Lexer_set(&P->lex, word, end);
  tok = Lexer_next(&P->lex);
  int r = CondStack_directive(&P->cond, &P->lex, tok);
  if (r <= 0 && P->cond.active) emit(L);
  return false;
}

}  // namespace

void Preprocessor_processLines(Preprocessor *P) {
  Loop L = {P, Buf_empty, Buf_empty, Buf_empty, Buf_empty, {}, {}};
  LineScan_init(&L.scan, P->lex.tables);
  LineMemo_init(&L.memo);
  Preprocessor_SourceFiles *src = &P->sources;
  int32_t rewrites = 0;
  for (;;) {
    // The budget belongs to a source line and every line its rewrites make.
    if (!Preprocessor_SourceFiles_hasPending(src)) rewrites = 0;
    Preprocessor_SourceFiles_readLine(src, &L.line);
    if (Buf_len(L.line) == 0) break;
    joinContinuations(&L);
    if (rewrites >= MAX_REWRITES) {
      emitCut(&L);
      continue;
    }
    bool changed;
    if (!Preprocessor_isDirective(L.line, Buf_end(L.line))) {
      if (!P->fullRescan) {
        rewriteInPlace(&L, &rewrites);
        continue;
      }
      changed = rewrite(&L);
      if (!changed) emit(&L);
    } else {
      changed = directive(&L);
    }
    if (!changed) continue;
    Preprocessor_checkLineLength(Buf_len(L.line));
    Preprocessor_SourceFiles_pushBack(src, L.line, Buf_len(L.line));
    rewrites++;
  }
  Buf_free4(&L.line, &L.work1, &L.args, &L.work3);
  LineScan_free(&L.scan);
  LineMemo_free(&L.memo);
}

// The run behind Preprocessor_run and Preprocessor_runTo.
static int32_t run(const PreproSettings *settings, const char *spec, int32_t specLen,
                   PreproMode mode, Buf *out, PreproLineMap *map, FILE *stream) {
  Preprocessor P;
  Preprocessor_init(&P, settings);
  SinkState st = {&P.sources, out, Buf_empty, 0, mode == PREPRO_PLAIN ? map : nullptr, stream};
  P.sources.map = st.map;
  bool reads = mode == PREPRO_MARKED || mode == PREPRO_PLAIN;
  if (reads) {
    P.sinkData = &st;
    P.sink = mode == PREPRO_MARKED ? Preprocessor_sinkMarked : Preprocessor_sinkPlain;
  }
  int32_t opened = Preprocessor_SourceFiles_addFile(&P.sources, spec, specLen, SOURCES_REPORT);
  if (reads) Preprocessor_processLines(&P);
  Preprocessor_free(&P);
  Buf_free(&st.lastName);
  return opened;
}

int32_t Preprocessor_run(const PreproSettings *settings, const char *spec, int32_t specLen,
                         PreproMode mode, Buf *out, PreproLineMap *map) {
  return run(settings, spec, specLen, mode, out, map, nullptr);
}

int32_t Preprocessor_runTo(const PreproSettings *settings, const char *spec, int32_t specLen,
                           PreproMode mode, FILE *stream) {
  Buf out = Buf_empty;
  int32_t opened = run(settings, spec, specLen, mode, &out, nullptr, stream);
  std::fwrite(out, 1, (size_t)Buf_len(out), stream);
  Buf_free(&out);
  return opened;
}
