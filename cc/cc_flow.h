// Where control can go in compiled text: which lines of instruction macros
// run, following jumps to labels, so that the compiler can tell whether a
// function can run off its end.
#pragma once
#include <cstdint>

// Whether control entering the first line of the text [text, end) can run
// past its last line, or reach a jump to the label named stop. A line goes
// on to the next one unless it is a jump ("Jmp_T(L);") or ends the run
// ("orka_Fail("); "Jmp_T(L)" and a "Txt:L" operand go to the line of
// "Lbl_T(L)". A jump to a label the text does not define goes nowhere that
// counts (a function's returns jump past its end).
bool CcFlow_reachesEnd(const char *text, const char *end, const char *stop);
