/*
 * Builds a parameter row's display text from its value and handles the user's actions on the row.
 * Value lists of "code:text" items separated by '|' are parsed afresh on each use and drive both
 * the value-list and bit-list display and the checks on a selection. Typing, picking, setting
 * bits, committing, cancelling and clicking first check the row kind and read-only state, then run
 * through StartEditIfIdle and EndEdit, which keep the value at the start of the edit and notify
 * the row's event sink, held weakly and locked for each call. Describe reports the row's state,
 * masking password text.
 */
#include "platform/ctl/ctlParameter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/com/Error.h"
#include "platform/com/VbText.h"
#include "platform/ui/Description.h"

namespace platform::ctl {

namespace {

// Cuts to `maxLength` characters (0 = no limit) and upper-cases ASCII letters when asked.
std::string ShapeTypedText(const std::string& text, int32_t maxLength, bool upper) {
    // Len and Left count characters the com::vb way; cutting happens only when a limit is set and
    // exceeded, so "abcdef" with limit 4 gives "abcd".
    std::string out = maxLength > 0 && com::vb::Len(text) > maxLength ? com::vb::Left(text, maxLength) : text;
    if (upper)
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// The first entry with the code wins; no match gives "", which callers cannot tell apart from an
// entry whose text is empty.
std::string TextOfCode(const std::vector<ValueListEntry>& entries, int64_t code) {
    for (const auto& e : entries)
        if (e.code == code) return e.text;
    return {};
}

}  // namespace

std::vector<ValueListEntry> ParseValueList(const std::string& list) {
    std::vector<ValueListEntry> entries;
    size_t start = 0;
    // The `<=` also visits the item after a trailing '|'. For "1:On|2:Off" (10 chars) the items
    // are "1:On" and "2:Off", and then start reaches 11 and the loop stops.
    while (start <= list.size()) {
        size_t end = list.find('|', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        const size_t colon = item.find(':');
        // A colon at position 0 means no code, so the item is skipped; the text is everything
        // after the first colon, further colons included.
        if (colon != std::string::npos && colon > 0) {
            const std::string number = item.substr(0, colon);
            char* stop = nullptr;
            const long long code = std::strtoll(number.c_str(), &stop, 10);
            // The whole code part must be consumed, so "3a:x" is dropped; strtoll still accepts
            // leading blanks and a sign.
            if (stop && *stop == '\0') entries.push_back({code, item.substr(colon + 1)});
        }
        start = end + 1;
    }
    return entries;
}

const std::string& ctlParameter::MenuItemText(int32_t item) const {
    // Items are 1-based and index menuItems_ at item - 1.
    if (item < 1 || item > MenuItemCount()) com::Raise(com::errSubscript);
    return menuItems_[static_cast<size_t>(item - 1)];
}

void ctlParameter::MenuItemText(int32_t item, std::string text) {
    if (item < 1 || item > MenuItemCount()) com::Raise(com::errSubscript);
    menuItems_[static_cast<size_t>(item - 1)] = std::move(text);
}

// Kind 1 with a format: the formatted number; kinds 2 and 3: the value-list
// text of the value; kind 4: the set bits as "index:text"; kind 5: the label;
// otherwise the value's text, masked when the row has a password character.
std::string ctlParameter::DisplayText() const {
    switch (controlType_) {
        case kRowCommand: return labelText_;
        case kRowChosenForType10:
        case kRowValueList:
            // CLng of Empty would give 0, so the explicit Empty check keeps an empty value from
            // being looked up as code 0.
            if (com::IsNumeric(value_) && !value_.IsEmpty()) {
                const std::string text = TextOfCode(ParseValueList(valueList_), com::CLng(value_));
                // A code that has no entry falls through to the value's own (masked) text.
                if (!text.empty()) return text;
            }
            break;
        case kRowBitList: {
            if (value_.IsEmpty() || value_.IsNull()) return {};
            const auto entries = ParseValueList(valueList_);
            const std::string bits = com::CStr(value_);
            std::string out;
            int64_t index = 0;
            size_t start = 0;
            // The value is read as '|'-separated bits in index order; "0|1|1" against the list
            // "1:A" shows "1:A, 2".
            while (start <= bits.size()) {
                size_t end = bits.find('|', start);
                if (end == std::string::npos) end = bits.size();
                // Only an item that is exactly "1" counts as set.
                if (bits.compare(start, end - start, "1") == 0) {
                    if (!out.empty()) out += ", ";
                    out += std::to_string(index);
                    const std::string text = TextOfCode(entries, index);
                    if (!text.empty()) out += ":" + text;
                }
                ++index;
                start = end + 1;
            }
            return out;
        }
        default:
            if (!valueFormat_.empty() && value_.IsNumberType()) {
                try {
                    // A number that Format cannot render falls back to the plain text below.
                    return com::vb::Format(com::CDbl(value_), valueFormat_);
                } catch (const com::ComError&) {
                    // a format the formatter does not know shows the plain text
                }
            }
            break;
    }
    return value_.IsEmpty() || value_.IsNull() ? std::string() : Masked(com::CStr(value_));
}

std::string ctlParameter::Masked(const std::string& text) const {
    if (passwordChar_ == '\0') return text;
    std::string out;
    for (const char c : text) {
        // Continuation bytes are skipped, so each UTF-8 character gives one mask character, while
        // blanks stay blanks.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character
        out += c == ' ' ? ' ' : passwordChar_;
    }
    return out;
}

void ctlParameter::EventSink(const std::shared_ptr<IRowEvents>& sink) {
    // A different sink ends any running edit without OnEndEdit being sent to either sink.
    if (sink != sink_.lock()) editing_ = false;
    sink_ = sink;
}

void ctlParameter::StartEditIfIdle() {
    if (editing_) return;
    editing_ = true;
    // Recorded only when an edit begins, so UserCancel restores the value from before the first
    // change of that edit.
    valueAtStart_ = value_;
    if (auto sink = EventSink()) sink->OnStartEdit();
}

void ctlParameter::EndEdit(bool commit) {
    editing_ = false;
    if (auto sink = EventSink()) sink->OnEndEdit(commit);
}

// A pick from a list or of bits: the edit starts, takes the value, clicks and
// ends committed; when a handler raises, it ends uncommitted.
void ctlParameter::WholeEdit(const Variant& value) {
    const auto keep = Keep();
    StartEditIfIdle();
    // The value is stored before OnChange so that handlers read the new value.
    value_ = value;
    try {
        if (auto sink = EventSink()) sink->OnChange();
        if (auto sink = EventSink()) sink->OnClick();
    } catch (...) {
        // The pick raised: its edit ends without being committed.
        EndEdit(false);
        // The sink has already been told the edit ended uncommitted; the handler's error then
        // passes on to the caller.
        throw;
    }
    EndEdit(true);
}

bool ctlParameter::ValueListHas(int32_t code) const {
    for (const auto& e : ParseValueList(valueList_))
        if (e.code == code) return true;
    return false;
}

bool ctlParameter::UserType(const std::string& text) {
    // Only these two kinds take typed text; anything else returns false and leaves the value
    // unchanged.
    if (ReadOnly() || (controlType_ != kRowNotChosen && controlType_ != kRowPlain)) return false;
    const auto keep = Keep();
    StartEditIfIdle();
    // The typed text is always stored as a String, even when it reads as a number.
    value_ = Variant::Str(ShapeTypedText(text, valueMaxLength_, valueUpperCase_));
    if (auto sink = EventSink()) sink->OnChange();
    return true;
}

bool ctlParameter::UserCommit() {
    if (!editing_) return false;
    const auto keep = Keep();
    EndEdit(true);
    return true;
}

bool ctlParameter::UserCancel() {
    if (!editing_) return false;
    const auto keep = Keep();
    value_ = valueAtStart_;
    // Handlers see the restored value before the edit ends uncommitted.
    if (auto sink = EventSink()) sink->OnChange();
    EndEdit(false);
    return true;
}

bool ctlParameter::UserSelect(int32_t code) {
    if (ReadOnly() || (controlType_ != kRowChosenForType10 && controlType_ != kRowValueList)) return false;
    // A value-list row accepts only listed codes, while kRowChosenForType10 takes any code.
    if (controlType_ == kRowValueList && !ValueListHas(code)) return false;
    WholeEdit(Variant::Lng(code));
    return true;
}

bool ctlParameter::UserSetBits(const std::vector<int32_t>& indexes) {
    if (ReadOnly() || controlType_ != kRowBitList) return false;
    int32_t count = 0;
    for (int32_t i : indexes) {
        // A single index outside 0..255 rejects the whole call, and the value stays unchanged.
        if (i < 0 || i > 255) return false;
        count = std::max(count, i + 1);
    }
    // As many entries as the row shows now, more when a set bit lies beyond.
    const std::string shown = com::CStr(value_.IsEmpty() || value_.IsNull() ? Variant::Str("") : value_);
    const int32_t shownCount = shown.empty() ? 0 : static_cast<int32_t>(std::count(shown.begin(), shown.end(), '|')) + 1;
    count = std::max(count, shownCount);
    // Bits not named in `indexes` become "0": with the value "1|0|1" and indexes {1}, count
    // becomes 3 and the text becomes "0|1|0".
    std::vector<std::string> entries(static_cast<size_t>(count), "0");
    for (int32_t i : indexes) entries[static_cast<size_t>(i)] = "1";
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) text += (i ? "|" : "") + entries[i];
    WholeEdit(Variant::Str(text));
    return true;
}

// Every kind takes a click; a command row also while locked (its link then
// answers that the command runs), other rows only when not read-only.
bool ctlParameter::UserClick() {
    // An unbound row, or one whose site is not editable, takes no click of any kind.
    if (unbound_ || !siteEditable_) return false;
    if (controlType_ != kRowCommand && ReadOnly()) return false;
    const auto keep = Keep();
    if (auto sink = EventSink()) sink->OnClick();
    return true;
}

// keyCode is passed by reference so that a handler can change or clear the key; the result is true
// even without a sink.
bool ctlParameter::UserKey(int32_t& keyCode, int32_t shift) {
    const auto keep = Keep();
    if (auto sink = EventSink()) sink->OnKeyDown(keyCode, shift);
    return true;
}

bool ctlParameter::UserMenu(int32_t item) {
    if (item < 1 || item > MenuItemCount()) return false;
    const auto keep = Keep();
    if (auto sink = EventSink()) sink->OnMenuClick(item);
    return true;
}

void ctlParameter::FocusLost() {
    // Losing focus commits a running edit rather than cancelling it.
    if (editing_) EndEdit(true);
}

void ctlParameter::Describe(ui::Description& d) const {
    Control::Describe(d);
    d.kind = "row";
    if (ReadOnly()) d.flags.push_back("ro");
    if (editing_) d.flags.push_back("editing");
    const auto element = Bound();
    if (element) {
        d.Attr("@" + element->Name());
        d.Attr(ui::Quote(labelText_));
        d.Attr("=");
        d.Attr(ui::Quote(DisplayText()));
        if (!unitText_.empty()) d.Attr(ui::Quote(unitText_));
        d.Attr("icon=" + (statusIcon_ ? StatusIconKey() : std::string("none")));
        if (d.withTips) d.Attr("tip=" + ui::Quote(iconToolTip_));
    } else {
        d.Attr("tag=" + ui::Quote(parameterTag_));
        d.Attr("unbound");
    }
    d.Prop("tag", parameterTag_);
    d.Prop("bound", element ? element->Name() : std::string());
    d.Prop("label", labelText_);
    // Only a String value is masked here; numbers are reported as they are.
    d.Prop("value", passwordChar_ != '\0' && value_.IsString() ? Variant::Str(Masked(value_.StrRef())) : value_);
    d.Prop("display", DisplayText());
    d.Prop("unit", unitText_);
    d.Prop("icon", StatusIconKey());
    d.Prop("tip", iconToolTip_);
    d.Prop("readOnly", ReadOnly());
    d.Prop("controlType", controlType_);
    d.Prop("editing", editing_);
}

}  // namespace platform::ctl
