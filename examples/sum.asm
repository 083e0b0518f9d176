// sum.asm: adds up a table of double words and stores the sum in total.
// Assemble with:  orka x86asm:1 src:examples/sum.asm bin:sum.bin
// The same program for nasm is sum.nasm; the tests check that both give
// the same bytes.

        mov(esi, @table)        // esi = address of the table (@ takes a label's address)
        mov(ecx, 5)             // number of entries
        xor(eax, eax)           // the sum so far
LBL(next)
        test(ecx, ecx)
        je_s(done)              // forward jump: every entry added
        // entry ecx-1: base esi, index ecx scaled by 4, 8-bit displacement -4
        add(eax, dword_s(esi, ecx*4, -4))
        dec(ecx)
        jmp_s(next)             // backward jump to the test
LBL(done)
        mov(dword(@total), eax) // absolute address: the short accumulator form
        ret

LBL(table)
        dd(3, 1, 4, 1, 5)
LBL(total)
        dd(0)
LBL(title)
        db("sum, of 5 entries", 0) // text with any characters, then a zero byte
