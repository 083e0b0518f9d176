// What many unit tests need: the tokenizer tables, built on first use and
// then only read, lexers that read with them, and preprocessor settings
// with those tables and no search folders.
#pragma once
#include "lex/lexer.h"
#include "prepro/settings.h"

inline const LexTables *Unit_tables() {
  static const LexTables tables = [] {
    LexTables t;
    LexTables_init(&t);
    return t;
  }();
  return &tables;
}

// A lexer over nothing yet: Lexer_set points it at a text.
inline Lexer Unit_lexer() {
  Lexer lx;
  Lexer_init(&lx, Unit_tables(), nullptr, nullptr);
  return lx;
}

inline const PreproSettings *Unit_prepro() {
  static const PreproSettings settings = [] {
    PreproSettings s;
    PreproSettings_init(&s, Unit_tables());
    return s;
  }();
  return &settings;
}
