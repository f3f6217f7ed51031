#pragma once
// What a unit code means, as the sweeps judge it: the test's own table of the
// codes the unit lists offer, each with its quantity and its relation to the
// SI unit of that quantity, taken from the SI definitions (the pound, the
// foot, the US and imperial gallons by their legal definitions), never from
// the unit table under test.
//
// Two units convert only when they measure one quantity. Per cent, the
// concentrations, the Baumé degrees, the specific gravity, the user units
// and a code outside the table measure nothing another code does: each
// converts into nothing but itself.
#include <cstdint>
#include <string>
#include <vector>

namespace dtm::testing::units {

enum class Quantity { Own, Temperature, Density, MassFlow, VolumeFlow, Mass, Volume };

struct Meaning {
    uint16_t code;
    Quantity quantity;
    double factor, offset;  // the SI value of a number n: n * factor + offset
};

// The meaning of a code; for a code of no quantity (Own) factor 1, offset 0.
Meaning MeaningOf(int64_t code);
// Whether a number in `from` can be expressed in `to`.
bool Convertible(int64_t from, int64_t to);

// The families of codes that a unit element offers, as the generator draws
// them: a quantity's units, or the codes of no quantity of one kind.
enum class Family {
    Temperature,
    Density,
    MassFlow,
    VolumeFlow,
    Mass,
    Volume,
    MassConcentration,    // % sol/wt, % sol/vol, % plato, degBrix, %
    VolumeConcentration,  // %vol, %
    Baume,                // degBaum hv, degBaum lt
    SpecificGravity,      // SGU
    User,                 // the user units 1995 to 1999
    Foreign,              // codes outside the DTM's lists and table
};
// The codes of a family, in a fixed order.
const std::vector<uint16_t>& CodesOf(Family family);

// An amount: a number in a unit, or no value. `difference`: the number is a
// difference of two values (an alarm hysteresis), which converts by the
// factor alone.
struct Amount {
    bool empty = false;
    double number = 0;
    int64_t unit = 0;
    bool difference = false;
};
// Whether the two amounts mean the same: both no value; the same number in
// one unit; or, in two units of one quantity, the same SI value within the
// rounding of a Single through a conversion. The profile's "no limit"
// (±3.402823E+38) means no limit in any unit.
bool SameMeaning(const Amount& a, const Amount& b);
// The amount expressed in `unit` (a unit of its quantity).
double NumberIn(const Amount& amount, int64_t unit);
// "12.5 [1324]", "no value [1324]".
std::string Text(const Amount& amount);

}  // namespace dtm::testing::units
