#if 0
// orka-clang-v0.h: the instruction macro header of the clang mode.
//
// The clang mode compiles a C-subset program into lines of instruction
// macros such as
//     Let(s, CInt:0);   Add(tmp0, s, i);   Jne(tmp0, CInt:0, Txt:LT0000);
// includes this header in front of them and preprocesses the whole text.
// Every macro below turns into the words of one or two machine
// instructions, written as comma-separated integer expressions (four words
// to a group: opcode, A, B, C), which the mode then evaluates and runs.
//
// Operands, as the compiler writes them:
//   Int:N      an integer register. A declared variable is defined by the
//              compiler as "#defineX name  Int:defEnum(0)", so variables get
//              registers 0, 1, 2, ... in the order they are declared.
//   tmpN       a temporary. tmpN is register 254 - N (tmp0 is 254, tmp1 is
//              253, ...), defined at the end of this file; a native call
//              leaves its result in tmp0. Variables count up from 0 and
//              temporaries down from 254, so the variables of a program
//              and the temporaries of its biggest statement share 255
//              registers.
//   register 255  a spare that some forms use for a constant operand.
//   CInt:C     a constant: a number as written (0x1F, 010 is octal 8) or a
//              string literal, which becomes a text word.
//   Txt:L      a jump target.
//
// How a call finds its form: the typed definitions (#typedDef) below are
// selected by the prefixes of the arguments as written. A call such as
// Add(tmp0, s, i) matches none of them at first, so it stays in the line;
// the preprocessor goes on and expands tmp0, s and i into Int:254, Int:1,
// Int:0, and the call, read again, then selects the form for three
// registers. defRight(X, Int:) cuts the prefix off and leaves the number.
//
// Labels get these numbers:
//   0, 1       never defined. A goto to a name that is no label turns into
//              a jump to label 0 (an unknown name is worth 0), which the
//              machine reports as a jump to an undefined label.
//   2, 4, 6... user labels: "#defineX done  defEnum(1)" gives them 1, 2,
//              3, ... from counter 1, and label k becomes 2k.
//   3, 5, 7... generated labels LT0000, LT0001, ...: LTn becomes 2n + 3.
//              The digits after "LT" are read in decimal, the leading zeros
//              taken off first (a leading zero would make them octal).
// Even and odd numbers never meet, however many labels of either kind a
// program has.
//
// Reserved names. Generated labels are told apart by their "LT", so no
// variable or label may have a name starting with "LT". Nor may one be
// called like a macro of this header (Let, Add, Lbl_T, tmp3, printf,
// orka_label, ...) or like a word its definitions use (Int, CInt, Txt,
// defRight, defEnum). Declare each variable once: a second declaration
// would define its register number as a macro.
#endif
#if 0

// Counter 1 numbers the user labels and starts at 1, so that label number
// 0 stays free (see above). The form is written in a #defineX line, whose
// text is expanded before the (empty) macro is defined, so that setting
// the counter leaves no line behind: this header adds no text of its own
// to the program, only definitions.
#endif
#defineX orka_setup defEnum(1, 1)
#if 0

// Frame bracket and statement end. The clang mode puts
// Ent_III(256,256,0) before the program and Lev_III(256,256,0) after it:
// one frame of 256 integer and 256 double registers, no local words.
#endif
#define Ent_III(a, b, c) 62, a, b, c, 0, 0, 0, 0
#define Lev_III(a, b, c) 63, a, b, c
#define Semi()
#if 0

// Label numbers (see above). The plain definition, tried last, takes a
// user label, which expands to its counter value later: (done)*2 becomes
// (1)*2. The typed ones take the generated labels by their leading zeros.
#endif
#define orka_label(L) (L)*2
#typedDef orka_label(LT, L) defRight(L, LT)*2+3
#typedDef orka_label(LT0, L) defRight(L, LT0)*2+3
#typedDef orka_label(LT00, L) defRight(L, LT00)*2+3
#typedDef orka_label(LT000, L) defRight(L, LT000)*2+3
#if 0

// Labels and jumps: Lbl_T is opcode 3, Jmp_T opcode 1, and Jne(r, 0, L)
// is Jne_TRI (58), which jumps while register r is not 0. A constant
// condition is first loaded into the spare register.
#endif
#define Lbl_T(L) 3, orka_label(L), 0, 0
#define Jmp_T(L) 1, orka_label(L), 0, 0
#typedDef Jne(Int:, r, CInt:, z, Txt:, L) 58, orka_label(defRight(L, Txt:)), defRight(r, Int:), defRight(z, CInt:)
#typedDef Jne(CInt:, r, CInt:, z, Txt:, L) 4, 255, defRight(r, CInt:), 0, 58, orka_label(defRight(L, Txt:)), 255, defRight(z, CInt:)
#if 0

// Moves: Let_RI (4) for a constant, Let_RR (5) for a register.
#endif
#typedDef Let(Int:, d, CInt:, s) 4, defRight(d, Int:), defRight(s, CInt:), 0
#typedDef Let(Int:, d, Int:, s) 5, defRight(d, Int:), defRight(s, Int:), 0
#if 0

