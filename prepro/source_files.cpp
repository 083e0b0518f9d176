// Source specifications, whole-file reading, line cutting and the source
// stack with its pending text.
#include "prepro/source_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/text.h"
#include "lex/arg_list.h"
#include "lex/c_comments.h"
#include "lex/calc.h"

namespace {

// Files are read in blocks of this many bytes; the pending text starts
// with room for PENDING_RESERVE bytes.
enum { READ_CHUNK = 1 << 20, PENDING_RESERVE = 64 };

// Appends the rest of an open file and shrinks the storage to fit.
int32_t readOpenFile(Buf *buf, FILE *f) {
  int32_t start = Buf_len(*buf);
  for (;;) {
    char *room = Buf_reserveTail(buf, READ_CHUNK);
    size_t r = std::fread(room, 1, (size_t)READ_CHUNK, f);
    // A short block does not end the loop; a read that gives no bytes does.
    if (r == 0) break;
    Buf_commit(buf, (int64_t)r);
  }
  std::fclose(f);
  Buf_shrinkToFit(buf);
  // Counts the bytes added here, since the buffer may already have held text.
  return Buf_len(*buf) - start;
}

}  // namespace

int32_t Buf_readFile(Buf *buf, const char *path) {
  FILE *f = std::fopen(path, "rb");
  return f ? readOpenFile(buf, f) : -1;
}

int32_t stripCR(Buf *buf) {
  int32_t len = Buf_len(*buf);
  char *s = *buf;
  // Text without a carriage return is left untouched. Otherwise the bytes after the first one are
  // moved down in place, and each one is dropped, whether or not a newline follows: "a\r\nb\r"
  // becomes "a\nb" and 2 is returned.
  char *r = (char *)std::memchr(s, '\r', (size_t)len);
  if (!r) return 0;
  char *w = r, *end = s + len;
  for (; r < end; r++)
    if (*r != '\r') *w++ = *r;
  int32_t removed = (int32_t)(end - w);
  Buf_truncate(buf, len - removed);
  return removed;
}

// The line keeps its newline, so a blank line has length 1 and length 0 can only mean that the
// text is used up. From "ab\ncd" the calls give "ab\n", then "cd", then an empty line.
const char *cutLine(Buf *line, const char *from, const char *end) {
  Buf_truncate(line, 0);
  if (from >= end) return end;
  const char *nl = (const char *)std::memchr(from, '\n', (size_t)(end - from));
  const char *stop = nl ? nl + 1 : end;
  Buf_append(line, from, stop - from);
  return stop;
}

namespace {

// The forms of a source specification: "inline:" text, "imm<" name ">:"
// text, and for loadText a "file:" path.
constexpr Text_Spelling SPEC_INLINE = Text_spelling("inline:");
constexpr Text_Spelling SPEC_IMM = Text_spelling("imm<");
constexpr Text_Spelling SPEC_IMM_END = Text_spelling(">:");
constexpr Text_Spelling SPEC_FILE = Text_spelling("file:");

bool isInlineSpec(const char *spec, int32_t count) {
  return Text_startsWith(spec, spec + count, SPEC_INLINE);
}

// An "imm<" form is at least as long as its two markers.
bool isImmSpec(const char *spec, int32_t count) {
  return count >= SPEC_IMM.len + SPEC_IMM_END.len && Text_startsWith(spec, spec + count, SPEC_IMM);
}

}  // namespace

