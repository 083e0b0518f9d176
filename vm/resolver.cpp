// Placeholder until the word resolver lands: declines every token.
#include "vm/resolver.h"

void VmCalc_init(VmCalc *vc, Buf *stringPool, Buf *stringScratch) {
  Calc_init(&vc->calc);
  vc->calc.primaryHook = Vm_resolveWord;
  vc->stringPool = stringPool;
  vc->stringScratch = stringScratch;
}

void VmCalc_releaseTexts(VmCalc *) {}

int32_t Vm_resolveWord(Calc *, Lexer *, int32_t, const char *, int32_t *) { return 0; }
