// The page script's commands on controls and rows: snapshot, row listing,
// input and expectations.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/dtm/IPrivateNavigation.h"
#include "frame/PageScriptInterpreter.h"
#include "model/elements/clsDataElement.h"
#include "platform/app/ErrorSink.h"
#include "platform/app/MessageBox.h"
#include "platform/archive/ArchiveInput.h"
#include "platform/archive/ctlDTMArchive.h"
#include "platform/com/TextCoding.h"
#include "platform/com/VbText.h"
#include "platform/ctl/RowInput.h"
#include "platform/ctl/ctlParameter.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/IPrivateDataElement.h"
#include "platform/rt/UserInfo.h"
#include "platform/ui/CaptionControls.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/UserControl.h"

namespace dtm::frame {

namespace ui = platform::ui;
namespace ctl = platform::ctl;
namespace vb = platform::com::vb;
using platform::P;
using ui::Quote;

namespace {

// A name that the `key` command accepts, paired with the number that is passed on to RowInput::Key
// in its place.
struct KeyName {
    const char* name;
    int32_t code;
};
// Lookup is by the lowercased word, with an exact match and the first hit winning. "escape" and
// "esc" give the same code. A word found in no table is read as a number instead.
constexpr KeyName kKeys[] = {{"enter", 13}, {"escape", 27}, {"esc", 27}, {"tab", 9},   {"delete", 46},
                             {"up", 38},    {"down", 40},   {"left", 37}, {"right", 39}, {"space", 32}};
// The names for the optional third word of `key`. No name stands for more than one of these, so
// any other value has to be given as a number.
constexpr KeyName kShifts[] = {{"shift", 1}, {"ctrl", 2}, {"alt", 4}};

// Every row under `owner` (depth first, in collection order).
void CollectRows(const ui::UserControl& owner, std::vector<P<ctl::ctlParameter>>& rows) {
    // Searches depth first, but only into children that are user controls and not rows. A row's
    // own children are never searched.
    for (const auto& child : owner.Controls()) {
        // The row test comes first, so a row that is also a user control is collected once and not
        // descended into.
        if (auto row = std::dynamic_pointer_cast<ctl::ctlParameter>(child)) rows.push_back(row);
        else if (auto inner = std::dynamic_pointer_cast<ui::UserControl>(child)) CollectRows(*inner, rows);
    }
}

// Walks the Container chain starting at `control` itself, so a control counts as within itself.
// The walk ends at the top, where Container is null. Rows uses this to keep only the page rows
// that lie under the chosen root.
bool Within(const ui::Control& control, const ui::Control& root) {
    for (const ui::Control* c = &control; c; c = c->Container())
        if (c == &root) return true;
    return false;
}

// The text of a raw JSON value of a description: strings unescaped, a
// Variant's "text", anything else as written.
std::string JsonText(const std::string& json) {
    // Works on a copy so that a Variant's "text" member can be cut out and then unescaped like any
    // other string.
    std::string raw = json;
    // For a Variant object, "\"text\": " is 8 characters. The value runs from just after it up to,
    // but not including, the object's last character. Example: {"vt": 8, "text": "ab"} yields "ab"
    // with its quotes, which is then unescaped. This relies on "text" being the last member.
    if (raw.rfind("{\"vt\"", 0) == 0) {
        const size_t at = raw.find("\"text\": ");
        // A Variant without a "text" member is shown as its whole JSON.
        if (at == std::string::npos) return raw;
        raw = raw.substr(at + 8, raw.size() - at - 9);
    }
    // Numbers, true, false, null, arrays and a lone quote are returned as written.
    if (raw.size() < 2 || raw.front() != '"') return raw;
    std::string text;
    // The loop stops before the last character, which is taken to be the closing quote.
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        // A backslash in the second-to-last place has no escape letter left to read, so it is
        // copied as it stands.
        if (raw[i] != '\\' || i + 2 >= raw.size()) {
            text += raw[i];
            continue;
        }
        const char e = raw[++i];
        if (e == 'n') text += '\n';
        else if (e == 't') text += '\t';
        else if (e == 'r') text += '\r';
        else if (e == 'u' && i + 4 < raw.size()) {
            text += static_cast<char>(std::strtol(raw.substr(i + 1, 4).c_str(), nullptr, 16));
            i += 4;
        } else text += e;
    }
    return text;
}

// JSON text with each character that a line of output writes escaped
// (IsEscapedOnOutput: a C1 control, which a terminal acts on, a bidirectional
// formatting character) written as JSON's escape \uXXXX. The JSON text's own
// escapes have taken the C0 controls and the bytes of no UTF-8 character.
std::string JsonWithControlsEscaped(const std::string& json) {
    // Copies the JSON text one decoded character at a time, so that a multi-byte character is
    // never split.
    std::string out;
    for (size_t i = 0; i < json.size();) {
        const auto character = platform::com::DecodeUtf8At(json, i);
        // ASCII is left alone because JSON already escaped its controls. Only valid characters at
        // or above 0x80 that IsEscapedOnOutput names are rewritten.
        if (character.valid && character.codePoint >= 0x80 && IsEscapedOnOutput(character.codePoint)) {
            char escape[12];  // the characters escaped lie below U+10000
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(character.codePoint));
            out += escape;
        } else {
            // Anything not escaped, including a sequence that does not decode, is copied byte for
            // byte over the decoded size.
            out.append(json, i, character.size);
        }
        i += character.size;
    }
    return out;
}