// Binary operators, d = x op y, each in four forms:
//   register op register   the reg opcode
//   register op constant   the imm opcode
//   constant op register   Sub, Div and Mod have opcodes of their own
//                          (Sub_RIR 26, Div_RIR 27, Mod_RIR 28); Add, Mul,
//                          And, Or_ and Xor swap their operands; a
//                          comparison swaps them and mirrors its relation
//                          (c < y is y > c); Shl and Shr load the constant
//                          into the spare register first
//   constant op constant   the left constant goes into the spare register
//                          and the imm opcode does the rest at run time
#endif
#typedDef Add(Int:, d, Int:, x, Int:, y) 17, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Add(Int:, d, Int:, x, CInt:, y) 16, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Add(Int:, d, CInt:, x, Int:, y) 16, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Add(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 16, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Sub(Int:, d, Int:, x, Int:, y) 19, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Sub(Int:, d, Int:, x, CInt:, y) 18, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Sub(Int:, d, CInt:, x, Int:, y) 26, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Sub(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 18, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Mul(Int:, d, Int:, x, Int:, y) 21, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Mul(Int:, d, Int:, x, CInt:, y) 20, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Mul(Int:, d, CInt:, x, Int:, y) 20, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Mul(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 20, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Div(Int:, d, Int:, x, Int:, y) 23, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Div(Int:, d, Int:, x, CInt:, y) 22, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Div(Int:, d, CInt:, x, Int:, y) 27, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Div(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 22, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Mod(Int:, d, Int:, x, Int:, y) 25, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Mod(Int:, d, Int:, x, CInt:, y) 24, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Mod(Int:, d, CInt:, x, Int:, y) 28, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Mod(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 24, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef And(Int:, d, Int:, x, Int:, y) 11, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef And(Int:, d, Int:, x, CInt:, y) 10, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef And(Int:, d, CInt:, x, Int:, y) 10, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef And(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 10, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Or_(Int:, d, Int:, x, Int:, y) 7, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Or_(Int:, d, Int:, x, CInt:, y) 6, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Or_(Int:, d, CInt:, x, Int:, y) 6, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Or_(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 6, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Xor(Int:, d, Int:, x, Int:, y) 9, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Xor(Int:, d, Int:, x, CInt:, y) 8, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Xor(Int:, d, CInt:, x, Int:, y) 8, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Xor(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 8, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Shl(Int:, d, Int:, x, Int:, y) 13, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Shl(Int:, d, Int:, x, CInt:, y) 12, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Shl(Int:, d, CInt:, x, Int:, y) 4, 255, defRight(x, CInt:), 0, 13, defRight(d, Int:), 255, defRight(y, Int:)
#typedDef Shl(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 12, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Shr(Int:, d, Int:, x, Int:, y) 15, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Shr(Int:, d, Int:, x, CInt:, y) 14, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Shr(Int:, d, CInt:, x, Int:, y) 4, 255, defRight(x, CInt:), 0, 15, defRight(d, Int:), 255, defRight(y, Int:)
#typedDef Shr(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 14, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Clt(Int:, d, Int:, x, Int:, y) 33, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Clt(Int:, d, Int:, x, CInt:, y) 32, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Clt(Int:, d, CInt:, x, Int:, y) 38, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Clt(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 32, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Cle(Int:, d, Int:, x, Int:, y) 37, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Cle(Int:, d, Int:, x, CInt:, y) 36, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Cle(Int:, d, CInt:, x, Int:, y) 34, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Cle(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 36, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Cgt(Int:, d, Int:, x, Int:, y) 39, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Cgt(Int:, d, Int:, x, CInt:, y) 38, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Cgt(Int:, d, CInt:, x, Int:, y) 32, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Cgt(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 38, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Cge(Int:, d, Int:, x, Int:, y) 35, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Cge(Int:, d, Int:, x, CInt:, y) 34, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Cge(Int:, d, CInt:, x, Int:, y) 36, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Cge(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 34, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Ceq(Int:, d, Int:, x, Int:, y) 41, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Ceq(Int:, d, Int:, x, CInt:, y) 40, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Ceq(Int:, d, CInt:, x, Int:, y) 40, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Ceq(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 40, defRight(d, Int:), 255, defRight(y, CInt:)
#typedDef Cne(Int:, d, Int:, x, Int:, y) 43, defRight(d, Int:), defRight(x, Int:), defRight(y, Int:)
#typedDef Cne(Int:, d, Int:, x, CInt:, y) 42, defRight(d, Int:), defRight(x, Int:), defRight(y, CInt:)
#typedDef Cne(Int:, d, CInt:, x, Int:, y) 42, defRight(d, Int:), defRight(y, Int:), defRight(x, CInt:)
#typedDef Cne(Int:, d, CInt:, x, CInt:, y) 4, 255, defRight(x, CInt:), 0, 42, defRight(d, Int:), 255, defRight(y, CInt:)
#if 0

