// The output line table of a preprocessing run.
#include "prepro/line_map.h"

#include <cstring>

void PreproLineMap_init(PreproLineMap *m) { m->lines = m->sources = m->store = Buf_empty; }

void PreproLineMap_free(PreproLineMap *m) {
  Buf_free4(&m->lines, &m->sources, &m->store, nullptr);
  // Leaves the map empty and ready for use again.
  PreproLineMap_init(m);
}

// Emptied together, because lines index sources and sources hold offsets into store.
void PreproLineMap_clear(PreproLineMap *m) {
  Buf_setLen(&m->lines, 0);
  Buf_setLen(&m->sources, 0);
  Buf_setLen(&m->store, 0);
}

int32_t PreproLineMap_addSource(PreproLineMap *m, const char *name, int32_t nameLen,
                                const char *text, int32_t textLen) {
  // Name and text are kept as offsets, since later appends may move store.
  PreproLineMap_Source s;
  s.name = Buf_len(m->store);
  s.nameLen = nameLen;
  Buf_append(&m->store, name, nameLen);
  s.text = Buf_len(m->store);
  s.textLen = textLen;
  Buf_append(&m->store, text, textLen);
  Buf_append(&m->sources, &s, sizeof s);
  return Buf_len(m->sources) / (int32_t)sizeof s - 1;
}

int32_t PreproLineMap_rename(PreproLineMap *m, int32_t source, const char *name, int32_t nameLen) {
  // Copied by value before the append can move sources; the copy keeps the text offset, so both
  // entries share one stored text.
  PreproLineMap_Source s = ((PreproLineMap_Source *)m->sources)[source];
  s.name = Buf_len(m->store);
  s.nameLen = nameLen;
  Buf_append(&m->store, name, nameLen);
  Buf_append(&m->sources, &s, sizeof s);
  return Buf_len(m->sources) / (int32_t)sizeof s - 1;
}

void PreproLineMap_addLine(PreproLineMap *m, int32_t source, int32_t line, int32_t physLine,
                           int32_t cut) {
  PreproLineMap_Line l = {source, line, physLine, cut};
  Buf_append(&m->lines, &l, sizeof l);
}

PreproLinePos PreproLineMap_at(const PreproLineMap *m, int32_t i) {
  PreproLinePos p = {"", 0, 0, "", 0, 0};
  int32_t n = PreproLineMap_count(m);
  if (n == 0 || i < 0) return p;
  if (i >= n) i = n - 1;
  const PreproLineMap_Line &l = ((const PreproLineMap_Line *)m->lines)[i];
  // A line recorded with a negative source gives the empty position.
  if (l.source < 0) return p;
  const PreproLineMap_Source &s = ((const PreproLineMap_Source *)m->sources)[l.source];
  p.name = m->store + s.name;
  p.nameLen = s.nameLen;
  p.line = l.line;
  p.cut = l.cut;
  // Find the physical line in the source's text.
  const char *t = m->store + s.text, *end = t + s.textLen;
  for (int32_t k = 1; k < l.physLine && t < end; k++) {
    const char *nl = (const char *)std::memchr(t, '\n', (size_t)(end - t));
    t = nl ? nl + 1 : end;
  }
  // A last line without a newline runs to the end of the text.
  const char *nl = (const char *)std::memchr(t, '\n', (size_t)(end - t));
  p.text = t;
  p.textLen = (int32_t)((nl ? nl : end) - t);
  return p;
}
