/*
 * Works out what follows when one element of the parameter collection changes. HandleDataChange
 * first asks ExcludedBySelector whether the element's function block is off the bus; if it is,
 * only device unit values are followed, and only for changes from the device. Otherwise it runs
 * the block's change handlers, the tag copy, the block's refresh procedures, the slave parameter
 * set handling and the handing on of error bits, in that order. Each step works on the same
 * Parameters taken from the context. The NestingLevel reaches only SyncTag and OnBusParamChanged.
 * The model pointer may be null, in which case it is looked up from the parameters.
 */
#include "model/build/ChangeDispatch.h"

#include <string_view>

#include "blocks/DataModel_ManuSpec.h"
#include "blocks/DataModel_ManuSpec_PB.h"
#include "blocks/DataModel_P3_FB_AI.h"
#include "blocks/DataModel_P3_FB_TOT.h"
#include "blocks/DataModel_P3_PB.h"
#include "blocks/DataModel_P3_TB_Coriolis.h"
#include "core/services/ProjectHelpers.h"
#include "core/channels/SlaveBusParamSet.h"
#include "model/elements/DataModelHelpers.h"
#include "model/elements/clsDataElement.h"
#include "model/elements/clsDataModel.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"

namespace dtm {

using platform::Variant;

// Elements in slots 0 to 4 and elements outside AI and TOT blocks are never excluded. Example: an
// AI element in slot 6 is excluded while the selector's transient value compares equal to 0; the
// same element in slot 3 never is.
bool ExcludedBySelector(const clsDataElement& element, platform::rt::Parameters& parameters,
                        const clsDataModel* model) {
    if (element.Slot <= 4) return false;
    if (element.BlockType != pbfFunctionAIBlock && element.BlockType != pbfFunctionTOTBlock) return false;
    // If IdentNumberSelector gives no element, the selector is found by its path instead.
    const auto& resolved = (model ? *model : DataModelOf(parameters)).IdentNumberSelector();
    // The collection holds the element: its value outlives a looked-up reference.
    const auto& value =
        resolved ? resolved->TransientValue : ElementAt(parameters, kIdentNumberSelectorPath)->TransientValue;
    return platform::com::CompareTo(value, 0) == platform::com::Cmp::Equal;
}

namespace {

// Only these status-flag bits are replaced in a member; its other flags stay as they were.
constexpr int32_t kCommErrorBits = 0xF0000;

// The physical block's handlers take the parameters, while the other handlers take the block
// number and the context. The standard handler runs before the manufacturer-specific one, and
// other block types get no handler.
void CallBlockHandlers(const std::shared_ptr<clsDataElement>& element,
                       const std::shared_ptr<platform::rt::DTMContext>& ctx, platform::rt::Parameters& parameters) {
    const int16_t n = element->BlockNumber;
    switch (element->BlockType) {
    case pbfPhysicalBlock:
        OnPBParameterChanged(element, parameters);
        ManuSpecPBChanged(element, parameters);
        break;
    case pbfTransducerBlock:
        OnTBUnitChanged(n, element, ctx);
        ManuSpecTBChanged(n, element, ctx);
        break;
    case pbfFunctionAIBlock:
        OnAIParameterChanged(n, element, ctx);
        break;
    case pbfFunctionTOTBlock:
        OnTOTUnitChanged(n, element, ctx);
        ManuSpecTOTChanged(n, element, ctx);
        break;
    default:
        break;
    }
}

// All three copies must match; a difference in the persistent value alone is enough to count as a
// change.
bool SameValues(const clsDataElement& a, const clsDataElement& b) {
    return IsSameValue(a.DeviceValue, b.DeviceValue) && IsSameValue(a.TransientValue, b.TransientValue) &&
           IsSameValue(a.PersistentValue, b.PersistentValue);
}

void CopyValues(const clsDataElement& from, clsDataElement& to) {
    to.DeviceValue = from.DeviceValue;
    to.TransientValue = from.TransientValue;
    to.PersistentValue = from.PersistentValue;
}

// "~/Tag" and "PHYS/TAG_DESC" hold the same tag; the copy runs only for the
// change that started the chain, so the copy's own notice ends there. A target
// that already holds the three values is neither written nor notified.
void SyncTag(const std::shared_ptr<clsDataElement>& element, platform::rt::Parameters& parameters,
             int32_t nestingLevel) {
    // Notices sent while a change is handled come in at a level above 1, so they stop here.
    if (nestingLevel != 1) return;
    const char* target = nullptr;
    using namespace std::string_view_literals;
    const std::string_view name = element->Name;
    if (name == "~/Tag"sv) {
        // While an update is in progress, only the direction from PHYS/TAG_DESC to "~/Tag" is
        // copied.
        if (parameters.UpdateInProgress()) return;
        target = "PHYS/TAG_DESC";
    } else if (name == "PHYS/TAG_DESC"sv) {
        target = "~/Tag";
    } else {
        return;
    }
    auto other = ElementAt(parameters, target);
    if (SameValues(*element, *other)) return;
    CopyValues(*element, *other);
    parameters.NotifyChange(other, "");
}

// A record header hands its communication-error bits, and why the runtime held
// its request back, to its members, except to members that are both uploaded
// and downloaded on their own.
void HandOnErrorBits(const clsDataElement& header, platform::rt::Parameters& parameters) {
    const std::string& path = header.Name;
    // Only names ending in '/' are record headers; every other element returns here at once.
    if (path.empty() || path.back() != '/') return;
    const int32_t bits = header.StatusFlags() & kCommErrorBits;
    const auto members = parameters.Members(path);
    for (const auto& item : *members) {
        auto member = std::static_pointer_cast<clsDataElement>(item);
        constexpr int32_t kUpDown = clsDataElement::kModeUpload | clsDataElement::kModeDownload;
        if ((member->ElementMode & kUpDown) == kUpDown) continue;
        const int32_t before = member->StatusFlags();
        const bool reasonChanged = member->HeldBackReason != header.HeldBackReason;
        member->HeldBackReason = header.HeldBackReason;
        // Example: header flags 0x30001 give bits 0x30000; a member at 0x50002 becomes (0x50002 &
        // ~0xF0000) | 0x30000 = 0x30002, which differs, so it is notified.
        member->StatusFlags((before & ~kCommErrorBits) | bits);
        if (member->StatusFlags() != before || reasonChanged) parameters.NotifyChange(member, "");
    }
}

// An AI block has its unit followed before its channel, a TOT block has only its unit followed,
// and any other block type does nothing.
void FollowDeviceUnitsOffTheBus(const std::shared_ptr<clsDataElement>& element,
                                const std::shared_ptr<platform::rt::DTMContext>& ctx) {
    auto& parameters = *platform::com::Deref(ctx).Parameters();
    if (element->BlockType == pbfFunctionAIBlock) {
        FollowAIDeviceUnit(element, parameters);
        FollowAIDeviceChannel(element, parameters);
    } else if (element->BlockType == pbfFunctionTOTBlock) {
        FollowTOTDeviceUnit(element->BlockNumber, element, ctx);
    }
}

}  // namespace

// Passes a null model, so the model is looked up only where a step needs it.
void HandleDataChange(const std::shared_ptr<clsDataElement>& element,
                      const std::shared_ptr<platform::rt::DTMContext>& DTMContext, int32_t NestingLevel) {
    HandleDataChange(nullptr, element, DTMContext, NestingLevel);
}

void HandleDataChange(const clsDataModel* model, const std::shared_ptr<clsDataElement>& element,
                      const std::shared_ptr<platform::rt::DTMContext>& DTMContext, int32_t NestingLevel) {
    auto& parameters = *platform::com::Deref(DTMContext).Parameters();
    if (ExcludedBySelector(*element, parameters, model)) {
        // A block the selector takes off the bus keeps what the data set
        // holds; what the device reports of its units all the same still
        // reaches its values' device copies.
        if ((model ? *model : DataModelOf(parameters)).ChangeFromDevice()) FollowDeviceUnitsOffTheBus(element, DTMContext);
        return;
    }
    // The block handlers run first, so the later steps see whatever values they set.
    CallBlockHandlers(element, DTMContext, parameters);
    SyncTag(element, parameters, NestingLevel);
    // false here means the refreshed elements do send change notices.
    UpdateDependentParams(element, parameters, false);
    OnBusParamChanged(element, parameters, NestingLevel);
    // This runs last, so the header's flags are final by the time they are handed on.
    HandOnErrorBits(*element, parameters);
}

// In an AI block, OnAIUnitChanged runs before the manufacturer-specific refresh; blocks of other
// types are left untouched.
void UpdateDependentParams(const std::shared_ptr<clsDataElement>& element, platform::rt::Parameters& Parameters,
                           bool bNoNotify) {
    switch (element->BlockType) {
    case pbfPhysicalBlock:
        ManuSpecPBUpdate(element, Parameters, bNoNotify);
        break;
    case pbfTransducerBlock:
        ManuSpecTBUpdate(element, Parameters, bNoNotify);
        break;
    case pbfFunctionAIBlock:
        OnAIUnitChanged(element, Parameters, bNoNotify);
        ManuSpecAIUpdate(element, Parameters, bNoNotify);
        break;
    case pbfFunctionTOTBlock:
        ManuSpecTOTUpdate(element, Parameters, bNoNotify);
        break;
    default:
        break;
    }
}

void OnParamLinkChange(const std::shared_ptr<clsDataElement>&, platform::rt::Parameters&) {}

}  // namespace dtm
