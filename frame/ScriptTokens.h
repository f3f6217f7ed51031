#pragma once
// The words of one command line of a page script: separated by blanks, a
// double-quoted word keeps its blanks and takes the C escapes \" \\ \n \t \r
// \0 and \xHH; a word that begins with "#" outside quotes starts a comment
// (a "#" inside a word is part of it).
#include <string>
#include <vector>

namespace dtm::frame {

struct ScriptToken {
    std::string text;
    bool quoted = false;
};

struct ScriptLine {
    std::vector<ScriptToken> tokens;
    std::string error;  // why the line cannot be read ("" when it can)
};

ScriptLine TokenizeScriptLine(const std::string& line);

// Whether a character is written escaped on a line of output: a C0 control,
// DEL and a C1 control, which a terminal may act on, and a bidirectional
// formatting character (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069), which turns the text around it so that it reads otherwise than it
// is.
bool IsEscapedOnOutput(char32_t code);

// `text` with each such character written as the script's escapes write it
// (\n, \r, \t, else \xHH for each of its bytes), and each byte that is no
// part of a UTF-8 character, which a terminal may take for a control.
// Everything else stays as it is. For a name printed on a line of output, so
// that it cannot end the line, reach the terminal as a control or disguise
// what follows it.
std::string EscapedControls(const std::string& text);

}  // namespace dtm::frame
