// The rule-language scanner's interface: the token reader, its input stream, the restart
// on a new stream, and in-memory rule text that interrupts the current input.
#pragma once

#include <cstdio>

#ifndef YY_TYPEDEF_YY_BUFFER_STATE
#define YY_TYPEDEF_YY_BUFFER_STATE
typedef struct yy_buffer_state* YY_BUFFER_STATE;
#endif

// The stream the current file buffer reads from.
extern FILE* yyin;

// The next token (0 at the end of the input). ID stores a malloc'd copy of its text in
// yylval.string, which the caller frees; NUMBER stores its digits in yylval.digits, kept by
// the scanner until four more numbers have been read; other tokens leave yylval unchanged.
int yylex();

// Tells the scanner that the grammar stands between statements with no lookahead read: from
// the default start condition, the plain facts that follow (driver/plain_fact.h) are stored
// at once (storePlainFact) and yield no tokens. Anything else is scanned as ever.
void scannerAtStatementStart();
// Goes back to the default start condition when the scanner still waits for a statement.
void scannerLeaveStatementStart();

// Makes input the current buffer's stream and drops whatever was buffered from the previous
// one; the next token is read from the start of input, at the beginning of a line.
void yyrestart(FILE* input);

// Replaces the current buffer by an in-memory copy of text and returns it.
YY_BUFFER_STATE yy_scan_string(const char* text);
// Releases a buffer; when it was the current one, the next yylex starts a fresh buffer on
// yyin.
void yy_delete_buffer(YY_BUFFER_STATE buffer);

// Makes an in-memory copy of text the input for a nested parse, in the default start
// condition and at the beginning of a line. The interrupted input (its buffer, start
// condition and parser_line) is kept and comes back with scannerPopString.
void scannerPushString(const char* text);
// Releases the buffer of the latest scannerPushString and resumes the input it
// interrupted where it stood; with none, the next yylex starts a fresh buffer on yyin.
void scannerPopString();