// The program's result: Put(CInt:256, v) stores v in frame-area word 256,
// which at the outermost level is argument word 0, the value the machine
// returns when the program leaves its frame (a C program's return value).
// Put_MR (45) for a register, Put_MI (46) for a constant.
#endif
#typedDef Put(CInt:, m, Int:, r) 45, defRight(m, CInt:), defRight(r, Int:), 0
#typedDef Put(CInt:, m, CInt:, v) 46, defRight(m, CInt:), defRight(v, CInt:), 0
#if 0

// The 16.16 fixed-point product, written by the program itself:
// Mul64Shr_RRRI(d, a, b, s) sets d to (a * b) >> s, the product taken in 64
// bits. d, a and b are variables; s is a number (16 for 16.16 values).
#endif
#typedDef Mul64Shr_RRRI(Int:, d, Int:, a, Int:, b, [0,1,2,3,4,5,6,7,8,9], s) 29, defRight(d, Int:), defRight(a, Int:), defRight(b, Int:), 0, s, 0, 0
#typedDef Mul64Shr_RRRI(Int:, d, Int:, a, Int:, b, CInt:, s) 29, defRight(d, Int:), defRight(a, Int:), defRight(b, Int:), 0, defRight(s, CInt:), 0, 0
#if 0

// Native calls: CallNative_NIR (61) with the native's name, written bare so
// that it evaluates to the native's word, the argument count, the result
// register (tmp0, register 254), and the argument registers in
// continuation groups of three (the first word of each group is 0).
// orka_callK(n, a1, ..., aK) is the form for K arguments.
#endif
#define orka_call0(n) 61, n, 0, 254
#define orka_call1(n, a) 61, n, 1, 254, 0, defRight(a, Int:), 0, 0
#define orka_call2(n, a, b) 61, n, 2, 254, 0, defRight(a, Int:), defRight(b, Int:), 0
#define orka_call3(n, a, b, c) 61, n, 3, 254, 0, defRight(a, Int:), defRight(b, Int:), defRight(c, Int:)
#define orka_call4(n, a, b, c, d) 61, n, 4, 254, 0, defRight(a, Int:), defRight(b, Int:), defRight(c, Int:), 0, defRight(d, Int:), 0, 0
#define orka_call5(n, a, b, c, d, e) 61, n, 5, 254, 0, defRight(a, Int:), defRight(b, Int:), defRight(c, Int:), 0, defRight(d, Int:), defRight(e, Int:), 0
#define orka_call6(n, a, b, c, d, e, f) 61, n, 6, 254, 0, defRight(a, Int:), defRight(b, Int:), defRight(c, Int:), 0, defRight(d, Int:), defRight(e, Int:), defRight(f, Int:)
#define orka_call7(n, a, b, c, d, e, f, g) 61, n, 7, 254, 0, defRight(a, Int:), defRight(b, Int:), defRight(c, Int:), 0, defRight(d, Int:), defRight(e, Int:), defRight(f, Int:), 0, defRight(g, Int:), 0, 0
#define orka_call8(n, a, b, c, d, e, f, g, h) 61, n, 8, 254, 0, defRight(a, Int:), defRight(b, Int:), defRight(c, Int:), 0, defRight(d, Int:), defRight(e, Int:), defRight(f, Int:), 0, defRight(g, Int:), defRight(h, Int:), 0
#define orka_call9(n, a, b, c, d, e, f, g, h, i) 61, n, 9, 254, 0, defRight(a, Int:), defRight(b, Int:), defRight(c, Int:), 0, defRight(d, Int:), defRight(e, Int:), defRight(f, Int:), 0, defRight(g, Int:), defRight(h, Int:), defRight(i, Int:)
#define printf() orka_call0(printf)
#define printf(a) orka_call1(printf, a)
#define printf(a, b) orka_call2(printf, a, b)
#define printf(a, b, c) orka_call3(printf, a, b, c)
#define printf(a, b, c, d) orka_call4(printf, a, b, c, d)
#define printf(a, b, c, d, e) orka_call5(printf, a, b, c, d, e)
#define printf(a, b, c, d, e, f) orka_call6(printf, a, b, c, d, e, f)
#define printf(a, b, c, d, e, f, g) orka_call7(printf, a, b, c, d, e, f, g)
#define printf(a, b, c, d, e, f, g, h) orka_call8(printf, a, b, c, d, e, f, g, h)
#define printf(a, b, c, d, e, f, g, h, i) orka_call9(printf, a, b, c, d, e, f, g, h, i)
#define openWin() orka_call0(openWin)
#define openWin(a) orka_call1(openWin, a)
#define openWin(a, b) orka_call2(openWin, a, b)
#define openWin(a, b, c) orka_call3(openWin, a, b, c)
#define openWin(a, b, c, d) orka_call4(openWin, a, b, c, d)
#define openWin(a, b, c, d, e) orka_call5(openWin, a, b, c, d, e)
#define openWin(a, b, c, d, e, f) orka_call6(openWin, a, b, c, d, e, f)
#define openWin(a, b, c, d, e, f, g) orka_call7(openWin, a, b, c, d, e, f, g)
#define openWin(a, b, c, d, e, f, g, h) orka_call8(openWin, a, b, c, d, e, f, g, h)
#define openWin(a, b, c, d, e, f, g, h, i) orka_call9(openWin, a, b, c, d, e, f, g, h, i)
#define setPix() orka_call0(setPix)
#define setPix(a) orka_call1(setPix, a)
#define setPix(a, b) orka_call2(setPix, a, b)
#define setPix(a, b, c) orka_call3(setPix, a, b, c)
#define setPix(a, b, c, d) orka_call4(setPix, a, b, c, d)
#define setPix(a, b, c, d, e) orka_call5(setPix, a, b, c, d, e)
#define setPix(a, b, c, d, e, f) orka_call6(setPix, a, b, c, d, e, f)
#define setPix(a, b, c, d, e, f, g) orka_call7(setPix, a, b, c, d, e, f, g)
#define setPix(a, b, c, d, e, f, g, h) orka_call8(setPix, a, b, c, d, e, f, g, h)
#define setPix(a, b, c, d, e, f, g, h, i) orka_call9(setPix, a, b, c, d, e, f, g, h, i)
#define flushWin() orka_call0(flushWin)
#define flushWin(a) orka_call1(flushWin, a)
#define flushWin(a, b) orka_call2(flushWin, a, b)
#define flushWin(a, b, c) orka_call3(flushWin, a, b, c)
#define flushWin(a, b, c, d) orka_call4(flushWin, a, b, c, d)
#define flushWin(a, b, c, d, e) orka_call5(flushWin, a, b, c, d, e)
#define flushWin(a, b, c, d, e, f) orka_call6(flushWin, a, b, c, d, e, f)
#define flushWin(a, b, c, d, e, f, g) orka_call7(flushWin, a, b, c, d, e, f, g)
#define flushWin(a, b, c, d, e, f, g, h) orka_call8(flushWin, a, b, c, d, e, f, g, h)
#define flushWin(a, b, c, d, e, f, g, h, i) orka_call9(flushWin, a, b, c, d, e, f, g, h, i)
#define waitInf() orka_call0(waitInf)
#define waitInf(a) orka_call1(waitInf, a)
#define waitInf(a, b) orka_call2(waitInf, a, b)
#define waitInf(a, b, c) orka_call3(waitInf, a, b, c)
#define waitInf(a, b, c, d) orka_call4(waitInf, a, b, c, d)
#define waitInf(a, b, c, d, e) orka_call5(waitInf, a, b, c, d, e)
#define waitInf(a, b, c, d, e, f) orka_call6(waitInf, a, b, c, d, e, f)
#define waitInf(a, b, c, d, e, f, g) orka_call7(waitInf, a, b, c, d, e, f, g)
#define waitInf(a, b, c, d, e, f, g, h) orka_call8(waitInf, a, b, c, d, e, f, g, h)
#define waitInf(a, b, c, d, e, f, g, h, i) orka_call9(waitInf, a, b, c, d, e, f, g, h, i)
#if 0

