/*
 * Loads per-language text dictionaries from XML files in the XMLData folder and answers key
 * lookups and $(key) substitutions in the selected language. File::Load keeps a process-wide cache
 * of parsed files keyed by path, reused while some instance still holds the file and its size and
 * change time are unchanged. Each File indexes its languages lazily, under its own lock, into
 * sections and keyed entries. LoadDictionary selects the GUI registry's language or falls back to
 * the first one; lookups go through the selected index.
 */
#include "platform/rt/LanguageDictionary.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/com/Error.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmGuiRegistry.h"
#include "platform/rt/DtmPathInfo.h"
#include "platform/win/PathWalk.h"
#include "platform/xml/Dom.h"

namespace platform::rt {

namespace {

constexpr const char* kLanguageTag = "Language";
constexpr const char* kEntryTag = "entry";

// The lcid attribute of a language node; none when it is missing or no whole number.
std::optional<int32_t> LcidOf(const xml::Element& language) {
    const Variant attr = language.GetAttribute("lcid");
    double value = 0;
    if (!attr.IsString() || !com::ParseNumber(attr.StrRef(), value)) return std::nullopt;
    // Fractional or out-of-range values such as 1033.5 are rejected rather than truncated.
    if (value != std::floor(value) || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::vector<P<xml::Element>> Languages(const xml::Document& document) {
    std::vector<P<xml::Element>> languages;
    if (const auto root = document.DocumentElement()) {
        for (auto& child : root->ChildElements())
            if (child->Name() == kLanguageTag) languages.push_back(std::move(child));
    }
    return languages;
}

// The first language with exactly `lcid`, else the first with its primary language.
P<xml::Element> FindLanguage(const std::vector<P<xml::Element>>& languages, int32_t lcid) {
    P<xml::Element> samePrimary;
    for (const auto& language : languages) {
        const auto own = LcidOf(*language);
        if (!own) continue;
        if (*own == lcid) return language;
        // The primary language is lcid % 1024. For example, 2055 % 1024 and 1031 % 1024 are both
        // 7, so a request for 2055 falls back to the first 1031 entry when no exact match exists.
        if (!samePrimary && *own % 1024 == lcid % 1024) samePrimary = language;
    }
    return samePrimary;
}

// Text with & < > " ' escaped, for insertion into XML text or attribute values.
void AppendEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
}

}  // namespace

// A parsed dictionary file and what was found in it, shared by the instances
// that load it. The document is never changed; the language look-ups and
// indexes are added under the lock as they are first asked for.
class LanguageDictionary::File {
public:
    // languages_ is built from document_ in the initializer, which works because document_ is
    // declared first.
    explicit File(P<xml::Document> document) : document_(std::move(document)), languages_(Languages(*document_)) {}

    const P<xml::Document>& Document() const { return document_; }
    bool Empty() const { return languages_.empty(); }

    // The language `lcid` selects (FindLanguage), or null when none does.
    std::shared_ptr<const LanguageIndex> Language(int32_t lcid) const {
        const std::lock_guard lock(mutex_);
        // Misses are cached as well: a null result is stored, so the search runs once per lcid.
        const auto [it, added] = byLcid_.try_emplace(lcid);
        if (added) it->second = IndexLocked(FindLanguage(languages_, lcid));
        return it->second;
    }
    // The first language.
    std::shared_ptr<const LanguageIndex> FirstLanguage() const {
        const std::lock_guard lock(mutex_);
        // front() needs at least one language, and Load never returns a File that has none.
        return IndexLocked(languages_.front());
    }