// A property of a control for `expect`: the common state, else a member of
// its description ("ro" is a row's readOnly); nothing found answers False.
bool PropertyOf(const ui::Control& control, const std::string& name, std::string& value) {
    // Property names match without regard to case, for the common states and for description
    // members alike.
    const std::string key = vb::LCase(name);
    const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
    ui::Host* host = control.HostOf();
    // visible and enabled report the effective state, which takes the containers into account.
    // focus is true only when there is a host whose focused control is this one.
    if (key == "visible") value = flag(control.EffectiveVisible());
    else if (key == "enabled") value = flag(control.EffectiveEnabled());
    else if (key == "focus") value = flag(host && host->Focus().Focused() == &control);
    else if (key == "path") value = ui::ControlPath(control);
    else {
        // The control is described only for a name that is not a common state.
        ui::Description d;
        control.Describe(d);
        if (key == "kind") {
            value = d.kind;
            return true;
        }
        // "ro" stands for the readonly member. Any other name is looked for as given, in
        // lowercase.
        const std::string wanted = key == "ro" ? "readonly" : key;
        // Props are searched before members, and the first match wins when both have the name.
        for (const auto& list : {d.props, d.members})
            for (const auto& [prop, json] : list)
                if (vb::LCase(prop) == wanted) {
                    // The value is unescaped so that expect compares plain text. A string member
                    // holding "5" compares as 5, not with its quotes.
                    value = JsonText(json);
                    return true;
                }
        // An unknown name answers False, which Expect turns into a usage error.
        return false;
    }
    return true;
}

// `known` is False only for an operator this function does not know. A numeric comparison of
// non-numbers is simply False.
bool Compare(const std::string& actual, const std::string& op, const std::string& expected, bool& known) {
    known = true;
    // Equality is by text, so "1.0" = "1" fails.
    if (op == "=" || op == "==") return actual == expected;
    if (op == "!=") return actual != expected;
    // "~" is a substring test, so an empty expected value always matches.
    if (op == "~") return actual.find(expected) != std::string::npos;
    char* endA = nullptr;
    char* endE = nullptr;
    const double a = std::strtod(actual.c_str(), &endA);
    const double e = std::strtod(expected.c_str(), &endE);
    // Both sides must parse in full. "12.5" < "13" holds, but "12 mm" < "13" is False because
    // strtod stops at the space.
    const bool numbers = !actual.empty() && !expected.empty() && *endA == '\0' && *endE == '\0';
    if (op == "<") return numbers && a < e;
    if (op == ">") return numbers && a > e;
    if (op == "<=") return numbers && a <= e;
    if (op == ">=") return numbers && a >= e;
    // Only reached by an operator outside = == != ~ < > <= >=.
    known = false;
    return false;
}