// The temporaries: tmpN is register 254 - N.
#endif
#define tmp0 Int:254
#define tmp1 Int:253
#define tmp2 Int:252
#define tmp3 Int:251
#define tmp4 Int:250
#define tmp5 Int:249
#define tmp6 Int:248
#define tmp7 Int:247
#define tmp8 Int:246
#define tmp9 Int:245
#define tmp10 Int:244
#define tmp11 Int:243
#define tmp12 Int:242
#define tmp13 Int:241
#define tmp14 Int:240
#define tmp15 Int:239
#define tmp16 Int:238
#define tmp17 Int:237
#define tmp18 Int:236
#define tmp19 Int:235
#define tmp20 Int:234
#define tmp21 Int:233
#define tmp22 Int:232
#define tmp23 Int:231
#define tmp24 Int:230
#define tmp25 Int:229
#define tmp26 Int:228
#define tmp27 Int:227
#define tmp28 Int:226
#define tmp29 Int:225
#define tmp30 Int:224
#define tmp31 Int:223
#define tmp32 Int:222
#define tmp33 Int:221
#define tmp34 Int:220
#define tmp35 Int:219
#define tmp36 Int:218
#define tmp37 Int:217
#define tmp38 Int:216
#define tmp39 Int:215
#define tmp40 Int:214
#define tmp41 Int:213
#define tmp42 Int:212
#define tmp43 Int:211
#define tmp44 Int:210
#define tmp45 Int:209
#define tmp46 Int:208
#define tmp47 Int:207
#define tmp48 Int:206
#define tmp49 Int:205
#define tmp50 Int:204
#define tmp51 Int:203
#define tmp52 Int:202
#define tmp53 Int:201
#define tmp54 Int:200
#define tmp55 Int:199
#define tmp56 Int:198
#define tmp57 Int:197
#define tmp58 Int:196
#define tmp59 Int:195
#define tmp60 Int:194
#define tmp61 Int:193
#define tmp62 Int:192
#define tmp63 Int:191
#define tmp64 Int:190
#define tmp65 Int:189
#define tmp66 Int:188
#define tmp67 Int:187
#define tmp68 Int:186
#define tmp69 Int:185
#define tmp70 Int:184
#define tmp71 Int:183
#define tmp72 Int:182
#define tmp73 Int:181
#define tmp74 Int:180
#define tmp75 Int:179
#define tmp76 Int:178
#define tmp77 Int:177
#define tmp78 Int:176
#define tmp79 Int:175
#define tmp80 Int:174
#define tmp81 Int:173
#define tmp82 Int:172
#define tmp83 Int:171
#define tmp84 Int:170
#define tmp85 Int:169
#define tmp86 Int:168
#define tmp87 Int:167
#define tmp88 Int:166
#define tmp89 Int:165
#define tmp90 Int:164
#define tmp91 Int:163
#define tmp92 Int:162
#define tmp93 Int:161
#define tmp94 Int:160
#define tmp95 Int:159
#define tmp96 Int:158
#define tmp97 Int:157
#define tmp98 Int:156
#define tmp99 Int:155
#define tmp100 Int:154
#define tmp101 Int:153
#define tmp102 Int:152
#define tmp103 Int:151
#define tmp104 Int:150
#define tmp105 Int:149
#define tmp106 Int:148
#define tmp107 Int:147
#define tmp108 Int:146
#define tmp109 Int:145
#define tmp110 Int:144
#define tmp111 Int:143
#define tmp112 Int:142
#define tmp113 Int:141
#define tmp114 Int:140
#define tmp115 Int:139
#define tmp116 Int:138
#define tmp117 Int:137
#define tmp118 Int:136
#define tmp119 Int:135
#define tmp120 Int:134
#define tmp121 Int:133
#define tmp122 Int:132
#define tmp123 Int:131
#define tmp124 Int:130
#define tmp125 Int:129
#define tmp126 Int:128
#define tmp127 Int:127
#define tmp128 Int:126
#define tmp129 Int:125
#define tmp130 Int:124
#define tmp131 Int:123
#define tmp132 Int:122
#define tmp133 Int:121
#define tmp134 Int:120
#define tmp135 Int:119
#define tmp136 Int:118
#define tmp137 Int:117
#define tmp138 Int:116
#define tmp139 Int:115
#define tmp140 Int:114
#define tmp141 Int:113
#define tmp142 Int:112
#define tmp143 Int:111
#define tmp144 Int:110
#define tmp145 Int:109
#define tmp146 Int:108
#define tmp147 Int:107
#define tmp148 Int:106
#define tmp149 Int:105
#define tmp150 Int:104
#define tmp151 Int:103
#define tmp152 Int:102
#define tmp153 Int:101
#define tmp154 Int:100
#define tmp155 Int:99
#define tmp156 Int:98
#define tmp157 Int:97
#define tmp158 Int:96
#define tmp159 Int:95
#define tmp160 Int:94
#define tmp161 Int:93
#define tmp162 Int:92
#define tmp163 Int:91
#define tmp164 Int:90
#define tmp165 Int:89
#define tmp166 Int:88
#define tmp167 Int:87
#define tmp168 Int:86
#define tmp169 Int:85
#define tmp170 Int:84
#define tmp171 Int:83
#define tmp172 Int:82
#define tmp173 Int:81
#define tmp174 Int:80
#define tmp175 Int:79
#define tmp176 Int:78
#define tmp177 Int:77
#define tmp178 Int:76
#define tmp179 Int:75
#define tmp180 Int:74
#define tmp181 Int:73
#define tmp182 Int:72
#define tmp183 Int:71
#define tmp184 Int:70
#define tmp185 Int:69
#define tmp186 Int:68
#define tmp187 Int:67
#define tmp188 Int:66
#define tmp189 Int:65
#define tmp190 Int:64
#define tmp191 Int:63
#define tmp192 Int:62
#define tmp193 Int:61
#define tmp194 Int:60
#define tmp195 Int:59
#define tmp196 Int:58
#define tmp197 Int:57
#define tmp198 Int:56
#define tmp199 Int:55
#define tmp200 Int:54
#define tmp201 Int:53
#define tmp202 Int:52
#define tmp203 Int:51
#define tmp204 Int:50
#define tmp205 Int:49
#define tmp206 Int:48
#define tmp207 Int:47
#define tmp208 Int:46
#define tmp209 Int:45
#define tmp210 Int:44
#define tmp211 Int:43
#define tmp212 Int:42
#define tmp213 Int:41
#define tmp214 Int:40
#define tmp215 Int:39
#define tmp216 Int:38
#define tmp217 Int:37
#define tmp218 Int:36
#define tmp219 Int:35
#define tmp220 Int:34
#define tmp221 Int:33
#define tmp222 Int:32
#define tmp223 Int:31
#define tmp224 Int:30
#define tmp225 Int:29
#define tmp226 Int:28
#define tmp227 Int:27
#define tmp228 Int:26
#define tmp229 Int:25
#define tmp230 Int:24
#define tmp231 Int:23
#define tmp232 Int:22
#define tmp233 Int:21
#define tmp234 Int:20
#define tmp235 Int:19
#define tmp236 Int:18
#define tmp237 Int:17
#define tmp238 Int:16
#define tmp239 Int:15
#define tmp240 Int:14
#define tmp241 Int:13
#define tmp242 Int:12
#define tmp243 Int:11
#define tmp244 Int:10
#define tmp245 Int:9
#define tmp246 Int:8
#define tmp247 Int:7
#define tmp248 Int:6
#define tmp249 Int:5
#define tmp250 Int:4
#define tmp251 Int:3
#define tmp252 Int:2
#define tmp253 Int:1
#define tmp254 Int:0
#if 0

