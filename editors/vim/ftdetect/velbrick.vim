" Display source (.EDT) is Velbrick's frame language. The compiler reads a source as UTF-8
" when it is valid UTF-8 and as code page 437 otherwise; Vim is told to do the same.
autocmd BufNewFile,BufRead *.edt,*.EDT setfiletype velbrick
" 'fileencodings' is global: it is set for reading the source and given back afterwards, so
" other files keep the user's own.
autocmd BufReadPre *.edt,*.EDT if !exists('s:velbrickFencs') | let s:velbrickFencs = &fileencodings | endif
      \ | set fileencodings=ucs-bom,utf-8,cp437
autocmd BufReadPost *.edt,*.EDT if exists('s:velbrickFencs') | let &fileencodings = s:velbrickFencs | unlet s:velbrickFencs | endif
