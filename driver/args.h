// Command-line words of the form key:value.
#pragma once

// The text after key in the last argument that starts with key, or fallback.
const char *Args_lookup(int argc, char **argv, const char *key, const char *fallback);
// A numeric word's value as strtol reads it with base 0 (no digits: 0).
long Args_number(int argc, char **argv, const char *key, const char *fallback);