    // The file at `path` as parsed before, while some instance still holds it
    // and the file is unchanged; else parsed now. Null when it cannot be read
    // or holds no language.
    static std::shared_ptr<const File> Load(const std::string& path) {
        // Walked as the file is read: a held folder is the one held.
        struct stat st {};
        // When the file's status cannot be read, null is returned without touching the cache.
        if (!win::StatusOf(path, st)) return nullptr;
        const auto size = static_cast<std::uintmax_t>(st.st_size);
        const Changed changed{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
        static std::mutex cacheMutex;
        static std::unordered_map<std::string, Cached> cache;
        // One lock spans the check, the parse and the store, so two instances loading the same
        // path never parse it twice at the same time.
        const std::lock_guard lock(cacheMutex);
        auto& cached = cache[path];
        // Files are held weakly: once no instance keeps a File, the next load parses it again even
        // if it is unchanged.
        if (auto file = cached.file.lock(); file && cached.size == size && cached.changed == changed) return file;
        auto document = std::make_shared<xml::Document>();
        // A failed parse, or a file with no language, leaves the earlier cache entry as it was.
        if (!document->Load(path)) return nullptr;
        auto file = std::make_shared<const File>(std::move(document));
        if (file->Empty()) return nullptr;
        cached = {file, size, changed};
        return file;
    }

private:
    using Changed = std::pair<time_t, long>;  // the file's time of change
    struct Cached {
        std::weak_ptr<const File> file;
        std::uintmax_t size = 0;
        Changed changed;
    };

    std::shared_ptr<const LanguageIndex> IndexLocked(const P<xml::Element>& language) const {
        if (!language) return nullptr;
        // Indexes are keyed by element address, so two lcids that select the same language share
        // one index.
        const auto [it, added] = indexes_.try_emplace(language.get());
        if (added) it->second = BuildIndex(*language);
        return it->second;
    }

    static std::shared_ptr<const LanguageIndex> BuildIndex(const xml::Element& language) {
        auto index = std::make_shared<LanguageIndex>();
        index->lcid = LcidOf(language).value_or(0);
        for (auto& node : language.ChildElements()) {
            Section section;
            for (auto& entry : node->ChildElements()) {
                if (entry->Name() != kEntryTag) continue;
                const Variant key = entry->GetAttribute("key");
                // try_emplace keeps the first entry for a duplicate key, and entries without a
                // string key are skipped.
                if (key.IsString()) section.entries.try_emplace(key.StrRef(), std::move(entry));
            }
            section.node = std::move(node);
            const std::string sectionName = section.node->Name();
            // The name is read through section.node because node was just moved from; a duplicate
            // section name keeps the first section.
            index->sections.try_emplace(sectionName, std::move(section));
        }
        return index;
    }

    const P<xml::Document> document_;
    const std::vector<P<xml::Element>> languages_;
    mutable std::mutex mutex_;
    mutable std::unordered_map<int32_t, std::shared_ptr<const LanguageIndex>> byLcid_;
    mutable std::unordered_map<const xml::Element*, std::shared_ptr<const LanguageIndex>> indexes_;
};

bool LanguageDictionary::LoadDictionary(const P<DTMContext>& ctx, const std::string& name) {
    const auto& context = com::Deref(ctx);
    auto file = File::Load(com::Deref(context.PathInfo()).XmlDataPath() + name + ".xml");
    if (!file) return false;

    const auto registry = context.GuiRegistry();
    // Without a registry, 0 is asked for; when nothing matches, the first language is used.
    const int32_t wanted = registry ? registry->LanguageId() : 0;
    auto language = file->Language(wanted);
    if (!language) language = file->FirstLanguage();
    // Members change only on success, so a failed load keeps the previous file and language.
    file_ = std::move(file);
    language_ = std::move(language);
    return true;
}

P<xml::Document> LanguageDictionary::DictionaryDocument() const { return file_ ? file_->Document() : nullptr; }

int32_t LanguageDictionary::SelectedLcid() const { return language_ ? language_->lcid : 0; }

// Uses the same exact-or-primary match as SelectLanguage, so a language counts as present when
// only its primary language is.
bool LanguageDictionary::HasLanguage(int32_t lcid) const { return file_ && file_->Language(lcid) != nullptr; }

bool LanguageDictionary::SelectLanguage(int32_t lcid, int32_t flag) {
    if (!file_) return false;
    auto language = file_->Language(lcid);
    if (!language) return false;
    // The flag is stored only when the selection succeeds.
    flag_ = flag;
    language_ = std::move(language);
    return true;
}

std::string LanguageDictionary::Translate(const std::string& document, const P<DTMContext>&,
                                          const std::string& section, const std::string& field) {
    const auto node = SectionNode(section);
    // Without that section the document comes back unchanged; substituted text is XML-escaped
    // because the result is XML.
    return node ? ExpandReferences(document, node, field, true) : document;
}

std::string LanguageDictionary::ExpandReferences(const std::string& text, const P<xml::Element>& section,
                                                 const std::string& field, bool xmlEscape) const {
    size_t open = text.find("$(");
    // With no reference at all, the text is returned without building a copy.
    if (open == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;  // start of the part of `text` not yet copied
    for (; open != std::string::npos; open = text.find("$(", pos)) {
        const size_t close = text.find(')', open + 2);
        // An unclosed "$(" stops substitution, and the rest is copied as written.
        if (close == std::string::npos) break;
        // The first ')' ends the key, so keys cannot contain ')'.
        const Variant found = LookupText(section, text.substr(open + 2, close - open - 2), field);
        out.append(text, pos, open - pos);
        // Unknown references stay as written. For example, with k's text "<", "a $(k) $(x)"
        // becomes "a &lt; $(x)" when x has no entry.
        if (!found.IsString()) out.append(text, open, close + 1 - open);
        else if (xmlEscape) AppendEscaped(out, found.StrRef());
        else out += found.StrRef();
        pos = close + 1;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

Variant LanguageDictionary::LookupText(const std::string& section, const std::string& key,
                                       const std::string& field) const {
    const auto node = SectionNode(section);
    return node ? LookupText(node, key, field) : Variant();
}

Variant LanguageDictionary::LookupText(const P<xml::Element>& section, const std::string& key,
                                       const std::string& field) const {
    const auto entry = KeyNode(section, key);
    if (!entry) return {};
    Variant text = entry->GetAttribute(field);
    // A missing or non-string attribute gives Empty, which ExpandReferences treats as not found.
    return text.IsString() ? text : Variant();
}

P<xml::Element> LanguageDictionary::SectionNode(const std::string& name) const {
    if (!language_) return nullptr;
    const auto it = language_->sections.find(name);
    return it == language_->sections.end() ? nullptr : it->second.node;
}

const LanguageDictionary::Section* LanguageDictionary::IndexOf(const P<xml::Element>& section) const {
    if (!language_) return nullptr;
    const auto it = language_->sections.find(section->Name());
    // A matching name is not enough: a same-named section from another language fails the
    // IsSameNode check and is searched in place.
    if (it != language_->sections.end() && it->second.node->IsSameNode(section)) return &it->second;
    return nullptr;
}

P<xml::Element> LanguageDictionary::KeyNode(const P<xml::Element>& section, const std::string& key) const {
    const auto& node = com::Deref(section);
    if (const auto* index = IndexOf(section)) {
        const auto it = index->entries.find(key);
        return it == index->entries.end() ? nullptr : it->second;
    }
    // A section of a language that is no longer selected: searched in place.
    for (auto& entry : node.ChildElements()) {
        if (entry->Name() != kEntryTag) continue;
        const Variant own = entry->GetAttribute("key");
        // Returns the first matching entry, as the index does, since it keeps the first key with
        // try_emplace.
        if (own.IsString() && own.StrRef() == key) return entry;
    }
    return nullptr;
}

}  // namespace platform::rt
