// Command-line words of the form key:value.
#pragma once
#include <cstdint>

#include "base/diag.h"

// The keys the program reads, in the order the usage text lists them, and
// whether each one's value is a number.
struct ArgsKey {
  const char *key;  // colon included
  bool numeric;
  const char *meaning;  // for the usage text
};
extern const ArgsKey Args_keys[];
extern const int32_t Args_keyCount;

// The text after key in the last argument that starts with key, or fallback.
const char *Args_lookup(int argc, char **argv, const char *key, const char *fallback);
// A numeric word's value as strtol reads it with base 0 (no digits: 0).
long Args_number(int argc, char **argv, const char *key, const char *fallback);

// The words that ask for information instead of a run.
enum ArgsInfo { ARGS_NONE, ARGS_HELP, ARGS_VERSION };
ArgsInfo Args_info(const char *word);  // "--help", "-h", "help"; "--version"

// True when value is a whole number as strtol reads it with base 0, or empty.
bool Args_isNumber(const char *value);
// The key (or the word "--help" or "--version") nearest to a word that
// matches none, or absent when none is near.
const char *Args_nearest(const char *word);
// Reports every word that matches no key (a warning, with the nearest key)
// and every numeric key whose value is not a number (an error).
void Args_check(int argc, char **argv, Diag *diag);
