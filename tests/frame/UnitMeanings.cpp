/*
 * Gives the sweep's judge a meaning for each unit code: a table of rows (code, family, factor,
 * offset) built from SI-defined constants, where a number n is n * factor + offset in the SI unit
 * of its quantity. Canonical folds the converter's constant codes into table codes before every
 * lookup. MeaningOf and CodesOf read the table, and Convertible and NumberIn build on MeaningOf.
 * SameMeaning compares two amounts in SI within a Single's rounding, after settling the empty,
 * NaN, infinite and no-limit cases without conversion. Text formats an amount with its code.
 */
#include "UnitMeanings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace dtm::testing::units {

namespace {

// The SI definitions.
constexpr double kPound = 0.45359237;               // kg
constexpr double kOunce = kPound / 16;              // kg
constexpr double kShortTon = 2000 * kPound;         // kg
constexpr double kLongTon = 2240 * kPound;          // kg
constexpr double kInch = 0.0254;                    // m
constexpr double kFoot = 12 * kInch;                // m
constexpr double kYard = 3 * kFoot;                 // m
// Cubic lengths in m³, from which the gallon and the volume units follow.
constexpr double kCubicInch = kInch * kInch * kInch;
constexpr double kCubicFoot = kFoot * kFoot * kFoot;
constexpr double kCubicYard = kYard * kYard * kYard;
// 231 cubic inches give 3.785411784e-3 m³, so an oil barrel of 42 gallons is about 0.159 m³.
constexpr double kUsGallon = 231 * kCubicInch;      // m³
constexpr double kUsQuart = kUsGallon / 4;
constexpr double kUsPint = kUsGallon / 8;
constexpr double kImpGallon = 4.54609e-3;           // m³
constexpr double kOilBarrel = 42 * kUsGallon;
constexpr double kLiquidBarrel = 31.5 * kUsGallon;
constexpr double kLitre = 1e-3;                     // m³
// Seconds, so a per-minute rate divides its per-second factor by 60 and a per-day rate by 86400.
constexpr double kMinute = 60, kHour = 3600, kDay = 86400;  // s

// A code's family, with its factor and offset toward K, kg/m³, kg/s, m³/s, kg or m³ for the six
// physical families. The others carry factor 1 and offset 0.
struct Row {
    uint16_t code;
    Family family;
    double factor, offset;
};
// Row order is the order CodesOf returns, and MeaningOf takes a code's first row. 1342 appears in
// two families and resolves as MassConcentration, which maps to Own just as VolumeConcentration
// does. The °F row sends 32 to 32 * 5/9 + 273.15 − 32 * 5/9 = 273.15 K.
const Row kRows[] = {
    {1000, Family::Temperature, 1, 0},                          // K
    {1001, Family::Temperature, 1, 273.15},                     // °C
    {1002, Family::Temperature, 5.0 / 9, 273.15 - 32 * 5.0 / 9},  // °F
    {1003, Family::Temperature, 5.0 / 9, 0},                    // °R
    {1097, Family::Density, 1, 0},                              // kg/m³
    {1098, Family::Density, 1e3, 0},                            // Mg/m³
    {1099, Family::Density, 1e3, 0},                            // kg/dm³
    {1100, Family::Density, 1e3, 0},                            // g/cm³
    {1101, Family::Density, 1e-3, 0},                           // g/m³
    {1102, Family::Density, 1e3, 0},                            // t/m³
    {1103, Family::Density, 1e3, 0},                            // kg/L
    {1104, Family::Density, 1e3, 0},                            // g/ml
    {1105, Family::Density, 1, 0},                              // g/L
    {1106, Family::Density, kPound / kCubicInch, 0},            // lb/in³
    {1107, Family::Density, kPound / kCubicFoot, 0},            // lb/ft³
    {1108, Family::Density, kPound / kUsGallon, 0},             // lb/gal
    {1109, Family::Density, kShortTon / kCubicYard, 0},         // STon/yd³
    {1318, Family::MassFlow, 1e-3, 0},                          // g/s
    {1319, Family::MassFlow, 1e-3 / kMinute, 0},
    {1320, Family::MassFlow, 1e-3 / kHour, 0},
    {1321, Family::MassFlow, 1e-3 / kDay, 0},
    {1322, Family::MassFlow, 1, 0},                             // kg/s
    {1323, Family::MassFlow, 1 / kMinute, 0},
    {1324, Family::MassFlow, 1 / kHour, 0},
    {1325, Family::MassFlow, 1 / kDay, 0},
    {1326, Family::MassFlow, 1e3, 0},                           // t/s
    {1327, Family::MassFlow, 1e3 / kMinute, 0},
    {1328, Family::MassFlow, 1e3 / kHour, 0},
    {1329, Family::MassFlow, 1e3 / kDay, 0},
    {1330, Family::MassFlow, kPound, 0},                        // lb/s
    {1331, Family::MassFlow, kPound / kMinute, 0},
    {1332, Family::MassFlow, kPound / kHour, 0},
    {1333, Family::MassFlow, kPound / kDay, 0},
    {1334, Family::MassFlow, kShortTon, 0},                     // STon/s
    {1335, Family::MassFlow, kShortTon / kMinute, 0},
    {1336, Family::MassFlow, kShortTon / kHour, 0},
    {1337, Family::MassFlow, kShortTon / kDay, 0},
    {1338, Family::MassFlow, kLongTon, 0},                      // LTon/s
    {1339, Family::MassFlow, kLongTon / kMinute, 0},
    {1340, Family::MassFlow, kLongTon / kHour, 0},
    {1341, Family::MassFlow, kLongTon / kDay, 0},
    {1347, Family::VolumeFlow, 1, 0},                           // m³/s
    {1348, Family::VolumeFlow, 1 / kMinute, 0},
    {1349, Family::VolumeFlow, 1 / kHour, 0},
    {1350, Family::VolumeFlow, 1 / kDay, 0},
    {1351, Family::VolumeFlow, kLitre, 0},                      // L/s
    {1352, Family::VolumeFlow, kLitre / kMinute, 0},
    {1353, Family::VolumeFlow, kLitre / kHour, 0},
    {1354, Family::VolumeFlow, kLitre / kDay, 0},
    {1355, Family::VolumeFlow, 1e6 * kLitre / kDay, 0},         // ML/d
    {1356, Family::VolumeFlow, kCubicFoot, 0},                  // CFS
    {1357, Family::VolumeFlow, kCubicFoot / kMinute, 0},        // CFM
    {1358, Family::VolumeFlow, kCubicFoot / kHour, 0},          // CFH
    {1359, Family::VolumeFlow, kCubicFoot / kDay, 0},
    {1362, Family::VolumeFlow, kUsGallon, 0},                   // gal/s
    {1363, Family::VolumeFlow, kUsGallon / kMinute, 0},         // GPM
    {1364, Family::VolumeFlow, kUsGallon / kHour, 0},
    {1365, Family::VolumeFlow, kUsGallon / kDay, 0},
    {1366, Family::VolumeFlow, 1e6 * kUsGallon / kDay, 0},      // Mgal/d
    {1367, Family::VolumeFlow, kImpGallon, 0},
    {1368, Family::VolumeFlow, kImpGallon / kMinute, 0},
    {1369, Family::VolumeFlow, kImpGallon / kHour, 0},
    {1370, Family::VolumeFlow, kImpGallon / kDay, 0},
    {1371, Family::VolumeFlow, kOilBarrel, 0},                  // bbl/s
    {1372, Family::VolumeFlow, kOilBarrel / kMinute, 0},
    {1373, Family::VolumeFlow, kOilBarrel / kHour, 0},
    {1374, Family::VolumeFlow, kOilBarrel / kDay, 0},
    {1518, Family::VolumeFlow, 1 / kMinute, 0},                 // kL/min
    {1519, Family::VolumeFlow, 1 / kHour, 0},
    {1520, Family::VolumeFlow, 1 / kDay, 0},
    {1089, Family::Mass, 1e-3, 0},                              // g
    {1088, Family::Mass, 1, 0},                                 // kg
    {1092, Family::Mass, 1e3, 0},                               // t
    {1093, Family::Mass, kOunce, 0},
    {1094, Family::Mass, kPound, 0},
    {1095, Family::Mass, kShortTon, 0},
    {1096, Family::Mass, kLongTon, 0},
    {1034, Family::Volume, 1, 0},                               // m³
    {1035, Family::Volume, kLitre, 0},                          // dm³
    {1036, Family::Volume, 1e-6, 0},                            // cm³
    {1038, Family::Volume, kLitre, 0},                          // L
    {1039, Family::Volume, 1e-2 * kLitre, 0},                   // cl
    {1040, Family::Volume, 1e-3 * kLitre, 0},                   // ml
    {1041, Family::Volume, 1e2 * kLitre, 0},                    // hl
    {1517, Family::Volume, 1, 0},                               // kL
    {1043, Family::Volume, kCubicFoot, 0},
    {1044, Family::Volume, kCubicYard, 0},
    {1046, Family::Volume, kUsPint, 0},
    {1047, Family::Volume, kUsQuart, 0},
    {1048, Family::Volume, kUsGallon, 0},
    {1049, Family::Volume, kImpGallon, 0},
    {1051, Family::Volume, kOilBarrel, 0},
    {1052, Family::Volume, kLiquidBarrel, 0},
    {1343, Family::MassConcentration, 1, 0},                    // % sol/wt
    {1344, Family::MassConcentration, 1, 0},                    // % sol/vol
    {1346, Family::MassConcentration, 1, 0},                    // % plato
    {1426, Family::MassConcentration, 1, 0},                    // degBrix
    {1342, Family::MassConcentration, 1, 0},                    // %
    {1562, Family::VolumeConcentration, 1, 0},                  // %vol
    {1342, Family::VolumeConcentration, 1, 0},                  // %
    {1111, Family::Baume, 1, 0},                                // degBaum hv
    {1112, Family::Baume, 1, 0},                                // degBaum lt
    {1114, Family::SpecificGravity, 1, 0},                      // SGU
    {1995, Family::User, 1, 0},
    {1996, Family::User, 1, 0},
    {1997, Family::User, 1, 0},
    {1998, Family::User, 1, 0},
    {1999, Family::User, 1, 0},
    {65535, Family::Foreign, 1, 0},
    {1115, Family::Foreign, 1, 0},
    {4711, Family::Foreign, 1, 0},
};

// Only the six physical families get a quantity. Every other family is Own, which Convertible lets
// convert only to the same canonical code.
Quantity QuantityOf(Family family) {
    switch (family) {
        case Family::Temperature: return Quantity::Temperature;
        case Family::Density: return Quantity::Density;
        case Family::MassFlow: return Quantity::MassFlow;
        case Family::VolumeFlow: return Quantity::VolumeFlow;
        case Family::Mass: return Quantity::Mass;
        case Family::Volume: return Quantity::Volume;
        default: return Quantity::Own;
    }
}

// The profile's "no limit", as a Single holds it.
constexpr double kNoLimit = 3.40282e38;
// The largest Single read as a double, about 3.4028235e38, passes with either sign. Infinity fails
// isfinite here and is settled by SameMeaning's own infinity check.
bool IsNoLimit(const Amount& a) { return !a.empty && std::abs(a.number) >= kNoLimit && std::isfinite(a.number); }

// The constant units the converter's own parameters carry are units of the
// table by another code: "%" is per cent, "g/sec" is g/s.
int64_t Canonical(int64_t code) {
    // Used before every lookup and comparison, so 903 and 1342 are one unit: Convertible accepts
    // them and NumberIn passes the number through.
    switch (code) {
        case 903: return 1342;
        case 904: return 1318;
        default: return code;
    }
}

}  // namespace