// Returns the length of the text, which may be 0, or -1 when the source cannot be had. Both
// buffers are set before anything can fail, so the caller can and must call SourceFile_free after
// a failure too.
int32_t SourceFile_open(SourceFile *sf, const char *spec, int32_t count) {
  sf->text = sf->name = Buf_empty;
  sf->line = 0;
  sf->pos = nullptr;
  sf->physLine = 0;
  sf->mapSource = -1;
  if (isInlineSpec(spec, count)) {
    Buf_append(&sf->name, spec, count);
    Buf_append(&sf->text, spec + SPEC_INLINE.len, count - SPEC_INLINE.len);
    // Escapes are decoded in this form alone; the text of an "imm<" form is taken as it stands.
    unescapeText(&sf->text);
  } else if (isImmSpec(spec, count)) {
    const char *name = spec + SPEC_IMM.len, *end = spec + count;
    // For example, "imm<a.h>:int x;" gives the name a.h and the text "int x;". Without the closing
    // marker the specification is refused.
    const char *close = Text_find(name, end, SPEC_IMM_END.text, SPEC_IMM_END.len);
    if (!close) return -1;
    Buf_append(&sf->name, name, close - name);
    Buf_append(&sf->text, close + SPEC_IMM_END.len, end - (close + SPEC_IMM_END.len));
  } else {
    Buf_append(&sf->name, spec, count);
    if (Buf_readFile(&sf->text, sf->name) < 0) return -1;
    stripCR(&sf->text);
  }
  // Set last, because reading and decoding may move the text to other storage.
  sf->pos = sf->text;
  return Buf_len(sf->text);
}

void SourceFile_free(SourceFile *sf) {
  Buf_free(&sf->text);
  Buf_free(&sf->name);
}

void Preprocessor_SourceFiles_init(Preprocessor_SourceFiles *s) {
  s->pending = Buf_empty;
  Buf_reserve(&s->pending, PENDING_RESERVE);
  s->pending[0] = 0;
  // The read position must point into the pending buffer even while that is empty: pushBack
  // subtracts the two to learn how much has been read.
  s->pendingPos = s->pending;
  s->stack = Buf_empty;
  s->endedName = Buf_empty;
  s->endedLine = 0;
  s->opened = 0;
  s->map = nullptr;
  s->settings = nullptr;
  s->endedSource = -1;
  s->endedPhysLine = 0;
  s->lineCut = 0;
}

void Preprocessor_SourceFiles_free(Preprocessor_SourceFiles *s) {
  SourceFile **items = (SourceFile **)s->stack;
  // Sources are still on the stack here when the run stops before reading them to their end.
  for (int32_t i = 0, n = Preprocessor_SourceFiles_depth(s); i < n; i++) {
    SourceFile_free(items[i]);
    std::free(items[i]);
  }
  Buf_free(&s->stack);
  Buf_free(&s->pending);
  Buf_free(&s->endedName);
  s->stack = s->pending = s->endedName = Buf_empty;
  s->pendingPos = nullptr;
}