// Why a control takes no input at all; "" when it may.
std::string InputRefusal(const ui::Control& control) {
    // Hidden is checked before disabled, so a control that is both reports "hidden".
    if (!control.EffectiveVisible()) return "hidden";
    if (!control.EffectiveEnabled()) return "disabled";
    return "";
}

// Why the element did not take the text the row shows after an edit (a wrong
// input or one out of range, marked on the row); "" when it did.
std::string InvalidInput(const ctl::ctlParameter& row) {
    // Called only after the row took the text. An error icon then means that the element rejected
    // the value.
    const std::string icon = row.StatusIconKey();
    if (icon != "InputErr" && icon != "RangeErr") return "";
    return "the row shows " + icon + ": " + Quote(row.IconToolTip());
}

// Why the text form of a snapshot leaves `control` out, which only --all
// shows: "" when it shows it. A control on a tab that is not selected is
// hidden by the tab's frame.
std::string LeftOutOfSnapshot(const ui::Control& control) {
    // Only used for a text snapshot without --all, before anything is printed.
    ui::Description d;
    control.Describe(d);
    // A control shown only with --all is named as such before any test of visibility.
    if (d.onlyWithAll) return "is shown only with --all";
    if (control.EffectiveVisible()) return "";
    const ui::Control* hidden = &control;
    // Climbs through Container, or through Parent where there is no Container. It stops at the
    // first control that is not Visible or whose window is hidden. For a row on a tab that is not
    // selected, its own Visible is true, and the climb stops at the hidden tab frame.
    while (hidden && hidden->Visible() && !hidden->WindowHidden())
        hidden = hidden->Container() ? hidden->Container() : hidden->Parent();
    // When the control itself is the hidden one, or no hidden ancestor is found, the message names
    // no container.
    if (!hidden || hidden == &control) return "is hidden (show --all shows it)";
    return "is hidden: it lies in " + Quote(ui::ControlPath(*hidden)) + ", which is hidden (show --all shows it)";
}

// The command that a row of `kind` takes.
std::string RowKindHint(int32_t kind) {
    // Both the chosen-for-type-10 kind and the value-list kind take `select`. Every kind not
    // listed is treated as a text row.
    switch (kind) {
        case ctl::kRowChosenForType10:
        case ctl::kRowValueList: return "a list row: use select";
        case ctl::kRowBitList: return "a bit row: use bits";
        case ctl::kRowCommand: return "a command row: use click";
        default: return "a text row: use type";
    }
}

}  // namespace

// On success only the note is added. On refusal the note follows the reason in parentheses.
void PageScriptInterpreter::Outcome(const std::string& what, bool ok, const std::string& why, const std::string& note) {
    if (ok) {
        Line(what + ": ok" + note);
        return;
    }
    // If the sink holds more errors than errorsSeen_, the refusal is blamed on an error raised
    // during the input. That error is reported below the refusal line, and `why` is then not
    // shown.
    const bool raised = platform::app::ErrorSink::Instance().Errors().size() > errorsSeen_;
    const std::string reason = raised ? "the input raised an error, below" : why.empty() ? "not taken" : why;
    Refused(what + ": refused (" + reason + ")" + note);
}