// orka's own instructions, opcodes 124 and up: arrays of ints and of
// doubles, and native calls that pass doubles. Their operands, besides
// Int:, CInt: and Txt: above:
//   Dbl:N      a double register, 0 to 255.
//   an array   an int: the array's number, in an integer register (Int:)
//              or, when the number is known, as a constant (CInt:).
//              Arrays are numbered 0, 1, 2, ... in the order a run makes
//              them, so the arrays a program makes first, before any
//              call, have the same numbers in every function.
//   an index   an integer register or a constant.
// Every access checks its index against the array's element count, and a
// frame's arrays are released when the frame is left (Lev_III).
//
//   NewI(d, CInt:n)      an int array of n zeroed elements; d its number
//   NewD(d, CInt:n)      the same with doubles
//   LdI(d, a, i)         d = element i of the int array a
//   StI(a, i, s)         element i of the int array a = s, a register or
//                        a constant
//   LdD(Dbl:d, a, i)     Dbl:d = element i of the double array a
//   StD(a, i, Dbl:s)     element i of the double array a = Dbl:s
#endif
#typedDef NewI(Int:, d, CInt:, n) 124, defRight(d, Int:), defRight(n, CInt:), 0
#typedDef NewD(Int:, d, CInt:, n) 125, defRight(d, Int:), defRight(n, CInt:), 0
#typedDef LdI(Int:, d, Int:, a, Int:, i) 126, defRight(d, Int:), defRight(a, Int:), defRight(i, Int:)
#typedDef LdI(Int:, d, Int:, a, CInt:, i) 127, defRight(d, Int:), defRight(a, Int:), defRight(i, CInt:)
#typedDef LdI(Int:, d, CInt:, a, Int:, i) 128, defRight(d, Int:), defRight(a, CInt:), defRight(i, Int:)
#typedDef LdI(Int:, d, CInt:, a, CInt:, i) 129, defRight(d, Int:), defRight(a, CInt:), defRight(i, CInt:)
#typedDef StI(Int:, a, Int:, i, Int:, s) 130, defRight(a, Int:), defRight(i, Int:), defRight(s, Int:)
#typedDef StI(Int:, a, CInt:, i, Int:, s) 131, defRight(a, Int:), defRight(i, CInt:), defRight(s, Int:)
#typedDef StI(CInt:, a, Int:, i, Int:, s) 132, defRight(a, CInt:), defRight(i, Int:), defRight(s, Int:)
#typedDef StI(CInt:, a, CInt:, i, Int:, s) 133, defRight(a, CInt:), defRight(i, CInt:), defRight(s, Int:)
#typedDef StI(Int:, a, Int:, i, CInt:, s) 134, defRight(a, Int:), defRight(i, Int:), defRight(s, CInt:)
#typedDef StI(Int:, a, CInt:, i, CInt:, s) 135, defRight(a, Int:), defRight(i, CInt:), defRight(s, CInt:)
#typedDef StI(CInt:, a, Int:, i, CInt:, s) 136, defRight(a, CInt:), defRight(i, Int:), defRight(s, CInt:)
#typedDef StI(CInt:, a, CInt:, i, CInt:, s) 137, defRight(a, CInt:), defRight(i, CInt:), defRight(s, CInt:)
#typedDef LdD(Dbl:, d, Int:, a, Int:, i) 138, defRight(d, Dbl:), defRight(a, Int:), defRight(i, Int:)
#typedDef LdD(Dbl:, d, Int:, a, CInt:, i) 139, defRight(d, Dbl:), defRight(a, Int:), defRight(i, CInt:)
#typedDef LdD(Dbl:, d, CInt:, a, Int:, i) 140, defRight(d, Dbl:), defRight(a, CInt:), defRight(i, Int:)
#typedDef LdD(Dbl:, d, CInt:, a, CInt:, i) 141, defRight(d, Dbl:), defRight(a, CInt:), defRight(i, CInt:)
#typedDef StD(Int:, a, Int:, i, Dbl:, s) 142, defRight(a, Int:), defRight(i, Int:), defRight(s, Dbl:)
#typedDef StD(Int:, a, CInt:, i, Dbl:, s) 143, defRight(a, Int:), defRight(i, CInt:), defRight(s, Dbl:)
#typedDef StD(CInt:, a, Int:, i, Dbl:, s) 144, defRight(a, CInt:), defRight(i, Int:), defRight(s, Dbl:)
#typedDef StD(CInt:, a, CInt:, i, Dbl:, s) 145, defRight(a, CInt:), defRight(i, CInt:), defRight(s, Dbl:)
#if 0

