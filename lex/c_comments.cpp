// C comments blanked in place.
#include "lex/c_comments.h"

void CComments_blank(char *text, int32_t len) {
  char *p = text, *end = text + len;
  while (p < end) {
    char c = *p;
    if (c == '"' || c == '\'') {
      // A literal runs to its closing quote or to the end of the line.
      for (p++; p < end && *p != c && *p != '\n'; p++)
        if (*p == '\\' && p + 1 < end) p++;
      if (p < end && *p == c) p++;
      continue;
    }
    if (c != '/' || p + 1 >= end || (p[1] != '*' && p[1] != '/')) {
      p++;
      continue;
    }
    if (p[1] == '/') {
      for (; p < end && *p != '\n'; p++) {
        if (*p == '\\' && p + 1 < end && p[1] == '\n') {
          *p++ = ' ';  // the comment goes on on the next line
          continue;
        }
        *p = ' ';
      }
      continue;
    }
    // A block comment keeps its newlines; one that never ends runs to the
    // end of the text.
    p[0] = p[1] = ' ';
    for (p += 2; p < end; p++) {
      if (p[0] == '*' && p + 1 < end && p[1] == '/') {
        p[0] = p[1] = ' ';
        p += 2;
        break;
      }
      if (*p != '\n') *p = ' ';
    }
  }
}
