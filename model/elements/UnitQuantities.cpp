#include "model/elements/UnitQuantities.h"

#include <algorithm>

namespace dtm {
namespace {

using Q = UnitQuantity;

// The profile unit codes by what they measure. A code that stands alone for
// its quantity (kg m/s, Nm²/A, sr, lm, cd, pH, ...), the per cent family, the
// scales without a fixed factor and the user codes 1995 to 1999 are in no run:
// they are Own. Within a run the unit table's factors relate every unit to
// one coherent unit of the quantity.
constexpr UnitQuantityRange kRanges[] = {
    {1000, 1003, Q::Temperature},           // K, °C, °F, °R
    {1004, 1009, Q::Angle},                 // r ... rev
    {1010, 1022, Q::Length},                // m ... nautical mile
    {1023, 1033, Q::Area},                  // m² ... mile²
    {1034, 1053, Q::Volume},                // m³ ... SCF
    {1054, 1060, Q::Time},                  // s ... d
    {1061, 1075, Q::Velocity},              // m/s ... MPH
    {1076, 1076, Q::Acceleration},          // m/s²
    {1077, 1083, Q::Frequency},             // Hz ... 1/min
    {1084, 1086, Q::AngularVelocity},       // Rev/s, RPM, r/s
    {1087, 1087, Q::AngularAcceleration},   // 1/s²
    {1088, 1096, Q::Mass},                  // kg ... LTon
    {1097, 1109, Q::Density},               // kg/m³ ... STon/yd³
    {1115, 1117, Q::LinearDensity},         // kg/m, mg/m, tex
    {1120, 1124, Q::Force},                 // N ... µN
    {1126, 1129, Q::Torque},                // Nm ... mNm
    {1130, 1158, Q::Pressure},              // Pa ... mmHg (0°C)
    {1159, 1159, Q::DynamicViscosity},      // Pa-s
    {1160, 1160, Q::KinematicViscosity},    // m²/s
    {1161, 1162, Q::DynamicViscosity},      // P, cP
    {1163, 1164, Q::KinematicViscosity},    // St, cSt
    {1165, 1166, Q::SurfaceTension},        // N/m, mN/m
    {1167, 1185, Q::Energy},                // J ... ft-lb
    {1186, 1198, Q::Power},                 // W ... hp
    {1202, 1203, Q::HeatCapacity},          // J/K, kJ/K
    {1204, 1205, Q::SpecificHeatCapacity},  // J/(kg-K), kJ/(kg-K)
    {1206, 1208, Q::SpecificEnergy},        // J/kg ... kJ/kg
    {1209, 1214, Q::Current},               // A ... pA
    {1215, 1221, Q::Charge},                // C ... Ah
    {1222, 1227, Q::ChargeDensity},         // C/m³ ... µC/m³
    {1228, 1233, Q::SurfaceChargeDensity},  // C/m² ... µC/m²
    {1234, 1239, Q::ElectricFieldStrength}, // V/m ... µV/m
    {1240, 1244, Q::Voltage},               // V ... µV
    {1245, 1249, Q::Capacitance},           // F ... pF
    {1250, 1253, Q::Permittivity},          // F/m ... pF/m
    {1255, 1258, Q::CurrentDensity},        // A/m² ... kA/m²
    {1259, 1261, Q::MagneticFieldStrength}, // A/m ... A/cm
    {1262, 1265, Q::MagneticFluxDensity},   // T ... nT
    {1266, 1267, Q::MagneticFlux},          // Wb, mWb
    {1268, 1269, Q::MagneticVectorPotential}, // Wb/m, KWb/m
    {1270, 1274, Q::Inductance},            // H ... pH
    {1275, 1277, Q::Permeability},          // H/m ... nH/m
    {1281, 1286, Q::Resistance},            // Ohm ... µOhm
    {1287, 1290, Q::Conductance},           // S ... µS
    {1291, 1298, Q::Resistivity},           // Ohm-m ... nOhm m
    {1299, 1303, Q::Conductivity},          // S/m ... mS/mm
    {1308, 1308, Q::Irradiance},            // W/(m²)
    {1310, 1311, Q::LuminousEnergy},        // lm-s, lm-h
    {1318, 1341, Q::MassFlow},              // g/s ... LTon/d
    {1347, 1374, Q::VolumeFlow},            // m³/s ... bbl/d
    {1375, 1378, Q::Irradiance},            // W/m² ... pW/m²
    {1382, 1383, Q::Level},                 // B, dB
    {1384, 1387, Q::AmountOfSubstance},     // mol ... µmol
    {1388, 1389, Q::MolarMass},             // kg/mol, g/mol
    {1390, 1393, Q::MolarVolume},           // m³/mol ... L/mol
    {1394, 1395, Q::MolarEnergy},           // J/mol, kJ/mol
    {1397, 1399, Q::MolarConcentration},    // mol/m³ ... mol/L
    {1400, 1401, Q::Molality},              // mol/kg, mmol/kg
    {1402, 1404, Q::Activity},              // Bq ... kBq
    {1405, 1407, Q::SpecificActivity},      // Bq/kg ... MBq/kg
    {1408, 1410, Q::AbsorbedDose},          // Gy, mGy, rad
    {1411, 1413, Q::DoseEquivalent},        // Sv, mSv, rem
    {1414, 1416, Q::Exposure},              // C/kg, mC/kg, R
    {1417, 1418, Q::DensityOfStates},       // 1/J-m³, e/V-m³
    {1420, 1421, Q::ThermoelectricCoefficient}, // V/K, mV/K
    {1423, 1425, Q::PartsPer},              // ppm, ppb, ppt
    {1430, 1430, Q::Density},               // lb/ImpGal
    {1431, 1447, Q::Power},                 // kcal/s ... Btu/day
    {1448, 1514, Q::VolumeFlow},            // µgal/s ... cm³/d
    {1515, 1516, Q::SpecificEnergy},        // kcal/kg, Btu/lb
    {1517, 1517, Q::Volume},                // kL
    {1518, 1520, Q::VolumeFlow},            // kL/min ... kL/d
    {1551, 1554, Q::Conductivity},          // S/cm ... µS/m
    {1555, 1556, Q::Resistivity},           // MOHM*cm, kOHM*cm
    {1558, 1559, Q::Density},               // mg/l, µg/l
    {1563, 1563, Q::VolumeFlow},            // ml/min
    {1564, 1566, Q::Density},               // mg/dm3, mg/l, mg/m³
};

}  // namespace

std::span<const UnitQuantityRange> UnitQuantityRanges() { return kRanges; }

UnitQuantity QuantityOfUnit(int32_t code) {
    const auto* after = std::upper_bound(std::begin(kRanges), std::end(kRanges), code,
                                         [](int32_t c, const UnitQuantityRange& range) { return c < range.first; });
    if (after == std::begin(kRanges)) return Q::Own;
    const UnitQuantityRange& range = *(after - 1);
    return code <= range.last ? range.quantity : Q::Own;
}

}  // namespace dtm
