/*
 * Keeps named values in insertion order. Names are looked up without regard to ASCII case, through
 * an index from the lowered name to the entry's position. A write equal to its default removes the
 * entry instead of storing it. The text form is one tab-separated line per entry: escaped name,
 * variant type code, value. An entry that cannot be decoded is kept as unreadable; reading it
 * raises a type mismatch, and saving it writes "?". FromText notes names that appear more than
 * once; the last value wins, at the first one's position.
 */
#include "platform/com/PropertyBag.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "platform/com/PropertyBagText.h"
#include "platform/com/TextCoding.h"
#include "platform/win/FileReplace.h"
#include "platform/win/Files.h"

namespace platform::com {

namespace {

std::string LowerAscii(std::string s) {
    for (char& c : s) {
        // Only ASCII letters are lowered; other bytes must match exactly.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

bool ReadVarType(std::string_view field, int32_t& out) {
    int32_t value = 0;
    const auto r = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must parse: "5" gives 5, while "5x", "" or an out-of-range number fail and
    // leave out unchanged.
    if (field.empty() || r.ec != std::errc() || r.ptr != field.data() + field.size()) return false;
    out = value;
    return true;
}

}  // namespace

const PropertyBag::Entry* PropertyBag::Find(const std::string& name) const {
    const auto it = index_.find(LowerAscii(name));
    // The pointer is into entries_, so a later Put or Remove can make it dangle.
    return it == index_.end() ? nullptr : &entries_[it->second];
}

void PropertyBag::Put(const std::string& name, Variant value, bool readable) {
    std::string key = LowerAscii(name);
    const auto it = index_.find(key);
    if (it != index_.end()) {
        Entry& entry = entries_[it->second];
        // An existing entry keeps its first spelling and its position; only the value and
        // readability change.
        entry.value = std::move(value);
        entry.readable = readable;
        return;
    }
    // A new entry's index is its position at the end of entries_.
    index_.emplace(std::move(key), entries_.size());
    entries_.push_back(Entry{name, std::move(value), readable});
}

Variant PropertyBag::ReadProperty(const std::string& name, const Variant& deflt) const {
    const Entry* entry = Find(name);
    if (!entry) return deflt;
    // An unreadable entry that is present raises, rather than giving the default.
    if (!entry->readable) Raise(errTypeMismatch);
    return entry->value;
}

void PropertyBag::WriteProperty(const std::string& name, const Variant& v, const Variant& deflt) {
    // A Missing default means there is none, so the value is always stored. An identical value is
    // removed, so reading it back yields that default.
    if (!deflt.IsMissing() && Identical(v, deflt)) {
        Remove(name);
        return;
    }
    // Raised before Put, so a value that cannot be stored leaves the bag unchanged.
    if (!bagtext::IsStorable(v)) Raise(errTypeMismatch);
    Put(name, v, true);
}

bool PropertyBag::Contains(const std::string& name) const { return Find(name) != nullptr; }

std::vector<std::string> PropertyBag::Names() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const Entry& entry : entries_) names.push_back(entry.name);
    return names;
}

void PropertyBag::Remove(const std::string& name) {
    const auto it = index_.find(LowerAscii(name));
    if (it == index_.end()) return;
    const size_t position = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    for (auto& [key, index] : index_) {
        // Erasing shifts later entries down one. For example, removing position 1 of 3 moves the
        // entry at 2 to 1.
        if (index > position) --index;
    }
}

std::string PropertyBag::ToText() const {
    std::string text;
    for (const Entry& entry : entries_) {
        text += bagtext::Escape(entry.name);
        text += '\t';
        if (entry.readable) {
            text += std::to_string(entry.value.VarTypeCode());
            text += '\t';
            bagtext::AppendValue(text, entry.value);
        } else {
            text += "?\t";  // stays unreadable when read back
        }
        text += '\n';
    }
    return text;
}

PropertyBag PropertyBag::FromText(const std::string& whole) {
    PropertyBag bag;
    // An editor may have put a byte order mark before the text, and left its
    // last line without the line feed: that line is an entry all the same.
    const std::string_view text = WithoutByteOrderMark(whole);
    size_t start = 0;
    while (start < text.size()) {
        // Without a further line feed, the line runs to the end of the text.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;

        const size_t nameEnd = line.find('\t');
        std::string name;
        // A line without a tab, or with a name that fails to unescape, is skipped entirely.
        if (nameEnd == std::string_view::npos || !bagtext::Unescape(line.substr(0, nameEnd), name)) continue;

        Variant value;
        bool readable = false;
        const std::string_view rest = line.substr(nameEnd + 1);
        const size_t typeEnd = rest.find('\t');
        int32_t varType = 0;
        // A missing or bad type, such as the saved "?", or a value that fails to decode, leaves
        // the entry unreadable but present.
        if (typeEnd != std::string_view::npos && ReadVarType(rest.substr(0, typeEnd), varType)) {
            readable = bagtext::DecodeValue(varType, rest.substr(typeEnd + 1), value);
        }
        // Each repeated name is noted once, in the spelling first stored. Put then overwrites the
        // value, so the last line wins.
        if (const Entry* earlier = bag.Find(name);
            earlier && std::find(bag.repeated_.begin(), bag.repeated_.end(), earlier->name) == bag.repeated_.end())
            bag.repeated_.push_back(earlier->name);
        bag.Put(name, readable ? std::move(value) : Variant(), readable);
    }
    return bag;
}

bool PropertyBag::SaveToFile(const std::string& path, std::string* why, const win::ReplaceCheck& check) const {
    return win::ReplaceFileContent(path, ToText(), why, check);
}

PropertyBag PropertyBag::LoadFromFile(const std::string& path) {
    std::string bytes, why;
    // Any read failure is raised as errFileNotFound, with the path and the reason.
    if (!win::ReadFileBytes(path, bytes, &why)) Raise(errFileNotFound, path + ": " + why);
    return FromText(bytes);
}

}  // namespace platform::com
