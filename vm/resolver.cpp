// The word resolver: the evaluator's primary hook that turns a string
// literal into a text word designating a decoded copy in the string pool,
// and the five native names into native words.
#include "vm/resolver.h"

#include <cstring>

#include "base/text.h"
#include "lex/arg_list.h"
#include "vm/natives.h"

void VmCalc_init(VmCalc *vc, VmHost *host) {
  Calc_init(&vc->calc);
  vc->calc.primaryHook = Vm_resolveWord;
  vc->stringPool = &host->stringPool;
  vc->stringScratch = &host->stringScratch;
  vc->host = host;
}

void VmCalc_releaseTexts(VmCalc *vc) { VmHost_forgetTexts(vc->host); }

int32_t Vm_resolveWord(Calc *calc, Lexer *lx, int32_t, const char *token, int32_t *value) {
  VmCalc *vc = (VmCalc *)calc;
  int32_t n = lx->len;
  if (n >= 2 && token[0] == '"') {
    // The last byte is taken for the closing quote, whatever it is.
    Buf_setLen(vc->stringScratch, 0);
    Buf_append(vc->stringScratch, token + 1, n - 2);
    unescapeText(vc->stringScratch);
    int32_t len = Buf_len(*vc->stringScratch);
    char *copy = (char *)Pool_alloc(vc->stringPool, (int64_t)len + 1);
    std::memcpy(copy, *vc->stringScratch, (size_t)len + 1);
    *value = VmHost_textWord(vc->host, copy);
    return 1;
  }
  for (int i = 0; i < VM_NATIVE_COUNT; i++) {
    if (Text_wordIs(token, n, Vm_nativeNames[i])) {
      *value = Vm_nativeWord(i);
      return 1;
    }
  }
  return 0;
}
