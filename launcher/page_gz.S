// The compressed game page as read-only data. The build passes its location as
// ZORV_PAGE_GZ_PATH (a quoted string) and reassembles this file whenever the page changes.
// .incbin copies the bytes straight in, which stays fast for pages of tens of megabytes.

#define ZORV_CONCAT2(a, b) a##b
#define ZORV_CONCAT(a, b) ZORV_CONCAT2(a, b)
// C symbol names carry the target's label prefix (none on x86-64 ELF or PE).
#define ZORV_SYMBOL(name) ZORV_CONCAT(__USER_LABEL_PREFIX__, name)

#if defined(_WIN32)
        .section .rdata,"dr"
#else
        .section .rodata
#endif
        .balign 16
        .globl ZORV_SYMBOL(zorv_page_gz)
ZORV_SYMBOL(zorv_page_gz):
        .incbin ZORV_PAGE_GZ_PATH
        .globl ZORV_SYMBOL(zorv_page_gz_end)
ZORV_SYMBOL(zorv_page_gz_end):

#if defined(__ELF__)
        // No executable stack wanted.
        .section .note.GNU-stack,"",%progbits
#endif
