// The display rules of a parameter link: status picture and tool tip, the
// row's lock, and the status flags recomputed for a value.
#include "model/elements/clsDataElement.h"
#include "model/elements/clsDataModel.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"
#include "pages/framework/clsParamLink.h"
#include "platform/com/Error.h"
#include "platform/com/VbText.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/TransactionDocuments.h"
#include "platform/rt/TransactionResult.h"
#include "platform/ui/Picture.h"

namespace dtm {

using platform::P;
using platform::Variant;
namespace com = platform::com;
namespace ctl = platform::ctl;
namespace rt = platform::rt;

namespace {

// The unit code treated as unknown; bounds are not converted when either unit has it.
constexpr int32_t kUnitUnknown = 1998;

// One status rule: the flag bits that select it, the picture's key in the image collection and its
// tool tip's dictionary key.
struct IconRule {
    int32_t mask;
    const char* picture;
    const char* tipKey;
};
// Rules 1 to 6 of the status picture: the first flag mask that matches.
constexpr IconRule kFlagRules[] = {
    {0xF0000, "CommErr", "paramicon_CommErr"},   {0xF00000, "AnyErr", "paramicon_AnyErr"},
    {0x4000, "RangeErr", "paramicon_RangeErr"},  {0xF000, "InputErr", "paramicon_InputErr"},
    {0x8, "Needed", "paramicon_Needed"},         {0x4, "Changed", "paramicon_Changed"},
};
constexpr int32_t kFlagDynamic = 0x2;
constexpr int32_t kFlagLocked = 0x1;
// The bits UpdateParamFlags drops before adding newly calculated flags; other bits, such as the
// locked and dynamic bits, carry over.
constexpr int32_t kFlagsRecomputed = 0xF004;

// The element's last request was not sent because the runtime held it back, for a reason it gave.
bool HeldBackByTheDtm(const clsDataElement& element) {
    return (element.StatusFlags() & rt::kTransportMask) == rt::kTransportNotBuilt &&
           element.HeldBackReason != rt::TransactionResult::HeldBack::No;
}

}  // namespace

// Returns null when there is no image collection or when the item is not a picture.
P<platform::ui::Picture> clsParamLink::PictureOf(const std::string& key) const {
    if (!m_Images) return nullptr;
    return std::dynamic_pointer_cast<platform::ui::Picture>(m_Images->Item(key).ObjRef());
}

std::string clsParamLink::RangeToolTip() const {
    const clsDataElement& element = Element();
    std::string tip = GetDictText("paramicon_RangeErr");
    const int32_t from = element.nInitUnit, to = element.nTransientUnit;
    P<clsPROFIBUSProfil3Units> units;
    // Bounds are converted only when the initial and current units differ and both are known; with
    // equal units they show as stored.
    if (from != to && from != kUnitUnknown && to != kUnitUnknown)
        if (auto model = std::dynamic_pointer_cast<clsDataModel>(Context()->Parameters()->DataModel()))
            units = model->PROFIBUSProfil3Units();
    auto shown = [&](const Variant& v) {
        if (units && !v.IsEmpty()) return com::CStr(Variant::Dbl(units->CalculateUnitValue(com::CDbl(v), from, to)));
        return com::CStr(v);
    };
    Variant min, max;
    // GetRange is called with 0, 1, 2 and so on until it returns false, and each range appends ",
    // min..max" to the tip.
    for (int32_t i = 0; element.GetRange(i, min, max); ++i) tip += ", " + shown(min) + ".." + shown(max);
    return tip;
}

void clsParamLink::UpdateStatusIcon() {
    // A refusal from the last commit outranks every flag until the next input clears it.
    if (!m_Refusal.empty()) {
        m_ParamCtl->IconToolTip(m_Refusal);
        m_ParamCtl->StatusIcon(PictureOf("InputErr"));
        return;
    }
    const clsDataElement& element = Element();
    const int32_t flags = element.StatusFlags();
    std::string key, tip;
    // The first matching rule wins, so flags 0x4004 pick RangeErr rather than Changed, and a
    // communication error hides a range error.
    for (const auto& rule : kFlagRules) {
        if ((flags & rule.mask) == 0) continue;
        key = rule.picture;
        if (rule.mask == 0xF0000 && HeldBackByTheDtm(element))
            tip = com::vb::Replace(GetDictText("paramicon_HeldBack"), "%1", rt::HeldBackText(element.HeldBackReason));
        else if (rule.mask == 0xF00000 && !element.CmdErr.empty())
            tip = element.CmdErr;
        else if (rule.mask == 0x4000)
            tip = RangeToolTip();
        else
            tip = GetDictText(rule.tipKey);
        break;
    }
    if (key.empty()) {
        const bool noDevice = !element.DeviceValueKnown(), noStored = element.PersistentValue.IsEmpty();
        if (flags & kFlagDynamic) {
            // The dynamic picture alternates between Dynamic1 and Dynamic2 on each call, by
            // comparing the current icon with the Dynamic1 picture.
            const bool showsFirst = m_ParamCtl->StatusIcon() && m_ParamCtl->StatusIcon() == PictureOf("Dynamic1");
            key = showsFirst ? "Dynamic2" : "Dynamic1";
            tip = GetDictText("paramicon_Dynamic");
        } else if (element.ParamOptional()) {
            key = "OptionalParam";
            tip = GetDictText("paramicon_Optional");
        } else if (element.RequiredUserLevel > Context()->UserLevel()) {
            key = "Locked";
            tip = GetDictText("paramicon_Locked");
        } else if (m_ParamCtl->ControlType() == ctl::kRowCommand) {
            // no picture, no tip
        } else if (noDevice && noStored) {
            key = "Initial";
            tip = GetDictText("paramicon_Initial");
        } else if (element.KeptOnline(Context())) {
            // Read from the device (or written to it), and stored as it is too where it is stored.
            key = "OnlineValue";
            tip = GetDictText("paramicon_OnlineValue");
        } else {
            key = "SavedValue";
            tip = GetDictText("paramicon_Saved");
        }
    }
    m_ParamCtl->IconToolTip(tip);
    // With no key, as for a command row without flags, the Blank picture is shown.
    m_ParamCtl->StatusIcon(PictureOf(key.empty() ? "Blank" : key));
}

void clsParamLink::UpdateLockState() {
    // A row locked by design is never unlocked or locked again here.
    if (m_bLockedByDesign) return;
    const clsDataElement& element = Element();
    // Locked while this link's command runs, when the user level is below the element's
    // requirement, or when the element carries the locked flag.
    m_ParamCtl->Locked(!m_CmdInvokeId.empty() || element.RequiredUserLevel > Context()->UserLevel() ||
                       (element.StatusFlags() & kFlagLocked) != 0);
}

int32_t clsParamLink::UpdateParamFlags(const Variant& value) const {
    const clsDataElement& element = Element();
    int32_t result = element.StatusFlags() & ~kFlagsRecomputed;
    // Value type 0 keeps its flags minus the recomputed bits; a command row gets error flags but
    // no status flags.
    if (element.ValueType != 0) {
        const auto ctx = Context();
        result |= element.CalcParamErrorFlags(ctx, value);
        if (m_ParamCtl->ControlType() != ctl::kRowCommand) result |= element.CalcParamStatusFlags(ctx, value);
    }
    return result;
}

}  // namespace dtm