namespace {

bool isFileSpec(const char *spec, int32_t count) {
  return !isInlineSpec(spec, count) && !isImmSpec(spec, count);
}

bool isRelativePath(const char *spec, int32_t count) {
  if (count > 0 && (spec[0] == '/' || spec[0] == '\\')) return false;
  if (count > 1 && spec[1] == ':') return false;  // a drive letter
  return true;
}

// Opens a specification; with settings given, a relative file name that
// cannot be opened is tried in each of their search folders. The record
// keeps the name as written, so line markers do not depend on where the
// program lives.
int32_t openSource(SourceFile *sf, const char *spec, int32_t count,
                   const PreproSettings *search, const SourceFile *includer) {
  int32_t r = SourceFile_open(sf, spec, count);
  // Only -1 starts the search. An empty file gives 0, which counts as found and hides files of the
  // same name in the folders.
  if (r != -1 || !search || !isFileSpec(spec, count) || !isRelativePath(spec, count)) return r;
  Buf path = Buf_empty;
  // Then beside the file that includes it.
  int32_t dirLen = includer ? Buf_len(includer->name) : 0;
  while (dirLen > 0 && includer->name[dirLen - 1] != '/' && includer->name[dirLen - 1] != '\\') dirLen--;
  // The directory part keeps its slash: for an includer inc/a.h, dirLen is 4 and b.h is tried as
  // inc/b.h. A name without a slash leaves 0, and the step is skipped because that path has just
  // been tried.
  if (dirLen > 0 && isFileSpec(includer->name, Buf_len(includer->name))) {
    Buf_printf(&path, "%.*s%.*s", (int)dirLen, includer->name, (int)count, spec);
    // SourceFile_open overwrites the buffers without releasing them, so what the failed attempt
    // left is freed first.
    SourceFile_free(sf);
    r = SourceFile_open(sf, path, Buf_len(path));
    if (r != -1) {
      // Here the record keeps the joined path, not the name as written, so files that this one
      // includes are looked for in the same folder.
      Buf_setLen(&sf->name, 0);
      Buf_append(&sf->name, path, Buf_len(path));
      Buf_free(&path);
      return r;
    }
  }
  for (const char *dir = PreproSettings_nextSearchDir(search, nullptr); dir;
       dir = PreproSettings_nextSearchDir(search, dir)) {
    SourceFile_free(sf);
    Buf_setLen(&path, 0);
    Buf_printf(&path, "%s/%.*s", dir, (int)count, spec);
    r = SourceFile_open(sf, path, Buf_len(path));
    if (r != -1) {
      Buf_setLen(&sf->name, 0);
      Buf_append(&sf->name, spec, count);
      break;
    }
  }
  Buf_free(&path);
  return r;
}

// A source that is not pushed, reported when the flags ask for it.
int32_t refuse(int flags, const char *why, const char *spec, int32_t count, int32_t r) {
  if (flags & SOURCES_REPORT)
    std::fprintf(stderr, "Preprocessor_SourceFiles_addFile: %s: path=\"%.*s\"\n", why, (int)count,
                 spec);
  return r;
}

int32_t addSource(Preprocessor_SourceFiles *s, const char *spec, int32_t count, int flags,
                  bool search) {
  if (count < 0) count = (int32_t)std::strlen(spec);
  // The depth is taken before the push: 200 open sources still admit one more, which makes the
  // main source and 200 levels below it.
  if (Preprocessor_SourceFiles_depth(s) > SOURCES_MAX_NESTING)
    return refuse(flags, "include nesting too deep", spec, count, -1);
  if (s->opened >= SOURCES_MAX_OPENED)
    return refuse(flags, "too many includes in one run", spec, count, -1);
  // Counted before the attempt, so sources that fail to open use up the allowance as well.
  s->opened++;
  SourceFile *sf = (SourceFile *)malloc_(sizeof(SourceFile));
  // The new source is not on the stack yet, so the top is still the file that includes it.
  int32_t r = openSource(sf, spec, count, search ? s->settings : nullptr,
                         Preprocessor_SourceFiles_top(s));
  // An empty source is refused too, but its 0 is passed on and stays distinct from -1.
  if (r <= 0) {
    SourceFile_free(sf);
    std::free(sf);
    return refuse(flags, "fopen error", spec, count, r);
  }
  // The map is handed the text before the comments are blanked below.
  if (s->map)
    sf->mapSource = PreproLineMap_addSource(s->map, sf->name, Buf_len(sf->name), sf->text,
                                            Buf_len(sf->text));
  if (s->settings && s->settings->cSource) CComments_blank(sf->text, Buf_len(sf->text));
  // The stack owns the record from here on; readLine releases it when its text is used up, or
  // Preprocessor_SourceFiles_free does.
  Buf_append(&s->stack, &sf, sizeof sf);
  return r;
}

}  // namespace

int32_t Preprocessor_SourceFiles_addFile(Preprocessor_SourceFiles *s, const char *spec,
                                         int32_t count, int flags) {
  return addSource(s, spec, count, flags, false);
}

SourceFile *Preprocessor_SourceFiles_top(Preprocessor_SourceFiles *s) {
  int32_t n = Preprocessor_SourceFiles_depth(s);
  return n ? ((SourceFile **)s->stack)[n - 1] : nullptr;
}

