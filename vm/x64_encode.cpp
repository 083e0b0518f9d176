// The x86-64 encoder: REX prefixes, ModRM and SIB bytes, displacements.
#include "vm/x64_encode.h"

// Each call appends one instruction's bytes to a growing buffer, mostly through X64_op, which lays
// down prefix, REX, opcode and ModRM in that order; immediates are appended afterwards. Code
// positions are byte offsets into that buffer. Jumps go out with a zero displacement and return
// its position, which the caller hands to X64_bind once the target is known. X64Asm_init must run
// before the first append.
void X64Asm_init(X64Asm *a) { a->code = Buf_empty; }
void X64Asm_free(X64Asm *a) { Buf_free(&a->code); }

void X64_byte(X64Asm *a, uint8_t b) { *(uint8_t *)Buf_push(&a->code, 1) = b; }

// Little-endian, as the processor reads immediates and displacements: 0x11223344 becomes 44 33 22
// 11.
void X64_u32(X64Asm *a, uint32_t v) {
  uint8_t *p = (uint8_t *)Buf_push(&a->code, 4);
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

void X64_u64(X64Asm *a, uint64_t v) {
  X64_u32(a, (uint32_t)v);
  X64_u32(a, (uint32_t)(v >> 32));
}

// Overwrites without growing the buffer, so all four bytes at pos must have been emitted already.
void X64_patch32(X64Asm *a, int32_t pos, uint32_t v) {
  uint8_t *p = (uint8_t *)a->code + pos;
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

namespace {

// REX when any of its bits is needed (or always for byte registers above
// bl, which the encoder never uses).
void rex(X64Asm *a, bool w, uint8_t reg, uint8_t base) {
  // Carries the fourth bit of each register number, since ModRM holds only three. With w set, reg
  // r9 and base rax this gives 0x40 | 8 | 4 = 0x4C.
  uint8_t r = (uint8_t)(0x40 | (w ? 8 : 0) | (reg & 8 ? 4 : 0) | (base & 8 ? 1 : 0));
  if (r != 0x40) X64_byte(a, r);
}

void modrm(X64Asm *a, uint8_t reg, X64Rm rm) {
  if (rm.isReg) {
    X64_byte(a, (uint8_t)(0xC0 | (reg & 7) << 3 | (rm.reg & 7)));
    return;
  }
  // [base + disp8] or [base + disp32]; rsp and r12 as a base need a SIB
  // byte, and mod 00 (which would make rbp and r13 mean rip) is never used.
  bool small = rm.disp >= -128 && rm.disp <= 127;
  // For reg rcx and [rbx + 16]: 0x40 | 1 << 3 | 3 = 0x4B, then the byte 0x10. A displacement of
  // 128 no longer fits a signed byte and takes the four-byte form.
  X64_byte(a, (uint8_t)((small ? 0x40 : 0x80) | (reg & 7) << 3 | (rm.reg & 7)));
  // SIB 0x24 means no index and a base with low bits 100; REX.B tells r12 from rsp.
  if ((rm.reg & 7) == 4) X64_byte(a, 0x24);
  if (small) X64_byte(a, (uint8_t)(int8_t)rm.disp);
  else X64_u32(a, (uint32_t)rm.disp);
}

}  // namespace

void X64_op(X64Asm *a, uint8_t prefix, bool w, std::initializer_list<uint8_t> opcode, uint8_t reg,
            X64Rm rm) {
  // The mandatory prefix must precede REX, because REX only counts when it stands directly before
  // the opcode.
  if (prefix) X64_byte(a, prefix);
  rex(a, w, reg, rm.reg);
  for (uint8_t b : opcode) X64_byte(a, b);
  modrm(a, reg, rm);
}

void X64_load32(X64Asm *a, uint8_t r, X64Rm src) { X64_op(a, 0, false, {0x8B}, r, src); }
void X64_store32(X64Asm *a, X64Rm dst, uint8_t r) { X64_op(a, 0, false, {0x89}, r, dst); }
void X64_storeImm32(X64Asm *a, X64Rm dst, int32_t v) {
  X64_op(a, 0, false, {0xC7}, 0, dst);
  X64_u32(a, (uint32_t)v);
}
void X64_movImm32(X64Asm *a, uint8_t r, int32_t v) {
  rex(a, false, 0, r);
  X64_byte(a, (uint8_t)(0xB8 + (r & 7)));
  X64_u32(a, (uint32_t)v);
}
void X64_movImm64(X64Asm *a, uint8_t r, uint64_t v) {
  rex(a, true, 0, r);
  X64_byte(a, (uint8_t)(0xB8 + (r & 7)));
  X64_u64(a, v);
}
void X64_mov64(X64Asm *a, uint8_t dst, X64Rm src) { X64_op(a, 0, true, {0x8B}, dst, src); }
void X64_store64(X64Asm *a, X64Rm dst, uint8_t r) { X64_op(a, 0, true, {0x89}, r, dst); }

void X64_alu(X64Asm *a, X64Alu op, uint8_t r, X64Rm src) {
  // X64_CMP gives 8 * 7 + 3 = 0x3B.
  X64_op(a, 0, false, {(uint8_t)(8 * op + 3)}, r, src);
}
void X64_aluImm(X64Asm *a, X64Alu op, X64Rm dst, int32_t v) {
  // The processor sign-extends the one-byte immediate, so -1 takes the short form while 128 needs
  // four bytes. Here op fills ModRM's reg field as an opcode extension.
  if (v >= -128 && v <= 127) {
    X64_op(a, 0, false, {0x83}, op, dst);
    X64_byte(a, (uint8_t)(int8_t)v);
    return;
  }
  X64_op(a, 0, false, {0x81}, op, dst);
  X64_u32(a, (uint32_t)v);
}
void X64_aluImm64(X64Asm *a, X64Alu op, uint8_t r, int32_t v) {
  X64_op(a, 0, true, {0x81}, op, X64_reg(r));
  X64_u32(a, (uint32_t)v);
}
void X64_imul(X64Asm *a, uint8_t r, X64Rm src) { X64_op(a, 0, false, {0x0F, 0xAF}, r, src); }
void X64_imulImm(X64Asm *a, uint8_t r, X64Rm src, int32_t v) {
  X64_op(a, 0, false, {0x69}, r, src);
  X64_u32(a, (uint32_t)v);
}
void X64_shiftCl(X64Asm *a, bool left, uint8_t r) {
  // Extension 7 is the arithmetic right shift, which keeps the sign.
  X64_op(a, 0, false, {0xD3}, left ? 4 : 7, X64_reg(r));
}
void X64_shiftImm(X64Asm *a, bool left, bool w, uint8_t r, uint8_t count) {
  X64_op(a, 0, w, {0xC1}, left ? 4 : 7, X64_reg(r));
  X64_byte(a, count);
}
void X64_neg(X64Asm *a, uint8_t r) { X64_op(a, 0, false, {0xF7}, 3, X64_reg(r)); }
void X64_cdq(X64Asm *a) { X64_byte(a, 0x99); }
// Divides edx:eax, so X64_cdq must first spread eax's sign into edx. The quotient lands in eax,
// the remainder in edx. A zero divisor or -2147483648 / -1 raises a processor exception, so
// emitted code has to rule both out beforehand.
void X64_idiv(X64Asm *a, uint8_t r) { X64_op(a, 0, false, {0xF7}, 7, X64_reg(r)); }
void X64_test(X64Asm *a, uint8_t r, uint8_t s) { X64_op(a, 0, false, {0x85}, s, X64_reg(r)); }
// Writes just the low byte; X64_movzx8 widens it to a full register. Without REX, numbers 4 to 7
// would name ah, ch, dh and bh.
void X64_setcc(X64Asm *a, X64Cond cc, uint8_t r8) {
  X64_op(a, 0, false, {0x0F, (uint8_t)(0x90 | cc)}, 0, X64_reg(r8));
}
void X64_movzx8(X64Asm *a, uint8_t r, uint8_t r8) {
  X64_op(a, 0, false, {0x0F, 0xB6}, r, X64_reg(r8));
}
void X64_movsxd(X64Asm *a, uint8_t r, X64Rm src) { X64_op(a, 0, true, {0x63}, r, src); }
void X64_imul64(X64Asm *a, uint8_t r, uint8_t s) {
  X64_op(a, 0, true, {0x0F, 0xAF}, r, X64_reg(s));
}

int32_t X64_jmp(X64Asm *a) {
  X64_byte(a, 0xE9);
  X64_u32(a, 0);
  return X64Asm_pos(a) - 4;
}
int32_t X64_jcc(X64Asm *a, X64Cond cc) {
  X64_byte(a, 0x0F);
  X64_byte(a, (uint8_t)(0x80 | cc));
  X64_u32(a, 0);
  return X64Asm_pos(a) - 4;
}
void X64_bind(X64Asm *a, int32_t displacement, int32_t target) {
  // Displacements count from the end of their own four bytes: at position 10 with target 30, 30 -
  // 14 = 16. Backward targets give a negative value, stored in two's complement.
  X64_patch32(a, displacement, (uint32_t)(target - (displacement + 4)));
}
void X64_callReg(X64Asm *a, uint8_t r) { X64_op(a, 0, false, {0xFF}, 2, X64_reg(r)); }
void X64_jmpReg(X64Asm *a, uint8_t r) { X64_op(a, 0, false, {0xFF}, 4, X64_reg(r)); }
void X64_push(X64Asm *a, uint8_t r) {
  rex(a, false, 0, r);
  X64_byte(a, (uint8_t)(0x50 + (r & 7)));
}
void X64_pop(X64Asm *a, uint8_t r) {
  rex(a, false, 0, r);
  X64_byte(a, (uint8_t)(0x58 + (r & 7)));
}
void X64_ret(X64Asm *a) { X64_byte(a, 0xC3); }

void X64_sse(X64Asm *a, X64Sse op, uint8_t x, X64Rm src) {
  X64_op(a, 0xF2, false, {0x0F, op}, x, src);
}
void X64_movsdLoad(X64Asm *a, uint8_t x, X64Rm src) { X64_op(a, 0xF2, false, {0x0F, 0x10}, x, src); }
void X64_movsdStore(X64Asm *a, X64Rm dst, uint8_t x) {
  X64_op(a, 0xF2, false, {0x0F, 0x11}, x, dst);
}
// A NaN operand sets the zero, parity and carry flags together, so equality needs a parity test as
// well.
void X64_ucomisd(X64Asm *a, uint8_t x, X64Rm src) { X64_op(a, 0x66, false, {0x0F, 0x2E}, x, src); }
// Truncates toward zero; NaN or a value outside int32 yields 0x80000000.
void X64_cvttsd2si(X64Asm *a, uint8_t r, X64Rm src) {
  X64_op(a, 0xF2, false, {0x0F, 0x2C}, r, src);
}
void X64_cvtsi2sd(X64Asm *a, uint8_t x, X64Rm src) {
  X64_op(a, 0xF2, false, {0x0F, 0x2A}, x, src);
}
void X64_movqToXmm(X64Asm *a, uint8_t x, uint8_t r) {
  // REX.W makes this move all 64 bits; without it only 32 would be copied.
  X64_op(a, 0x66, true, {0x0F, 0x6E}, x, X64_reg(r));
}
