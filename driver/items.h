// The items of a preprocessed text: expressions separated by ',' or ';',
// each evaluated into one value by the driver's evaluator. The calc mode
// prints them and the clang mode's word loader stores them as words.
#pragma once
#include <cstdint>

#include "driver/driver.h"
#include "prepro/line_map.h"

// What the item loop hands back. Absent callbacks are skipped.
struct DriverItems {
  void *data;
  void (*value)(void *data, int32_t value);
  void (*separator)(void *data, char c);  // a ',' or ';' between items
  // A fault at a place in the text (the end of the text included): an item
  // that failed (the loop stops there), text left over after an item, or a
  // token that cannot start an operand (the value reads it as 0). One fault
  // is told between two separators, except the one that stops the loop.
  void (*fault)(void *data, const char *at, const char *what);
  // Where an item whose value is passed on begins, told just before it.
  void (*start)(void *data, const char *at) = nullptr;
};

// Reads the items of [begin, end) with the driver's lexer: separators are
// passed on, every other token starts an item evaluated as a whole
// expression. The loop ends at the end of the text, at a byte that forms
// no token, or at the first item that sets the evaluator's error flag (its
// value is not passed on). Returns false when it stopped at an item that
// failed.
bool Driver_evalItems(Driver *d, const char *begin, const char *end, const DriverItems *items);

// The place in the user's source of a place in the text that a plain
// preprocessing run appended at begin, found through the run's line map.
DiagPos Driver_sourcePos(const PreproLineMap *map, const char *begin, const char *end,
                         const char *at);