// The checks run in order and the first that applies gives the answer. Hidden or disabled
// therefore outranks everything else.
std::string PageScriptInterpreter::RowRefusal(const ctl::ctlParameter& row, const std::string& command) const {
    if (std::string why = InputRefusal(row); !why.empty()) return why;
    // For enter and cancel, a row that is visible and enabled is taken to have failed for want of
    // an edit.
    if (command == "enter" || command == "cancel") return "no edit in progress";
    if (row.Unbound()) return "no element is bound to the row";
    if (!row.SiteEditable()) return "locked: the data set is locked";
    // A command row may still be clicked when it is locked. Every other use of a locked row is
    // read-only.
    const bool commandClick = command == "click" && row.ControlType() == ctl::kRowCommand;
    if (row.Locked() && !commandClick) {
        const auto element = std::dynamic_pointer_cast<clsDataElement>(row.Bound());
        // The user level comes from the frame's context. The needed level is named only when the
        // bound element is a clsDataElement that requires more than that.
        const int32_t level = frame_->Ctx().UserInfo()->UserLevel();
        if (element && element->RequiredUserLevel > level)
            return "read-only: needs user level " + std::to_string(element->RequiredUserLevel) + ", the user has " +
                   std::to_string(level);
        return "read-only";
    }
    const int32_t kind = row.ControlType();
    // Only the not-chosen and plain kinds are text rows for type and edit.
    if ((command == "type" || command == "edit") && kind != ctl::kRowNotChosen && kind != ctl::kRowPlain)
        return "not a text row, " + RowKindHint(kind);
    if (command == "select" && kind != ctl::kRowChosenForType10 && kind != ctl::kRowValueList)
        return "not a list row, " + RowKindHint(kind);
    // A list row that refused `select` is taken to have been given a code outside its list.
    if (command == "select") return "not in the list";
    if (command == "bits" && kind != ctl::kRowBitList) return "not a bit row, " + RowKindHint(kind);
    if (command == "bits") return "a bit index is out of range (0 to 255)";
    // The fallback when no reason above applies.
    return "the row did not take it";
}

// Never answers null: a path that finds nothing is a usage error naming the current page.
P<ui::Control> PageScriptInterpreter::ControlAt(const std::string& path) {
    PageSession& page = Current();
    // A path starting with "@" is looked up as a row. "." means the page itself and is passed on
    // as the empty path.
    P<ui::Control> control = path.rfind('@', 0) == 0 ? page.Row(path) : page.Ctl(path == "." ? "" : path);
    if (!control) throw UsageError{"no control " + Quote(path) + " on " + current_};
    return control;
}

P<ctl::ctlParameter> PageScriptInterpreter::RowAt(const std::string& path) {
    // Any control that is not a ctlParameter is refused, even if the path exists.
    auto row = std::dynamic_pointer_cast<ctl::ctlParameter>(ControlAt(path));
    if (!row) throw UsageError{Quote(path) + " is no row"};
    return row;
}

// Flags count only when unquoted, so a quoted "--all" is taken as the path. A second path is a
// usage error.
void PageScriptInterpreter::Show(const Args& args) {
    ui::SnapshotOptions options;
    bool json = false;
    std::string path;
    for (const auto& word : args) {
        if (word.text == "--all" && !word.quoted) options.all = true;
        else if (word.text == "--json" && !word.quoted) json = true;
        else if (word.text == "--tips" && !word.quoted) options.tips = true;
        else if (path.empty()) path = word.text;
        else throw UsageError{"usage: show [PATH] [--all] [--json] [--tips]"};
    }
    const auto control = ControlAt(path.empty() ? "." : path);
    // The hidden test applies only to a text snapshot without --all. JSON is always printed in
    // full.
    if (!json && !options.all) {
        if (const std::string why = LeftOutOfSnapshot(*control); !why.empty()) {
            Line("show: " + Quote(path.empty() ? current_ : path) + " " + why);
            return;
        }
    }
    // JSON output escapes C1 controls and bidirectional characters that a terminal would act on.
    const std::string shown = json ? JsonWithControlsEscaped(ui::SnapshotJson(*control)) : ui::Snapshot(*control, options);
    // Prints each line of the snapshot. A trailing newline adds no empty line: for "a\nb\n", "a"
    // and "b" are printed, then start reaches the size and the loop ends.
    for (size_t start = 0, end; start < shown.size(); start = end + 1) {
        end = std::min(shown.find('\n', start), shown.size());
        Line(shown.substr(start, end - start));
    }
}

