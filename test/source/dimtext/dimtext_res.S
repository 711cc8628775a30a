/* Embeds the compiled resources in the program, where the framework finds
   them at run time. The section type is written %progbits, which every
   target's assembler reads (ARM's takes @ as the start of a comment). */
        .section .rodata.afx_module_resources, "a"
        .balign 4
        .globl afx_module_resources
        .globl afx_module_resources_end
afx_module_resources:
        .incbin "dimtext.res"
afx_module_resources_end:
        .section .note.GNU-stack, "", %progbits
