/*
 * Splits one script line into words and writes text for output with its controls escaped.
 * TokenizeScriptLine walks the line once: it skips blanks, stops at a "#" that begins a word, and
 * hands each quoted word to ReadQuoted, which decodes its escapes with HexDigit. EscapedControls
 * decodes the text one UTF-8 character at a time and lets IsEscapedOnOutput decide which
 * characters are rewritten.
 */
#include "frame/ScriptTokens.h"

#include <cctype>
#include <cstdio>

#include "platform/com/TextCoding.h"

namespace dtm::frame {

namespace {

// Answers -1 for any character that is no hex digit, so a caller checks both digits of "\xHH" with
// one sign test.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the quoted word starting after the opening quote at `i`; False with
// `error` set when it is not closed or holds an unknown escape.
bool ReadQuoted(const std::string& line, size_t& i, std::string& out, std::string& error) {
    while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the line's last character leaves the loop and is reported as an
        // unterminated quote.
        if (i >= line.size()) break;
        const char e = line[i++];
        switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '0': out += '\0'; break;
            case '"': case '\\': case '\'': out += e; break;
            case 'x': {
                // "\x41" gives high 4 and low 1, so byte 65 ("A"); "\x4" at the end of the line
                // gives low -1 and is refused.
                const int high = i < line.size() ? HexDigit(line[i]) : -1;
                const int low = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
                if (high < 0 || low < 0) {
                    error = "bad \\x escape";
                    return false;
                }
                // Any byte from 0 to 255 comes through, including one that is no UTF-8 character
                // on its own.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                error = std::string("unknown escape \\") + e;
                return false;
        }
    }
    error = "unterminated quote";
    return false;
}

}  // namespace

ScriptLine TokenizeScriptLine(const std::string& line) {
    ScriptLine result;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            ScriptToken token{{}, true};
            ++i;
            // On the first bad quote the words read so far are kept with `error` set, and the rest
            // of the line is not read.
            if (!ReadQuoted(line, i, token.text, result.error)) return result;
            result.tokens.push_back(std::move(token));
        } else {
            ScriptToken token;
            // An unquoted word also ends at a quote, so ab"c d" gives the words "ab" and the
            // quoted "c d". A "#" is tested only where a word begins, so one inside a word stays
            // part of it.
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '"')
                token.text += line[i++];
            result.tokens.push_back(std::move(token));
        }
    }
    return result;
}

bool IsEscapedOnOutput(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string EscapedControls(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto character = platform::com::DecodeUtf8At(text, i);
        const char32_t code = character.codePoint;
        // A byte sequence that does not decode is escaped byte by byte, like a control.
        const bool control = !character.valid || IsEscapedOnOutput(code);
        if (!control) {
            out.append(text, i, character.size);
        } else if (code == '\n' || code == '\r' || code == '\t') {
            out += code == '\n' ? "\\n" : code == '\r' ? "\\r" : "\\t";
        } else {
            // Each byte of the character is written as \xHH; U+200E, for example, becomes
            // \xE2\x80\x8E. The buffer holds the four characters and the NUL.
            for (size_t b = i; b < i + character.size; ++b) {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[b]));
                out += escape;
            }
        }
        i += character.size;
    }
    return out;
}

}  // namespace dtm::frame
