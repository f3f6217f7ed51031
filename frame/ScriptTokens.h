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

// `text` with each control character written as the script's escapes write
// it (\n, \r, \t, else \xHH for each of its bytes): a C0 control, DEL, a C1
// control and a byte that is no part of a UTF-8 character, which a terminal
// may take for a control. Everything else stays as it is. For a name printed
// on a line of output, so that it cannot end the line or reach the terminal
// as a control.
std::string EscapedControls(const std::string& text);

}  // namespace dtm::frame
