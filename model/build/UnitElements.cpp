#include "model/build/UnitElements.h"

#include <utility>

#include "blocks/DataModel_ManuSpec.h"
#include "blocks/DataModel_P3_FB_AI.h"
#include "blocks/DataModel_P3_FB_TOT.h"
#include "blocks/DataModel_P3_TB_Coriolis.h"
#include "model/elements/ProfibusBlockFlags.h"
#include "model/elements/clsDataElement.h"

namespace dtm {

std::vector<std::shared_ptr<clsDataElement>> UnitElementsOf(const clsDataElement& element,
                                                            const platform::rt::Parameters& parameters) {
    std::shared_ptr<clsDataElement> unit;
    switch (element.BlockType) {
    case pbfFunctionAIBlock:
        if (auto channelUnits = AIChannelUnitsOf(element, parameters); !channelUnits.empty()) return channelUnits;
        unit = AIOutputUnitOf(element, parameters);
        break;
    case pbfFunctionTOTBlock:
        unit = TOTUnitOf(element, parameters);
        break;
    case pbfTransducerBlock:
        unit = MeasuredValueUnitOf(element, parameters);
        if (!unit) unit = ManuSpecTBUnitOf(element, parameters);
        break;
    default:
        break;
    }
    if (!unit) return {};
    return {std::move(unit)};
}

UnitSides UnitSidesOf(const clsDataElement& element, const platform::rt::Parameters& parameters) {
    if (element.BlockType == pbfFunctionAIBlock) {
        if (auto [device, shown] = AIChannelUnitSidesOf(element, parameters); device || shown)
            return {std::move(device), std::move(shown)};
        if (!AIChannelUnitsOf(element, parameters).empty()) return {};
    }
    auto units = UnitElementsOf(element, parameters);
    if (units.empty()) return {};
    return {units.back(), units.back()};
}

}  // namespace dtm