void PageScriptInterpreter::Rows(const Args& args) {
    Need(args, 0, 1, "rows [PATH]");
    const auto root = ControlAt(args.empty() ? "." : args[0].text);
    std::vector<P<ctl::ctlParameter>> rows;
    // A path that is itself a row lists only that row. Otherwise every row of the page is
    // collected and filtered with Within.
    if (auto row = std::dynamic_pointer_cast<ctl::ctlParameter>(root)) rows.push_back(row);
    else CollectRows(*Current().Page(), rows);
    for (const auto& row : rows) {
        if (!Within(*row, *root)) continue;
        const auto element = row->Bound();
        // Each line gives the path, then the element name or the row's tag when unbound, then the
        // label, the displayed text, the unit if any, the icon key or "none", and the flags.
        std::string text = ui::ControlPath(*row) + " @" + (element ? element->Name() : row->parameterTag()) + " " +
                           Quote(row->LabelText()) + " = " + Quote(row->DisplayText());
        if (!row->UnitText().empty()) text += " " + Quote(row->UnitText());
        text += " icon=" + (row->StatusIcon() ? row->StatusIconKey() : std::string("none"));
        if (!element) text += " unbound";
        if (row->ReadOnly()) text += " ro";
        if (row->Editing()) text += " editing";
        if (!row->EffectiveVisible()) text += " hidden";
        Line(text);
    }
}

void PageScriptInterpreter::Type(const Args& args) {
    Need(args, 2, 2, "type PATH TEXT");
    const auto row = RowAt(args[0].text);
    const std::string& text = args[1].text;
    // Type places the text in the row. The commit is attempted only if the text was taken.
    const bool typed = ctl::RowInput::Type(*row, text);
    const int32_t max = row->ValueMaxLength();
    // A maximum of 0 or less means no limit. With a maximum of 4, typing "12345" adds "; cut to
    // the row's 4 characters" to the outcome.
    const bool cut = typed && max > 0 && vb::Len(text) > max;
    const bool committed = typed && ctl::RowInput::Commit(*row);
    const std::string invalid = committed ? InvalidInput(*row) : "";
    const bool ok = committed && invalid.empty();
    // A failed commit after the text was taken is explained as for `enter`. Text that was never
    // taken is explained as for `type`.
    Outcome("type", ok, ok ? "" : !invalid.empty() ? invalid : RowRefusal(*row, typed ? "enter" : "type"),
            cut ? "; cut to the row's " + std::to_string(max) + " characters" : "");
}

void PageScriptInterpreter::Edit(const Args& args) {
    Need(args, 2, 2, "edit PATH TEXT");
    const auto row = RowAt(args[0].text);
    // The text is left uncommitted, so the edit stays open until a later `enter` or `cancel`.
    const bool ok = ctl::RowInput::Type(*row, args[1].text);
    Outcome("edit", ok, ok ? "" : RowRefusal(*row, "edit"));
}

void PageScriptInterpreter::Enter(const Args& args) {
    Need(args, 1, 1, "enter PATH");
    const auto row = RowAt(args[0].text);
    // An error icon after the commit still counts as a refusal, with the icon's tooltip as the
    // reason.
    const bool committed = ctl::RowInput::Commit(*row);
    const std::string invalid = committed ? InvalidInput(*row) : "";
    const bool ok = committed && invalid.empty();
    Outcome("enter", ok, ok ? "" : !invalid.empty() ? invalid : RowRefusal(*row, "enter"));
}

void PageScriptInterpreter::Cancel(const Args& args) {
    Need(args, 1, 1, "cancel PATH");
    const auto row = RowAt(args[0].text);
    const bool ok = ctl::RowInput::Cancel(*row);
    Outcome("cancel", ok, ok ? "" : RowRefusal(*row, "cancel"));
}

