// The Flow Coriolis Transducer Block's elements and its unit handler.
#include "blocks/DataModel_P3_TB_Coriolis.h"

#include <iterator>
#include <vector>

#include "blocks/BlockTable.h"
#include "blocks/DataModel_P3_FB_AI.h"
#include "model/elements/DataModelHelpers.h"
#include "model/elements/UnitConversion.h"
#include "model/elements/clsDataElement.h"
#include "model/elements/clsDataModel.h"
#include "platform/com/Error.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"

namespace dtm {
namespace {

using namespace table;
namespace com = platform::com;

// ControlType 3: enumerated values; ControlType 4: bit-coded values.
// Flags 0x1: static parameter; 0x3: changes while the device runs.
// The mode and unit parameters form one run ahead of "LOW_FLOW_CUTOFF", each
// right behind the one before, so that a unit stands ahead of its values.
constexpr BlockRow kTransducerRows[] = {
    // Path                          Rel  Pos Type  Len Mode Flags Initial       Other
    {"BlockIndex",                 dash, dash,  2, dash, 144,  0x1, BlockNo,      NoBlockType},
    {"BLK_OBJ/",                      0, dash,  0, dash,   1, dash, Empty,        {}},
    {"BLK_OBJ/Reserved",              0,    0,  2, dash, 144,  0x1, Empty,        {}},
    {"BLK_OBJ/Block_Object",          0,    1,  2, dash, 144,  0x1, Int(3),       Ctl(3)},
    {"BLK_OBJ/Parent_Class",          0,    2,  2, dash, 144,  0x1, Int(3),       Ctl(3)},
    {"BLK_OBJ/Class",                 0,    3,  2, dash, 144,  0x1, Int(3),       Ctl(3)},
    {"BLK_OBJ/DD_Reference",          0,    4,  7, dash, 144,  0x1, Empty,        {}},
    {"BLK_OBJ/DD_Revision",           0,    8,  3, dash, 144,  0x1, Empty,        {}},
    {"BLK_OBJ/Profile",               0,   10,  3, dash, 144,  0x1, Int(0x4002),  Ctl(3)},
    {"BLK_OBJ/Profile_Revision",      0,   12,  3, dash, 144,  0x1, Int(0x0300),  Ctl(3)},
    {"BLK_OBJ/Execution_Time",        0,   14,  2, dash, 144,  0x1, Empty,        {}},
    {"BLK_OBJ/Number_of_Parameters",  0,   15,  3, dash, 144,  0x1, Empty,        {}},
    {"BLK_OBJ/Address_of_View_1",     0,   17,  3, dash, 144,  0x1, Empty,        {}},
    {"BLK_OBJ/Number_of_Views",       0,   19,  2, dash, 144,  0x1, Empty,        {}},
    {"ST_REV",                        1,    0,  3, dash, 145,  0x1, Int(0),       {}},
    {"TAG_DESC",                      2,    0, 14,   32, 147, dash, Str(""),      {}},
    {"STRATEGY",                      3,    0,  3, dash, 147, dash, Int(0),       {}},
    {"ALERT_KEY",                     4,    0,  2, dash, 147, dash, Int(0),       {}},
    {"TARGET_MODE",                   5,    0,  2, dash, 147, dash, Int(8),       Ctl(3)},
    {"MODE_BLK/",                     6, dash,  0, dash,   1, dash, Empty,        {}},
    {"MODE_BLK/Actual",               6,    0,  2, dash, 144,  0x3, Int(8),       Ctl(3)},
    {"MODE_BLK/Permitted",            6,    1,  2, dash, 144,  0x3, Int(8),       Ctl(4)},
    {"MODE_BLK/Normal",               6,    2,  2, dash, 144,  0x3, Int(8),       Ctl(3)},
    {"ALARM_SUM/",                    7, dash,  0, dash,   1, dash, Empty,        {}},
    {"ALARM_SUM/Current",             7,    0,  3, dash, 144,  0x3, Int(0),       Ctl(4)},
    {"ALARM_SUM/Unacknowledged",      7,    2,  3, dash, 144,  0x3, Int(0),       Ctl(4)},
    {"ALARM_SUM/Unreported",          7,    4,  3, dash, 144,  0x3, Int(0),       Ctl(4)},
    {"ALARM_SUM/Disabled",            7,    6,  3, dash, 144,  0x3, Int(0),       Ctl(4)},
    {"CALIBR_FACTOR",                 8,    0,  8, dash, 147, dash, Dbl(0.0),     {}},
    {"LOW_FLOW_CUTOFF",               9,    0,  8, dash, 147, dash, Dbl(0.0),     {}},
    {"MEASUREMENT_MODE",             10,    0,  2, dash, 147, dash, Int(0),       Ctl(3) | Before("LOW_FLOW_CUTOFF")},
    {"FLOW_DIRECTION",               11,    0,  2, dash, 147, dash, Int(0),       Ctl(3) | After("MEASUREMENT_MODE")},
    {"ZERO_POINT",                   12,    0,  8, dash, 147, dash, Dbl(0.0),     Difference},
    {"ZERO_POINT_ADJUST",            13,    0,  2, dash, 147, dash, Int(0),       Ctl(3)},
    {"ZERO_POINT_UNIT",              14,    0,  3, dash, 147, dash, Int(1062),    Ctl(3) | After("FLOW_DIRECTION")},
    {"NOMINAL_SIZE",                 15,    0,  8, dash, 147, dash, Dbl(0.0),     Unit(1013)},
    {"NOMINAL_SIZE_UNITS",           16,    0,  3, dash, 147, dash, Int(1013),    Ctl(3) | After("ZERO_POINT_UNIT")},
    {"MASS_FLOW/",                   21, dash,  0, dash,   1, dash, Empty,        {}},
    {"MASS_FLOW/Value",              21,    0,  8, dash, 144,  0x3, Dbl(0.0),     Unit(1322)},
    {"MASS_FLOW/Status",             21,    4,  2, dash, 144,  0x3, Int(0),       Ctl(3)},
    {"MASS_FLOW_UNITS",              22,    0,  3, dash, 147, dash, Int(1322),    Ctl(3) | After("NOMINAL_SIZE_UNITS")},
    {"MASS_FLOW_LO_LIMIT",           23,    0,  8, dash, 145,  0x1, Dbl(0.0),     Unit(1322)},
    {"MASS_FLOW_HI_LIMIT",           24,    0,  8, dash, 145,  0x1, Dbl(100.0),   Unit(1322)},
    {"DENSITY/",                     25, dash,  0, dash,   1, dash, Empty,        {}},
    {"DENSITY/Value",                25,    0,  8, dash, 144,  0x3, Dbl(0.0),     Unit(1103)},
    {"DENSITY/Status",               25,    4,  2, dash, 144,  0x3, Int(0),       Ctl(3)},
    {"DENSITY_UNITS",                26,    0,  3, dash, 147, dash, Int(1103),    Ctl(3) | After("MASS_FLOW_UNITS")},
    {"DENSITY_LO_LIMIT",             27,    0,  8, dash, 145,  0x1, Dbl(0.0),     Unit(1103)},
    {"DENSITY_HI_LIMIT",             28,    0,  8, dash, 145,  0x1, Dbl(100.0),   Unit(1103)},
    {"TEMPERATURE/",                 29, dash,  0, dash,   1, dash, Empty,        {}},
    {"TEMPERATURE/Value",            29,    0,  8, dash, 144,  0x3, Dbl(0.0),     Unit(1000)},
    {"TEMPERATURE/Status",           29,    4,  2, dash, 144,  0x3, Int(0),       Ctl(3)},
    {"TEMPERATURE_UNITS",            30,    0,  3, dash, 147, dash, Int(1000),    Ctl(3) | After("DENSITY_UNITS")},
    {"TEMPERATURE_LO_LIMIT",         31,    0,  8, dash, 145,  0x1, Dbl(0.0),     Unit(1000)},
    {"TEMPERATURE_HI_LIMIT",         32,    0,  8, dash, 145,  0x1, Dbl(100.0),   Unit(1000)},
};

// Each entry names a unit element, the three values expressed in that unit, and the channel
// constant that AI blocks use for that measurement. OnTBUnitChanged passes this table to
// ConvertMeasuredValues, and MeasuredValueUnitOf falls back to it when given no table.
constexpr MeasuredValueUnit kMeasuredValueUnits[] = {
    {"MASS_FLOW_UNITS", {"MASS_FLOW/Value", "MASS_FLOW_LO_LIMIT", "MASS_FLOW_HI_LIMIT"}, kChannelMassFlow},
    {"DENSITY_UNITS", {"DENSITY/Value", "DENSITY_LO_LIMIT", "DENSITY_HI_LIMIT"}, kChannelDensity},
    {"TEMPERATURE_UNITS", {"TEMPERATURE/Value", "TEMPERATURE_LO_LIMIT", "TEMPERATURE_HI_LIMIT"},
     kChannelTemperature},
};

// An AI block's CHANNEL, then the elements expressed in the unit of that
// channel, in the order they are converted.
constexpr const char* kChannelUnitPaths[] = {"CHANNEL", "PV_SCALE/Lo_Val", "PV_SCALE/Up_Val", "SIMULATE/Value"};
// Index 0 is CHANNEL, which is only read for matching. Indices 1 to 3 are the elements that get
// converted.
const platform::rt::PathList kChannelUnitList(kChannelUnitPaths);
// Marks the CHANNEL slot in kChannelUnitList; AIScalesForChannel starts its target loop one past
// it.
constexpr size_t kChannel = 0;

constexpr const char* kNumberFBPath[] = {"DEVICE_DIR/Comp_List_Dir_Entries/Number_FB"};
// Resolved with block 0 and an empty prefix, so the single path is looked up as it stands.
const platform::rt::PathList kNumberFBList(kNumberFBPath);

using Targets = std::vector<std::shared_ptr<clsDataElement>>;

// Converts each target's pairs (`which`) into the unit that unitElement holds and reports it changed.
void ConvertAndNotify(platform::rt::Parameters& parameters, clsDataModel& model, const Targets& targets,
                      const clsDataElement& unitElement, UnitPairs which = UnitPairs::All) {
    // Every target is dereferenced, so no entry may be null. Each one is converted and then
    // reported before the next.
    for (const auto& target : targets) {
        ConvertUnitValues(model, *target, unitElement, which);
        parameters.NotifyChange(target, "");
    }
}

// Whether an AI block's CHANNEL copy names the channel.
bool Names(const platform::Variant& copy, const platform::Variant& channelCode) {
    // Serves for both copies of CHANNEL: AIScalesForChannel passes the data set's TransientValue
    // or the DeviceValue, and UpdateAIScalesForChannel passes the DeviceValue.
    return com::Equals(copy, channelCode);
}

// The scale and simulated value of every AI block (1 to the directory's
// initial "Number_FB") whose CHANNEL holds channelCode: in the data set
// (`deviceChannel` false), or on the device as the device reported it (true).
Targets AIScalesForChannel(platform::rt::Parameters& parameters, const platform::Variant& channelCode,
                           bool deviceChannel = false) {
    Targets targets;
    // Uses the InitialValue of "Number_FB", not its current value. A count of 0 or less leaves the
    // loop empty and returns no targets.
    const int16_t count = com::CInt(ElementsAtPaths(parameters, kNumberFBList, 0, "")[0].InitialValue);
    // Block numbers run from 1 to count inclusive. For example, count 3 visits blocks 1, 2 and 3.
    for (int32_t i = 1; i <= count; ++i) {
        // The index is cast down to int16_t for the prefix; count itself is an int16_t, so the
        // cast keeps the value.
        const ElementsAtPaths block(parameters, kChannelUnitList, i, GetAIBlockPrefix(static_cast<int16_t>(i)));
        // A totaliser block has no CHANNEL under the AI prefix: nothing to do.
        const clsDataElement* channel = block.Find(kChannel);
        // deviceChannel chooses which copy of CHANNEL is compared: the device's reported value, or
        // the data set's TransientValue. An empty copy will not match unless channelCode equals
        // it.
        if (!channel || !Names(deviceChannel ? channel->DeviceValue : channel->TransientValue, channelCode)) continue;
        // Appends three elements per matching block, in the order Lo_Val, Up_Val, SIMULATE/Value.
        // If blocks 1 and 3 match, the result holds six targets: block 1's three, then block 3's.
        for (size_t path = kChannel + 1; path < std::size(kChannelUnitPaths); ++path)
            targets.push_back(block.Element(path));
    }
    return targets;
}

}  // namespace

// Built once on first call; each n maps to "TRANS/" & n & "/FlowCori/".
const std::string& GetTBBlockPrefix(int16_t n) {
    static const BlockPrefixes prefixes("TRANS/", "/FlowCori/");
    return prefixes(n);
}

void CreateTBBlockModel(int16_t n, const std::shared_ptr<platform::rt::DTMContext>& DTMContext) {
    auto parameters = com::Deref(DTMContext).Parameters();
    // Unlike the totaliser, no block unit is passed: every value row already carries its own fixed
    // Unit(...).
    AddBlockRows(com::Deref(parameters), BlockSpec{GetTBBlockPrefix(n), pbfTransducerBlock, n}, kTransducerRows);
}

void OnTBUnitChanged(int16_t n, const std::shared_ptr<clsDataElement>& pda,
                     const std::shared_ptr<platform::rt::DTMContext>& DTMContext) {
    // The bool result, which says whether pda was a unit element, is dropped here.
    ConvertMeasuredValues(n, pda, DTMContext, kMeasuredValueUnits);
}

// Only the first entry whose unit path matches pda's name is handled, and the call then returns
// true. It returns false when no entry matches; in that case neither the Parameters nor the model
// are touched. Callers may pass tables other than kMeasuredValueUnits.
bool ConvertMeasuredValues(int16_t n, const std::shared_ptr<clsDataElement>& pda,
                           const std::shared_ptr<platform::rt::DTMContext>& DTMContext,
                           std::span<const MeasuredValueUnit> units) {
    const std::string& prefix = GetTBBlockPrefix(n);
    const std::string& name = com::Deref(pda).Name;
    for (const MeasuredValueUnit& entry : units) {
        // The name must equal the block prefix plus the entry's unit path exactly. Otherwise the
        // next entry is tried.
        if (!IsPathOf(name, prefix, entry.unit)) continue;  // exact, case-sensitive
        // Needed only for the conversion: a change of another element must not
        // depend on the context holding a model.
        auto& parameters = com::Deref(com::Deref(DTMContext).Parameters());
        clsDataModel& model = DataModelOf(DTMContext);
        // Wraps the entry's channel constant as an integer Variant so it can be compared with the
        // CHANNEL copies of the AI blocks.
        const platform::Variant channel = platform::Variant::Int(entry.channel);
        Targets values;
        // Resolves the entry's three values under this block's prefix, in table order.
        for (const std::string_view path : entry.values) values.push_back(ElementAt(parameters, prefix, path));
        // The block's values and the AI scales follow the new unit together, or none does.
        Targets all = values;
        // The AI scales here are chosen by the data set's CHANNEL only (deviceChannel false).
        // Adding them lets CheckUnitChange see the block values and those scales as one set before
        // any conversion.
        for (auto& scale : AIScalesForChannel(parameters, channel)) all.push_back(std::move(scale));
        CheckUnitChange(parameters, model, all, pda);
        // Only the block's own values are converted here, with all pairs. The AI scales are
        // converted separately by the next call.
        ConvertAndNotify(parameters, model, values, *pda);
        // Recomputes the scale lists, this time also by the device's CHANNEL. Scales can therefore
        // be converted there that were not in the set checked above.
        UpdateAIScalesForChannel(pda, channel, DTMContext);
        return true;
    }
    return false;
}

std::shared_ptr<clsDataElement> MeasuredValueUnitOf(const clsDataElement& element,
                                                    const platform::rt::Parameters& parameters,
                                                    std::span<const MeasuredValueUnit> units) {
    // An empty span, including a caller passing none, falls back to this block's own table.
    if (units.empty()) units = kMeasuredValueUnits;
    const std::string& prefix = GetTBBlockPrefix(element.BlockNumber);
    // Returns the unit of the first entry listing the path. In kMeasuredValueUnits no path appears
    // under two units. For an element named prefix + "DENSITY_HI_LIMIT", the result is that
    // block's prefix + "DENSITY_UNITS".
    for (const MeasuredValueUnit& entry : units)
        for (const std::string_view path : entry.values)
            if (IsPathOf(element.Name, prefix, path)) return FindElementAt(parameters, prefix, entry.unit);
    return nullptr;
}

// Splits the AI scales by which copy of CHANNEL names the channel. Scales matched by the data set
// are converted fully or for the DataSet pairs only. Scales matched only by the device get just
// their Device pairs.
void UpdateAIScalesForChannel(const std::shared_ptr<clsDataElement>& unitElement,
                              const platform::Variant& channelCode,
                              const std::shared_ptr<platform::rt::DTMContext>& DTMContext) {
    auto& parameters = com::Deref(com::Deref(DTMContext).Parameters());
    clsDataModel& model = DataModelOf(DTMContext);
    // The data set's values follow the unit of the channel the data set
    // holds; the device's copies that of the channel the device reported
    // (the data set's, while the device's is not known).
    const Targets planned = AIScalesForChannel(parameters, channelCode);
    // Kept mutable so that scales already handled through the planned list can be removed before
    // the final pass.
    Targets onDevice = AIScalesForChannel(parameters, channelCode, true);
    for (const auto& scale : planned) {
        // Looks up the CHANNEL of the scale's own block by its BlockNumber; the lookup may find
        // nothing.
        const auto channel = FindElementAt(parameters, GetAIBlockPrefix(scale->BlockNumber), "CHANNEL");
        // The device copies follow as well when the block has no CHANNEL, when its device copy is
        // empty, or when it names the same channel. For example, if the data set's CHANNEL names
        // the channel but the device reports another one, only the DataSet pairs are converted.
        const bool deviceToo = !channel || channel->DeviceValue.IsEmpty() || Names(channel->DeviceValue, channelCode);
        // {scale} builds a one-element Targets, so each planned scale is converted and reported on
        // its own.
        ConvertAndNotify(parameters, model, {scale}, com::Deref(unitElement),
                         deviceToo ? UnitPairs::All : UnitPairs::DataSet);
        // Removes the scale by pointer equality so that the last pass does not convert its Device
        // pairs a second time.
        std::erase(onDevice, scale);
    }
    // What remains are scales whose device CHANNEL names the channel while the data set's does
    // not. Only their device copies follow the new unit.
    ConvertAndNotify(parameters, model, onDevice, com::Deref(unitElement), UnitPairs::Device);
}

}  // namespace dtm
