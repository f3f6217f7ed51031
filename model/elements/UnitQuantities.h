#pragma once
// What each unit code measures. Two units convert into each other only when
// they measure one quantity: a mass flow never becomes a volume flow or a
// density, whatever their factors say.
#include <cstdint>
#include <span>

namespace dtm {

enum class UnitQuantity : uint8_t {
    // A unit that no other code measures the same way: a per cent and the
    // other dimensionless shares, a scale without a fixed factor (pH, the
    // degrees Baumé, Brix, API), a constant unit (900 to 999), a user unit
    // (1995 to 1999), a quantity the table holds only once, and every code
    // outside the table. It converts into nothing but itself.
    Own,
    Temperature,
    Angle,
    Length,
    Area,
    Volume,
    Time,
    Velocity,
    Acceleration,
    Frequency,
    AngularVelocity,
    AngularAcceleration,
    Mass,
    Density,  // mass per volume, mass concentrations among them
    LinearDensity,
    Force,
    Torque,
    Pressure,
    DynamicViscosity,
    KinematicViscosity,
    SurfaceTension,
    Energy,
    Power,
    HeatCapacity,
    SpecificHeatCapacity,
    SpecificEnergy,
    Current,
    Charge,
    ChargeDensity,
    SurfaceChargeDensity,
    ElectricFieldStrength,
    Voltage,
    Capacitance,
    Permittivity,
    CurrentDensity,
    MagneticFieldStrength,
    MagneticFluxDensity,
    MagneticFlux,
    MagneticVectorPotential,
    Inductance,
    Permeability,
    Resistance,
    Conductance,
    Resistivity,
    Conductivity,
    Irradiance,
    LuminousEnergy,
    MassFlow,
    VolumeFlow,
    Level,
    AmountOfSubstance,
    MolarMass,
    MolarVolume,
    MolarEnergy,
    MolarConcentration,
    Molality,
    Activity,
    SpecificActivity,
    AbsorbedDose,
    DoseEquivalent,
    Exposure,
    ThermoelectricCoefficient,
    DensityOfStates,  // per energy and volume
    PartsPer,         // ppm, ppb, ppt
};

// One run of codes that measure one quantity, first to last.
struct UnitQuantityRange {
    int32_t first;
    int32_t last;
    UnitQuantity quantity;
};

// The runs of the profile unit codes, in code order; a code in none of them is Own.
std::span<const UnitQuantityRange> UnitQuantityRanges();

// The quantity that a unit code measures.
UnitQuantity QuantityOfUnit(int32_t code);

}  // namespace dtm
