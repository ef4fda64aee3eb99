" Vim syntax file for Velbrick display source (.EDT).
" A frame: a header line (":NAME" in column 0) and/or a separator line (twenty "="), the
" command area, an end line (twenty "-"), then the frame text, which is the screen itself.
if exists('b:current_syntax')
  finish
endif

syntax case ignore

" Comments nest and may span lines.
syntax region velbrickComment start=/(\*/ end=/\*)/ contains=velbrickComment,@Spell

" Quoted words: field names in apostrophes, captions in double quotes.
syntax region velbrickString start=/'/ end=/'\|$/ oneline
syntax region velbrickString start=/"/ end=/"\|$/ oneline

syntax match velbrickNumber /\<-\=\d\+\%(\.\d\+\)\=\%(E[-+]\=\d\+\)\=\>/

" Keywords may be written with blanks inside (FRAME ABOVE is FRAMEABOVE); the common forms.
syntax keyword velbrickCommand PARENTFRAME NORMALNEXT FRAMEABOVE FRAMEBELOW FRAMELEFT FRAMERIGHT
syntax keyword velbrickCommand FIELDMARK INPUTSCREEN HITANYKEY DISPLAYONLY REPLACE DATA HELP
syntax match velbrickCommand /\<\%(PARENT\|NORMAL\) \+\%(FRAME\|NEXT\)\>/
syntax match velbrickCommand /\<FRAME \+\%(ABOVE\|BELOW\|LEFT\|RIGHT\)\>/
syntax keyword velbrickSection WINDOW COLORS FIELDS
syntax keyword velbrickWindow POSITION NOBOX SINGLEBOX DOUBLEBOX ENTRYBOX EXITBOX CAPTION
syntax keyword velbrickWindow HEADING HEADINGLINE OVERLAY CLEARFIRST
syntax match velbrickWindow /\<\%(SINGLE\|DOUBLE\|ENTRY\|EXIT\) \+BOX\>/
syntax keyword velbrickRole POINTERBAR SELECTEDTEXT NORMALTEXT BORDER MESSAGES PROMPTS
syntax match velbrickRole /\<\%(POINTER \+BAR\|SELECTED \+TEXT\|NORMAL \+TEXT\)\>/
syntax keyword velbrickColour BLACK BLUE GREEN CYAN RED MAGENTA BROWN LIGHTGREY DARKGREY
syntax keyword velbrickColour LIGHTBLUE LIGHTGREEN LIGHTCYAN PINK LIGHTMAGENTA YELLOW BRIGHTWHITE
syntax keyword velbrickAttribute PLAIN BOLD UNDERSCORED UNDERLINED BLINKING REVERSEVIDEO
syntax match velbrickAttribute /\<REVERSE \+VIDEO\>/
syntax keyword velbrickType STRING INTEGER REAL GOTO GROUP CHOICE EDITOR DISPLAY LINES LINE
syntax keyword velbrickSubcommand REQUIRED PROMPT READONLY MAXLINES

" The lines that divide a frame.
syntax match velbrickHeader /^:.*$/
syntax match velbrickSeparator /^.*=\{20}.*$/
" The frame text: from the end line up to the next header or separator line. Field marks
" (the default #) and the default colour codes stand out in it.
syntax region velbrickText matchgroup=velbrickEndLine start=/^.*-\{20}.*$/ end=/^\%(:\|.*=\{20}\)/me=s-1
      \ contains=velbrickField,velbrickColourCode,velbrickTextComment
syntax match velbrickField /#[^#]*#/ contained
syntax match velbrickColourCode /[≈↨ßΩ\xf7\x17\xe1\xea]/ contained
syntax match velbrickTextComment /^.*(\*.*$/ contained

highlight default link velbrickComment Comment
highlight default link velbrickTextComment Comment
highlight default link velbrickString String
highlight default link velbrickNumber Number
highlight default link velbrickCommand Statement
highlight default link velbrickSection Structure
highlight default link velbrickWindow Keyword
highlight default link velbrickRole Identifier
highlight default link velbrickColour Constant
highlight default link velbrickAttribute Type
highlight default link velbrickType Type
highlight default link velbrickSubcommand Keyword
highlight default link velbrickHeader Title
highlight default link velbrickSeparator PreProc
highlight default link velbrickEndLine PreProc
highlight default link velbrickField Underlined
highlight default link velbrickColourCode Special

" Whether a line is frame text depends on the end line above it.
syntax sync fromstart

let b:current_syntax = 'velbrick'
