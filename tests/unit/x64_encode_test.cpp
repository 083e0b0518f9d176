// The x86-64 encoder, form by form, against the bytes a disassembler reads
// as the instruction in the comment: REX bits for the upper registers, the
// SIB byte that r12 needs as a base, r13 with a zero displacement, short
// and long displacements and immediates, and jumps bound to their targets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vm/x64_encode.h"

namespace {

// Runs each emitter of the encoder on an empty buffer and compares the code it leaves with a byte
// string written out by hand. The table pairs a small emitting function with the expected text,
// the loop gives every entry its own assembler, and this helper turns the finished code into
// spaced hex pairs so that a mismatch can be read directly in the test output.
std::string hex(const X64Asm &a) {
  std::string s;
  // Room for two digits, the space and the terminating zero.
  char b[4];
  for (int32_t i = 0; i < X64Asm_pos(&a); i++) {
    // The cast keeps a byte such as FC at two digits even where the element type is signed; sign
    // extension would otherwise print FFFFFFFC, cut short by the buffer.
    std::snprintf(b, sizeof b, "%02X ", (uint8_t)a.code[i]);
    s += b;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

// The match is on exact bytes, so another valid encoding of the same instruction fails too. The
// entries thereby fix the choice of form: add eax, 5 takes the one-byte immediate (83), cmp with
// 0x16E360 needs four bytes (81), and sub rsp, 40 is expected in the four-byte form although 40
// would fit in one.
TEST(X64Encode, FormsGiveTheirBytes) {
  struct Case {
    const char *what;
    std::function<void(X64Asm *)> emit;
    const char *bytes;
  } cases[] = {
      {"mov eax, [rbx+4]", [](X64Asm *a) { X64_load32(a, X64_RAX, X64_mem(X64_RBX, 4)); },
       "8B 43 04"},
      {"mov eax, [r12+8]", [](X64Asm *a) { X64_load32(a, X64_RAX, X64_mem(X64_R12, 8)); },
       "41 8B 44 24 08"},
      {"mov eax, [r13+0]", [](X64Asm *a) { X64_load32(a, X64_RAX, X64_mem(X64_R13, 0)); },
       "41 8B 45 00"},
      {"mov [rbx+0x400], eax", [](X64Asm *a) { X64_store32(a, X64_mem(X64_RBX, 0x400), X64_RAX); },
       "89 83 00 04 00 00"},
      {"mov r10d, [rbx-4]", [](X64Asm *a) { X64_load32(a, X64_R10, X64_mem(X64_RBX, -4)); },
       "44 8B 53 FC"},
      {"mov dword [r14+4], 7", [](X64Asm *a) { X64_storeImm32(a, X64_mem(X64_R14, 4), 7); },
       "41 C7 46 04 07 00 00 00"},
      {"add eax, 5", [](X64Asm *a) { X64_aluImm(a, X64_ADD, X64_reg(X64_RAX), 5); }, "83 C0 05"},
      {"cmp eax, 0x16E360",
       [](X64Asm *a) { X64_aluImm(a, X64_CMP, X64_reg(X64_RAX), 0x16E360); },
       "81 F8 60 E3 16 00"},
      {"cmp r10d, [r15+0x40]",
       [](X64Asm *a) { X64_alu(a, X64_CMP, X64_R10, X64_mem(X64_R15, 0x40)); }, "45 3B 57 40"},
      {"sub rsp, 40", [](X64Asm *a) { X64_aluImm64(a, X64_SUB, X64_RSP, 40); },
       "48 81 EC 28 00 00 00"},
      {"imul eax, [rbx+8], 1000",
       [](X64Asm *a) { X64_imulImm(a, X64_RAX, X64_mem(X64_RBX, 8), 1000); },
       "69 43 08 E8 03 00 00"},
      {"imul r9d, ecx", [](X64Asm *a) { X64_imul(a, X64_R9, X64_reg(X64_RCX)); }, "44 0F AF C9"},
      {"mov rax, 0x1122334455667788",
       [](X64Asm *a) { X64_movImm64(a, X64_RAX, 0x1122334455667788ull); },
       "48 B8 88 77 66 55 44 33 22 11"},
      {"mov r8d, -1", [](X64Asm *a) { X64_movImm32(a, X64_R8, -1); }, "41 B8 FF FF FF FF"},
      {"mov r15, rdi", [](X64Asm *a) { X64_mov64(a, X64_R15, X64_reg(X64_RDI)); }, "4C 8B FF"},
      {"movsxd rax, [rbx+4]", [](X64Asm *a) { X64_movsxd(a, X64_RAX, X64_mem(X64_RBX, 4)); },
       "48 63 43 04"},
      {"sar rax, 16", [](X64Asm *a) { X64_shiftImm(a, false, true, X64_RAX, 16); }, "48 C1 F8 10"},
      {"shl eax, cl", [](X64Asm *a) { X64_shiftCl(a, true, X64_RAX); }, "D3 E0"},
      {"cdq; idiv ecx", [](X64Asm *a) { X64_cdq(a); X64_idiv(a, X64_RCX); }, "99 F7 F9"},
      {"setl al; movzx eax, al",
       [](X64Asm *a) { X64_setcc(a, X64_CC_L, X64_RAX); X64_movzx8(a, X64_RAX, X64_RAX); },
       "0F 9C C0 0F B6 C0"},
      {"movsd xmm1, [r12+16]", [](X64Asm *a) { X64_movsdLoad(a, 1, X64_mem(X64_R12, 16)); },
       "F2 41 0F 10 4C 24 10"},
      {"movsd [r12+0x800], xmm0",
       [](X64Asm *a) { X64_movsdStore(a, X64_mem(X64_R12, 0x800), 0); },
       "F2 41 0F 11 84 24 00 08 00 00"},
      {"divsd xmm0, xmm1", [](X64Asm *a) { X64_sse(a, X64_DIVSD, 0, X64_reg(1)); },
       "F2 0F 5E C1"},
      {"ucomisd xmm0, xmm1", [](X64Asm *a) { X64_ucomisd(a, 0, X64_reg(1)); }, "66 0F 2E C1"},
      {"cvttsd2si eax, [r12+8]",
       [](X64Asm *a) { X64_cvttsd2si(a, X64_RAX, X64_mem(X64_R12, 8)); },
       "F2 41 0F 2C 44 24 08"},
      {"cvtsi2sd xmm0, [rbx+4]", [](X64Asm *a) { X64_cvtsi2sd(a, 0, X64_mem(X64_RBX, 4)); },
       "F2 0F 2A 43 04"},
      {"movq xmm1, rax", [](X64Asm *a) { X64_movqToXmm(a, 1, X64_RAX); }, "66 48 0F 6E C8"},
      {"push r15; pop rbx", [](X64Asm *a) { X64_push(a, X64_R15); X64_pop(a, X64_RBX); },
       "41 57 5B"},
      {"call rax; jmp rax; ret",
       [](X64Asm *a) { X64_callReg(a, X64_RAX); X64_jmpReg(a, X64_RAX); X64_ret(a); },
       "FF D0 FF E0 C3"},
      // A jump forward over one ret, and a branch back to the start.
      {"jmp +1; ret; jne start",
       [](X64Asm *a) {
         // The jmp takes bytes 0 to 4 and the ret byte 5, so binding to the position after the
         // ret, 6, gives a displacement of 6 - 5 = 1. The bind must follow the ret, since it takes
         // the current position as its target.
         int32_t j = X64_jmp(a);
         X64_ret(a);
         X64_bind(a, j, X64Asm_pos(a));
         // A backward target is known already, so the branch is bound at once. It takes bytes 6 to
         // 11, and displacements count from the end of the instruction: 0 - 12 = -12, stored as F4
         // FF FF FF.
         X64_bind(a, X64_jcc(a, X64_CC_NE), 0);
       },
       "E9 01 00 00 00 C3 0F 85 F4 FF FF FF"},
  };
  for (const Case &c : cases) {
    // A fresh assembler puts each entry's first byte at position 0, which the entry that branches
    // back to 0 relies on.
    X64Asm a;
    X64Asm_init(&a);
    c.emit(&a);
    EXPECT_EQ(hex(a), c.bytes) << c.what;
    X64Asm_free(&a);
  }
}

}  // namespace
