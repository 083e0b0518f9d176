// Option lookup: byte-exact, case-sensitive prefixes; the last match wins.
#include "driver/args.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

// Finds settings among the command-line words and diagnoses words that fit none. One table drives
// lookup, matching, spelling hints and the numeric check, so a new row takes part in all of them.
// Args_check walks the arguments first, asking Args_nearest for a hint on each unknown word, then
// tests the numeric values through the same Args_lookup that Args_number uses. Nothing is cached:
// each call scans argv again.
const ArgsKey Args_keys[] = {
    {"src:", false, "the source: a file path, inline:TEXT or imm<NAME>:TEXT"},
    {"prepro:", true, "nonzero: print the preprocessed source"},
    {"mod:", true, "prepro's output: 1 with #line markers (default), 2 plain"},
    {"calc:", true, "nonzero: print the value of every item"},
    {"x86asm:", true, "nonzero: assemble x86 code, print the bytes"},
    {"clang:", true, "nonzero: compile the C subset and run it on the VM"},
    {"dbg:", true, "nonzero: print the intermediate texts of x86asm and clang"},
    {"png:", false, "FILE: waitInf writes the window's picture to FILE and ends"},
    {"bin:", false, "FILE: x86asm also writes the bytes to FILE"},
    {"rescan:", true, "nonzero: rescan every rewritten line whole (same text, slower)"},
    {"jit:", true, "0: run clang programs in the VM's interpreter, not as native code"},
};
const int32_t Args_keyCount = (int32_t)(sizeof Args_keys / sizeof Args_keys[0]);

// The result points into argv or is fallback itself, so nothing is allocated and the caller frees
// nothing. With "calc:0 calc:1", the key "calc:" yields "1".
const char *Args_lookup(int argc, char **argv, const char *key, const char *fallback) {
  size_t n = std::strlen(key);
  const char *result = fallback;
  for (int i = 1; i < argc; i++)
    if (std::strncmp(argv[i], key, n) == 0) result = argv[i] + n;
  return result;
}

long Args_number(int argc, char **argv, const char *key, const char *fallback) {
  return std::strtol(Args_lookup(argc, argv, key, fallback), nullptr, 0);
}

bool Args_isNumber(const char *value) {
  if (!*value) return true;  // an empty value reads as 0
  char *rest;
  std::strtol(value, &rest, 0);
  // The first test rejects text without digits, such as "abc"; the second rejects leftovers, as in
  // "12x". "0x10" passes.
  return rest != value && *rest == 0;
}

namespace {

bool matchesKey(const char *word) {
  for (int32_t i = 0; i < Args_keyCount; i++)
    if (std::strncmp(word, Args_keys[i].key, std::strlen(Args_keys[i].key)) == 0) return true;
  return false;
}

}  // namespace

ArgsInfo Args_info(const char *w) {
  if (!std::strcmp(w, "--help") || !std::strcmp(w, "-h") || !std::strcmp(w, "help"))
    return ARGS_HELP;
  return std::strcmp(w, "--version") ? ARGS_NONE : ARGS_VERSION;
}

const char *Args_nearest(const char *word) {
  // The word's key part: up to its first colon, lower-cased, so that
  // "CALC:1" and "calc1" both come near "calc:".
  char part[64];
  int32_t n = 0;
  // Stops at 63 characters to stay inside part, which gets no terminating zero; n carries its
  // length.
  while (word[n] && word[n] != ':' && n < (int32_t)sizeof part - 1) {
    part[n] = (char)std::tolower((unsigned char)word[n]);
    n++;
  }
  static const char *const others[] = {"--help", "--version"};
  const char *best = nullptr;
  int32_t bestDistance = 3;  // at most two edits
  // The two indices past the table select from others, so the 2 must equal its size.
  for (int32_t i = 0; i < Args_keyCount + 2; i++) {
    const char *cand = i < Args_keyCount ? Args_keys[i].key : others[i - Args_keyCount];
    int32_t len = (int32_t)std::strlen(cand);
    if (i < Args_keyCount) len--;  // without the colon
    int32_t dist = Diag_distance(part, n, cand, len, 2);
    // On a tie the earlier candidate stays. Requiring dist < n keeps very short words from
    // matching by edits alone: "zz" is two edits from any two-letter key.
    if (dist < bestDistance && dist < n) best = cand, bestDistance = dist;
  }
  return best;
}

void Args_check(int argc, char **argv, Diag *diag) {
  for (int i = 1; i < argc; i++) {
    if (matchesKey(argv[i]) || Args_info(argv[i]) != ARGS_NONE) continue;
    const char *near = Args_nearest(argv[i]);
    if (near)
      Diag_report(diag, DIAG_WARNING, nullptr, "unknown word '%s'; did you mean '%s'?", argv[i],
                  near);
    else
      Diag_report(diag, DIAG_WARNING, nullptr, "unknown word '%s'", argv[i]);
  }
  for (int32_t i = 0; i < Args_keyCount; i++) {
    if (!Args_keys[i].numeric) continue;
    // Only the last occurrence is tested, and an absent key gives "", which counts as a number.
    const char *value = Args_lookup(argc, argv, Args_keys[i].key, "");
    if (!Args_isNumber(value))
      Diag_report(diag, DIAG_ERROR, nullptr, "the value of '%s' is not a number: '%s'",
                  Args_keys[i].key, value);
  }
}
