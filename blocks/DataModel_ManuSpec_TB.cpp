// The converter's own parameters, defaults and handlers of the transducer block.
#include "blocks/DataModel_ManuSpec.h"

#include <string_view>

#include "blocks/BlockTable.h"
#include "blocks/DataModel_P3_TB_Coriolis.h"
#include "blocks/ManuSpecSupport.h"
#include "model/elements/DataModelHelpers.h"
#include "model/elements/clsDataElement.h"
#include "model/elements/clsDataModel.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"
#include "platform/com/Error.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmRuntimeGlobal.h"
#include "platform/rt/Parameters.h"

namespace dtm {
namespace {

using namespace table;
using manuspec::DefaultRow;
using manuspec::Initial;
namespace com = platform::com;
using platform::Variant;

// Where an element of the table lives.
enum class Scope : uint8_t {
    Block,     // in the block: block type 2 and the block's number
    Unplaced,  // named under the block prefix, but without block type and number
    Instance,  // the full path as written, one element per DTM instance
};

// One table row plus what BlockRow cannot carry: a user level to override and where the element is
// placed. ManuSpecTBCreate reads the scope through SpecOf and applies userLevel after the element
// is added.
struct ManuSpecRow {
    // Passed to AddBlockRow after being copied, so the meter series row can get its initial value
    // per instance.
    BlockRow row;
    // ManuSpecTBCreate writes this to RequiredUserLevel only when it is nonzero, so a level of 0
    // cannot be set from this table.
    int32_t userLevel = 0;  // RequiredUserLevel; 0: the factory's 1 stays
    // Rows that name no scope use Block. Only the zero-point adjust row (Instance) and CHANNEL
    // (Unplaced) use another scope.
    Scope scope = Scope::Block;
};

// ControlType 3: enumerated values; ControlType 4: bit-coded values.
// Flags 0x1: static parameter; 0x3: changes while the device runs.
// The unit parameters stand right behind "NOMINAL_SIZE_UNITS", ahead of every
// value that carries their unit.
constexpr ManuSpecRow kManuSpecRows[] = {
    // Path                                      Rel  Pos Type  Len Mode Flags Initial           Other                                   UserLevel
    {{"MANU/VOLUME_FLOW/",                        17, dash,  0, dash,   1, dash, Empty,           {}}},
    {{"MANU/VOLUME_FLOW/Value",                   17,    0,  8, dash, 144,  0x3, Dbl(0.0),        Unit(1349)}},
    {{"MANU/VOLUME_FLOW/Status",                  17,    4,  2, dash, 144,  0x3, Int(0),          Ctl(3)}},
    {{"MANU/VOLUME_FLOW_UNITS",                   18,    0,  3, dash, 147, dash, Int(1349),       Ctl(3) | After("NOMINAL_SIZE_UNITS")}},
    {{"MANU/VOLUME_FLOW_LO_LIMIT",                19,    0,  8, dash, 145,  0x1, Dbl(0.0),        Unit(1349)}},
    {{"MANU/VOLUME_FLOW_HI_LIMIT",                20,    0,  8, dash, 145,  0x1, Dbl(100.0),      Unit(1349)}},
    {{"MANU/VOLUME_CONCENTRATION/",               53, dash,  0, dash,   1, dash, Empty,           {}}},
    {{"MANU/VOLUME_CONCENTRATION/Value",          53,    0,  8, dash, 144,  0x3, Dbl(0.0),        Unit(1562)}},
    {{"MANU/VOLUME_CONCENTRATION/Status",         53,    4,  2, dash, 144,  0x3, Int(3),          Ctl(3)}},
    {{"MANU/VOLUME_CONCENTRATION_UNITS",          54,    0,  3, dash, 145,  0x1, Int(1562),       Ctl(3) | After("NOMINAL_SIZE_UNITS")}},
    {{"MANU/VOLUME_CONCENTRATION_LO_LIMIT",       55,    0,  8, dash, 145,  0x1, Dbl(0.0),        Unit(1562)}},
    {{"MANU/VOLUME_CONCENTRATION_HI_LIMIT",       56,    0,  8, dash, 145,  0x1, Dbl(100.0),      Unit(1562)}},
    {{"MANU/MASS_CONCENTRATION/",                 57, dash,  0, dash,   1, dash, Empty,           {}}},
    {{"MANU/MASS_CONCENTRATION/Value",            57,    0,  8, dash, 144,  0x3, Dbl(0.0),        Unit(1343)}},
    {{"MANU/MASS_CONCENTRATION/Status",           57,    4,  2, dash, 144,  0x3, Int(3),          Ctl(3)}},
    {{"MANU/MASS_CONCENTRATION_UNITS",            58,    0,  3, dash, 145,  0x1, Int(1343),       Ctl(3) | After("NOMINAL_SIZE_UNITS")}},
    {{"MANU/MASS_CONCENTRATION_LO_LIMIT",         59,    0,  8, dash, 145,  0x1, Dbl(0.0),        Unit(1343)}},
    {{"MANU/MASS_CONCENTRATION_HI_LIMIT",         60,    0,  8, dash, 145,  0x1, Dbl(100.0),      Unit(1343)}},
    {{"MANU/DEG_BAUME/",                          61, dash,  0, dash,   1, dash, Empty,           {}}},
    {{"MANU/DEG_BAUME/Value",                     61,    0,  8, dash, 144,  0x3, Dbl(0.0),        Unit(1111)}},
    {{"MANU/DEG_BAUME/Status",                    61,    4,  2, dash, 144,  0x3, Int(3),          Ctl(3)}},
    {{"MANU/DEG_BAUME_UNITS",                     62,    0,  3, dash, 145,  0x1, Int(1111),       Ctl(3) | After("NOMINAL_SIZE_UNITS")}},
    {{"MANU/DEG_BAUME_LO_LIMIT",                  63,    0,  8, dash, 145,  0x1, Dbl(0.0),        Unit(1111)}},
    {{"MANU/DEG_BAUME_HI_LIMIT",                  64,    0,  8, dash, 145,  0x1, Dbl(100.0),      Unit(1111)}},
    {{"MANU/SOLID_FLOW/",                         65, dash,  0, dash,   1, dash, Empty,           {}}},
    {{"MANU/SOLID_FLOW/Value",                    65,    0,  8, dash, 144,  0x3, Dbl(0.0),        Unit(1322)}},
    {{"MANU/SOLID_FLOW/Status",                   65,    4,  2, dash, 144,  0x3, Int(3),          Ctl(3)}},
    {{"MANU/SOLID_FLOW_UNITS",                    66,    0,  3, dash, 147, dash, Int(1322),       Ctl(3) | After("NOMINAL_SIZE_UNITS")}},
    {{"MANU/SOLID_FLOW_LO_LIMIT",                 67,    0,  8, dash, 145,  0x1, Dbl(-0.3333333), Unit(1322)}},
    {{"MANU/SOLID_FLOW_HI_LIMIT",                 68,    0,  8, dash, 145,  0x1, Dbl(0.3333333),  Unit(1322)}},
    {{"MANU/_converter_status",                   83,    0,  1,    4, 145,  0x3, Int(0),          Ctl(4)}},
    {{"MANU/_system_state",                       84,    0,  2, dash, 145,  0x3, Int(3),          Ctl(3)}},
    {{"MANU/_low_flow_threshold",                114,    0,  8, dash, 147, dash, Int(1),          Unit(kPercentUnitCode)},  2},
    {{"MANU/_flow_direction",                    115,    0,  2, dash, 147, dash, Int(1),          Ctl(3)},                  2},
    {{"MANU/_flow_mode",                         116,    0,  2, dash, 147, dash, Int(3),          Ctl(3)},                  2},
    {{"MANU/_zero_flow_add_offset",              126,    0,  8, dash, 147, dash, Dbl(0.0),        Unit(kGramPerSecondUnitCode) | Difference}, 2},
    {{"MANU/_meter_series",                      154,    0,  2, dash, 145,  0x1, Empty,           Ctl(3)}},
    {{"MANU/_conc_function",                     157,    0,  2, dash, 147, dash, Int(1),          Ctl(3)},                  255},
    {{"MANU/_transducer_type",                   161,    0,  2, dash, 145,  0x1, Int(1),          Ctl(3)}},
    {{"MANU/_resets",                            219,    0,  2, dash, 151, dash, Int(1),          Ctl(3)},                  2},
    {{kZeroPointAdjustPath,                     dash, dash,  2, dash,   0, dash, Int(0),          Ctl(3)},                  0, Scope::Instance},
    {{"CHANNEL",                                dash, dash,  3, dash,   0,  0x1, Empty,           {}},                      0, Scope::Unplaced},
};

// Compared with the row paths in ManuSpecTBCreate to pick out the rows that need setup beyond the
// table, so it must match the table path character for character.
constexpr std::string_view kLowFlowThreshold = "MANU/_low_flow_threshold";
constexpr std::string_view kZeroFlowOffset = "MANU/_zero_flow_add_offset";
// Used in two places: to replace the row's initial value at creation, and in ManuSpecTBUpdate to
// recognise a change of the series.
constexpr std::string_view kMeterSeries = "MANU/_meter_series";
// Looked up under the block prefix of the changed meter series, so each transducer block's type
// follows the series of the same block.
constexpr const char* kTransducerType = "MANU/_transducer_type";
// Path of the element whose transient value InitialMeterSeries compares with the device type's
// name. It is passed to ElementAt as it stands.
constexpr const char* kFirstModelPath = "~/RXD214";

// Meter series of the first and of the second model ('E' and 'G').
constexpr int16_t kSeriesFirstModel = 0x45;
// ManuSpecTBUpdate compares the series with this code alone. Any other value, the first model's
// included, selects value list 0.
constexpr int16_t kSeriesSecondModel = 0x47;

// Overrides for elements of this block, applied by ManuSpecTBDefaults under the block prefix.
// Initial::Given with a given value sets the start value, and userLevel and readOnly set the
// access. A field a row leaves out keeps its member default.
constexpr DefaultRow kDefaults[] = {
    {.path = "BLK_OBJ/Number_of_Parameters", .initial = Initial::Given, .given = Int(223)},
    {.path = "BLK_OBJ/Address_of_View_1", .initial = Initial::Given, .given = Int(2544)},
    {.path = "BLK_OBJ/Number_of_Views", .initial = Initial::Given, .given = Int(1)},
    {.path = "TAG_DESC", .initial = Initial::Given, .given = Str(manuspec::kBlankTagDesc)},
    {.path = "CALIBR_FACTOR", .readOnly = true},
    {.path = "ZERO_POINT_UNIT", .initial = Initial::Given, .given = Int(1004)},
    {.path = "NOMINAL_SIZE", .userLevel = 2, .readOnly = true},
    {.path = "MASS_FLOW_UNITS", .userLevel = 2},
    {.path = "MASS_FLOW_LO_LIMIT", .initial = Initial::Given, .given = Dbl(-0.3333333)},
    {.path = "MASS_FLOW_HI_LIMIT", .initial = Initial::Given, .given = Dbl(0.3333333)},
    {.path = "MANU/SOLID_FLOW_LO_LIMIT", .initial = Initial::Given, .given = Dbl(-0.3333333)},
    {.path = "MANU/SOLID_FLOW_HI_LIMIT", .initial = Initial::Given, .given = Dbl(0.3333333)},
    {.path = "DENSITY_UNITS", .userLevel = 2},
    {.path = "DENSITY_LO_LIMIT", .initial = Initial::Given, .given = Dbl(0.08)},
    {.path = "DENSITY_HI_LIMIT", .initial = Initial::Given, .given = Dbl(2.0)},
    {.path = "TEMPERATURE_UNITS", .userLevel = 2},
    {.path = "TEMPERATURE_LO_LIMIT", .initial = Initial::Given, .given = Dbl(248.15)},
    {.path = "TEMPERATURE_HI_LIMIT", .initial = Initial::Given, .given = Dbl(473.15)},
    {.path = "MANU/VOLUME_FLOW_UNITS", .userLevel = 2},
    {.path = "MANU/VOLUME_FLOW_LO_LIMIT", .initial = Initial::Given, .given = Dbl(-2.4)},
    {.path = "MANU/VOLUME_FLOW_HI_LIMIT", .initial = Initial::Given, .given = Dbl(2.4)},
    {.path = "MANU/VOLUME_CONCENTRATION_UNITS", .userLevel = 2},
    {.path = "MANU/DEG_BAUME_UNITS", .userLevel = 2},
    {.path = "MANU/SOLID_FLOW_UNITS", .userLevel = 2},
};

// Each entry ties a unit parameter to the three values expressed in it (Value, LO_LIMIT, HI_LIMIT)
// and to a channel constant. ManuSpecTBUnitOf and ManuSpecTBChanged both read this table, so a new
// measured value needs an entry here as well as its rows in kManuSpecRows.
constexpr MeasuredValueUnit kManuSpecUnits[] = {
    {"MANU/VOLUME_FLOW_UNITS",
     {"MANU/VOLUME_FLOW/Value", "MANU/VOLUME_FLOW_LO_LIMIT", "MANU/VOLUME_FLOW_HI_LIMIT"},
     kChannelVolumeFlow},
    {"MANU/VOLUME_CONCENTRATION_UNITS",
     {"MANU/VOLUME_CONCENTRATION/Value", "MANU/VOLUME_CONCENTRATION_LO_LIMIT", "MANU/VOLUME_CONCENTRATION_HI_LIMIT"},
     kChannelVolumeConcentration},
    {"MANU/MASS_CONCENTRATION_UNITS",
     {"MANU/MASS_CONCENTRATION/Value", "MANU/MASS_CONCENTRATION_LO_LIMIT", "MANU/MASS_CONCENTRATION_HI_LIMIT"},
     kChannelMassConcentration},
    {"MANU/DEG_BAUME_UNITS", {"MANU/DEG_BAUME/Value", "MANU/DEG_BAUME_LO_LIMIT", "MANU/DEG_BAUME_HI_LIMIT"},
     kChannelDegBaume},
    {"MANU/SOLID_FLOW_UNITS", {"MANU/SOLID_FLOW/Value", "MANU/SOLID_FLOW_LO_LIMIT", "MANU/SOLID_FLOW_HI_LIMIT"},
     kChannelSolidFlow},
};

// The meter series that the instance starts with: that of the first model
// when the device type is the one "~/RXD214" names, else that of the second.
int16_t InitialMeterSeries(platform::rt::Parameters& parameters, platform::rt::DTMContext& context) {
    // The device type's id text: the text of its name.
    const Variant deviceId = Variant::Str(com::CStr(com::Deref(context.DeviceType()).DeviceTypeName()));
    // The comparison is between Variants, so the first model is chosen only when this element
    // holds the same text as the device type's name. Any other value yields the second model.
    const Variant firstModel = com::Deref(ElementAt(parameters, kFirstModelPath)).TransientValue;
    // For example, a matching name gives 0x45 and any other name gives 0x47. The result replaces
    // the Empty initial value of the meter series row.
    return com::Equals(deviceId, firstModel) ? kSeriesFirstModel : kSeriesSecondModel;
}

// Registers the constant unit the element was given, with its text.
void RegisterConstantUnit(const clsDataElement& element, clsPROFIBUSProfil3Units& units, const char* text) {
    // The text is registered under the element's nInitUnit; the element's unit code itself is not
    // changed here.
    units.SetUnitInformation(element.nInitUnit, 0.0, 0.0, text, "help");
}

// Turns a row's scope into the BlockSpec that AddBlockRow uses: prefix, block type and block
// number.
BlockSpec SpecOf(Scope scope, const std::string& prefix, int16_t n) {
    switch (scope) {
        // Placed under the transducer prefix with block type and number n, so each transducer
        // block gets its own copy.
        case Scope::Block: return BlockSpec{prefix, pbfTransducerBlock, n};
        // Keeps the prefix but has no block type, and takes the block number that a
        // default-constructed clsDataElementFields holds.
        case Scope::Unplaced: return BlockSpec{prefix, pbfNoneBlock, clsDataElementFields{}.BlockNumber};
        // An empty prefix makes the path be used as written, so all blocks of the instance share
        // one element.
        case Scope::Instance: return BlockSpec{"", pbfNoneBlock, clsDataElementFields{}.BlockNumber};
    }
    // Reached only for a Scope value outside the three enumerators.
    return BlockSpec{};
}

}  // namespace

// Adds the rows of kManuSpecRows for transducer block n in table order. It also sets up the few
// rows that need more than the table gives: the meter series' computed initial value, the user
// levels, and the constant units and range of two values.
void ManuSpecTBCreate(int16_t n, const std::shared_ptr<platform::rt::DTMContext>& DTMContext) {
    platform::rt::DTMContext& context = com::Deref(DTMContext);
    auto& parameters = com::Deref(context.Parameters());
    clsPROFIBUSProfil3Units& units = UnitsOf(DTMContext);
    // The same prefix that ManuSpecTBDefaults, ManuSpecTBChanged and ManuSpecTBUpdate use, so the
    // elements created here are the ones they later find.
    const std::string& prefix = GetTBBlockPrefix(n);

    // The table is walked in order, so a group header such as "MANU/VOLUME_FLOW/" is added before
    // its Value and Status members.
    for (const ManuSpecRow& entry : kManuSpecRows) {
        // For an Instance row spec.prefix is empty, so the Find below checks the bare path.
        const BlockSpec spec = SpecOf(entry.scope, prefix, n);
        // One zero-point variable serves every transducer block.
        if (entry.scope == Scope::Instance && parameters.Find(spec.prefix + entry.row.path)) continue;

        // A copy, because the table is constexpr and the meter series row's init is replaced per
        // instance.
        BlockRow row = entry.row;
        // Only this row's initial value depends on the device type; every other row keeps its
        // table value.
        if (row.path == kMeterSeries) row.init = Int(InitialMeterSeries(parameters, context));
        auto element = AddBlockRow(parameters, spec, row);
        clsDataElement& el = *element;
        // For example, _low_flow_threshold gets 2 and _conc_function gets 255. Rows with 0 keep
        // the level that AddBlockRow gave them.
        if (entry.userLevel != 0) el.RequiredUserLevel = entry.userLevel;

        // The match is on the path as written in the table, not on the prefixed name, so these
        // checks hold for every block number.
        if (row.path == kLowFlowThreshold) {
            RegisterConstantUnit(el, units, "%");
            // Range 0.5 to 10, in the same argument order as the AI block's time constant range of
            // 0 to 100. The upper limit is passed as an integer Variant.
            el.SetRange(0, Variant::Dbl(0.5), Variant::Int(10));
        } else if (row.path == kZeroFlowOffset) {
            // The offset gets its unit text but no range.
            RegisterConstantUnit(el, units, "g/sec");
        }
    }
}

// Applies kDefaults to transducer block n. ApplyDefaults gets the block prefix under which each
// relative path is placed.
void ManuSpecTBDefaults(int16_t n, const std::shared_ptr<platform::rt::DTMContext>& DTMContext) {
    auto& parameters = com::Deref(com::Deref(DTMContext).Parameters());
    manuspec::ApplyDefaults(parameters, GetTBBlockPrefix(n), kDefaults);
}

// Finds the unit element of one of this block's measured values through kManuSpecUnits. For
// example, MANU/DEG_BAUME_HI_LIMIT yields MANU/DEG_BAUME_UNITS.
std::shared_ptr<clsDataElement> ManuSpecTBUnitOf(const clsDataElement& element,
                                                 const platform::rt::Parameters& Parameters) {
    return MeasuredValueUnitOf(element, Parameters, kManuSpecUnits);
}

void ManuSpecTBChanged(int16_t n, const std::shared_ptr<clsDataElement>& pda,
                       const std::shared_ptr<platform::rt::DTMContext>& DTMContext) {
    // A true result ends the handling, so the zero-point part below runs only for changes that
    // ConvertMeasuredValues did not take.
    if (ConvertMeasuredValues(n, pda, DTMContext, kManuSpecUnits)) return;

    const clsDataElement& changed = com::Deref(pda);
    // Only this block's ZERO_POINT_ADJUST feeds the shared variable. The same parameter in another
    // block arrives here with that block's n.
    if (!IsPathOf(changed.Name, GetTBBlockPrefix(n), "ZERO_POINT_ADJUST")) return;

    // The variable takes the block's value only while no adjustment is pending.
    auto& parameters = com::Deref(com::Deref(DTMContext).Parameters());
    auto variable = ElementAt(parameters, kZeroPointAdjustPath);
    clsDataElement& var = com::Deref(variable);
    // Any value other than 0 counts as a pending adjustment. For example, with the variable at 0
    // and the block reporting 5, both values become 5. A later change in the block then leaves the
    // variable at 5 until it returns to 0.
    if (com::CompareTo(var.TransientValue, 0) != com::Cmp::Equal) return;
    var.TransientValue = changed.TransientValue;
    var.DeviceValue = changed.DeviceValue;
    // Notified only after both values are copied, so a listener sees them as a pair.
    parameters.NotifyChange(variable, "");
}

// Refreshes the transducer type's value list when a transducer block's meter series changes. The
// block comes from the element's own BlockNumber.
void ManuSpecTBUpdate(const std::shared_ptr<clsDataElement>& pda, platform::rt::Parameters& Parameters,
                      bool bNoNotify) {
    const clsDataElement& el = com::Deref(pda);
    const std::string& prefix = GetTBBlockPrefix(el.BlockNumber);
    // Any other element returns at once.
    if (!IsPathOf(el.Name, prefix, kMeterSeries)) return;

    // The second model's meter series offers the second list of transducer types.
    auto transducerType = ElementAt(Parameters, prefix, kTransducerType);
    clsDataElement& type = com::Deref(transducerType);
    // For example, series 0x47 selects list 1, while 0x45 or any other value that HoldsCode does
    // not match selects list 0.
    const int32_t list = manuspec::HoldsCode(el.TransientValue, kSeriesSecondModel) ? 1 : 0;
    // The whole list is replaced; the type's current value is not touched here.
    type.ValueList = type.GetValueLists(list);
    // With bNoNotify set the list still changes, but no listener is told.
    if (!bNoNotify) Parameters.NotifyChange(transducerType, "");
}

}  // namespace dtm
