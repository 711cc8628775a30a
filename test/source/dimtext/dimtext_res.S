/* Embeds the compiled resources in the program, where the framework finds
   them at run time. */
        .section .rodata.afx_module_resources, "a"
        .balign 4
        .globl afx_module_resources
        .globl afx_module_resources_end
afx_module_resources:
        .incbin "dimtext.res"
afx_module_resources_end:
        .section .note.GNU-stack, "", @progbits
