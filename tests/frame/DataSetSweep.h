#pragma once
// What the sweeps over a whole data set share: an element's value put into
// the simulated device's memory by the element's own coding, the classes of
// values the device may hold, and a list of the elements a path did not carry
// unchanged, reported in one message per path.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frame/FrameSession.h"
#include "frame/SimulatedDevice.h"
#include "model/elements/clsDataElement.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Variant.h"

namespace platform::ctl {
class ctlParameter;
}
namespace platform::rt {
class Parameters;
}
namespace platform::ui {
class UserControl;
}

namespace dtm::frame {
// The model's name in the names of parameterised tests.
void PrintTo(SimulatedDevice::Model model, std::ostream* out);
}  // namespace dtm::frame

namespace dtm::testing::sweep {

// ---- The device's coding of an element ----

// The bytes of the element in its parameter: from, to (exclusive) and, for a
// bit field, the bits it owns.
struct ByteRange {
    size_t from = 0, to = 0;
    uint8_t mask = 0xFF;
};
ByteRange BytesOf(const clsDataElement& el);
// Whether the element is coded in a device parameter (an address, a position
// in it and a type with a coding).
bool IsCoded(const clsDataElement& el);
// Codes `value` (of the type the element decodes to) into the parameter's
// `bytes` at the element's place, the other bytes left as they are. False
// when the value does not fit the coding (the test's own mistake).
bool Encode(const clsDataElement& el, const platform::Variant& value, std::vector<uint8_t>& bytes);
// The test's own decoding of the element's place in the parameter's bytes:
// what the device means by them (Empty for a float coded as "no value" and
// for bytes that code nothing).
platform::Variant Decode(const clsDataElement& el, const std::vector<uint8_t>& bytes);
// The same into the device's memory.
bool PutIntoDevice(frame::SimulatedDevice& device, const clsDataElement& el, const platform::Variant& value);
// Whether the element's value is a unit code: an Unsigned16 whose list holds
// units of the unit table.
bool IsUnitElement(const clsDataElement& el);

// The bounds of the element's ranges (the lowest minimum, the highest
// maximum); none when it has no range.
std::optional<std::pair<double, double>> RangeOf(const clsDataElement& el);
// Its range, else what its type holds: a float ±3.402823E+38 (the profile's
// "no limit"), an integer its coding's limits; none for other types.
std::optional<std::pair<double, double>> Bounds(const clsDataElement& el);
bool IsIntegerElement(const clsDataElement& el);
// A text of `length` characters: Latin-1 letters and signs, the XML
// specials among them, the last one no blank.
platform::Variant FullLengthTextOf(int32_t length);

// ---- Values the device holds, by class ----

// One element as a value class sees it: its place in the sweep's order
// spreads values that a class cycles through over the elements.
struct Target {
    const clsDataElement& el;
    size_t ordinal;
};
// A class of values: what the device holds for an element in it (Empty: the
// device keeps its own value). `noValue`: the device codes the class's values
// as "no value", which leaves an element never read holding none; every path
// must carry no value, and a download must not code it (it says why).
// `thenUnitsAtSelector0`: after the upload every unit is changed offline, the
// selector set to 0, which takes blocks 5 to 8 off the bus, and their units
// changed once more (which converts none of their values): the paths carry
// what the instance then holds, values in other units than their unit
// element's among it.
struct ValueClass {
    const char* name;
    platform::Variant (*valueFor)(const Target& target);
    bool noValue = false;
    bool thenUnitsAtSelector0 = false;
};
// The classes of the device sweep.
const std::vector<ValueClass>& DeviceValueClasses();

// Elements whose value the device must keep for the sweep to run at all:
// its identity (a connect checks it) and its write lock (a download needs
// it open).
bool KeptAsTheDeviceHasIt(const clsDataElement& el);

// ---- Comparison ----

// "" when `got` is `want` (a Single by its 32 bits, a Double, an integer by
// its number, a text, octets or a date exactly); else what `got` is instead,
// relative to the element's initial value.
std::string Difference(const clsDataElement& el, const platform::Variant& got, const platform::Variant& want);
// A value as the reports show it (a float with its bits).
std::string Shown(const platform::Variant& value);

// The elements one path did not carry unchanged, reported together: the
// same difference in several blocks ("FUNC/1/AI/X" … "FUNC/7/AI/X") is one
// line.
class Mismatches {
public:
    explicit Mismatches(std::string path) : path_(std::move(path)) {}
    void Add(const std::string& element, const std::string& what);
    // A failure of the path as a whole (a load that failed, a document refused).
    void Fail(const std::string& what) { failures_.push_back(what); }
    // What the report says alongside, no failure of its own.
    void Note(const std::string& what) { notes_.push_back(what); }
    bool Empty() const { return entries_.empty() && failures_.empty(); }
    // "PATH: N elements differ …", one line per element group; "" when empty.
    std::string Report() const;

private:
    std::string path_;
    std::vector<std::string> failures_, notes_;
    std::vector<std::pair<std::string, std::string>> entries_;
};

// Every element's value and unit, by path.
using ElementValues = std::map<std::string, std::pair<platform::Variant, int32_t>>;
ElementValues ValuesOf(const platform::rt::Parameters& parameters);
// The elements whose value or unit differ between the two, with their
// values; "" when none.
std::string ChangedBetween(const ElementValues& before, const ElementValues& after);

// ---- The rows of a page ----

// Calls `visit` with every row of the page while it is shown: each tab of
// each visible tab strip is chosen in turn, and under each tab the strips it
// shows (those in `strips` are not walked again; the strips walked at the
// page's top go into it).
void ShowEveryRow(platform::ui::UserControl& page, std::set<std::string>& strips,
                  const std::function<void(platform::ctl::ctlParameter&)>& visit);

// ---- The paths of a data set ----

// What a path must carry: the element's value (Empty: no value, which a
// download must not code), and for a value with a unit the unit code it is
// expressed in, an Unsigned16 as the device codes units (none: no unit to
// compare).
struct Expected {
    std::string name;
    platform::Variant value;
    std::optional<uint16_t> unit;
};
// What `el` holds as a path must carry it: its value, and its unit when its
// value has one. A unit code outside the Unsigned16 range, which no device
// codes, is named in `fault` (left alone when there is none).
Expected ExpectedOf(const clsDataElement& el, const platform::Variant& value, std::string* fault = nullptr);

// Carries the data set of `source` (of the device type `typeDocument`)
// through the DTM's own property-bag persistence into a new instance, through
// GetParameters of the whole instance into SetParameters of a new instance
// (in the document's order, then in reverse order; each new instance must
// also hold what the load holds), and downloads the loaded instance into
// `device`; each path's report, the download's last.
std::vector<Mismatches> CarryThroughEveryPath(platform::com::ClassRegistry& registry, frame::FrameSession& source,
                                              const std::string& typeDocument, frame::SimulatedDevice& device,
                                              const std::vector<Expected>& expected);

// The frame's device type document for a model.
std::string TypeDocument(frame::SimulatedDevice::Model model);

// A case that fails today for a fault being mended elsewhere: the model (none:
// both), the class's name and the fault.
struct KnownFault {
    std::optional<frame::SimulatedDevice::Model> model;
    const char* className;
    const char* fault;
};
// The fault of the case of `model` and the class `name`; null when it is not known.
const char* FaultKnownFor(const std::vector<KnownFault>& known, frame::SimulatedDevice::Model model,
                          const std::string& name);
// A case's outcome: its `failures` ("" when none) fail it, unless the case
// is known to fail for `fault`; a known case that passes fails too, so that
// its entry goes.
void JudgeCase(const std::string& heading, const std::string& failures, const char* fault);

// A sweep's case: a model and the index of a class; the event loop, the
// message boxes, the error sink and the environment fresh for each.
class SweepTest : public ::testing::TestWithParam<std::tuple<frame::SimulatedDevice::Model, size_t>> {
protected:
    SweepTest() { Reset(); }
    ~SweepTest() override { Reset(); }
    static void Reset();
};
// "RXD218_" & the class's name, for the case's name.
std::string CaseName(frame::SimulatedDevice::Model model, const char* className);

}  // namespace dtm::testing::sweep
