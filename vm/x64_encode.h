// A small encoder of the x86-64 instruction forms that the machine's native
// code needs: moves, integer arithmetic and compares on 32-bit values in
// memory, SSE2 double arithmetic, conditional and direct jumps, calls
// through a register. Memory operands are a base register plus a
// displacement, nothing more.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "base/buf.h"

enum X64Reg : uint8_t {
  X64_RAX, X64_RCX, X64_RDX, X64_RBX, X64_RSP, X64_RBP, X64_RSI, X64_RDI,
  X64_R8, X64_R9, X64_R10, X64_R11, X64_R12, X64_R13, X64_R14, X64_R15,
};
// xmm registers are numbered 0 to 15 like the general ones.

// Condition codes, as the low four bits of Jcc and SETcc.
enum X64Cond : uint8_t {
  X64_CC_B = 0x2, X64_CC_AE = 0x3, X64_CC_E = 0x4, X64_CC_NE = 0x5, X64_CC_BE = 0x6,
  X64_CC_A = 0x7, X64_CC_P = 0xA, X64_CC_NP = 0xB, X64_CC_L = 0xC, X64_CC_GE = 0xD,
  X64_CC_LE = 0xE, X64_CC_G = 0xF,
};

// The group-1 arithmetic operations: the /digit of their immediate form;
// their "reg, r/m" opcode is 8 * digit + 3.
enum X64Alu : uint8_t {
  X64_ADD = 0, X64_OR = 1, X64_AND = 4, X64_SUB = 5, X64_XOR = 6, X64_CMP = 7,
};

// An operand that the ModRM byte names: a register, or [base + disp].
struct X64Rm {
  bool isReg;
  uint8_t reg;  // the register, or the base
  int32_t disp;
};
inline X64Rm X64_reg(uint8_t r) { return {true, r, 0}; }
inline X64Rm X64_mem(uint8_t base, int32_t disp) { return {false, base, disp}; }

struct X64Asm {
  Buf code;
};

void X64Asm_init(X64Asm *a);
void X64Asm_free(X64Asm *a);
inline int32_t X64Asm_pos(const X64Asm *a) { return Buf_len(a->code); }

void X64_byte(X64Asm *a, uint8_t b);
void X64_u32(X64Asm *a, uint32_t v);
void X64_u64(X64Asm *a, uint64_t v);
// Writes v over the four bytes at pos.
void X64_patch32(X64Asm *a, int32_t pos, uint32_t v);

// The general form: optional mandatory prefix (0x66, 0xF2, 0xF3 or 0),
// REX.W, the opcode bytes, and a ModRM naming reg and rm.
void X64_op(X64Asm *a, uint8_t prefix, bool w, std::initializer_list<uint8_t> opcode, uint8_t reg,
            X64Rm rm);

// 32-bit integer moves and arithmetic.
void X64_load32(X64Asm *a, uint8_t r, X64Rm src);   // mov r32, rm
void X64_store32(X64Asm *a, X64Rm dst, uint8_t r);  // mov rm, r32
void X64_storeImm32(X64Asm *a, X64Rm dst, int32_t v);
void X64_movImm32(X64Asm *a, uint8_t r, int32_t v);
void X64_movImm64(X64Asm *a, uint8_t r, uint64_t v);
void X64_mov64(X64Asm *a, uint8_t dst, X64Rm src);  // mov r64, rm64
void X64_store64(X64Asm *a, X64Rm dst, uint8_t r);  // mov rm64, r64
void X64_alu(X64Asm *a, X64Alu op, uint8_t r, X64Rm src);     // op r32, rm
void X64_aluImm(X64Asm *a, X64Alu op, X64Rm dst, int32_t v);  // op rm32, imm32
void X64_aluImm64(X64Asm *a, X64Alu op, uint8_t r, int32_t v);  // op r64, imm32
void X64_imul(X64Asm *a, uint8_t r, X64Rm src);              // imul r32, rm
void X64_imulImm(X64Asm *a, uint8_t r, X64Rm src, int32_t v);  // imul r32, rm, imm32
void X64_shiftCl(X64Asm *a, bool left, uint8_t r);          // shl / sar r32, cl
void X64_shiftImm(X64Asm *a, bool left, bool w, uint8_t r, uint8_t count);
void X64_neg(X64Asm *a, uint8_t r);
void X64_cdq(X64Asm *a);
void X64_idiv(X64Asm *a, uint8_t r);
void X64_test(X64Asm *a, uint8_t r, uint8_t s);
void X64_setcc(X64Asm *a, X64Cond cc, uint8_t r8);  // al, cl, dl or bl
void X64_movzx8(X64Asm *a, uint8_t r, uint8_t r8);
void X64_movsxd(X64Asm *a, uint8_t r, X64Rm src);  // movsxd r64, rm32
void X64_imul64(X64Asm *a, uint8_t r, uint8_t s);  // imul r64, r64

// Control. A rel32 jump returns the position of its displacement, which
// X64_bind later points at a target position.
int32_t X64_jmp(X64Asm *a);
int32_t X64_jcc(X64Asm *a, X64Cond cc);
void X64_bind(X64Asm *a, int32_t displacement, int32_t target);
void X64_callReg(X64Asm *a, uint8_t r);
void X64_jmpReg(X64Asm *a, uint8_t r);
void X64_push(X64Asm *a, uint8_t r);
void X64_pop(X64Asm *a, uint8_t r);
void X64_ret(X64Asm *a);

// SSE2 on doubles: the scalar operations (0x58 add, 0x59 mul, 0x5C sub,
// 0x5E div, 0x51 sqrt) and moves.
enum X64Sse : uint8_t { X64_ADDSD = 0x58, X64_MULSD = 0x59, X64_SUBSD = 0x5C, X64_DIVSD = 0x5E };
void X64_sse(X64Asm *a, X64Sse op, uint8_t x, X64Rm src);
void X64_movsdLoad(X64Asm *a, uint8_t x, X64Rm src);
void X64_movsdStore(X64Asm *a, X64Rm dst, uint8_t x);
void X64_ucomisd(X64Asm *a, uint8_t x, X64Rm src);
void X64_cvttsd2si(X64Asm *a, uint8_t r, X64Rm src);  // r32 from a double
void X64_cvtsi2sd(X64Asm *a, uint8_t x, X64Rm src);   // a double from an int32
void X64_movqToXmm(X64Asm *a, uint8_t x, uint8_t r);  // movq xmm, r64