// A native call whose values may be doubles: CallNativeV_NIR (146), laid
// out like CallNative_NIR above, but each value word names an integer
// register (Int:N gives N) or a double register (Dbl:N gives -1 - N).
//   CallNativeV(name, v1, ..., vK)   K from 0 to 9, each value Int: or
//                                    Dbl:; the result goes to tmp0
// printf formats a double value with %f, %e and %g (and %F, %E, %G) as C
// does; a native that takes integers reads a double as its truncation.
#endif
#typedDef orka_value(Int:, r) defRight(r, Int:)
#typedDef orka_value(Dbl:, r) (-1-defRight(r, Dbl:))
#define CallNativeV(n) 146, n, 0, 254
#define CallNativeV(n, a) 146, n, 1, 254, 0, orka_value(a), 0, 0
#define CallNativeV(n, a, b) 146, n, 2, 254, 0, orka_value(a), orka_value(b), 0
#define CallNativeV(n, a, b, c) 146, n, 3, 254, 0, orka_value(a), orka_value(b), orka_value(c)
#define CallNativeV(n, a, b, c, d) 146, n, 4, 254, 0, orka_value(a), orka_value(b), orka_value(c), 0, orka_value(d), 0, 0
#define CallNativeV(n, a, b, c, d, e) 146, n, 5, 254, 0, orka_value(a), orka_value(b), orka_value(c), 0, orka_value(d), orka_value(e), 0
#define CallNativeV(n, a, b, c, d, e, f) 146, n, 6, 254, 0, orka_value(a), orka_value(b), orka_value(c), 0, orka_value(d), orka_value(e), orka_value(f)
#define CallNativeV(n, a, b, c, d, e, f, g) 146, n, 7, 254, 0, orka_value(a), orka_value(b), orka_value(c), 0, orka_value(d), orka_value(e), orka_value(f), 0, orka_value(g), 0, 0
#define CallNativeV(n, a, b, c, d, e, f, g, h) 146, n, 8, 254, 0, orka_value(a), orka_value(b), orka_value(c), 0, orka_value(d), orka_value(e), orka_value(f), 0, orka_value(g), orka_value(h), 0
#define CallNativeV(n, a, b, c, d, e, f, g, h, i) 146, n, 9, 254, 0, orka_value(a), orka_value(b), orka_value(c), 0, orka_value(d), orka_value(e), orka_value(f), 0, orka_value(g), orka_value(h), orka_value(i)
#if 0

