/*
 * Keeps the open pages of one DTM instance as weak entries keyed by invoke id, with ids matched
 * regardless of case, and sends notices out to them. RegisterGUI and UnregisterGUI maintain the
 * entry list. Every broadcast goes through ForEachPage, which walks a copy of the list so that a
 * page may register or unregister from inside a call. A language change is checked against the
 * instance's dictionary and reaches the data model before the pages. Focus, lock and close state
 * are plain fields that callers read.
 */
#include "platform/rt/DtmGuiRegistry.h"

#include <algorithm>
#include <utility>

#include "platform/app/ErrorSink.h"
#include "platform/com/Error.h"
#include "platform/com/VbText.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/IPrivateDataModel.h"
#include "platform/rt/IPrivateGUI.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/LanguageDictionary.h"

namespace platform::rt {

namespace {

// vbTextCompare ignores case, so "Page1" and "PAGE1" name the same entry in every lookup here.
bool SameId(const std::string& a, const std::string& b) {
    return com::vb::StrComp(a, b, com::vb::vbTextCompare) == 0;
}

}  // namespace

template <class F>
bool DtmGuiRegistry::ForEachPage(bool topLevelOnly, const char* where, F&& call) {
    if (entries_.empty()) return true;  // no page open: no snapshot to take
    // A page's call may register or unregister pages, and that would invalidate iterators into the
    // live vector; the copy stays fixed for the whole pass.
    const std::vector<Entry> snapshot = entries_;
    bool allTrue = true;
    for (const auto& entry : snapshot) {
        if (topLevelOnly && !entry.topLevel) continue;
        auto gui = entry.gui.lock();
        // The raw-pointer check against the current entries skips a page that was unregistered
        // earlier in this pass, even though the snapshot still keeps it alive.
        if (!gui || !IsRegistered(gui.get())) continue;
        try {
            if (!call(*gui)) allTrue = false;
        } catch (...) {
            app::ErrorSink::Instance().RecordCurrentException(where);
            allTrue = false;
        }
    }
    return allTrue;
}

bool DtmGuiRegistry::IsRegistered(const IPrivateGUI* gui) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [gui](const Entry& e) { return e.key == gui; });
}

void DtmGuiRegistry::RegisterGUI(const std::string& invokeId, const P<IPrivateGUI>& gui,
                                 bool topLevel) {
    // Runs before the entry is built, so a null page leaves the list unchanged.
    com::Deref(gui);
    // key keeps the raw address, so IsRegistered can still match the entry after the weak pointer
    // has expired.
    Entry entry{invokeId, gui, gui.get(), topLevel};
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return SameId(e.invokeId, invokeId); });
    // Replacing the entry in place keeps its position in the list, and so its place in broadcast
    // order.
    if (it != entries_.end())
        *it = std::move(entry);
    else
        entries_.push_back(std::move(entry));
}

void DtmGuiRegistry::UnregisterGUI(const std::string& invokeId) {
    std::erase_if(entries_, [&](const Entry& e) { return SameId(e.invokeId, invokeId); });
}

int32_t DtmGuiRegistry::OpenGuis() const {
    return static_cast<int32_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
        // Pages that have gone but are still registered are not counted; their entries stay until
        // UnregisterGUI.
        return e.topLevel && !e.gui.expired();
    }));
}

bool DtmGuiRegistry::AnyGuiOpen() const { return OpenGuis() > 0; }

bool DtmGuiRegistry::CloseAllGuis() {
    // exchange lets a nested call see closingAll_ already set. Only the outermost call clears it,
    // so ClosingAll stays true until that first call returns.
    const bool outermost = !std::exchange(closingAll_, true);
    const bool closed = ForEachPage(true, "IPrivateGUI.CloseGUI", [](IPrivateGUI& gui) { return gui.CloseGUI(); });
    if (outermost) closingAll_ = false;
    return closed;
}

bool DtmGuiRegistry::AllGuisMayClose() {
    return ForEachPage(false, "IPrivateGUI.MayCloseGUI", [](const IPrivateGUI& gui) { return gui.MayCloseGUI(); });
}

P<com::Object> DtmGuiRegistry::FindGui(const std::string& invokeId) const {
    if (invokeId.empty()) return nullptr;
    for (const auto& entry : entries_)
        if (SameId(entry.invokeId, invokeId))
            if (auto gui = entry.gui.lock()) return gui;
    return nullptr;
}

void DtmGuiRegistry::NotifyPagesParameterChanged(const P<IPrivateDataElement>& element) {
    ForEachPage(false, "IPrivateGUI.ParameterChanged", [&](IPrivateGUI& gui) {
        gui.ParameterChanged(element);
        return true;
    });
}

void DtmGuiRegistry::NotifyParameterSetChanged() {
    ForEachPage(false, "IPrivateGUI.ParameterSetChanged", [](IPrivateGUI& gui) {
        gui.ParameterSetChanged();
        return true;
    });
}

void DtmGuiRegistry::FlushInput() {
    ForEachPage(false, "IPrivateGUI.ValidateParameters", [](IPrivateGUI& gui) {
        gui.ValidateParameters();
        return true;
    });
}

void DtmGuiRegistry::LanguageId(int32_t lcid) {
    constexpr int32_t kMaxLcid = 0xFFFF;
    // For example, 1031 passes this check, while 0, -5 and 70000 return with nothing changed.
    if (lcid <= 0 || lcid > kMaxLcid) return;
    auto ctx = context_.lock();
    if (!ctx || !ctx->Dictionary()->HasLanguage(lcid)) return;
    languageId_ = lcid;
    // The stored id is updated before the model and the pages are told, so a page that reads
    // LanguageId during SetLanguage sees the new value.
    if (auto model = ctx->Parameters()->DataModel()) model->SetLanguage(ctx, lcid);
    ForEachPage(false, "IPrivateGUI.SetLanguage", [lcid](IPrivateGUI& gui) {
        gui.SetLanguage(lcid);
        return true;
    });
}

void DtmGuiRegistry::LockState(bool locked) {
    lockState_ = locked;
    ForEachPage(false, "IPrivateGUI.LockStateChanged", [locked](IPrivateGUI& gui) {
        gui.LockStateChanged(locked);
        return true;
    });
}

void DtmGuiRegistry::GUIGotFocus(const std::string& invokeId) { focusedGui_ = invokeId; }

// Only the page that holds the focus can clear it. A late lost-focus notice from another page
// leaves the current one recorded.
void DtmGuiRegistry::GUILostFocus(const std::string& invokeId) {
    if (SameId(focusedGui_, invokeId)) focusedGui_.clear();
}

}  // namespace platform::rt
