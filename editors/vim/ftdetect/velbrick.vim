" Display source (.EDT) is Velbrick's frame language. The compiler reads a source as UTF-8
" when it is valid UTF-8 and as code page 437 otherwise; Vim is told to do the same.
autocmd BufNewFile,BufRead *.edt,*.EDT setfiletype velbrick
autocmd BufReadPre *.edt,*.EDT setlocal fileencodings=ucs-bom,utf-8,cp437
