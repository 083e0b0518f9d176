; sum.nasm: the nasm twin of sum.asm (nasm -f bin sum.nasm).
bits 32
        mov esi, table
        mov ecx, 5
        xor eax, eax
next:
        test ecx, ecx
        je short done
        add eax, [byte esi+ecx*4-4]
        dec ecx
        jmp short next
done:
        mov [total], eax
        ret
table:  dd 3, 1, 4, 1, 5
total:  dd 0
title:
        db "sum, of 5 entries", 0
