# cmake -DINPUT=FILE -DOUTPUT=FILE -P windows-text.cmake writes the UTF-8
# text of INPUT to OUTPUT as Windows' editors read it surely: CR LF line
# ends, after a byte-order mark (without one, older editors take the text for
# the ANSI code page).
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byteOrderMark)
file(WRITE ${OUTPUT} "${byteOrderMark}${text}")
