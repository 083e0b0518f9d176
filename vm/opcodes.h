// The opcodes of the word program, 0 to 123, in order. VM_OPCODES lists
// them for X-macros: the enum below and the interpreter's dispatch table
// are both built from it. Opcodes 88 to 94 all compute floor and 110 to 112
// all branch on "less than": the extra names only give each slot a label.
#pragma once
#include <cstdint>

#define VM_OPCODES(X) \
 X(Nop) X(Jmp_T) X(Halt_I) X(Lbl_T) X(Let_RI) X(Let_RR) \
 X(Or_RRI) X(Or_RRR) X(Xor_RRI) X(Xor_RRR) X(And_RRI) X(And_RRR) \
 X(Shl_RRI) X(Shl_RRR) X(Shr_RRI) X(Shr_RRR) X(Add_RRI) X(Add_RRR) \
 X(Sub_RRI) X(Sub_RRR) X(Mul_RRI) X(Mul_RRR) X(Div_RRI) X(Div_RRR) \
 X(Mod_RRI) X(Mod_RRR) X(Sub_RIR) X(Div_RIR) X(Mod_RIR) X(Mul64Shr_RRRI) \
 X(Cos_RR) X(Sin_RR) X(Clt_RRI) X(Clt_RRR) X(Cge_RRI) X(Cge_RRR) \
 X(Cle_RRI) X(Cle_RRR) X(Cgt_RRI) X(Cgt_RRR) X(Ceq_RRI) X(Ceq_RRR) \
 X(Cne_RRI) X(Cne_RRR) X(Get_RM) X(Put_MR) X(Put_MI) X(Call_T) \
 X(Jlt_TRI) X(Jlt_TRR) X(Jge_TRI) X(Jge_TRR) X(Jle_TRI) X(Jle_TRR) \
 X(Jgt_TRI) X(Jgt_TRR) X(Jeq_TRI) X(Jeq_TRR) X(Jne_TRI) X(Jne_TRR) \
 X(Sqrt_RR) X(CallNative_NIR) X(Ent_III) X(Lev_III) X(Let_DF) X(Let_DD) \
 X(Let_DR) X(Let_RD) X(Let_DQ) X(Put_MQ) X(Sub_DFD) X(Div_DFD) \
 X(Add_DDF) X(Add_DDD) X(Sub_DDF) X(Sub_DDD) X(Mul_DDF) X(Mul_DDD) \
 X(Div_DDF) X(Div_DDD) X(Fabs_DD) X(Sqrt_DD) X(Exp_DD) X(Log_DD) \
 X(Cos_DD) X(Sin_DD) X(Tan_DD) X(Pow_DDD) X(Floor_DD) X(Floor_DD_89) \
 X(Floor_DD_90) X(Floor_DD_91) X(Floor_DD_92) X(Floor_DD_93) X(Floor_DD_94) X(Ceil_DD) \
 X(Clt_RDF) X(Clt_RDD) X(Cge_RDF) X(Cge_RDD) X(Cle_RDF) X(Cle_RDD) \
 X(Cgt_RDF) X(Cgt_RDD) X(Ceq_RDF) X(Ceq_RDD) X(Cne_RDF) X(Cne_RDD) \
 X(Get_DM) X(Put_MD) X(Jlt_TDF_110) X(Jlt_TDF_111) X(Jlt_TDF) X(Jlt_TDD) \
 X(Jge_TDF) X(Jge_TDD) X(Jle_TDF) X(Jle_TDD) X(Jgt_TDF) X(Jgt_TDD) \
 X(Jeq_TDF) X(Jeq_TDD) X(Jne_TDF) X(Jne_TDD)

#define VM_OPCODE_ENUM(name) name,
enum VmOpcode : int32_t {
  VM_OPCODES(VM_OPCODE_ENUM)
  VM_OPCODE_COUNT  // 124; inside the interpreter also the "off the end" group
};
#undef VM_OPCODE_ENUM
