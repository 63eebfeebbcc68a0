// Tokens of VBScript source text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vbs {

enum class Tok : uint8_t {
    End,       // end of text
    Newline,   // end of a line
    Colon,     // ':' statement separator
    Ident,     // identifier or keyword (see Token::kw)
    Int,       // integer literal (value in num, typed in intType)
    Float,     // floating literal
    String,    // string literal (text)
    Date,      // date literal (value in num)
    Op,        // operator or punctuation (text holds it)
};

enum Kw : uint8_t {
    K_None = 0,
    K_And, K_ByRef, K_ByVal, K_Call, K_Case, K_Class, K_Const, K_Default, K_Dim, K_Do, K_Each,
    K_Else, K_ElseIf, K_Empty, K_End, K_Eqv, K_Erase, K_Error, K_Exit, K_Explicit, K_False,
    K_For, K_Function, K_Get, K_GoTo, K_If, K_Imp, K_In, K_Is, K_Let, K_Loop, K_Me, K_Mod,
    K_New, K_Next, K_Not, K_Nothing, K_Null, K_On, K_Option, K_Or, K_Preserve, K_Private,
    K_Property, K_Public, K_ReDim, K_Resume, K_Select, K_Set, K_Step, K_Stop, K_Sub, K_Then,
    K_To, K_True, K_Until, K_Wend, K_While, K_With, K_Xor,
};

struct Token {
    Tok kind = Tok::End;
    Kw kw = K_None;
    bool reserved = false;     // keyword that cannot name a variable
    bool spaceBefore = false;  // whitespace directly before the token
    int line = 0;              // 0-based line in the parsed text
    int col = 0;               // 0-based column
    std::u16string text;       // identifier as written, string value, operator
    double num = 0;
    int intType = 2;           // 2 Integer, 3 Long for Tok::Int
};

struct SyntaxError {
    int number;
    int line, col;
};

// Splits the text into tokens; throws SyntaxError.
std::vector<Token> tokenize(const std::u16string& text);

// Case-insensitive comparison helpers for identifiers.
std::u16string lowerName(const std::u16string& s);
bool sameName(const std::u16string& a, const std::u16string& b);

// Parses a date or time text the way date literals and CDate read it; false when it is none.
bool parseDateText(const std::u16string& text, double& out);

}  // namespace vbs