// Routines, for the functions of a program: orka_Call(L) is Call_T (47) to
// label L, and orka_Get(r, CInt:m) is Get_RM (44), register r = frame-area
// word m (below 256 the frame's local words, from 256 the caller's).
#endif
#define orka_Call(L) 47, orka_label(L), 0, 0
#if 0

// orka_Fail(CInt:"text") is Halt_I (2) with a text word: the run ends, and
// the clang mode reports "vm: text at FILE:LINE (word N)" with status 1.
#endif
#typedDef orka_Fail(CInt:, t) 2, defRight(t, CInt:), 0, 0
#typedDef orka_Get(Int:, r, CInt:, m) 44, defRight(r, Int:), defRight(m, CInt:), 0
#if 0

// The 16.16 helpers as functions of orka C: Cos_RR(d, s) and Sin_RR(d, s)
// set d to the cosine or sine of the angle s (65536 units a turn), and
// Sqrt_RR(d, s) to the square root of s, in 16.16; d and s are registers.
#endif
#typedDef Cos_RR(Int:, d, Int:, s) 30, defRight(d, Int:), defRight(s, Int:), 0
#typedDef Sin_RR(Int:, d, Int:, s) 31, defRight(d, Int:), defRight(s, Int:), 0
#typedDef Sqrt_RR(Int:, d, Int:, s) 60, defRight(d, Int:), defRight(s, Int:), 0
#if 0