void PageScriptInterpreter::Select(const Args& args) {
    Need(args, 2, 2, "select PATH N|\"text\"");
    const auto row = RowAt(args[0].text);
    // The row's value list is parsed once. It serves both the lookup and the message when a choice
    // is unknown.
    const auto entries = ctl::ParseValueList(row->ValueList());
    // Lists every code with its text, e.g. 'the list has 1 "On", 2 "Off"', or says that the list
    // is empty.
    const auto unknown = [&](const std::string& what) {
        std::string list;
        for (const auto& entry : entries)
            list += (list.empty() ? "" : ", ") + std::to_string(entry.code) + " " + Quote(entry.text);
        return UsageError{"no " + what + " in " + Quote(args[0].text) + "; " +
                          (list.empty() ? "its list is empty" : "the list has " + list)};
    };
    int64_t code = 0;
    // A quoted word is matched against the entries' texts exactly, including case. An unquoted
    // word is read as a code. So `select @x "2"` looks for the text 2.
    if (args[1].quoted) {
        const auto entry =
            std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.text == args[1].text; });
        if (entry == entries.end()) throw unknown("choice " + Quote(args[1].text));
        code = entry->code;
    } else {
        code = Number(args[1]);
        // A value-list row takes only the codes of its list.
        if (row->ControlType() == ctl::kRowValueList &&
            std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.code == code; }))
            throw unknown("code " + args[1].text);
    }
    // The code is narrowed to 32 bits for RowInput::Select.
    const bool selected = ctl::RowInput::Select(*row, static_cast<int32_t>(code));
    const std::string invalid = selected ? InvalidInput(*row) : "";
    const bool ok = selected && invalid.empty();
    Outcome("select", ok, ok ? "" : !invalid.empty() ? invalid : RowRefusal(*row, "select"));
}

void PageScriptInterpreter::Bits(const Args& args) {
    Need(args, 1, 2, "bits PATH i,j");
    std::vector<int32_t> indexes;
    // Given only the path, the call gets an empty list of indexes.
    if (args.size() == 2) {
        size_t start = 0;
        const std::string& list = args[1].text;
        // Splits the list at commas. For "1,3", the pieces "1" and "3" are read, then start
        // reaches 4, which is past the size of 3, and the loop ends.
        while (start <= list.size()) {
            const size_t comma = std::min(list.find(',', start), list.size());
            // Each piece is read as an unquoted number token.
            indexes.push_back(static_cast<int32_t>(Number({list.substr(start, comma - start), false})));
            start = comma + 1;
        }
    }
    // The row is looked up only after every index has parsed, so a bad number is reported first.
    const auto row = RowAt(args[0].text);
    const bool ok = ctl::RowInput::SetBits(*row, indexes);
    Outcome("bits", ok, ok ? "" : RowRefusal(*row, "bits"));
}

void PageScriptInterpreter::Key(const Args& args) {
    Need(args, 2, 3, "key PATH KEY [shift|ctrl|alt|N]");
    // Resolves a key name. F1 to F12 map to 111 plus the number, so "F5" gives 116. Otherwise the
    // table is tried, and then a number.
    const auto named = [](const ScriptToken& word, const auto& table) -> int32_t {
        const std::string lower = vb::LCase(word.text);
        // Only an "f" followed by digits is tested as a function key. "f13" is out of range and
        // falls through to the table and to Number.
        if (lower.size() >= 2 && lower[0] == 'f' && lower.find_first_not_of("0123456789", 1) == std::string::npos) {
            const int n = std::atoi(lower.c_str() + 1);
            if (n >= 1 && n <= 12) return 111 + n;
        }
        for (const auto& key : table)
            if (lower == key.name) return key.code;
        return static_cast<int32_t>(Number(word));
    };
    const int32_t code = named(args[1], kKeys);
    const int32_t shift = args.size() == 3 ? named(args[2], kShifts) : 0;
    const int32_t left = ctl::RowInput::Key(*RowAt(args[0].text), code, shift);
    // Prints the code that was sent and the value that RowInput::Key answered.
    Line("key " + std::to_string(code) + " -> " + std::to_string(left));
}

