// The Totaliser function block's elements and its unit handler.
#include "blocks/DataModel_P3_FB_TOT.h"

#include <array>
#include <iterator>

#include "blocks/BlockTable.h"
#include "model/elements/DataModelHelpers.h"
#include "model/elements/UnitConversion.h"
#include "model/elements/clsDataElement.h"
#include "model/elements/clsDataModel.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"

namespace dtm {
namespace {

using namespace table;

// Unit "L", the totaliser unit when the builder is given none.
constexpr int16_t kDefaultTotaliserUnit = 1038;

// The four limits start at plus and minus this Double.
constexpr double kLimitMax = 3.402823E+38;

// ControlType 3: enumerated values; ControlType 4: bit-coded values.
// Flags 0x1: static parameter; 0x3: changes while the device runs.
// BlockUnit: the value is expressed in the totaliser unit.
constexpr BlockRow kTotaliserRows[] = {
    // Path                          Rel  Pos Type  Len Mode Flags Initial          Other
    {"BlockIndex",                 dash, dash,  2, dash, 144,  0x1, BlockNo,         NoBlockType},
    {"BLK_OBJ/",                      0, dash,  0, dash, 145, dash, Empty,           {}},
    {"BLK_OBJ/Reserved",              0,    0,  2, dash, 144,  0x1, Empty,           {}},
    {"BLK_OBJ/Block_Object",          0,    1,  2, dash, 144,  0x1, Int(2),          Ctl(3)},
    {"BLK_OBJ/Parent_Class",          0,    2,  2, dash, 144,  0x1, Int(5),          Ctl(3)},
    {"BLK_OBJ/Class",                 0,    3,  2, dash, 144,  0x1, Int(8),          Ctl(3)},
    {"BLK_OBJ/DD_Reference",          0,    4,  7, dash, 144,  0x1, Empty,           {}},
    {"BLK_OBJ/DD_Revision",           0,    8,  3, dash, 144,  0x1, Empty,           {}},
    {"BLK_OBJ/Profile",               0,   10,  3, dash, 144,  0x1, Int(0x4002),     Ctl(3)},
    {"BLK_OBJ/Profile_Revision",      0,   12,  3, dash, 144,  0x1, Int(0x0300),     Ctl(3)},
    {"BLK_OBJ/Execution_Time",        0,   14,  2, dash, 144,  0x1, Empty,           {}},
    {"BLK_OBJ/Number_of_Parameters",  0,   15,  3, dash, 144,  0x1, Empty,           {}},
    {"BLK_OBJ/Address_of_View_1",     0,   17,  3, dash, 144,  0x1, Empty,           {}},
    {"BLK_OBJ/Number_of_Views",       0,   19,  2, dash, 144,  0x1, Empty,           {}},
    {"ST_REV",                        1,    0,  3, dash, 145,  0x1, Int(0),          {}},
    {"TAG_DESC",                      2,    0, 14,   32, 147, dash, Str(""),         {}},
    {"STRATEGY",                      3,    0,  3, dash, 147, dash, Int(0),          {}},
    {"ALERT_KEY",                     4,    0,  2, dash, 147, dash, Int(0),          {}},
    {"TARGET_MODE",                   5,    0,  2, dash, 147, dash, Int(8),          Ctl(3)},
    {"MODE_BLK/",                     6, dash,  0, dash, 145, dash, Empty,           {}},
    {"MODE_BLK/Actual",               6,    0,  2, dash, 144,  0x3, Int(8),          Ctl(3)},
    {"MODE_BLK/Permitted",            6,    1,  2, dash, 144,  0x3, Int(0x98),       Ctl(4)},
    {"MODE_BLK/Normal",               6,    2,  2, dash, 144,  0x3, Int(8),          Ctl(3)},
    {"ALARM_SUM/",                    7, dash,  0, dash, 145, dash, Empty,           {}},
    {"ALARM_SUM/Current",             7,    0,  1,    2, 144,  0x3, Int(0),          Ctl(4)},
    {"ALARM_SUM/Unacknowledged",      7,    2,  1,    2, 144,  0x3, Int(0),          Ctl(4)},
    {"ALARM_SUM/Unreported",          7,    4,  1,    2, 144,  0x3, Int(0),          Ctl(4)},
    {"ALARM_SUM/Disabled",            7,    6,  1,    2, 144,  0x3, Int(0),          Ctl(4)},
    {"BATCH/",                        8, dash,  0, dash, 147, dash, Empty,           {}},
    {"BATCH/BATCH_ID",                8,    0, 16,    4, 144, dash, Int(0),          {}},
    {"BATCH/RUP",                     8,    4,  3, dash, 144, dash, Int(0),          {}},
    {"BATCH/OPERATION",               8,    6,  3, dash, 144, dash, Int(0),          {}},
    {"BATCH/PHASE",                   8,    8,  3, dash, 144, dash, Int(0),          {}},
    {"TOTAL/",                       10, dash,  0, dash, 145, dash, Empty,           {}},
    {"TOTAL/Value",                  10,    0,  8, dash, 144,  0x3, Int(0),          BlockUnit},
    {"TOTAL/StatusQuality",          10,    4,  2, dash, 144,  0x3, Int(0),          Ctl(3) | Mask(0xFC)},
    {"TOTAL/StatusLimit",            10,    4,  2, dash, 144,  0x3, Int(0),          Ctl(3) | Mask(0x03)},
    {"UNIT_TOT",                     11,    0,  3, dash, 147, dash, Int(1038),       Ctl(3)},
    {"CHANNEL",                      12,    0,  3, dash, 147, dash, Int(0x0111),     Ctl(3)},
    {"SET_TOT",                      13,    0,  2, dash, 147, dash, Int(0),          Ctl(3)},
    {"MODE_TOT",                     14,    0,  2, dash, 147, dash, Int(0),          Ctl(3)},
    {"FAIL_TOT",                     15,    0,  2, dash, 147, dash, Int(0),          Ctl(3)},
    {"PRESET_TOT",                   16,    0,  8, dash, 147, dash, Int(0),          BlockUnit},
    {"ALARM_HYS",                    17,    0,  8, dash, 147, dash, Int(0),          BlockUnit | Before("FAIL_TOT") | Difference},
    {"HI_HI_LIM",                    18,    0,  8, dash, 147, dash, Dbl(kLimitMax),  BlockUnit | Before("ALARM_HYS")},
    {"HI_LIM",                       19,    0,  8, dash, 147, dash, Dbl(kLimitMax),  BlockUnit | Before("HI_HI_LIM")},
    {"LO_LIM",                       20,    0,  8, dash, 147, dash, Dbl(-kLimitMax), BlockUnit | Before("PRESET_TOT")},
    {"LO_LO_LIM",                    21,    0,  8, dash, 147, dash, Dbl(-kLimitMax), BlockUnit},
    {"HI_HI_ALM/",                   22, dash,  0, dash,   1, dash, Empty,           {}},
    {"HI_HI_ALM/Unacknowledged",     22,    0,  2, dash, 144,  0x3, Int(0),          {}},
    {"HI_HI_ALM/AlarmState",         22,    1,  2, dash, 144,  0x3, Int(0),          Ctl(3)},
    {"HI_HI_ALM/TimeStamp",          22,    2, 12, dash, 144,  0x3, Empty,           {}},
    {"HI_HI_ALM/Subcode",            22,   10,  3, dash, 144,  0x3, Empty,           {}},
    {"HI_HI_ALM/Value",              22,   12,  8, dash, 144,  0x3, Empty,           BlockUnit},
    {"HI_ALM/",                      23, dash,  0, dash,   1, dash, Empty,           {}},
    {"HI_ALM/Unacknowledged",        23,    0,  2, dash, 144,  0x3, Int(0),          {}},
    {"HI_ALM/AlarmState",            23,    1,  2, dash, 144,  0x3, Int(0),          Ctl(3)},
    {"HI_ALM/TimeStamp",             23,    2, 12, dash, 144,  0x3, Empty,           {}},
    {"HI_ALM/Subcode",               23,   10,  3, dash, 144,  0x3, Empty,           {}},
    {"HI_ALM/Value",                 23,   12,  8, dash, 144,  0x3, Empty,           BlockUnit},
    {"LO_ALM/",                      24, dash,  0, dash,   1, dash, Empty,           {}},
    {"LO_ALM/Unacknowledged",        24,    0,  2, dash, 144,  0x3, Int(0),          {}},
    {"LO_ALM/AlarmState",            24,    1,  2, dash, 144,  0x3, Int(0),          Ctl(3)},
    {"LO_ALM/TimeStamp",             24,    2, 12, dash, 144,  0x3, Empty,           {}},
    {"LO_ALM/Subcode",               24,   10,  3, dash, 144,  0x3, Empty,           {}},
    {"LO_ALM/Value",                 24,   12,  8, dash, 144,  0x3, Empty,           BlockUnit},
    {"LO_LO_ALM/",                   25, dash,  0, dash,   1, dash, Empty,           {}},
    {"LO_LO_ALM/Unacknowledged",     25,    0,  2, dash, 144,  0x3, Int(0),          {}},
    {"LO_LO_ALM/AlarmState",         25,    1,  2, dash, 144,  0x3, Int(0),          Ctl(3)},
    {"LO_LO_ALM/TimeStamp",          25,    2, 12, dash, 144,  0x3, Empty,           {}},
    {"LO_LO_ALM/Subcode",            25,   10,  3, dash, 144,  0x3, Empty,           {}},
    {"LO_LO_ALM/Value",              25,   12,  8, dash, 144,  0x3, Empty,           BlockUnit},
};

// The values expressed in the totaliser unit, in the order they are converted.
constexpr const char* kTotaliserUnitValues[] = {
    "TOTAL/Value", "PRESET_TOT", "ALARM_HYS", "HI_HI_LIM", "HI_LIM", "LO_LIM", "LO_LO_LIM",
    "HI_HI_ALM/Value", "HI_ALM/Value", "LO_ALM/Value", "LO_LO_ALM/Value",
};
// Shared by OnTOTUnitChanged, FollowTOTDeviceUnit and TOTUnitOf, so all three agree on which
// elements follow "UNIT_TOT". A path added to kTotaliserUnitValues joins all three, and the
// targets array in OnTOTUnitChanged grows with it because its size is taken from the same array.
const platform::rt::PathList kTotaliserUnitList(kTotaliserUnitValues);

}  // namespace

// Adds every row of kTotaliserRows under the block's prefix through AddBlockRows. The BlockSpec
// carries the prefix, the block type pbfFunctionTOTBlock, the block number n and the resolved unit
// that the BlockUnit rows start in.
void CreateTOTBlockModel(int16_t n, const platform::Variant& blockUnit,
                         const std::shared_ptr<platform::rt::DTMContext>& DTMContext) {
    auto parameters = platform::com::Deref(DTMContext).Parameters();
    // An empty Variant falls back to 1038; any other value goes through CInt. For example, an
    // empty blockUnit gives 1038, and a Variant holding 1349 gives 1349.
    const int16_t unit = blockUnit.IsEmpty() ? kDefaultTotaliserUnit : platform::com::CInt(blockUnit);
    AddBlockRows(platform::com::Deref(parameters),
                 BlockSpec{GetTOTBlockPrefix(n), pbfFunctionTOTBlock, n, unit}, kTotaliserRows);
}

// Checks the name first, then collects the 11 value elements. It lets CheckUnitChange rule on the
// whole set before any conversion starts, then converts and reports the values one at a time.
void OnTOTUnitChanged(int16_t n, const std::shared_ptr<clsDataElement>& pda,
                      const std::shared_ptr<platform::rt::DTMContext>& DTMContext) {
    const std::string& prefix = GetTOTBlockPrefix(n);
    // Parameters are resolved before the name test, so every change notice of the block
    // dereferences the context's Parameters even when it returns at the next line.
    auto& parameters = platform::com::Deref(platform::com::Deref(DTMContext).Parameters());
    // The name must equal the block prefix followed by "UNIT_TOT". For block 2 that is
    // "FUNC/2/TOT/UNIT_TOT". Any other element returns here without touching the model.
    if (!IsPathOf(platform::com::Deref(pda).Name, prefix, "UNIT_TOT")) return;  // exact, case-sensitive
    // Needed only for the conversion: a change of another element must not
    // depend on the context holding a model.
    clsDataModel& model = DataModelOf(DTMContext);

    // Resolves the 11 paths of kTotaliserUnitList for block n under its prefix, in list order.
    const ElementsAtPaths values(parameters, kTotaliserUnitList, n, prefix);
    // The size comes from std::size of the path array, so the targets array and the path list
    // cannot differ in length.
    std::array<std::shared_ptr<clsDataElement>, std::size(kTotaliserUnitValues)> targets;
    // Copies each resolved element into targets so the whole set can go to CheckUnitChange
    // together.
    for (size_t i = 0; i < targets.size(); ++i) targets[i] = values.Element(i);
    // All 11 values follow the new unit, or none does.
    CheckUnitChange(parameters, model, targets, pda);
    // Runs only after CheckUnitChange has returned, so the conversions happen in list order,
    // starting with "TOTAL/Value" and ending with "LO_LO_ALM/Value".
    for (const auto& target : targets) {
        // No UnitPairs argument is passed here, unlike in FollowTOTDeviceUnit, so
        // ConvertUnitValues uses its default pairs. pda now holds the new unit.
        ConvertUnitValues(model, *target, *pda);
        // Each value is reported right after its own conversion, so a listener for one value never
        // sees it still in the old unit.
        parameters.NotifyChange(target, "");
    }
}

// A lighter path than OnTOTUnitChanged: it makes no CheckUnitChange call and reports nothing
// changed. Only the Device pairs of the 11 values are converted, and the data set's values keep
// their unit.
void FollowTOTDeviceUnit(int16_t n, const std::shared_ptr<clsDataElement>& pda,
                         const std::shared_ptr<platform::rt::DTMContext>& DTMContext) {
    const std::string& prefix = GetTOTBlockPrefix(n);
    // The name test comes before Parameters are resolved here. A notice for any other element
    // therefore returns without touching the context's Parameters or model.
    if (!IsPathOf(platform::com::Deref(pda).Name, prefix, "UNIT_TOT")) return;
    auto& parameters = platform::com::Deref(platform::com::Deref(DTMContext).Parameters());
    clsDataModel& model = DataModelOf(DTMContext);
    // Same list and prefix as OnTOTUnitChanged, so the device copies of the same 11 values are the
    // ones that follow.
    const ElementsAtPaths values(parameters, kTotaliserUnitList, n, prefix);
    // The loop bound comes from the path array rather than from values, matching the list the
    // ElementsAtPaths was built from. values[i] gives the element itself, not a pointer.
    for (size_t i = 0; i < std::size(kTotaliserUnitValues); ++i)
        ConvertUnitValues(model, values[i], *pda, UnitPairs::Device);
}

// Takes the block number from the element itself, not from a caller-supplied n. For an element
// named "FUNC/2/TOT/HI_LIM" in block 2, the prefix is "FUNC/2/TOT/", the path is in the list, and
// the result is that block's "UNIT_TOT".
std::shared_ptr<clsDataElement> TOTUnitOf(const clsDataElement& element, const platform::rt::Parameters& parameters) {
    const std::string& prefix = GetTOTBlockPrefix(element.BlockNumber);
    // Elements outside the 11 unit-bearing values, such as "SET_TOT" or "HI_ALM/Subcode", return
    // null here.
    if (!IsElementAtPaths(element, parameters, kTotaliserUnitList, element.BlockNumber, prefix)) return nullptr;
    return FindElementAt(parameters, prefix, "UNIT_TOT");
}

}  // namespace dtm
