/*
 * Works out, per collection, which unit elements say the unit of each data element's value, and
 * caches the answer. Each element maps to a source index, which is a unit element or an AI block's
 * CHANNEL. Sources are gathered into groups; a record header's group joins its fields' sources.
 * The element stores its group index together with the index's epoch. A change of the parameters'
 * generation drops every source and group and takes a new epoch, so every older stamp stops
 * matching. Of and SidesOf go through GroupOf; a channel's answers are looked up again through
 * NamedBy.
 */
#include "model/build/UnitElements.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "blocks/DataModel_ManuSpec.h"
#include "blocks/DataModel_P3_FB_AI.h"
#include "blocks/DataModel_P3_FB_TOT.h"
#include "blocks/DataModel_P3_TB_Coriolis.h"
#include "model/elements/ProfibusBlockFlags.h"
#include "model/elements/clsDataElement.h"
#include "platform/com/FastCast.h"
#include "platform/rt/Parameters.h"

namespace dtm {

namespace {

// Index 0 of both sources_ and groups_ is a placeholder for "none", so real entries start at 1.
constexpr uint16_t kNoSource = 0;
constexpr uint16_t kNoGroup = 0;
const std::shared_ptr<clsDataElement> kNoElement;
const UnitSides kNoSides;

// An epoch that no index of the process had before (none is 0).
uint32_t NextEpoch() {
    // Shared by every index in the process, so a stamp left on an element by one index never
    // matches another index's epoch.
    static std::atomic<uint32_t> last{0};
    uint32_t epoch = ++last;
    while (epoch == 0) epoch = ++last;
    return epoch;
}

// An empty name is never a header, so back() is only read on a non-empty string.
bool IsRecordHeader(const clsDataElement& element) { return !element.Name.empty() && element.Name.back() == '/'; }

// The unit element that says the unit of the element's value, or the AI
// block's CHANNEL whose values name it (`channel`); null for none.
std::shared_ptr<clsDataElement> UnitSourceOf(const clsDataElement& element, const platform::rt::Parameters& parameters,
                                             bool& channel) {
    channel = false;
    switch (element.BlockType) {
    case pbfFunctionAIBlock:
        // A value named through CHANNEL takes precedence over the block's output unit.
        if (auto named = AIChannelOfValue(element, parameters)) {
            channel = true;
            return named;
        }
        return AIOutputUnitOf(element, parameters);
    case pbfFunctionTOTBlock:
        return TOTUnitOf(element, parameters);
    case pbfTransducerBlock:
        if (auto unit = MeasuredValueUnitOf(element, parameters)) return unit;
        return ManuSpecTBUnitOf(element, parameters);
    default:
        return nullptr;
    }
}

}  // namespace

uint16_t UnitElementIndex::SourceOf(const clsDataElement& element, const platform::rt::Parameters& parameters) {
    bool channel = false;
    auto unit = UnitSourceOf(element, parameters, channel);
    if (!unit) return kNoSource;
    // Both the element and the channel flag must match, so a CHANNEL element and a plain unit
    // element stay separate sources.
    for (size_t i = 1; i < sources_.size(); ++i)
        if (sources_[i].element == unit && sources_[i].channel == channel) return static_cast<uint16_t>(i);
    Source& source = sources_.emplace_back();
    // A channel's sides stay empty here; NamedBy fills them from the channel's values.
    if (!channel) source.sides = {unit, unit};
    source.element = std::move(unit);
    source.channel = channel;
    return static_cast<uint16_t>(sources_.size() - 1);
}

uint16_t UnitElementIndex::GroupAlone(uint16_t source) {
    if (source == kNoSource) return kNoGroup;
    // Group 0 is the no-source group, so 0 on a real source means "not grouped yet"; each source
    // gets exactly one lone group.
    if (sources_[source].group == kNoGroup) {
        sources_[source].group = static_cast<uint16_t>(groups_.size());
        Group& group = groups_.emplace_back();
        group.sources.push_back(source);
        if (sources_[source].channel) group.channel = source;
    }
    return sources_[source].group;
}

uint16_t UnitElementIndex::GroupWith(std::vector<uint16_t> sources) {
    // An empty record gets group 0, and a record with one source shares that source's lone group.
    if (sources.size() < 2) return GroupAlone(sources.empty() ? kNoSource : sources.front());
    // Groups match only on the same ordered list: [3,5] and [5,3] make two groups.
    for (size_t i = 1; i < groups_.size(); ++i)
        if (groups_[i].sources == sources) return static_cast<uint16_t>(i);
    Group group;
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources_[sources[i]].channel) group.channel = static_cast<int32_t>(sources[i]);
    group.sources = std::move(sources);
    groups_.push_back(std::move(group));
    return static_cast<uint16_t>(groups_.size() - 1);
}