// A linear scan after Canonical, so the returned code is the canonical one: MeaningOf(904).code is
// 1318. A code in no row gets Own with factor 1 and offset 0.
Meaning MeaningOf(int64_t code) {
    code = Canonical(code);
    for (const Row& row : kRows)
        if (row.code == code) return {row.code, QuantityOf(row.family), row.factor, row.offset};
    return {static_cast<uint16_t>(code), Quantity::Own, 1, 0};
}

bool Convertible(int64_t from, int64_t to) {
    // Equal canonical codes convert even when Own, so user unit 1995 converts into 1995 but not
    // into 1996.
    if (Canonical(from) == Canonical(to)) return true;
    const Quantity q = MeaningOf(from).quantity;
    // An Own quantity always gives false here. So 1342 into 1562 is false, and 1001 into 1002, two
    // temperatures, is true.
    return q != Quantity::Own && q == MeaningOf(to).quantity;
}

const std::vector<uint16_t>& CodesOf(Family family) {
    // Built once, on the first call; C++11 makes the static's initialisation thread-safe. Every
    // Family enumerator has a row, so at() finds each one. 1342 lands in both concentration lists.
    static const std::map<Family, std::vector<uint16_t>> kCodes = [] {
        std::map<Family, std::vector<uint16_t>> codes;
        for (const Row& row : kRows) codes[row.family].push_back(row.code);
        return codes;
    }();
    return kCodes.at(family);
}

