#if 0
x86asm.h: 32-bit x86 instructions for the orka byte assembler (x86asm:1).

Every instruction is a macro call that the preprocessor turns into the
assembler's items (DB, DW, DD, DB_L, DW_L, DD_L, DB_S, DBS, LBL, CHECK). The bytes are those
of nasm in bits 32 for the same instruction; tests/x86/corpus.txt lists
every supported form with its nasm spelling.

Syntax
  mov(eax, 5)  add(eax, ebx)  jmp(again)  LBL(again)  ret
  Operands are separated by commas, the destination first, as in nasm.
  Registers: eax ecx edx ebx esp ebp esi edi, ax cx dx bx sp bp si di,
    al cl dl bl ah ch dh bh (lower case).
  Immediates: any expression of the evaluator: 5, -1, 0x7F, 'A', (1+2)*4,
    or a constant defined with #define. @name is the address of label name
    (mov(esi, @table), push(@msg), dd(@table)); no offset can be added.
  Memory: the size keyword, then base, index*scale and displacement:
    dword(ebx)                 [ebx]
    dword(ebx, 8)              [ebx+8]            32-bit displacement
    dword(ebx, ecx*4)          [ebx+ecx*4]        scale 1, 2, 4 or 8
    dword(ebx, ecx*4, -8)      [ebx+ecx*4-8]
    dword(ecx*4, 16)           [ecx*4+16]         index without base
    dword(0x1000) dword(@var)  absolute addresses
    byte(...) and word(...) give 8- and 16-bit operands. esp cannot be an
    index; an index is written register*scale (or the register alone).
  Short forms, chosen by the spelling because the byte count of an item
    cannot depend on a value:
    dword_s(ebx, 8), byte_s(...), word_s(...): 8-bit displacement.
    add_s(ebx, 5) and the same for or adc sbb and sub xor cmp, push_s(5),
      imul_s(eax, ebx, 5): 8-bit sign-extended immediate (16- and 32-bit
      operands).
    jmp_s(l), je_s(l) ... : 8-bit jump displacement; jmp(l), je(l) ...
      are the 32-bit (near) forms.
    Without _s the immediate is 32-bit (16-bit for 16-bit operands), the
    displacement 32-bit. [ebp] alone gets the 8-bit displacement 0 and
    shl(eax, 1) the by-one form, as nasm encodes them.
  Labels: LBL(name) marks the current address; jumps and calls take the
    name. A label name must not be a register, a mnemonic or a macro name.
  Operands are told apart by how they begin. Register names are
    recognised whole, so size or edit are ordinary names; but a name that
    begins with byte, word or dword (words) is taken for a memory operand,
    and inside a memory operand a displacement name must not begin with a
    register name (edi_end). SIZE in capitals is always safe.
  A label name alone is its number, not its address: jumps and calls take
    it so, but an immediate or data value needs @name.