UnitElementIndex::Group& UnitElementIndex::WorkOutGroup(const clsDataElement& element,
                                                        const platform::rt::Parameters& parameters) {
    if (parameters.Generation() != generation_) {
        // Another collection, or the same changed: what was worked out of it goes.
        generation_ = parameters.Generation();
        epoch_ = NextEpoch();
        // assign keeps the none slot, and the empty group pushed after clear becomes group 0, with
        // no sources and channel -1.
        sources_.assign(1, Source{});
        groups_.clear();
        groups_.emplace_back();
    }
    if (element.UnitEpoch == epoch_) return groups_[element.UnitGroup];
    if (IsRecordHeader(element)) {
        // The sources of its fields, each once in order.
        std::vector<uint16_t> sources;
        // Fields are worked out through GroupOf first; duplicates are dropped in order, so fields
        // with [2], [2] and [4] give [2,4].
        for (const auto& member : *parameters.Members(element.Name))
            if (const auto* field = platform::com::FastCast<clsDataElement>(member.get()))
                for (const uint16_t source : GroupOf(*field, parameters).sources)
                    if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
        element.UnitGroup = GroupWith(std::move(sources));
    } else {
        element.UnitGroup = GroupAlone(SourceOf(element, parameters));
    }
    element.UnitEpoch = epoch_;
    return groups_[element.UnitGroup];
}

const UnitSides& UnitElementIndex::NamedBy(Source& channel, const platform::rt::Parameters& parameters) {
    const clsDataElement& element = *channel.element;
    // Only a change of either value triggers new lookups; otherwise the last sides are returned.
    if (!platform::com::Identical(element.DeviceValue, channel.deviceChannel) ||
        !platform::com::Identical(element.TransientValue, channel.shownChannel)) {
        channel.deviceChannel = element.DeviceValue;
        channel.shownChannel = element.TransientValue;
        // Until the device has reported its channel, it is taken for the data set's.
        const platform::Variant& shown = element.TransientValue;
        // For example, with an empty device value and a shown channel X, both sides become X's
        // unit element.
        const platform::Variant& reported = element.DeviceValue.IsEmpty() ? shown : element.DeviceValue;
        channel.sides = {ChannelUnitElement(parameters, reported), ChannelUnitElement(parameters, shown)};
    }
    return channel.sides;
}

const std::vector<UnitElementIndex::El>& UnitElementIndex::Of(const clsDataElement& element,
                                                              const platform::rt::Parameters& parameters) {
    Group& group = GroupOf(element, parameters);
    // A group without a channel has one list, once it is asked for.
    if (group.channel < 0 && !group.lists.empty()) return *group.lists.front().second;
    const UnitSides* sides =
        group.channel >= 0 ? &NamedBy(sources_[static_cast<size_t>(group.channel)], parameters) : nullptr;
    // The device's channel names the unit; while it names none, the data set's.
    const std::shared_ptr<clsDataElement>& named = !sides ? kNoElement : sides->device ? sides->device : sides->shown;
    // Lists are kept per named unit element, so switching back to an earlier channel reuses its
    // list until the generation changes.
    for (const auto& [unit, list] : group.lists)
        if (unit == named.get()) return *list;
    auto list = std::make_unique<std::vector<El>>();
    const auto add = [&](const std::shared_ptr<clsDataElement>& unit) {
        if (std::find(list->begin(), list->end(), unit) == list->end()) list->push_back(unit);
    };
    for (const uint16_t source : group.sources) {
        add(sources_[source].element);
        // The named unit follows its CHANNEL directly; while nothing is named, only the channel is
        // listed.
        if (sources_[source].channel && named) add(named);
    }
    group.lists.emplace_back(named.get(), std::move(list));
    return *group.lists.back().second;
}

const UnitSides& UnitElementIndex::SidesOf(const clsDataElement& element, const platform::rt::Parameters& parameters) {
    if (IsRecordHeader(element)) return kNoSides;
    const Group& group = GroupOf(element, parameters);
    if (group.sources.empty()) return kNoSides;
    // A non-header element's group holds at most one source, so the front one is the element's.
    Source& source = sources_[group.sources.front()];
    return source.channel ? NamedBy(source, parameters) : source.sides;
}

}  // namespace dtm
