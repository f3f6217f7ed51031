/*
 * Connects the page's own controls to private navigation by choosing the name the page answers
 * under and passing searches, parameter lookups and path showing to the Nav helpers. OwnName and
 * ShownName choose the class name or the caller's name by the page's form. ShowControl matches the
 * path head, lets a subclass select a tab, then searches the children.
 */
#include "pages/framework/NavigablePage.h"

#include "pages/framework/Navigation.h"

namespace dtm {

using platform::P;
namespace com = platform::com;

std::string NavigablePage::OwnName(const std::string& ctlName) const {
    return form_ == NavForm::OwnName ? Traits().className : ctlName;
}

std::string NavigablePage::ShownName(const std::string& ctlName) const {
    return form_ == NavForm::ShownOwnName ? Traits().className : OwnName(ctlName);
}

// With an empty caller name, the reference form gives "" and both own-name forms give the class
// name.
std::string NavigablePage::PendingPathHead() const { return ShownName(""); }

void NavigablePage::InitControl(const platform::Variant& /*data*/) { NavInitControls(Controls()); }

P<com::Collection> NavigablePage::FindParameters(const std::string& parTag, const std::string& ctlName) {
    return NavFindParameters(OwnName(ctlName), parTag, Controls());
}

P<com::Collection> NavigablePage::GetDictKeys(const std::string& ctlName) {
    return NavGetDictKeys(OwnName(ctlName), std::string(Traits().className) + "_", Controls());
}

bool NavigablePage::ShowControl(const std::string& controlPfad, const std::string& ctlName) {
    // Cleared at the start so a refusal from an earlier call cannot turn this call's answer false.
    pathRefused_ = false;
    std::string path = controlPfad;
    const auto ctx = form_ == NavForm::NoContext ? nullptr : GetContext();
    if (!NavMatchPath(ctx, ShownName(ctlName), path)) return false;
    SelectTabForPath(NavPathHead(path), NavPathTail(path));
    const bool shown = NavShowChild(path, Controls(), shown_);
    return shown && !pathRefused_;
}

P<com::Collection> NavigablePage::GetParameters(const std::string& /*ctlName*/) { return NavGetParameters(Controls()); }

}  // namespace dtm
