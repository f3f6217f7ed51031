#pragma once
// The unit elements of a value: the elements whose values say in which unit
// the value's number is, as the blocks' change handlers convert it.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "model/elements/clsDataElement.h"
#include "platform/com/Variant.h"
#include "platform/rt/IPrivateDataElement.h"
#include "platform/rt/Parameters.h"

namespace dtm {

// The unit element whose device value is the unit of the element's number on
// the device, and the one whose value is the unit its row shows: the same
// element for a value with a unit element of its own; for an AI block's
// scale and simulated value the transducer's unit parameters of the channel
// the device reported (the data set's until the device reported one) and of
// the channel the data set holds, which measure different quantities when
// they differ. Null where there is none.
struct UnitSides {
    std::shared_ptr<clsDataElement> device, shown;
};

// The unit elements of the elements of one collection. Which element says the
// unit of a value follows from the value's name and block: it is worked out
// once per element and kept until the collection changes. Only the unit
// parameter that an AI block's CHANNEL names follows the channel's values,
// and is looked up on every question.
class UnitElementIndex {
public:
    using El = platform::rt::El;

    // The unit elements of the element's value, in the order they have to be
    // known: a value of an AI block's output unit has "OUT_SCALE/Unit", a
    // totaliser's value "UNIT_TOT", a transducer's measured value and its
    // limits the block's unit parameter, an AI block's scale and simulated
    // value its "CHANNEL" and then the transducer's unit parameter of the
    // channel the device reported (of the channel the data set holds while
    // the device's names none). Any other element has none; a record
    // header has those of its fields, each once. The list stays as it is
    // until the collection changes.
    const std::vector<El>& Of(const clsDataElement& element, const platform::rt::Parameters& parameters);
    // The element's UnitSides (a record header has none of its own); they
    // stay as they are until the channel they follow or the collection changes.
    const UnitSides& SidesOf(const clsDataElement& element, const platform::rt::Parameters& parameters);

private:
    // What says the unit of a value: a unit element, or an AI block's CHANNEL,
    // whose values name the unit element.
    struct Source {
        std::shared_ptr<clsDataElement> element;
        bool channel = false;
        uint16_t group = 0;  // the group of this source alone, once there is one
        // The UnitSides of its values: of a unit element the element on both
        // sides; of a CHANNEL what its values named when last asked (of the
        // device's value, of the data set's), and those values.
        UnitSides sides;
        platform::Variant deviceChannel, shownChannel;
    };
    // The sources of a value, or of the fields of a record, each once in
    // order, and their lists of unit elements: one per unit element that
    // the channel among them named when asked (none: null).
    struct Group {
        std::vector<uint16_t> sources;
        int32_t channel = -1;  // the source that is a CHANNEL; a record lies in one block, which has one
        std::vector<std::pair<const clsDataElement*, std::unique_ptr<const std::vector<El>>>> lists;
    };

    // The group of the element, worked out on its first question since the
    // collection last changed (the element's UnitGroup and UnitEpoch).
    Group& GroupOf(const clsDataElement& element, const platform::rt::Parameters& parameters) {
        if (parameters.Generation() == generation_ && element.UnitEpoch == epoch_) return groups_[element.UnitGroup];
        return WorkOutGroup(element, parameters);
    }
    Group& WorkOutGroup(const clsDataElement& element, const platform::rt::Parameters& parameters);
    // The index of the source of a value, 0 for none.
    uint16_t SourceOf(const clsDataElement& element, const platform::rt::Parameters& parameters);
    // The group of the one source (none: the group without), of the sources.
    uint16_t GroupAlone(uint16_t source);
    uint16_t GroupWith(std::vector<uint16_t> sources);
    // The unit elements that a CHANNEL's values name now.
    const UnitSides& NamedBy(Source& channel, const platform::rt::Parameters& parameters);

    // The collection worked out, and the epoch of what was worked out of it:
    // a number no index of the process had before.
    uint64_t generation_ = 0;
    uint32_t epoch_ = 0;
    std::vector<Source> sources_;  // sources_[0]: none
    std::vector<Group> groups_;    // groups_[0]: no source
};

}  // namespace dtm