void PageScriptInterpreter::Menu(const Args& args) {
    Need(args, 2, 2, "menu PATH N");
    const auto row = RowAt(args[0].text);
    const auto item = Number(args[1]);
    // Menu items count from 1. The range is checked before the row is asked.
    if (item < 1 || item > row->MenuItemCount())
        throw UsageError{"no menu item " + args[1].text + "; the row has " + std::to_string(row->MenuItemCount())};
    const bool ok = ctl::RowInput::Menu(*row, static_cast<int32_t>(item));
    Outcome("menu", ok, ok ? "" : RowRefusal(*row, "menu"));
}

void PageScriptInterpreter::Click(const Args& args) {
    Need(args, 1, 2, "click PATH [--yes|--no]");
    const auto control = ControlAt(args[0].text);
    if (args.size() == 2 && args[1].text != "--yes" && args[1].text != "--no")
        throw UsageError{"usage: click PATH [--yes|--no]"};
    // The answer belongs to this click: a question the click raises takes it,
    // and when none came it is dropped, never left for a later question.
    auto& boxes = platform::app::MessageBoxHandler::Instance();
    // The answer is queued before the click, so a question raised during the click finds it.
    if (args.size() == 2)
        boxes.QueueQuestionAnswer(args[1].text == "--yes" ? platform::app::kAnswerYes : platform::app::kAnswerNo);
    const auto row = std::dynamic_pointer_cast<ctl::ctlParameter>(control);
    bool ok = false;
    // If the click throws, the queued answer is dropped before the exception goes on.
    try {
        // Rows go through RowInput, with their own locking rules. Any other control goes through
        // the plain input path.
        ok = row ? ctl::RowInput::Click(*row) : ui::Input::Click(*control);
    } catch (...) {
        boxes.DropQuestionAnswers();
        throw;
    }
    const std::string why = ok ? "" : row ? RowRefusal(*row, "click") : InputRefusal(*control);
    // Anything left in the queue means that no question used the answer. It is reported in the
    // outcome's note.
    const std::string unused = boxes.DropQuestionAnswers().empty()
                                   ? ""
                                   : "; no question came, the answer " + args[1].text + " is dropped";
    Outcome("click", ok, why, unused);
}

void PageScriptInterpreter::Check(const Args& args) {
    Need(args, 2, 2, "check PATH on|off");
    const std::string& path = args[0].text;
    const bool on = OnOff(args[1]);
    // A curve of an archive control is its path and the curve's index ("ctlDTMArchive.2").
    const size_t dot = path.rfind('.');
    // The curve form is tried only when the whole path names no control. The part before the last
    // dot must be an archive control.
    if (!Current().Ctl(path) && dot != std::string::npos) {
        if (auto archive = std::dynamic_pointer_cast<platform::archive::ctlDTMArchive>(Current().Ctl(path.substr(0, dot)))) {
            // The part after the dot must be a number from 0 to 31. For "ctlDTMArchive.2", that is
            // curve 2 of the control "ctlDTMArchive".
            const auto index = static_cast<int16_t>(Number({path.substr(dot + 1), false}, 0, 31));
            // The reason is worked out before the call but shown only if CheckCurve fails. Hidden
            // or disabled comes first, then locked, then a missing curve.
            std::string why = InputRefusal(*archive);
            if (why.empty() && !archive->Editable()) why = "locked: the data set is locked";
            if (why.empty()) why = "no curve " + std::to_string(index) + ", or the curves are not set up";
            Outcome("check", platform::archive::ArchiveInput::CheckCurve(*archive, index, on), why);
            return;
        }
    }
    // Anything that is not a curve path must be a check box.
    auto box = std::dynamic_pointer_cast<ui::CheckBox>(ControlAt(path));
    if (!box) throw UsageError{Quote(path) + " is no check box"};
    Outcome("check", ui::Input::Check(*box, on), InputRefusal(*box));
}