// The name still belongs to the source or to endedName, so it must be used before the next
// readLine or setLine, which may free or rewrite it.
int32_t Preprocessor_SourceFiles_current(Preprocessor_SourceFiles *s, const char **name,
                                         int32_t *nameLen) {
  SourceFile *top = Preprocessor_SourceFiles_top(s);
  Buf n = top ? top->name : s->endedName;
  *name = n;
  *nameLen = Buf_len(n);
  return top ? top->line : s->endedLine;
}

int32_t Preprocessor_SourceFiles_where(Preprocessor_SourceFiles *s, int32_t *physLine) {
  SourceFile *top = Preprocessor_SourceFiles_top(s);
  *physLine = top ? top->physLine : s->endedPhysLine;
  return top ? top->mapSource : s->endedSource;
}

void Preprocessor_SourceFiles_readLine(Preprocessor_SourceFiles *s, Buf *line) {
  // Pending lines leave the line counts alone, so rewritten text keeps the number of the source
  // line read last.
  if (Preprocessor_SourceFiles_hasPending(s)) {
    s->pendingPos = cutLine(line, s->pendingPos, Buf_end(s->pending));
    return;
  }
  // Everything pending has been read: start the pending text afresh.
  Buf_truncate(&s->pending, 0);
  s->pendingPos = s->pending;
  Buf_truncate(line, 0);
  // A source with nothing left is removed and the loop goes on in the one below, at the position
  // where that one stopped. The line comes back empty only when no source is left.
  while (SourceFile *top = Preprocessor_SourceFiles_top(s)) {
    top->pos = cutLine(line, top->pos, Buf_end(top->text));
    if (Buf_len(*line) > 0) {
      top->line = (int32_t)((uint32_t)top->line + 1u);  // #line may have set the maximum
      top->physLine++;
      return;
    }
    // This drops only the pointer; the record itself stays valid until it is freed below.
    Buf_truncate(&s->stack, Buf_len(s->stack) - (int64_t)sizeof(SourceFile *));
    if (Preprocessor_SourceFiles_depth(s) == 0) {
      // Keep where the input ended (see endedName).
      Buf_free(&s->endedName);
      s->endedName = top->name;
      s->endedLine = top->line;
      s->endedSource = top->mapSource;
      s->endedPhysLine = top->physLine;
      // The name's storage now belongs to endedName, so it must be taken out of the record before
      // SourceFile_free would release it.
      top->name = Buf_empty;
    }
    SourceFile_free(top);
    std::free(top);
  }
}

void Preprocessor_SourceFiles_pushBack(Preprocessor_SourceFiles *s, const char *text,
                                       int32_t len) {
  // The text takes the place of pending text already read, so the pending
  // buffer only grows when the text is longer than what has been consumed.
  int64_t consumed = s->pendingPos - s->pending;
  // With 7 bytes read and 4 to put back, the text goes to offset 3 and ends exactly where the
  // unread bytes begin, so those do not move.
  if (len <= consumed) {
    char *at = s->pending + (consumed - len);
    std::memcpy(at, text, (size_t)len);
    s->pendingPos = at;
    return;
  }
  Buf_splice(&s->pending, 0, consumed, text, len);
  Buf_terminate(&s->pending);
  // The splice may have moved the buffer, so the old position can no longer be used.
  s->pendingPos = s->pending;
}

// Returns 1 when the directive has been dealt with and 0 when the line is left to the caller, as
// it is when no quote or angle bracket opens the name.
int32_t Preprocessor_SourceFiles_include(void *, const char *text, const char *lineEnd,
                                         Preprocessor_SourceFiles *s) {
  const char *p = text;
  while (p < lineEnd && (uint8_t)*p <= 32) p++;
  if (p >= lineEnd) return 0;
  char open = *p;
  if (open != '"' && open != '<') return 0;
  const char *name = p + 1;
  const char *close = (const char *)std::memchr(name, open == '"' ? '"' : '>',
                                                (size_t)(lineEnd - name));
  if (!close) close = lineEnd;
  // With C sources off, <stdio.h> is left in the text while <defs.inc> is opened. The comparison
  // with text keeps the look back at two characters inside the line.
  if (open == '<' && close - 2 >= text && close[-2] == '.' && close[-1] == 'h' &&
      !(s->settings && s->settings->cSource))
    return 0;
  // The result is not needed: a refused source has been reported by then, and the directive counts
  // as handled either way.
  addSource(s, name, (int32_t)(close - name), SOURCES_REPORT, true);
  return 1;
}

