// Option lookup: byte-exact, case-sensitive prefixes; the last match wins.
#include "driver/args.h"

#include <cstdlib>
#include <cstring>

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