Instructions
  add or adc sbb and sub xor cmp test   (r/m, r) (r, r/m) (r/m, imm)
  mov  (r/m, r) (r, r/m) (r/m, imm), the accumulator with an absolute address
  xchg lea movzx movsx
  inc dec not neg mul imul div idiv     one operand, register or memory
  imul(r, r/m)  imul(r, r/m, imm)  imul_s(r, r/m, imm8)
  rol ror rcl rcr shl sal shr sar       (r/m, 1) (r/m, imm8) (r/m, cl)
  push pop (r, memory, push also immediates)   call jmp (label, r32, memory)
  jo jno jb jc jnae jnb jnc jae je jz jne jnz jbe jna ja jnbe js jns jp jpe
    jnp jpo jl jnge jge jnl jle jng jg jnle, each also with _s
  loop loope loopz loopne loopnz jecxz   (8-bit displacement)
  ret ret(n) int(n) int3 nop hlt cdq cwde leave clc stc cld std pushad popad
    pushfd popfd (without operands also written with ())
  db(...)   any number of bytes: values from -128 to 255 and strings,
    whose bytes are those of the text with its backslash escapes decoded
    (\n \t \\ \" \x41 and the others of orka's strings); no zero byte is
    added: db("Hello, world!", 10, 0)
  dw(...) dd(...)   1 to 16 values; dd also takes @label
  ascii(text)   the bytes of text: letters, digits, _ $ @ `, single blanks
    and . ! - + * % & ^ ~ : ; < = > (at most 32 characters a line, a blank
    and the character after it counting as one; commas, brackets, quotes and
    // cannot appear: db("...") takes any text)

Limits
  The preprocessor rewrites a source line at most 64 times, and the budget
  covers everything the line expands into. One instruction per line is
  always safe; a line holds at least three instructions (a simple register
  instruction costs about 7 rewrites, one with an index register up to 20).
  A line that the budget ends before it is fully expanded is an error.

Errors
  The assembler reports, with the source line and a caret, whatever forms
  no item or does not fit it: an unknown instruction or name, operands that
  no form takes (mov(al, ebx)), a label used but never marked or marked
  twice, a label with an offset (@table+4 would name another label), esp
  as an index, @name in a slot narrower than 32 bits or in a jump, a value
  outside its item's range (8-bit: -128 to 255; 16-bit: -32768 to 65535;
  _s immediates and displacements and short jumps: -128 to 127). Memory
  operands are checked whole: a scale other than 1, 2, 4 or 8, an index
  or a base with more after it (ecx+1, ebx*2 as base), a register as the
  displacement, text after the operand (dword(ebx)+4), a size that differs
  from the register's (mov(al, dword(ebx))). So are the source
  lines: a '(' not closed on its line, an operand left empty (mov(eax, )),
  a label named like a register or a macro of this header.
  The run then ends with status 1; the bytes are still printed, after the
  messages.
#endif
#if 0
How the definitions work. A call selects among the definitions with its
number of arguments, newest first: a typed definition when every argument
begins with one of its patterns' prefixes, a plain one always. So each
group starts with the plain definition (the immediate, label or absolute
case) and adds the typed register and memory cases after it. Operand
numbers are found by pasting: _R ## ebx reads _Rebx, which is 3.

An index written reg*scale: (_IXecx*4) reads (1+0*4), the register, and
(_SXecx*4) reads (1*4), the scale; the 3-bit fields of 0x40051B8 at
3*scale hold 7 minus the two SIB bits of scales 1, 2, 4 and 8.

What a pattern cannot tell apart (patterns are prefixes, so ecx matches
ecx*3 and ebx+4 alike) is checked by value with the assembler's
CHECK(c, "message", operands): defined(_R ## x) holds for a register alone,
(_QX ## i) reads 0 for an index register alone or times a scale and more
for anything after it (ecx+1 reads 0+1), and (0x116>>s)&1 with s/16==0 for
a scale of 1, 2, 4 or 8. A name that nothing defines fails a check too
(_QX4 for the index 4). The message is reported at the last of the
operands, as the source wrote them. Every memory operand ends with the
item CHECK(1, ""), which takes the +0 pasted onto the operand with it: any
other text after the operand (dword(ebx)+4) is then left as stray text.
#endif
#define _Reax 0
#define _Rax 0
#define _Ral 0
#define _Recx 1
#define _Rcx 1
#define _Rcl 1
#define _Redx 2
#define _Rdx 2
#define _Rdl 2
#define _Rebx 3
#define _Rbx 3
#define _Rbl 3
#define _Resp 4
#define _Rsp 4
#define _Rah 4
#define _Rebp 5
#define _Rbp 5
#define _Rch 5
#define _Resi 6
#define _Rsi 6
#define _Rdh 6
#define _Redi 7
#define _Rdi 7
#define _Rbh 7
#define _IXeax 0+0
#define _SXeax 1
#define _IXecx 1+0
#define _SXecx 1
#define _IXedx 2+0
#define _SXedx 1
#define _IXebx 3+0
#define _SXebx 1
#define _IXebp 5+0
#define _SXebp 1
#define _IXesi 6+0
#define _SXesi 1
#define _IXedi 7+0
#define _SXedi 1
#define _QXeax 0
#define _QXecx 0
#define _QXedx 0
#define _QXebx 0
#define _QXebp 0
#define _QXesi 0
#define _QXedi 0
#if 0
Memory operands. Each form expands to the low bits of the ModRM byte (to
which the instruction adds its reg field times 8), then the SIB byte and
the displacement if any. dword and friends carry a 32-bit displacement,
the _s forms an 8-bit one.
#endif
#define _SIB(i, b) CHECK(defined(_R ## b), "a base register stands alone: base, index*scale and displacement are operands of their own", b)+CHECK((_QX ## i)==0, "an index is a 32-bit register other than esp, alone or times 1, 2, 4 or 8", b, i)+CHECK((0x116>>(_SX ## i))&1&&(_SX ## i)/16==0, "the scale of an index must be 1, 2, 4 or 8", b, i)+64*(7-((0x40051B8>>3*(_SX ## i))&7))+8*(_IX ## i)+_R ## b
#define _SIB5(i) CHECK((_QX ## i)==0, "an index is a 32-bit register other than esp, alone or times 1, 2, 4 or 8", i)+CHECK((0x116>>(_SX ## i))&1&&(_SX ## i)/16==0, "the scale of an index must be 1, 2, 4 or 8", i)+64*(7-((0x40051B8>>3*(_SX ## i))&7))+8*(_IX ## i)+5
#define _D32(x) DD x
#typedDef _D32(@, x) DD_L(defRight(x, @), 0, 0)
#define _EA(x) 5 _D32(x) CHECK(1, "")
#typedDef _EA([eax,ecx,edx,ebx,esp,ebp,esi,edi], x) CHECK(defined(_R ## x), "a base register stands alone: base, index*scale and displacement are operands of their own", x)+(_R ## x) CHECK(1, "")
#typedDef _EA(esp, x) CHECK(defined(_R ## x), "a base register stands alone: base, index*scale and displacement are operands of their own", x)+4 DB 0x24 CHECK(1, "")
#typedDef _EA(ebp, x) CHECK(defined(_R ## x), "a base register stands alone: base, index*scale and displacement are operands of their own", x)+0x45 DB 0 CHECK(1, "")
#typedDef _EA([eax*,ecx*,edx*,ebx*,ebp*,esi*,edi*,eax *,ecx *,edx *,ebx *,ebp *,esi *,edi *], x) 4 DB _SIB5(x) DD 0 CHECK(1, "")
#typedDef _EA([esp*,esp *], x) CHECK(0, "'esp' cannot be an index register", x)+4 DB 0x24 CHECK(1, "")
#define _EA(x, y) _EB(x) CHECK(!defined(_R ## y), "a register cannot be a displacement: a memory operand has at most a base and an index", x, y) _D32(y) CHECK(1, "")
#typedDef _EA([eax,ecx,edx,ebx,esp,ebp,esi,edi], x, [eax,ecx,edx,ebx,ebp,esi,edi], y) 4 DB _SIB(y, x) CHECK(1, "")
#typedDef _EA(ebp, x, [eax,ecx,edx,ebx,ebp,esi,edi], y) 0x44 DB _SIB(y, x) DB 0 CHECK(1, "")
#typedDef _EA([eax,ecx,edx,ebx,esp,ebp,esi,edi], x, esp, y) _EB(x) CHECK(0, "'esp' cannot be an index register", x, y) DD 0 CHECK(1, "")
#define _EA(x, y, z) 0x84 DB _SIB(y, x) CHECK(!defined(_R ## z), "a register cannot be a displacement: a memory operand has at most a base and an index", x, y, z) _D32(z) CHECK(1, "")
#define _EB(x) CHECK(0, "expected a 32-bit base or index register", x)+5
#typedDef _EB([eax,ecx,edx,ebx,esp,ebp,esi,edi], x) CHECK(defined(_R ## x), "a base register stands alone: base, index*scale and displacement are operands of their own", x)+0x80+(_R ## x)
#typedDef _EB(esp, x) CHECK(defined(_R ## x), "a base register stands alone: base, index*scale and displacement are operands of their own", x)+0x84 DB 0x24
#typedDef _EB([eax*,ecx*,edx*,ebx*,ebp*,esi*,edi*,eax *,ecx *,edx *,ebx *,ebp *,esi *,edi *], x) 4 DB _SIB5(x)
#typedDef _EB([esp*,esp *], x) CHECK(0, "'esp' cannot be an index register", x)+0x84 DB 0x24
#define _EAS(x) _EA(x)
#define _EAS(x, y) _EC(x) CHECK(!defined(_R ## y), "a register cannot be a displacement: a memory operand has at most a base and an index", x, y) DB_S y CHECK(1, "")
#typedDef _EAS([eax,ecx,edx,ebx,esp,ebp,esi,edi], x, [eax,ecx,edx,ebx,ebp,esi,edi], y) _EA(x, y)
#typedDef _EAS([eax,ecx,edx,ebx,esp,ebp,esi,edi], x, esp, y) _EC(x) CHECK(0, "'esp' cannot be an index register", x, y) DB_S 0 CHECK(1, "")
#define _EAS(x, y, z) 0x44 DB _SIB(y, x) CHECK(!defined(_R ## z), "a register cannot be a displacement: a memory operand has at most a base and an index", x, y, z) DB_S z CHECK(1, "")
#define _EC(x) CHECK(0, "expected a 32-bit base or index register", x)+0x45
#typedDef _EC([eax,ecx,edx,ebx,esp,ebp,esi,edi], x) CHECK(defined(_R ## x), "a base register stands alone: base, index*scale and displacement are operands of their own", x)+0x40+(_R ## x)
#typedDef _EC(esp, x) CHECK(defined(_R ## x), "a base register stands alone: base, index*scale and displacement are operands of their own", x)+0x44 DB 0x24
#typedDef _EC([eax*,ecx*,edx*,ebx*,ebp*,esi*,edi*,eax *,ecx *,edx *,ebx *,ebp *,esi *,edi *], x) CHECK(0, "an index without a base takes a 32-bit displacement: leave out the _s", x)+0x44 DB 0x24
#typedDef _EC([esp*,esp *], x) CHECK(0, "'esp' cannot be an index register", x)+0x44 DB 0x24
#define byte _EA
#define byte_s _EAS
#define word _EA
#define word_s _EAS
#define dword _EA
#define dword_s _EAS
#if 0
Shared encodings. Operands arrive with +0 pasted on (eax+0, 5+0,
dword(ebx)+0): the +0 changes no value, and a register pattern such as
eax+0 accepts only the register itself, not a name like eaxis.
_GRP: opcode p (8-bit) or q (16/32-bit) with the digit n in the reg field
and the operand a. _MR: operand a in r/m and the register b in reg. _RMF:
register r in reg and memory operand m in r/m, of any size (lea); _RMS the
same with the sizes alike. _IW(a) names the item for
an immediate of a's size; a memory operand there (two memory operands)
is left as _NOFORM(...), which no definition takes.
#endif
#typedDef _GRP([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [0,1,2,3,4,5,6,7,8,9], n, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a) DB q DB 0xC0+8*n+_R ## a
#typedDef _GRP([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [0,1,2,3,4,5,6,7,8,9], n, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a) DB 0x66 DB q DB 0xC0+8*n+_R ## a
#typedDef _GRP([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [0,1,2,3,4,5,6,7,8,9], n, [al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], a) DB p DB 0xC0+8*n+_R ## a
#typedDef _GRP([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [0,1,2,3,4,5,6,7,8,9], n, dword, a) DB q DB 8*n+a
#typedDef _GRP([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [0,1,2,3,4,5,6,7,8,9], n, word, a) DB 0x66 DB q DB 8*n+a
#typedDef _GRP([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [0,1,2,3,4,5,6,7,8,9], n, byte, a) DB p DB 8*n+a
#typedDef _MR([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], b) DB q DB 0xC0+8*_R ## b+_R ## a
#typedDef _MR([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], b) DB 0x66 DB q DB 0xC0+8*_R ## b+_R ## a
#typedDef _MR([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], a, [al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], b) DB p DB 0xC0+8*_R ## b+_R ## a
#typedDef _MR([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, dword, a, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], b) DB q DB 8*_R ## b+a
#typedDef _MR([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, word, a, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], b) DB 0x66 DB q DB 8*_R ## b+a
#typedDef _MR([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, byte, a, [al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], b) DB p DB 8*_R ## b+a
#typedDef _RMF([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], r, [byte,word,dword], m) DB q DB 8*_R ## r+m
#typedDef _RMF([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], r, [byte,word,dword], m) DB 0x66 DB q DB 8*_R ## r+m
#typedDef _RMF([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], r, [byte,word,dword], m) DB p DB 8*_R ## r+m
#define _RMS(p, q, r, m) CHECK(0, "the register and the memory operand differ in size", r) DB q DB 8*_R ## r+m
#typedDef _RMS([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], r, dword, m) DB q DB 8*_R ## r+m
#typedDef _RMS([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], r, word, m) DB 0x66 DB q DB 8*_R ## r+m
#typedDef _RMS([0,1,2,3,4,5,6,7,8,9], p, [0,1,2,3,4,5,6,7,8,9], q, [al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], r, byte, m) DB p DB 8*_R ## r+m
#typedDef _IW([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,dword], a) _I32
#typedDef _IW([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,word], a) _I16
#typedDef _IW([al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0,byte], a) _I8
#define _I32(b) _D32(b)
#typedDef _I32([byte,word,dword], b) _NOFORM(b)
#define _I16(b) DW(b)
#typedDef _I16([byte,word,dword], b) _NOFORM(b)
#define _I8(b) DB(b)
#typedDef _I8([byte,word,dword], b) _NOFORM(b)
#if 0
Arithmetic and logic: add or adc sbb and sub xor cmp, and test.
#endif
#define _ALU(n, a, b) _ALUI(n, a) _IW(a)(b)
#typedDef _ALU([0,1,2,3,4,5,6,7,8,9], n, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0,byte,word,dword], a, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], b) _MR(8*n, 8*n+1, a, b)
#typedDef _ALU([0,1,2,3,4,5,6,7,8,9], n, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], a, [byte,word,dword], b) _RMS(8*n+2, 8*n+3, a, b)
#typedDef _ALUI([0,1,2,3,4,5,6,7,8,9], n, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0,byte,word,dword], a) _GRP(0x80, 0x81, n, a)
#typedDef _ALUI([0,1,2,3,4,5,6,7,8,9], n, eax+0, a) DB 8*n+5
#typedDef _ALUI([0,1,2,3,4,5,6,7,8,9], n, ax+0, a) DB 0x66 DB 8*n+5
#typedDef _ALUI([0,1,2,3,4,5,6,7,8,9], n, al+0, a) DB 8*n+4
#define add(a, b) _ALU(0, a ## +0, b ## +0)
#define add_s(a, b) _GRP(0x80, 0x83, 0, a ## +0) DB_S b
#define or(a, b) _ALU(1, a ## +0, b ## +0)
#define or_s(a, b) _GRP(0x80, 0x83, 1, a ## +0) DB_S b
#define adc(a, b) _ALU(2, a ## +0, b ## +0)
#define adc_s(a, b) _GRP(0x80, 0x83, 2, a ## +0) DB_S b
#define sbb(a, b) _ALU(3, a ## +0, b ## +0)
#define sbb_s(a, b) _GRP(0x80, 0x83, 3, a ## +0) DB_S b
#define and(a, b) _ALU(4, a ## +0, b ## +0)
#define and_s(a, b) _GRP(0x80, 0x83, 4, a ## +0) DB_S b
#define sub(a, b) _ALU(5, a ## +0, b ## +0)
#define sub_s(a, b) _GRP(0x80, 0x83, 5, a ## +0) DB_S b
#define xor(a, b) _ALU(6, a ## +0, b ## +0)
#define xor_s(a, b) _GRP(0x80, 0x83, 6, a ## +0) DB_S b
#define cmp(a, b) _ALU(7, a ## +0, b ## +0)
#define cmp_s(a, b) _GRP(0x80, 0x83, 7, a ## +0) DB_S b
#define test(a, b) _TEST(a ## +0, b ## +0)
#define _TEST(a, b) _TESTI(a) _IW(a)(b)
#typedDef _TEST([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0,byte,word,dword], a, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], b) _MR(0x84, 0x85, a, b)
#typedDef _TEST([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], a, [byte,word,dword], b) _MR(0x84, 0x85, b, a)
#typedDef _TESTI([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0,byte,word,dword], a) _GRP(0xF6, 0xF7, 0, a)
#typedDef _TESTI(eax+0, a) DB 0xA9
#typedDef _TESTI(ax+0, a) DB 0x66 DB 0xA9
#typedDef _TESTI(al+0, a) DB 0xA8
#if 0
Moves and exchanges.
#endif
#define mov(a, b) _MOV(a ## +0, b ## +0)
#define _MOV(a, b) _MOVI(a) _IW(a)(b)
#typedDef _MOV([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0,byte,word,dword], a, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], b) _MR(0x88, 0x89, a, b)
#typedDef _MOV([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], a, [byte,word,dword], b) _RMS(0x8A, 0x8B, a, b)
#typedDef _MOV(eax+0, a, dword, b) _ML ## b
#typedDef _MOV(dword, a, eax+0, b) _MS ## a
#typedDef _MOV(ax+0, a, word, b) _ML ## b
#typedDef _MOV(word, a, ax+0, b) _MS ## a
#typedDef _MOV(al+0, a, byte, b) _ML ## b
#typedDef _MOV(byte, a, al+0, b) _MS ## a
#typedDef _MOVI([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0,byte,word,dword], a) _GRP(0xC6, 0xC7, 0, a)
#typedDef _MOVI([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a) DB 0xB8+_R ## a
#typedDef _MOVI([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a) DB 0x66 DB 0xB8+_R ## a
#typedDef _MOVI([al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], a) DB 0xB0+_R ## a
#if 0
The accumulator with an absolute address has a form of its own (A0 to A3);
_ML and _MS, pasted before the memory operand, pick it.
#endif
#define _MLdword(x) DB 0xA1 _D32(x) CHECK(1, "")
#typedDef _MLdword([eax,ecx,edx,ebx,esp,ebp,esi,edi], x) DB 0x8B DB _EA(x)
#define _MLdword(x, y) DB 0x8B DB _EA(x, y)
#define _MLdword(x, y, z) DB 0x8B DB _EA(x, y, z)
#define _MLdword_s(x) DB 0x8B DB _EAS(x)
#define _MLdword_s(x, y) DB 0x8B DB _EAS(x, y)
#define _MLdword_s(x, y, z) DB 0x8B DB _EAS(x, y, z)
#define _MSdword(x) DB 0xA3 _D32(x) CHECK(1, "")
#typedDef _MSdword([eax,ecx,edx,ebx,esp,ebp,esi,edi], x) DB 0x89 DB _EA(x)
#define _MSdword(x, y) DB 0x89 DB _EA(x, y)
#define _MSdword(x, y, z) DB 0x89 DB _EA(x, y, z)
#define _MSdword_s(x) DB 0x89 DB _EAS(x)
#define _MSdword_s(x, y) DB 0x89 DB _EAS(x, y)
#define _MSdword_s(x, y, z) DB 0x89 DB _EAS(x, y, z)
#define _MLword(x) DB 0x66 DB 0xA1 _D32(x) CHECK(1, "")
#typedDef _MLword([eax,ecx,edx,ebx,esp,ebp,esi,edi], x) DB 0x66 DB 0x8B DB _EA(x)
#define _MLword(x, y) DB 0x66 DB 0x8B DB _EA(x, y)
#define _MLword(x, y, z) DB 0x66 DB 0x8B DB _EA(x, y, z)
#define _MLword_s(x) DB 0x66 DB 0x8B DB _EAS(x)
#define _MLword_s(x, y) DB 0x66 DB 0x8B DB _EAS(x, y)
#define _MLword_s(x, y, z) DB 0x66 DB 0x8B DB _EAS(x, y, z)
#define _MSword(x) DB 0x66 DB 0xA3 _D32(x) CHECK(1, "")
#typedDef _MSword([eax,ecx,edx,ebx,esp,ebp,esi,edi], x) DB 0x66 DB 0x89 DB _EA(x)
#define _MSword(x, y) DB 0x66 DB 0x89 DB _EA(x, y)
#define _MSword(x, y, z) DB 0x66 DB 0x89 DB _EA(x, y, z)
#define _MSword_s(x) DB 0x66 DB 0x89 DB _EAS(x)
#define _MSword_s(x, y) DB 0x66 DB 0x89 DB _EAS(x, y)
#define _MSword_s(x, y, z) DB 0x66 DB 0x89 DB _EAS(x, y, z)
#define _MLbyte(x) DB 0xA0 _D32(x) CHECK(1, "")
#typedDef _MLbyte([eax,ecx,edx,ebx,esp,ebp,esi,edi], x) DB 0x8A DB _EA(x)
#define _MLbyte(x, y) DB 0x8A DB _EA(x, y)
#define _MLbyte(x, y, z) DB 0x8A DB _EA(x, y, z)
#define _MLbyte_s(x) DB 0x8A DB _EAS(x)
#define _MLbyte_s(x, y) DB 0x8A DB _EAS(x, y)
#define _MLbyte_s(x, y, z) DB 0x8A DB _EAS(x, y, z)
#define _MSbyte(x) DB 0xA2 _D32(x) CHECK(1, "")
#typedDef _MSbyte([eax,ecx,edx,ebx,esp,ebp,esi,edi], x) DB 0x88 DB _EA(x)
#define _MSbyte(x, y) DB 0x88 DB _EA(x, y)
#define _MSbyte(x, y, z) DB 0x88 DB _EA(x, y, z)
#define _MSbyte_s(x) DB 0x88 DB _EAS(x)
#define _MSbyte_s(x, y) DB 0x88 DB _EAS(x, y)
#define _MSbyte_s(x, y, z) DB 0x88 DB _EAS(x, y, z)
#define xchg(a, b) _XCHG(a ## +0, b ## +0)
#typedDef _XCHG([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], a, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], b) _MR(0x86, 0x87, b, a)
#typedDef _XCHG([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], a, [byte,word,dword], b) _MR(0x86, 0x87, b, a)
#typedDef _XCHG([byte,word,dword], a, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], b) _MR(0x86, 0x87, a, b)
#typedDef _XCHG(eax+0, a, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], b) DB 0x90+_R ## b
#typedDef _XCHG([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, eax+0, b) DB 0x90+_R ## a
#typedDef _XCHG(ax+0, a, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], b) DB 0x66 DB 0x90+_R ## b
#typedDef _XCHG([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a, ax+0, b) DB 0x66 DB 0x90+_R ## a
#define lea(a, b) _RMF(0, 0x8D, a ## +0, b ## +0)
#define movzx(a, b) _MOVZX(a ## +0, b ## +0)
#typedDef _MOVZX([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, [al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], b) DB 0x0F DB 0xB6 DB 0xC0+8*_R ## a+_R ## b
#typedDef _MOVZX([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, byte, b) DB 0x0F DB 0xB6 DB 8*_R ## a+b
#typedDef _MOVZX([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], b) DB 0x0F DB 0xB7 DB 0xC0+8*_R ## a+_R ## b
#typedDef _MOVZX([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, word, b) DB 0x0F DB 0xB7 DB 8*_R ## a+b
#typedDef _MOVZX([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a, [al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], b) DB 0x66 DB 0x0F DB 0xB6 DB 0xC0+8*_R ## a+_R ## b
#typedDef _MOVZX([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a, byte, b) DB 0x66 DB 0x0F DB 0xB6 DB 8*_R ## a+b
#define movsx(a, b) _MOVSX(a ## +0, b ## +0)
#typedDef _MOVSX([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, [al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], b) DB 0x0F DB 0xBE DB 0xC0+8*_R ## a+_R ## b
#typedDef _MOVSX([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, byte, b) DB 0x0F DB 0xBE DB 8*_R ## a+b
#typedDef _MOVSX([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], b) DB 0x0F DB 0xBF DB 0xC0+8*_R ## a+_R ## b
#typedDef _MOVSX([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, word, b) DB 0x0F DB 0xBF DB 8*_R ## a+b
#typedDef _MOVSX([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a, [al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0], b) DB 0x66 DB 0x0F DB 0xBE DB 0xC0+8*_R ## a+_R ## b
#typedDef _MOVSX([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a, byte, b) DB 0x66 DB 0x0F DB 0xBE DB 8*_R ## a+b
#if 0
One operand: inc dec not neg mul imul div idiv, and imul with two or three.
#endif
#define inc(a) _INC(a ## +0)
#typedDef _INC([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0,byte,word,dword], a) _GRP(0xFE, 0xFF, 0, a)
#typedDef _INC([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a) DB 0x40+_R ## a
#typedDef _INC([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a) DB 0x66 DB 0x40+_R ## a
#define dec(a) _DEC(a ## +0)
#typedDef _DEC([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0,byte,word,dword], a) _GRP(0xFE, 0xFF, 1, a)
#typedDef _DEC([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a) DB 0x48+_R ## a
#typedDef _DEC([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a) DB 0x66 DB 0x48+_R ## a
#define not(a) _GRP(0xF6, 0xF7, 2, a ## +0)
#define neg(a) _GRP(0xF6, 0xF7, 3, a ## +0)
#define mul(a) _GRP(0xF6, 0xF7, 4, a ## +0)
#define imul(a) _GRP(0xF6, 0xF7, 5, a ## +0)
#define div(a) _GRP(0xF6, 0xF7, 6, a ## +0)
#define idiv(a) _GRP(0xF6, 0xF7, 7, a ## +0)
#define imul(a, b) _IMUL2(a ## +0, b ## +0)
#typedDef _IMUL2([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], b) DB 0x0F DB 0xAF DB 0xC0+8*_R ## a+_R ## b
#typedDef _IMUL2([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], b) DB 0x66 DB 0x0F DB 0xAF DB 0xC0+8*_R ## a+_R ## b
#typedDef _IMUL2([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, dword, b) DB 0x0F DB 0xAF DB 8*_R ## a+b
#typedDef _IMUL2([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a, word, b) DB 0x66 DB 0x0F DB 0xAF DB 8*_R ## a+b
#define imul(a, b, c) _IMUL3(0x69, a ## +0, b ## +0) _IW(a ## +0)(c)
#define imul_s(a, b, c) _IMUL3(0x6B, a ## +0, b ## +0) DB_S c
#typedDef _IMUL3([0,1,2,3,4,5,6,7,8,9], o, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], b) DB o DB 0xC0+8*_R ## a+_R ## b
#typedDef _IMUL3([0,1,2,3,4,5,6,7,8,9], o, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], b) DB 0x66 DB o DB 0xC0+8*_R ## a+_R ## b
#typedDef _IMUL3([0,1,2,3,4,5,6,7,8,9], o, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a, dword, b) DB o DB 8*_R ## a+b
#typedDef _IMUL3([0,1,2,3,4,5,6,7,8,9], o, [ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a, word, b) DB 0x66 DB o DB 8*_R ## a+b
#if 0
Shifts and rotates by 1, by an immediate and by cl. A count written 1 is
recognised by pasting: _ ## 1+0 ## _ reads _1+0_.
#endif
#define _SHF(n, a, b) _SHX(_ ## b ## _, n, a, b)
#typedDef _SHF([0,1,2,3,4,5,6,7,8,9], n, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0,byte,word,dword], a, cl+0, b) _GRP(0xD2, 0xD3, n, a)
#define _SHX(k, n, a, b) _GRP(0xC0, 0xC1, n, a) DB b
#typedDef _SHX(_1+0_, k, [0,1,2,3,4,5,6,7,8,9], n, [eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0,ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0,al+0,cl+0,dl+0,bl+0,ah+0,ch+0,dh+0,bh+0,byte,word,dword], a, 1, b) _GRP(0xD0, 0xD1, n, a)
#define rol(a, b) _SHF(0, a ## +0, b ## +0)
#define ror(a, b) _SHF(1, a ## +0, b ## +0)
#define rcl(a, b) _SHF(2, a ## +0, b ## +0)
#define rcr(a, b) _SHF(3, a ## +0, b ## +0)
#define shl(a, b) _SHF(4, a ## +0, b ## +0)
#define sal(a, b) _SHF(4, a ## +0, b ## +0)
#define shr(a, b) _SHF(5, a ## +0, b ## +0)
#define sar(a, b) _SHF(7, a ## +0, b ## +0)
#if 0
Stack, calls, jumps and loops. The _s jumps take an 8-bit displacement.
#endif
#define push(a) _PUSH(a ## +0)
#define _PUSH(a) DB 0x68 _D32(a)
#typedDef _PUSH(byte, a) _NOFORM(a)
#typedDef _PUSH([word,dword], a) _GRP(0, 0xFF, 6, a)
#typedDef _PUSH([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a) DB 0x50+_R ## a
#typedDef _PUSH([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a) DB 0x66 DB 0x50+_R ## a
#define push_s(a) DB 0x6A DB_S a
#define pop(a) _POP(a ## +0)
#typedDef _POP(byte, a) _NOFORM(a)
#typedDef _POP([word,dword], a) _GRP(0, 0x8F, 0, a)
#typedDef _POP([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a) DB 0x58+_R ## a
#typedDef _POP([ax+0,cx+0,dx+0,bx+0,sp+0,bp+0,si+0,di+0], a) DB 0x66 DB 0x58+_R ## a
#define call(a) _CALL(a ## +0)
#define _CALL(a) DB 0xE8 DD_L(a, 1, -4)
#typedDef _CALL(byte, a) _NOFORM(a)
#typedDef _CALL([word,dword], a) _GRP(0, 0xFF, 2, a)
#typedDef _CALL([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a) DB 0xFF DB 0xD0+_R ## a
#define jmp(a) _JMP(a ## +0)
#define _JMP(a) DB 0xE9 DD_L(a, 1, -4)
#typedDef _JMP(byte, a) _NOFORM(a)
#typedDef _JMP([word,dword], a) _GRP(0, 0xFF, 4, a)
#typedDef _JMP([eax+0,ecx+0,edx+0,ebx+0,esp+0,ebp+0,esi+0,edi+0], a) DB 0xFF DB 0xE0+_R ## a
#define jmp_s(a) DB 0xEB DB_L(a, 1, -1)
#define jo(a) DB 0x0F DB 0x80 DD_L(a, 1, -4)
#define jo_s(a) DB 0x70 DB_L(a, 1, -1)
#define jno(a) DB 0x0F DB 0x81 DD_L(a, 1, -4)
#define jno_s(a) DB 0x71 DB_L(a, 1, -1)
#define jb(a) DB 0x0F DB 0x82 DD_L(a, 1, -4)
#define jb_s(a) DB 0x72 DB_L(a, 1, -1)
#define jc(a) DB 0x0F DB 0x82 DD_L(a, 1, -4)
#define jc_s(a) DB 0x72 DB_L(a, 1, -1)
#define jnae(a) DB 0x0F DB 0x82 DD_L(a, 1, -4)
#define jnae_s(a) DB 0x72 DB_L(a, 1, -1)
#define jnb(a) DB 0x0F DB 0x83 DD_L(a, 1, -4)
#define jnb_s(a) DB 0x73 DB_L(a, 1, -1)
#define jnc(a) DB 0x0F DB 0x83 DD_L(a, 1, -4)
#define jnc_s(a) DB 0x73 DB_L(a, 1, -1)
#define jae(a) DB 0x0F DB 0x83 DD_L(a, 1, -4)
#define jae_s(a) DB 0x73 DB_L(a, 1, -1)
#define je(a) DB 0x0F DB 0x84 DD_L(a, 1, -4)
#define je_s(a) DB 0x74 DB_L(a, 1, -1)
#define jz(a) DB 0x0F DB 0x84 DD_L(a, 1, -4)
#define jz_s(a) DB 0x74 DB_L(a, 1, -1)
#define jne(a) DB 0x0F DB 0x85 DD_L(a, 1, -4)
#define jne_s(a) DB 0x75 DB_L(a, 1, -1)
#define jnz(a) DB 0x0F DB 0x85 DD_L(a, 1, -4)
#define jnz_s(a) DB 0x75 DB_L(a, 1, -1)
#define jbe(a) DB 0x0F DB 0x86 DD_L(a, 1, -4)
#define jbe_s(a) DB 0x76 DB_L(a, 1, -1)
#define jna(a) DB 0x0F DB 0x86 DD_L(a, 1, -4)
#define jna_s(a) DB 0x76 DB_L(a, 1, -1)
#define ja(a) DB 0x0F DB 0x87 DD_L(a, 1, -4)
#define ja_s(a) DB 0x77 DB_L(a, 1, -1)
#define jnbe(a) DB 0x0F DB 0x87 DD_L(a, 1, -4)
#define jnbe_s(a) DB 0x77 DB_L(a, 1, -1)
#define js(a) DB 0x0F DB 0x88 DD_L(a, 1, -4)
#define js_s(a) DB 0x78 DB_L(a, 1, -1)
#define jns(a) DB 0x0F DB 0x89 DD_L(a, 1, -4)
#define jns_s(a) DB 0x79 DB_L(a, 1, -1)
#define jp(a) DB 0x0F DB 0x8A DD_L(a, 1, -4)
#define jp_s(a) DB 0x7A DB_L(a, 1, -1)
#define jpe(a) DB 0x0F DB 0x8A DD_L(a, 1, -4)
#define jpe_s(a) DB 0x7A DB_L(a, 1, -1)
#define jnp(a) DB 0x0F DB 0x8B DD_L(a, 1, -4)
#define jnp_s(a) DB 0x7B DB_L(a, 1, -1)
#define jpo(a) DB 0x0F DB 0x8B DD_L(a, 1, -4)
#define jpo_s(a) DB 0x7B DB_L(a, 1, -1)
#define jl(a) DB 0x0F DB 0x8C DD_L(a, 1, -4)
#define jl_s(a) DB 0x7C DB_L(a, 1, -1)
#define jnge(a) DB 0x0F DB 0x8C DD_L(a, 1, -4)
#define jnge_s(a) DB 0x7C DB_L(a, 1, -1)
#define jge(a) DB 0x0F DB 0x8D DD_L(a, 1, -4)
#define jge_s(a) DB 0x7D DB_L(a, 1, -1)
#define jnl(a) DB 0x0F DB 0x8D DD_L(a, 1, -4)
#define jnl_s(a) DB 0x7D DB_L(a, 1, -1)
#define jle(a) DB 0x0F DB 0x8E DD_L(a, 1, -4)
#define jle_s(a) DB 0x7E DB_L(a, 1, -1)
#define jng(a) DB 0x0F DB 0x8E DD_L(a, 1, -4)
#define jng_s(a) DB 0x7E DB_L(a, 1, -1)
#define jg(a) DB 0x0F DB 0x8F DD_L(a, 1, -4)
#define jg_s(a) DB 0x7F DB_L(a, 1, -1)
#define jnle(a) DB 0x0F DB 0x8F DD_L(a, 1, -4)
#define jnle_s(a) DB 0x7F DB_L(a, 1, -1)
#define loop(a) DB 0xE2 DB_L(a, 1, -1)
#define loope(a) DB 0xE1 DB_L(a, 1, -1)
#define loopz(a) DB 0xE1 DB_L(a, 1, -1)
#define loopne(a) DB 0xE0 DB_L(a, 1, -1)
#define loopnz(a) DB 0xE0 DB_L(a, 1, -1)
#define jecxz(a) DB 0xE3 DB_L(a, 1, -1)
#define ret DB 0xC3
#define ret() DB 0xC3
#define ret(n) DB 0xC2 DW n
#define int(n) DB 0xCD DB n
#define nop DB 0x90
#define nop() DB 0x90
#define hlt DB 0xF4
#define hlt() DB 0xF4
#define cdq DB 0x99
#define cdq() DB 0x99
#define cwde DB 0x98
#define cwde() DB 0x98
#define leave DB 0xC9
#define leave() DB 0xC9
#define int3 DB 0xCC
#define int3() DB 0xCC
#define clc DB 0xF8
#define clc() DB 0xF8
#define stc DB 0xF9
#define stc() DB 0xF9
#define cld DB 0xFC
#define cld() DB 0xFC
#define std DB 0xFD
#define std() DB 0xFD
#define pushad DB 0x60
#define pushad() DB 0x60
#define popad DB 0x61
#define popad() DB 0x61
#define pushfd DB 0x9C
#define pushfd() DB 0x9C
#define popfd DB 0x9D
#define popfd() DB 0x9D
#if 0
Strings: ascii(text) emits the bytes of text: letters, digits, _ $ @ `,
single blanks and . ! - + * % & ^ ~ : ; < = >. _S peels one character a
rewrite: the | in front keeps a leading blank visible to the patterns, and
the | behind lets the last character end the peeling with its own form, so
that 32 characters fit a line's budget with nothing left over. Any other
character matches no form and is reported.
#endif
#define ascii(x) _S(|x|)
#typedDef _S(|a, _t) DB 97 _S(|defRight(_t, a))
#typedDef _S(| a, _t) DB 32 DB 97 _S(|defRight(_t, a))
#typedDef _S(|b, _t) DB 98 _S(|defRight(_t, b))
#typedDef _S(| b, _t) DB 32 DB 98 _S(|defRight(_t, b))
#typedDef _S(|c, _t) DB 99 _S(|defRight(_t, c))
#typedDef _S(| c, _t) DB 32 DB 99 _S(|defRight(_t, c))
#typedDef _S(|d, _t) DB 100 _S(|defRight(_t, d))
#typedDef _S(| d, _t) DB 32 DB 100 _S(|defRight(_t, d))
#typedDef _S(|e, _t) DB 101 _S(|defRight(_t, e))
#typedDef _S(| e, _t) DB 32 DB 101 _S(|defRight(_t, e))
#typedDef _S(|f, _t) DB 102 _S(|defRight(_t, f))
#typedDef _S(| f, _t) DB 32 DB 102 _S(|defRight(_t, f))
#typedDef _S(|g, _t) DB 103 _S(|defRight(_t, g))
#typedDef _S(| g, _t) DB 32 DB 103 _S(|defRight(_t, g))
#typedDef _S(|h, _t) DB 104 _S(|defRight(_t, h))
#typedDef _S(| h, _t) DB 32 DB 104 _S(|defRight(_t, h))
#typedDef _S(|i, _t) DB 105 _S(|defRight(_t, i))
#typedDef _S(| i, _t) DB 32 DB 105 _S(|defRight(_t, i))
#typedDef _S(|j, _t) DB 106 _S(|defRight(_t, j))
#typedDef _S(| j, _t) DB 32 DB 106 _S(|defRight(_t, j))
#typedDef _S(|k, _t) DB 107 _S(|defRight(_t, k))
#typedDef _S(| k, _t) DB 32 DB 107 _S(|defRight(_t, k))
#typedDef _S(|l, _t) DB 108 _S(|defRight(_t, l))
#typedDef _S(| l, _t) DB 32 DB 108 _S(|defRight(_t, l))
#typedDef _S(|m, _t) DB 109 _S(|defRight(_t, m))
#typedDef _S(| m, _t) DB 32 DB 109 _S(|defRight(_t, m))
#typedDef _S(|n, _t) DB 110 _S(|defRight(_t, n))
#typedDef _S(| n, _t) DB 32 DB 110 _S(|defRight(_t, n))
#typedDef _S(|o, _t) DB 111 _S(|defRight(_t, o))
#typedDef _S(| o, _t) DB 32 DB 111 _S(|defRight(_t, o))
#typedDef _S(|p, _t) DB 112 _S(|defRight(_t, p))
#typedDef _S(| p, _t) DB 32 DB 112 _S(|defRight(_t, p))
#typedDef _S(|q, _t) DB 113 _S(|defRight(_t, q))
#typedDef _S(| q, _t) DB 32 DB 113 _S(|defRight(_t, q))
#typedDef _S(|r, _t) DB 114 _S(|defRight(_t, r))
#typedDef _S(| r, _t) DB 32 DB 114 _S(|defRight(_t, r))
#typedDef _S(|s, _t) DB 115 _S(|defRight(_t, s))
#typedDef _S(| s, _t) DB 32 DB 115 _S(|defRight(_t, s))
#typedDef _S(|t, _t) DB 116 _S(|defRight(_t, t))
#typedDef _S(| t, _t) DB 32 DB 116 _S(|defRight(_t, t))
#typedDef _S(|u, _t) DB 117 _S(|defRight(_t, u))
#typedDef _S(| u, _t) DB 32 DB 117 _S(|defRight(_t, u))
#typedDef _S(|v, _t) DB 118 _S(|defRight(_t, v))
#typedDef _S(| v, _t) DB 32 DB 118 _S(|defRight(_t, v))
#typedDef _S(|w, _t) DB 119 _S(|defRight(_t, w))
#typedDef _S(| w, _t) DB 32 DB 119 _S(|defRight(_t, w))
#typedDef _S(|x, _t) DB 120 _S(|defRight(_t, x))
#typedDef _S(| x, _t) DB 32 DB 120 _S(|defRight(_t, x))
#typedDef _S(|y, _t) DB 121 _S(|defRight(_t, y))
#typedDef _S(| y, _t) DB 32 DB 121 _S(|defRight(_t, y))
#typedDef _S(|z, _t) DB 122 _S(|defRight(_t, z))
#typedDef _S(| z, _t) DB 32 DB 122 _S(|defRight(_t, z))
#typedDef _S(|A, _t) DB 65 _S(|defRight(_t, A))
#typedDef _S(| A, _t) DB 32 DB 65 _S(|defRight(_t, A))
#typedDef _S(|B, _t) DB 66 _S(|defRight(_t, B))
#typedDef _S(| B, _t) DB 32 DB 66 _S(|defRight(_t, B))
#typedDef _S(|C, _t) DB 67 _S(|defRight(_t, C))
#typedDef _S(| C, _t) DB 32 DB 67 _S(|defRight(_t, C))
#typedDef _S(|D, _t) DB 68 _S(|defRight(_t, D))
#typedDef _S(| D, _t) DB 32 DB 68 _S(|defRight(_t, D))
#typedDef _S(|E, _t) DB 69 _S(|defRight(_t, E))
#typedDef _S(| E, _t) DB 32 DB 69 _S(|defRight(_t, E))
#typedDef _S(|F, _t) DB 70 _S(|defRight(_t, F))
#typedDef _S(| F, _t) DB 32 DB 70 _S(|defRight(_t, F))
#typedDef _S(|G, _t) DB 71 _S(|defRight(_t, G))
#typedDef _S(| G, _t) DB 32 DB 71 _S(|defRight(_t, G))
#typedDef _S(|H, _t) DB 72 _S(|defRight(_t, H))
#typedDef _S(| H, _t) DB 32 DB 72 _S(|defRight(_t, H))
#typedDef _S(|I, _t) DB 73 _S(|defRight(_t, I))
#typedDef _S(| I, _t) DB 32 DB 73 _S(|defRight(_t, I))
#typedDef _S(|J, _t) DB 74 _S(|defRight(_t, J))
#typedDef _S(| J, _t) DB 32 DB 74 _S(|defRight(_t, J))
#typedDef _S(|K, _t) DB 75 _S(|defRight(_t, K))
#typedDef _S(| K, _t) DB 32 DB 75 _S(|defRight(_t, K))
#typedDef _S(|L, _t) DB 76 _S(|defRight(_t, L))
#typedDef _S(| L, _t) DB 32 DB 76 _S(|defRight(_t, L))
#typedDef _S(|M, _t) DB 77 _S(|defRight(_t, M))
#typedDef _S(| M, _t) DB 32 DB 77 _S(|defRight(_t, M))
#typedDef _S(|N, _t) DB 78 _S(|defRight(_t, N))
#typedDef _S(| N, _t) DB 32 DB 78 _S(|defRight(_t, N))
#typedDef _S(|O, _t) DB 79 _S(|defRight(_t, O))
#typedDef _S(| O, _t) DB 32 DB 79 _S(|defRight(_t, O))
#typedDef _S(|P, _t) DB 80 _S(|defRight(_t, P))
#typedDef _S(| P, _t) DB 32 DB 80 _S(|defRight(_t, P))
#typedDef _S(|Q, _t) DB 81 _S(|defRight(_t, Q))
#typedDef _S(| Q, _t) DB 32 DB 81 _S(|defRight(_t, Q))
#typedDef _S(|R, _t) DB 82 _S(|defRight(_t, R))
#typedDef _S(| R, _t) DB 32 DB 82 _S(|defRight(_t, R))
#typedDef _S(|S, _t) DB 83 _S(|defRight(_t, S))
#typedDef _S(| S, _t) DB 32 DB 83 _S(|defRight(_t, S))
#typedDef _S(|T, _t) DB 84 _S(|defRight(_t, T))
#typedDef _S(| T, _t) DB 32 DB 84 _S(|defRight(_t, T))
#typedDef _S(|U, _t) DB 85 _S(|defRight(_t, U))
#typedDef _S(| U, _t) DB 32 DB 85 _S(|defRight(_t, U))
#typedDef _S(|V, _t) DB 86 _S(|defRight(_t, V))
#typedDef _S(| V, _t) DB 32 DB 86 _S(|defRight(_t, V))
#typedDef _S(|W, _t) DB 87 _S(|defRight(_t, W))
#typedDef _S(| W, _t) DB 32 DB 87 _S(|defRight(_t, W))
#typedDef _S(|X, _t) DB 88 _S(|defRight(_t, X))
#typedDef _S(| X, _t) DB 32 DB 88 _S(|defRight(_t, X))
#typedDef _S(|Y, _t) DB 89 _S(|defRight(_t, Y))
#typedDef _S(| Y, _t) DB 32 DB 89 _S(|defRight(_t, Y))
#typedDef _S(|Z, _t) DB 90 _S(|defRight(_t, Z))
#typedDef _S(| Z, _t) DB 32 DB 90 _S(|defRight(_t, Z))
#typedDef _S(|0, _t) DB 48 _S(|defRight(_t, 0))
#typedDef _S(| 0, _t) DB 32 DB 48 _S(|defRight(_t, 0))
#typedDef _S(|1, _t) DB 49 _S(|defRight(_t, 1))
#typedDef _S(| 1, _t) DB 32 DB 49 _S(|defRight(_t, 1))
#typedDef _S(|2, _t) DB 50 _S(|defRight(_t, 2))
#typedDef _S(| 2, _t) DB 32 DB 50 _S(|defRight(_t, 2))
#typedDef _S(|3, _t) DB 51 _S(|defRight(_t, 3))
#typedDef _S(| 3, _t) DB 32 DB 51 _S(|defRight(_t, 3))
#typedDef _S(|4, _t) DB 52 _S(|defRight(_t, 4))
#typedDef _S(| 4, _t) DB 32 DB 52 _S(|defRight(_t, 4))
#typedDef _S(|5, _t) DB 53 _S(|defRight(_t, 5))
#typedDef _S(| 5, _t) DB 32 DB 53 _S(|defRight(_t, 5))
#typedDef _S(|6, _t) DB 54 _S(|defRight(_t, 6))
#typedDef _S(| 6, _t) DB 32 DB 54 _S(|defRight(_t, 6))
#typedDef _S(|7, _t) DB 55 _S(|defRight(_t, 7))
#typedDef _S(| 7, _t) DB 32 DB 55 _S(|defRight(_t, 7))
#typedDef _S(|8, _t) DB 56 _S(|defRight(_t, 8))
#typedDef _S(| 8, _t) DB 32 DB 56 _S(|defRight(_t, 8))
#typedDef _S(|9, _t) DB 57 _S(|defRight(_t, 9))
#typedDef _S(| 9, _t) DB 32 DB 57 _S(|defRight(_t, 9))
#typedDef _S(|_, _t) DB 95 _S(|defRight(_t, _))
#typedDef _S(| _, _t) DB 32 DB 95 _S(|defRight(_t, _))
#typedDef _S(|$, _t) DB 36 _S(|defRight(_t, $))
#typedDef _S(| $, _t) DB 32 DB 36 _S(|defRight(_t, $))
#typedDef _S(|@, _t) DB 64 _S(|defRight(_t, @))
#typedDef _S(| @, _t) DB 32 DB 64 _S(|defRight(_t, @))
#typedDef _S(|`, _t) DB 96 _S(|defRight(_t, `))
#typedDef _S(| `, _t) DB 32 DB 96 _S(|defRight(_t, `))
#typedDef _S(|., _t) DB 46 _S(|defRight(_t, .))
#typedDef _S(| ., _t) DB 32 DB 46 _S(|defRight(_t, .))
#typedDef _S(|!, _t) DB 33 _S(|defRight(_t, !))
#typedDef _S(| !, _t) DB 32 DB 33 _S(|defRight(_t, !))
#typedDef _S(|-, _t) DB 45 _S(|defRight(_t, -))
#typedDef _S(| -, _t) DB 32 DB 45 _S(|defRight(_t, -))
#typedDef _S(|+, _t) DB 43 _S(|defRight(_t, +))
#typedDef _S(| +, _t) DB 32 DB 43 _S(|defRight(_t, +))
#typedDef _S(|*, _t) DB 42 _S(|defRight(_t, *))
#typedDef _S(| *, _t) DB 32 DB 42 _S(|defRight(_t, *))
#typedDef _S(|%, _t) DB 37 _S(|defRight(_t, %))
#typedDef _S(| %, _t) DB 32 DB 37 _S(|defRight(_t, %))
#typedDef _S(|&, _t) DB 38 _S(|defRight(_t, &))
#typedDef _S(| &, _t) DB 32 DB 38 _S(|defRight(_t, &))
#typedDef _S(|^, _t) DB 94 _S(|defRight(_t, ^))
#typedDef _S(| ^, _t) DB 32 DB 94 _S(|defRight(_t, ^))
#typedDef _S(|~, _t) DB 126 _S(|defRight(_t, ~))
#typedDef _S(| ~, _t) DB 32 DB 126 _S(|defRight(_t, ~))
#typedDef _S(|:, _t) DB 58 _S(|defRight(_t, :))
#typedDef _S(| :, _t) DB 32 DB 58 _S(|defRight(_t, :))
#typedDef _S(|;, _t) DB 59 _S(|defRight(_t, ;))
#typedDef _S(| ;, _t) DB 32 DB 59 _S(|defRight(_t, ;))
#typedDef _S(|<, _t) DB 60 _S(|defRight(_t, <))
#typedDef _S(| <, _t) DB 32 DB 60 _S(|defRight(_t, <))
#typedDef _S(|=, _t) DB 61 _S(|defRight(_t, =))
#typedDef _S(| =, _t) DB 32 DB 61 _S(|defRight(_t, =))
#typedDef _S(|>, _t) DB 62 _S(|defRight(_t, >))
#typedDef _S(| >, _t) DB 32 DB 62 _S(|defRight(_t, >))
#typedDef _S(|a|, _t) DB 97
#typedDef _S(| a|, _t) DB 32 DB 97
#typedDef _S(|b|, _t) DB 98
#typedDef _S(| b|, _t) DB 32 DB 98
#typedDef _S(|c|, _t) DB 99
#typedDef _S(| c|, _t) DB 32 DB 99
#typedDef _S(|d|, _t) DB 100
#typedDef _S(| d|, _t) DB 32 DB 100
#typedDef _S(|e|, _t) DB 101
#typedDef _S(| e|, _t) DB 32 DB 101
#typedDef _S(|f|, _t) DB 102
#typedDef _S(| f|, _t) DB 32 DB 102
#typedDef _S(|g|, _t) DB 103
#typedDef _S(| g|, _t) DB 32 DB 103
#typedDef _S(|h|, _t) DB 104
#typedDef _S(| h|, _t) DB 32 DB 104
#typedDef _S(|i|, _t) DB 105
#typedDef _S(| i|, _t) DB 32 DB 105
#typedDef _S(|j|, _t) DB 106
#typedDef _S(| j|, _t) DB 32 DB 106
#typedDef _S(|k|, _t) DB 107
#typedDef _S(| k|, _t) DB 32 DB 107
#typedDef _S(|l|, _t) DB 108
#typedDef _S(| l|, _t) DB 32 DB 108
#typedDef _S(|m|, _t) DB 109
#typedDef _S(| m|, _t) DB 32 DB 109
#typedDef _S(|n|, _t) DB 110
#typedDef _S(| n|, _t) DB 32 DB 110
#typedDef _S(|o|, _t) DB 111
#typedDef _S(| o|, _t) DB 32 DB 111
#typedDef _S(|p|, _t) DB 112
#typedDef _S(| p|, _t) DB 32 DB 112
#typedDef _S(|q|, _t) DB 113
#typedDef _S(| q|, _t) DB 32 DB 113
#typedDef _S(|r|, _t) DB 114
#typedDef _S(| r|, _t) DB 32 DB 114
#typedDef _S(|s|, _t) DB 115
#typedDef _S(| s|, _t) DB 32 DB 115
#typedDef _S(|t|, _t) DB 116
#typedDef _S(| t|, _t) DB 32 DB 116
#typedDef _S(|u|, _t) DB 117
#typedDef _S(| u|, _t) DB 32 DB 117
#typedDef _S(|v|, _t) DB 118
#typedDef _S(| v|, _t) DB 32 DB 118
#typedDef _S(|w|, _t) DB 119
#typedDef _S(| w|, _t) DB 32 DB 119
#typedDef _S(|x|, _t) DB 120
#typedDef _S(| x|, _t) DB 32 DB 120
#typedDef _S(|y|, _t) DB 121
#typedDef _S(| y|, _t) DB 32 DB 121
#typedDef _S(|z|, _t) DB 122
#typedDef _S(| z|, _t) DB 32 DB 122
#typedDef _S(|A|, _t) DB 65
#typedDef _S(| A|, _t) DB 32 DB 65
#typedDef _S(|B|, _t) DB 66
#typedDef _S(| B|, _t) DB 32 DB 66
#typedDef _S(|C|, _t) DB 67
#typedDef _S(| C|, _t) DB 32 DB 67
#typedDef _S(|D|, _t) DB 68
#typedDef _S(| D|, _t) DB 32 DB 68
#typedDef _S(|E|, _t) DB 69
#typedDef _S(| E|, _t) DB 32 DB 69
#typedDef _S(|F|, _t) DB 70
#typedDef _S(| F|, _t) DB 32 DB 70
#typedDef _S(|G|, _t) DB 71
#typedDef _S(| G|, _t) DB 32 DB 71
#typedDef _S(|H|, _t) DB 72
#typedDef _S(| H|, _t) DB 32 DB 72
#typedDef _S(|I|, _t) DB 73
#typedDef _S(| I|, _t) DB 32 DB 73
#typedDef _S(|J|, _t) DB 74
#typedDef _S(| J|, _t) DB 32 DB 74
#typedDef _S(|K|, _t) DB 75
#typedDef _S(| K|, _t) DB 32 DB 75
#typedDef _S(|L|, _t) DB 76
#typedDef _S(| L|, _t) DB 32 DB 76
#typedDef _S(|M|, _t) DB 77
#typedDef _S(| M|, _t) DB 32 DB 77
#typedDef _S(|N|, _t) DB 78
#typedDef _S(| N|, _t) DB 32 DB 78
#typedDef _S(|O|, _t) DB 79
#typedDef _S(| O|, _t) DB 32 DB 79
#typedDef _S(|P|, _t) DB 80
#typedDef _S(| P|, _t) DB 32 DB 80
#typedDef _S(|Q|, _t) DB 81
#typedDef _S(| Q|, _t) DB 32 DB 81
#typedDef _S(|R|, _t) DB 82
#typedDef _S(| R|, _t) DB 32 DB 82
#typedDef _S(|S|, _t) DB 83
#typedDef _S(| S|, _t) DB 32 DB 83
#typedDef _S(|T|, _t) DB 84
#typedDef _S(| T|, _t) DB 32 DB 84
#typedDef _S(|U|, _t) DB 85
#typedDef _S(| U|, _t) DB 32 DB 85
#typedDef _S(|V|, _t) DB 86
#typedDef _S(| V|, _t) DB 32 DB 86
#typedDef _S(|W|, _t) DB 87
#typedDef _S(| W|, _t) DB 32 DB 87
#typedDef _S(|X|, _t) DB 88
#typedDef _S(| X|, _t) DB 32 DB 88
#typedDef _S(|Y|, _t) DB 89
#typedDef _S(| Y|, _t) DB 32 DB 89
#typedDef _S(|Z|, _t) DB 90
#typedDef _S(| Z|, _t) DB 32 DB 90
#typedDef _S(|0|, _t) DB 48
#typedDef _S(| 0|, _t) DB 32 DB 48
#typedDef _S(|1|, _t) DB 49
#typedDef _S(| 1|, _t) DB 32 DB 49
#typedDef _S(|2|, _t) DB 50
#typedDef _S(| 2|, _t) DB 32 DB 50
#typedDef _S(|3|, _t) DB 51
#typedDef _S(| 3|, _t) DB 32 DB 51
#typedDef _S(|4|, _t) DB 52
#typedDef _S(| 4|, _t) DB 32 DB 52
#typedDef _S(|5|, _t) DB 53
#typedDef _S(| 5|, _t) DB 32 DB 53
#typedDef _S(|6|, _t) DB 54
#typedDef _S(| 6|, _t) DB 32 DB 54
#typedDef _S(|7|, _t) DB 55
#typedDef _S(| 7|, _t) DB 32 DB 55
#typedDef _S(|8|, _t) DB 56
#typedDef _S(| 8|, _t) DB 32 DB 56
#typedDef _S(|9|, _t) DB 57
#typedDef _S(| 9|, _t) DB 32 DB 57
#typedDef _S(|_|, _t) DB 95
#typedDef _S(| _|, _t) DB 32 DB 95
#typedDef _S(|$|, _t) DB 36
#typedDef _S(| $|, _t) DB 32 DB 36
#typedDef _S(|@|, _t) DB 64
#typedDef _S(| @|, _t) DB 32 DB 64
#typedDef _S(|`|, _t) DB 96
#typedDef _S(| `|, _t) DB 32 DB 96
#typedDef _S(|.|, _t) DB 46
#typedDef _S(| .|, _t) DB 32 DB 46
#typedDef _S(|!|, _t) DB 33
#typedDef _S(| !|, _t) DB 32 DB 33
#typedDef _S(|-|, _t) DB 45
#typedDef _S(| -|, _t) DB 32 DB 45
#typedDef _S(|+|, _t) DB 43
#typedDef _S(| +|, _t) DB 32 DB 43
#typedDef _S(|*|, _t) DB 42
#typedDef _S(| *|, _t) DB 32 DB 42
#typedDef _S(|%|, _t) DB 37
#typedDef _S(| %|, _t) DB 32 DB 37
#typedDef _S(|&|, _t) DB 38
#typedDef _S(| &|, _t) DB 32 DB 38
#typedDef _S(|^|, _t) DB 94
#typedDef _S(| ^|, _t) DB 32 DB 94
#typedDef _S(|~|, _t) DB 126
#typedDef _S(| ~|, _t) DB 32 DB 126
#typedDef _S(|:|, _t) DB 58
#typedDef _S(| :|, _t) DB 32 DB 58
#typedDef _S(|;|, _t) DB 59
#typedDef _S(| ;|, _t) DB 32 DB 59
#typedDef _S(|<|, _t) DB 60
#typedDef _S(| <|, _t) DB 32 DB 60
#typedDef _S(|=|, _t) DB 61
#typedDef _S(| =|, _t) DB 32 DB 61
#typedDef _S(|>|, _t) DB 62
#typedDef _S(| >|, _t) DB 32 DB 62
#if 0
Data: db takes any number of values and strings: the assembler's DBS item
reads the list itself. dw and dd take 1 to 16 values; dd also @label.
#endif
#define db DBS
#define dw(a) DW a
#define dd(a) _D32(a)
#define dw(a, b) DW a DW b
#define dd(a, b) _D32(a) _D32(b)
#define dw(a, b, c) DW a DW b DW c
#define dd(a, b, c) _D32(a) _D32(b) _D32(c)
#define dw(a, b, c, d) DW a DW b DW c DW d
#define dd(a, b, c, d) _D32(a) _D32(b) _D32(c) _D32(d)
#define dw(a, b, c, d, e) DW a DW b DW c DW d DW e
#define dd(a, b, c, d, e) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e)
#define dw(a, b, c, d, e, f) DW a DW b DW c DW d DW e DW f
#define dd(a, b, c, d, e, f) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e) _D32(f)
#define dw(a, b, c, d, e, f, g) DW a DW b DW c DW d DW e DW f DW g
#define dd(a, b, c, d, e, f, g) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e) _D32(f) _D32(g)
#define dw(a, b, c, d, e, f, g, h) DW a DW b DW c DW d DW e DW f DW g DW h
#define dd(a, b, c, d, e, f, g, h) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e) _D32(f) _D32(g) _D32(h)
#define dw(a, b, c, d, e, f, g, h, i) DW a DW b DW c DW d DW e DW f DW g DW h DW i
#define dd(a, b, c, d, e, f, g, h, i) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e) _D32(f) _D32(g) _D32(h) _D32(i)
#define dw(a, b, c, d, e, f, g, h, i, j) DW a DW b DW c DW d DW e DW f DW g DW h DW i DW j
#define dd(a, b, c, d, e, f, g, h, i, j) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e) _D32(f) _D32(g) _D32(h) _D32(i) _D32(j)
#define dw(a, b, c, d, e, f, g, h, i, j, k) DW a DW b DW c DW d DW e DW f DW g DW h DW i DW j DW k
#define dd(a, b, c, d, e, f, g, h, i, j, k) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e) _D32(f) _D32(g) _D32(h) _D32(i) _D32(j) _D32(k)
#define dw(a, b, c, d, e, f, g, h, i, j, k, l) DW a DW b DW c DW d DW e DW f DW g DW h DW i DW j DW k DW l
#define dd(a, b, c, d, e, f, g, h, i, j, k, l) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e) _D32(f) _D32(g) _D32(h) _D32(i) _D32(j) _D32(k) _D32(l)
#define dw(a, b, c, d, e, f, g, h, i, j, k, l, m) DW a DW b DW c DW d DW e DW f DW g DW h DW i DW j DW k DW l DW m
#define dd(a, b, c, d, e, f, g, h, i, j, k, l, m) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e) _D32(f) _D32(g) _D32(h) _D32(i) _D32(j) _D32(k) _D32(l) _D32(m)
#define dw(a, b, c, d, e, f, g, h, i, j, k, l, m, n) DW a DW b DW c DW d DW e DW f DW g DW h DW i DW j DW k DW l DW m DW n
#define dd(a, b, c, d, e, f, g, h, i, j, k, l, m, n) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e) _D32(f) _D32(g) _D32(h) _D32(i) _D32(j) _D32(k) _D32(l) _D32(m) _D32(n)
#define dw(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o) DW a DW b DW c DW d DW e DW f DW g DW h DW i DW j DW k DW l DW m DW n DW o
#define dd(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e) _D32(f) _D32(g) _D32(h) _D32(i) _D32(j) _D32(k) _D32(l) _D32(m) _D32(n) _D32(o)
#define dw(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p) DW a DW b DW c DW d DW e DW f DW g DW h DW i DW j DW k DW l DW m DW n DW o DW p
#define dd(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p) _D32(a) _D32(b) _D32(c) _D32(d) _D32(e) _D32(f) _D32(g) _D32(h) _D32(i) _D32(j) _D32(k) _D32(l) _D32(m) _D32(n) _D32(o) _D32(p)