void PageScriptInterpreter::Tab(const Args& args) {
    Need(args, 2, 2, "tab PATH N");
    auto strip = std::dynamic_pointer_cast<ui::TabStrip>(ControlAt(args[0].text));
    if (!strip) throw UsageError{Quote(args[0].text) + " is no tab strip"};
    const auto tab = Number(args[1]);
    // Tabs count from 1 and are checked against the strip's tab count.
    if (tab < 1 || tab > strip->Tabs().Count())
        throw UsageError{"no tab " + args[1].text + "; the strip has " + std::to_string(strip->Tabs().Count())};
    Outcome("tab", ui::Input::ClickTab(*strip, static_cast<int32_t>(tab)), InputRefusal(*strip));
}

void PageScriptInterpreter::Focus(const Args& args) {
    Need(args, 1, 1, "focus PATH");
    const auto control = ControlAt(args[0].text);
    const std::string why = InputRefusal(*control);
    // A control that is visible and enabled but still refuses the focus is reported as taking
    // none.
    Outcome("focus", ui::Input::Focus(*control), why.empty() ? "the control takes no focus" : why);
}

void PageScriptInterpreter::Find(const Args& args) {
    Need(args, 1, 1, "find TAG");
    // Only a page with parameter search can answer `find`. Any other page is a usage error.
    const auto navigation = std::dynamic_pointer_cast<IPrivateNavigation>(Current().Page());
    if (!navigation) throw UsageError{current_ + " has no parameter search"};
    // The frame names its top page "", as when it shows a control path.
    const auto hits = navigation->FindParameters(args[0].text, "");
    // No result list counts as 0 rows.
    const int32_t count = hits ? hits->Count() : 0;
    Line("find " + Quote(args[0].text) + ": " + std::to_string(count) + (count == 1 ? " row" : " rows"));
    if (!hits) return;
    // The count covers every hit, but only hits that are search items print their paths, indented.
    for (const auto& hit : *hits)
        if (const auto item = std::dynamic_pointer_cast<clsSearchItem>(hit.ObjRef())) Line("  " + item->Pfad);
}

void PageScriptInterpreter::Keys(const Args& args) {
    Need(args, 0, 0, "keys");
    const auto navigation = std::dynamic_pointer_cast<IPrivateNavigation>(Current().Page());
    if (!navigation) throw UsageError{current_ + " has no caption keys"};
    // Keys are asked for the top page, using the same empty name that `find` uses.
    const auto keys = navigation->GetDictKeys("");
    if (!keys) return;
    // Each search item prints its path, its quoted dictionary key and its item type.
    for (const auto& key : *keys)
        if (const auto item = std::dynamic_pointer_cast<clsSearchItem>(key.ObjRef()))
            Line(item->Pfad + " " + Quote(item->DictKey) + " " + item->ItemType);
}

void PageScriptInterpreter::Expect(const Args& args) {
    Need(args, 4, 4, "expect PATH|state PROP OP VALUE");
    std::string actual;
    // Only an unquoted "state" reads the data set's state, whose property names are looked up in
    // lowercase. A quoted "state" is a control path.
    if (args[0].text == "state" && !args[0].quoted) {
        const auto state = DataSetState();
        const auto it = state.find(vb::LCase(args[1].text));
        if (it == state.end()) throw UsageError{"the state has no property " + Quote(args[1].text)};
        actual = it->second;
    } else if (!PropertyOf(*ControlAt(args[0].text), args[1].text, actual)) {
        throw UsageError{Quote(args[0].text) + " has no property " + Quote(args[1].text)};
    }
    bool known = false;
    const bool ok = Compare(actual, args[2].text, args[3].text, known);
    // An unknown operator is a usage error, not a failed expectation.
    if (!known) throw UsageError{"unknown operator " + Quote(args[2].text) + " (= != ~ < > <= >=)"};
    if (ok) {
        Line("expect ok");
        return;
    }
    // A failed expectation is counted and printed, not thrown, so the script goes on.
    ++expectFailures_;
    Line("expect FAILED: " + args[0].text + " " + args[1].text + " is " + Quote(actual) + ", not " + args[2].text +
         " " + Quote(args[3].text));
}

}  // namespace dtm::frame
