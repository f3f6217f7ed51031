#include "SequenceElements.h"

#include <algorithm>
#include <cstdlib>

namespace dtm::testing::sequence {

using units::Family;

std::string AI(int n) { return "FUNC/" + std::to_string(n) + "/AI/"; }
std::string TOT(int n) { return "FUNC/" + std::to_string(n) + "/TOT/"; }

namespace {

// The transducer's measured values: the record, its limits' prefix and its
// unit element (after kTransducer), the families its unit list offers and
// whether the user plans that unit.
struct MeasuredValue {
    const char* name;
    const char* unit;
    std::vector<Family> families;
    bool planned;
};
const std::vector<MeasuredValue>& MeasuredValues() {
    static const std::vector<MeasuredValue> kValues = {
        {"MASS_FLOW", "MASS_FLOW_UNITS", {Family::MassFlow}, true},
        {"DENSITY", "DENSITY_UNITS", {Family::Density, Family::SpecificGravity}, true},
        {"TEMPERATURE", "TEMPERATURE_UNITS", {Family::Temperature}, true},
        {"MANU/VOLUME_FLOW", "MANU/VOLUME_FLOW_UNITS", {Family::VolumeFlow}, true},
        {"MANU/SOLID_FLOW", "MANU/SOLID_FLOW_UNITS", {Family::MassFlow}, true},
        {"MANU/MASS_CONCENTRATION", "MANU/MASS_CONCENTRATION_UNITS", {Family::MassConcentration}, false},
        {"MANU/VOLUME_CONCENTRATION", "MANU/VOLUME_CONCENTRATION_UNITS", {Family::VolumeConcentration}, false},
        {"MANU/DEG_BAUME", "MANU/DEG_BAUME_UNITS", {Family::Baume}, false},
    };
    return kValues;
}

// The family of the unit each AI block holds at first, as its first channel measures.
Family AIFirstFamily(int n) {
    switch (n) {
        case 2: return Family::Density;
        case 3: return Family::Temperature;
        case 5: return Family::VolumeFlow;
        case 6: return Family::MassConcentration;
        default: return Family::MassFlow;
    }
}

const char* const kAIOwnValues[] = {"OUT_SCALE/Up_Val", "OUT_SCALE/Lo_Val", "ALARM_HYS", "HI_HI_LIM",
                                    "HI_LIM",           "LO_LIM",           "LO_LO_LIM", "FSAFE_VALUE"};
const char* const kAILiveValues[] = {"OUT/Value", "HI_HI_ALM/Value", "HI_ALM/Value", "LO_ALM/Value", "LO_LO_ALM/Value"};
const char* const kAIChannelValues[] = {"PV_SCALE/Up_Val", "PV_SCALE/Lo_Val", "SIMULATE/Value"};
const char* const kTotaliserValues[] = {"PRESET_TOT", "ALARM_HYS", "HI_HI_LIM", "HI_LIM", "LO_LIM", "LO_LO_LIM"};
const char* const kTotaliserLiveValues[] = {"TOTAL/Value", "HI_HI_ALM/Value", "HI_ALM/Value", "LO_ALM/Value",
                                            "LO_LO_ALM/Value"};

bool IsHysteresis(const std::string& path) { return path.ends_with("/ALARM_HYS"); }

}  // namespace

const std::vector<UnitElement>& UnitElements() {
    static const std::vector<UnitElement> kUnits = [] {
        std::vector<UnitElement> units;
        const std::vector<Family> aiFamilies = {Family::Temperature,         Family::Density, Family::MassFlow,
                                                Family::VolumeFlow,          Family::MassConcentration,
                                                Family::VolumeConcentration, Family::Baume,
                                                Family::SpecificGravity,     Family::User};
        for (const int n : kAIBlocks) {
            std::vector<Family> families = {AIFirstFamily(n)};
            for (const Family f : aiFamilies)
                if (f != families.front()) families.push_back(f);
            units.push_back({AI(n) + "OUT_SCALE/Unit", families, true});
        }
        units.push_back({TOT(4) + "UNIT_TOT", {Family::Mass, Family::Volume}, true});
        units.push_back({TOT(8) + "UNIT_TOT", {Family::Volume, Family::Mass}, true});
        for (const MeasuredValue& m : MeasuredValues())
            units.push_back({std::string(kTransducer) + m.unit, m.families, m.planned});
        return units;
    }();
    return kUnits;
}

const UnitElement* UnitElementAt(const std::string& path) {
    for (const UnitElement& u : UnitElements())
        if (u.path == path) return &u;
    return nullptr;
}

const std::vector<Value>& Values() {
    static const std::vector<Value> kValues = [] {
        std::vector<Value> values;
        for (const int n : kAIBlocks) {
            const std::string unit = AI(n) + "OUT_SCALE/Unit";
            for (const char* v : kAIOwnValues) values.push_back({AI(n) + v, unit, 0, IsHysteresis(AI(n) + v), false});
            for (const char* v : kAIChannelValues) values.push_back({AI(n) + v, "", n, false, false});
            for (const char* v : kAILiveValues) values.push_back({AI(n) + v, unit, 0, false, true});
        }
        for (const int n : kTotalisers) {
            const std::string unit = TOT(n) + "UNIT_TOT";
            for (const char* v : kTotaliserValues) values.push_back({TOT(n) + v, unit, 0, IsHysteresis(TOT(n) + v), false});
            for (const char* v : kTotaliserLiveValues) values.push_back({TOT(n) + v, unit, 0, false, true});
        }
        for (const MeasuredValue& m : MeasuredValues()) {
            const std::string unit = std::string(kTransducer) + m.unit, prefix = std::string(kTransducer) + m.name;
            values.push_back({prefix + "_LO_LIMIT", unit, 0, false, false});
            values.push_back({prefix + "_HI_LIMIT", unit, 0, false, false});
            values.push_back({prefix + "/Value", unit, 0, false, true});
        }
        return values;
    }();
    return kValues;
}

int64_t CarriedUnit(int64_t code, const Value& v) {
    constexpr int64_t kUserUnit = 1995, kBlockTextUnitBase = 950;
    if (code != kUserUnit || v.aiBlock != 0 || !v.unit.ends_with("/AI/OUT_SCALE/Unit")) return code;
    return kBlockTextUnitBase + std::atoi(v.unit.c_str() + 5);
}

const std::vector<const Value*>& PlannedValues() {
    static const std::vector<const Value*> kPlanned = [] {
        std::vector<const Value*> planned;
        for (const Value& v : Values())
            if (!v.live && v.path.starts_with("FUNC/")) planned.push_back(&v);
        return planned;
    }();
    return kPlanned;
}

const std::vector<Channel>& Channels() {
    static const std::vector<Channel> kChannels = {
        {277, "MASS_FLOW_UNITS"},           {281, "DENSITY_UNITS"},
        {285, "TEMPERATURE_UNITS"},         {273, "MANU/VOLUME_FLOW_UNITS"},
        {309, "MANU/VOLUME_CONCENTRATION_UNITS"}, {313, "MANU/MASS_CONCENTRATION_UNITS"},
        {317, "MANU/DEG_BAUME_UNITS"},      {321, "MANU/SOLID_FLOW_UNITS"},
    };
    return kChannels;
}

std::string ChannelUnit(int64_t channel) {
    for (const Channel& c : Channels())
        if (c.code == channel) return std::string(kTransducer) + c.unit;
    return "";
}

const std::vector<std::string>& PartialPaths() {
    static const std::vector<std::string> kPaths = [] {
        std::vector<std::string> paths;
        for (const int n : kAIBlocks)
            for (const char* part : {"", "OUT_SCALE/", "HI_LIM", "ALARM_HYS", "PV_SCALE/", "SIMULATE/"})
                paths.push_back(AI(n) + part);
        for (const int n : kTotalisers)
            for (const char* part : {"", "UNIT_TOT", "HI_LIM"}) paths.push_back(TOT(n) + part);
        paths.push_back(kTransducer);
        for (const MeasuredValue& m : MeasuredValues())
            if (m.planned) paths.push_back(std::string(kTransducer) + m.unit);
        paths.push_back(std::string(kTransducer) + "MASS_FLOW_HI_LIMIT");
        paths.push_back(std::string(kTransducer) + "TEMPERATURE_LO_LIMIT");
        return paths;
    }();
    return kPaths;
}

bool Under(const std::string& element, const std::string& path) { return element.starts_with(path); }

bool NotUploaded(const std::string& element) {
    return element.starts_with("DEVICE_DIR/") || element == "PHYS/DEVICE_CERTIFICATION" ||
           element == "PHYS/LOCAL_OP_ENA" || element == "PHYS/HW_WRITE_PROTECTION";
}

}  // namespace dtm::testing::sequence