double NumberIn(const Amount& amount, int64_t unit) {
    // The same canonical unit, or no limit, keeps the number as it stands, with no round trip
    // through SI.
    if (Canonical(amount.unit) == Canonical(unit) || IsNoLimit(amount)) return amount.number;
    const Meaning from = MeaningOf(amount.unit), to = MeaningOf(unit);
    // Goes through SI. 100 °C gives si = 373.15 K, then (373.15 − 255.372) / (5/9) = 212 °F. A
    // difference skips both offsets, so a 10 °C hysteresis becomes 10 / (5/9) = 18 °F. Convertible
    // is not checked; two Own codes have factor 1 and offset 0, so the number passes unchanged.
    const double si = amount.number * from.factor + (amount.difference ? 0 : from.offset);
    return (si - (amount.difference ? 0 : to.offset)) / to.factor;
}

bool SameMeaning(const Amount& a, const Amount& b) {
    // The checks run in order, and each special value matches only its own kind. No value matches
    // only no value, NaN only NaN, no limit only no limit of the same sign, and an infinity only
    // the same infinity. Only finite numbers reach the unit comparison.
    if (a.empty || b.empty) return a.empty == b.empty;
    if (std::isnan(a.number) || std::isnan(b.number)) return std::isnan(a.number) && std::isnan(b.number);
    if (IsNoLimit(a) || IsNoLimit(b)) return IsNoLimit(a) && IsNoLimit(b) && (a.number > 0) == (b.number > 0);
    if (std::isinf(a.number) || std::isinf(b.number)) return a.number == b.number;
    if (!Convertible(a.unit, b.unit)) return false;
    const Meaning ma = MeaningOf(a.unit), mb = MeaningOf(b.unit);
    // If either amount is a difference, both are compared without offsets.
    const bool difference = a.difference || b.difference;
    const double sa = a.number * ma.factor + (difference ? 0 : ma.offset);
    const double sb = b.number * mb.factor + (difference ? 0 : mb.offset);
    // Each number was held as a Single, rounded to about seven digits in its
    // own unit: the tolerance follows the larger of the numbers (with their
    // scale's offset: -273.15 °C is 0 K to the digits of 273.15).
    const double size = std::max({std::abs(sa), std::abs(sb), std::abs(a.number * ma.factor),
                                  std::abs(b.number * mb.factor), difference ? 0.0 : std::abs(ma.offset),
                                  difference ? 0.0 : std::abs(mb.offset)});
    // The tolerance is relative, with an absolute floor of 1e-30. Comparing -273.15 °C with 0 K
    // takes size 273.15 from the offset, so up to about 5.5e-3 K of difference passes.
    return std::abs(sa - sb) <= 2e-5 * size + 1e-30;
}

std::string Text(const Amount& amount) {
    // 96 bytes hold the longest output: nine significant digits with an exponent, plus a 64-bit
    // code.
    char text[96];
    if (amount.empty)
        std::snprintf(text, sizeof text, "no value [%lld]", static_cast<long long>(amount.unit));
    else
        std::snprintf(text, sizeof text, "%.9g [%lld]", amount.number, static_cast<long long>(amount.unit));
    return text;
}

}  // namespace dtm::testing::units