// Doubles, for C programs with double variables. A double variable is
// defined by the compiler as "#defineX name  Dbl:defEnum(2)", so double
// variables get double registers 0, 1, 2, ... from counter 2; the double
// temporaries of a statement are written Dbl:254, Dbl:253, ... by the
// compiler itself. The forms below are chosen by the Dbl: prefix:
//   Let(Dbl:d, Dbl:s)             Let_DD (65)
//   Let(Dbl:d, Int:s)             Let_DR (66): the int converted exactly
//   Let(Int:d, Dbl:s)             Let_RD (67): truncated toward zero
//   Let(Dbl:d, CInt:lo, CInt:hi)  Let_DQ (68): the double whose bits are
//                                 the two words, low-order word first
//   Add Sub Mul Div (Dbl:d, Dbl:x, Dbl:y)   d = x op y (73, 75, 77, 79)
//   Clt Cle Cgt Cge Ceq Cne (Int:d, Dbl:x, Dbl:y)   d = 1 or 0 (97 to 107)
//   Put(CInt:m, Dbl:s)            Put_MD (109): frame-area words m, m + 1
//   orka_Get(Dbl:d, CInt:m)       Get_DM (108)
//   orka_Fabs orka_Sqrt orka_Exp orka_Log orka_Cos orka_Sin orka_Tan
//   orka_Floor orka_Ceil (Dbl:d, Dbl:x), orka_Pow(Dbl:d, Dbl:x, Dbl:y)
//                                 the machine's double functions (80 to 95)
//   orka_Neg(Dbl:d, Dbl:x)        Neg_DD (147): d = -x, the sign bit flipped
// Add_DDD and Mul_DDD name their C operand first: x goes there, so that
// of two NaNs the sum keeps x's, as x + y does in C on x86-64.
#endif
#typedDef Let(Dbl:, d, Dbl:, s) 65, defRight(d, Dbl:), defRight(s, Dbl:), 0
#typedDef Let(Dbl:, d, Int:, s) 66, defRight(d, Dbl:), defRight(s, Int:), 0
#typedDef Let(Int:, d, Dbl:, s) 67, defRight(d, Int:), defRight(s, Dbl:), 0
#typedDef Let(Dbl:, d, CInt:, lo, CInt:, hi) 68, defRight(d, Dbl:), defRight(lo, CInt:), defRight(hi, CInt:)
#typedDef Add(Dbl:, d, Dbl:, x, Dbl:, y) 73, defRight(d, Dbl:), defRight(y, Dbl:), defRight(x, Dbl:)
#typedDef Sub(Dbl:, d, Dbl:, x, Dbl:, y) 75, defRight(d, Dbl:), defRight(x, Dbl:), defRight(y, Dbl:)
#typedDef Mul(Dbl:, d, Dbl:, x, Dbl:, y) 77, defRight(d, Dbl:), defRight(y, Dbl:), defRight(x, Dbl:)
#typedDef Div(Dbl:, d, Dbl:, x, Dbl:, y) 79, defRight(d, Dbl:), defRight(x, Dbl:), defRight(y, Dbl:)
#typedDef Clt(Int:, d, Dbl:, x, Dbl:, y) 97, defRight(d, Int:), defRight(x, Dbl:), defRight(y, Dbl:)
#typedDef Cge(Int:, d, Dbl:, x, Dbl:, y) 99, defRight(d, Int:), defRight(x, Dbl:), defRight(y, Dbl:)
#typedDef Cle(Int:, d, Dbl:, x, Dbl:, y) 101, defRight(d, Int:), defRight(x, Dbl:), defRight(y, Dbl:)
#typedDef Cgt(Int:, d, Dbl:, x, Dbl:, y) 103, defRight(d, Int:), defRight(x, Dbl:), defRight(y, Dbl:)
#typedDef Ceq(Int:, d, Dbl:, x, Dbl:, y) 105, defRight(d, Int:), defRight(x, Dbl:), defRight(y, Dbl:)
#typedDef Cne(Int:, d, Dbl:, x, Dbl:, y) 107, defRight(d, Int:), defRight(x, Dbl:), defRight(y, Dbl:)
#typedDef Put(CInt:, m, Dbl:, r) 109, defRight(m, CInt:), defRight(r, Dbl:), 0
#typedDef orka_Get(Dbl:, r, CInt:, m) 108, defRight(r, Dbl:), defRight(m, CInt:), 0
#typedDef orka_Fabs(Dbl:, d, Dbl:, x) 80, defRight(d, Dbl:), defRight(x, Dbl:), 0
#typedDef orka_Sqrt(Dbl:, d, Dbl:, x) 81, defRight(d, Dbl:), defRight(x, Dbl:), 0
#typedDef orka_Exp(Dbl:, d, Dbl:, x) 82, defRight(d, Dbl:), defRight(x, Dbl:), 0
#typedDef orka_Log(Dbl:, d, Dbl:, x) 83, defRight(d, Dbl:), defRight(x, Dbl:), 0
#typedDef orka_Cos(Dbl:, d, Dbl:, x) 84, defRight(d, Dbl:), defRight(x, Dbl:), 0
#typedDef orka_Sin(Dbl:, d, Dbl:, x) 85, defRight(d, Dbl:), defRight(x, Dbl:), 0
#typedDef orka_Tan(Dbl:, d, Dbl:, x) 86, defRight(d, Dbl:), defRight(x, Dbl:), 0
#typedDef orka_Pow(Dbl:, d, Dbl:, x, Dbl:, y) 87, defRight(d, Dbl:), defRight(x, Dbl:), defRight(y, Dbl:)
#typedDef orka_Floor(Dbl:, d, Dbl:, x) 88, defRight(d, Dbl:), defRight(x, Dbl:), 0
#typedDef orka_Ceil(Dbl:, d, Dbl:, x) 95, defRight(d, Dbl:), defRight(x, Dbl:), 0
#typedDef orka_Neg(Dbl:, d, Dbl:, x) 147, defRight(d, Dbl:), defRight(x, Dbl:), 0