void Preprocessor_SourceFiles_setLine(Preprocessor_SourceFiles *s, Lexer *lex) {
  SourceFile *top = Preprocessor_SourceFiles_top(s);
  const char *tok = Lexer_next(lex);
  int32_t v = Calc_readNumber(tok, tok + lex->len);
  if (top) top->line = (int32_t)((uint32_t)v - 1u);
  tok = Lexer_next(lex);
  // Two characters are the least that can hold both quotes, which are left out of the name.
  // Without a quoted name the source keeps the one it has.
  if (top && lex->len >= 2 && tok[0] == '"') {
    Buf_setLen(&top->name, 0);
    Buf_append(&top->name, tok + 1, lex->len - 2);
    if (s->map && top->mapSource >= 0)
      top->mapSource = PreproLineMap_rename(s->map, top->mapSource, top->name, Buf_len(top->name));
  }
}

void loadText(Buf *buf, const char *spec, int flags) {
  // Without LOAD_KEEP_STORAGE the old value of buf is overwritten unread and not released, so it
  // may be uninitialized.
  if (!(flags & LOAD_KEEP_STORAGE)) *buf = Buf_empty;
  Buf_setLen(buf, 0);
  Buf_append(buf, spec, -1);
  // The quotes are tested one by one, so a quote at just one end is dropped too.
  if (Buf_len(*buf) > 0 && (*buf)[0] == '"') Buf_dropFront(buf, 1);
  if (Buf_len(*buf) > 0 && Buf_end(*buf)[-1] == '"') Buf_truncate(buf, Buf_len(*buf) - 1);
  if (Text_startsWith(*buf, Buf_end(*buf), SPEC_FILE)) {
    Buf_dropFront(buf, SPEC_FILE.len);
    // The prefix in the text overrules the LOAD_INLINE that the caller passed.
    flags &= ~LOAD_INLINE;
  }
  if (Text_startsWith(*buf, Buf_end(*buf), SPEC_INLINE)) {
    Buf_dropFront(buf, SPEC_INLINE.len);
    flags |= LOAD_INLINE;
  }
  // An empty text is refused like one that cannot be read, as the
  // preprocessor refuses an empty source.
  if (flags & LOAD_INLINE) {
    if (Buf_len(*buf) == 0) fatal("fopen error: %s", spec);
    // Inline text is decoded by default. With LOAD_KEEP_INLINE the flags stay as they are, and it
    // is decoded only if LOAD_DECODE was among them.
    if (!(flags & LOAD_KEEP_INLINE)) flags = LOAD_DECODE;
  } else {
    Buf_terminate(buf);
    // The path sits in the buffer itself: open the file before any byte of
    // the buffer is overwritten.
    FILE *f = std::fopen(*buf, "rb");
    if (!f) fatal("fopen error: %s", *buf);
    Buf path = Buf_empty;
    // The buffer is about to take the file's content, so the path is copied for the message about
    // an empty file.
    Buf_append(&path, *buf, Buf_len(*buf));
    Buf_setLen(buf, 0);
    readOpenFile(buf, f);
    if (Buf_len(*buf) == 0) fatal("fopen error: %s", path);
    Buf_free(&path);
    if (flags & LOAD_STRIP_CR) stripCR(buf);
    if (flags & LOAD_DECODE_FILE) flags = LOAD_DECODE;
  }
  if (flags & LOAD_DECODE) unescapeText(buf);
  Buf_terminate(buf);
}
