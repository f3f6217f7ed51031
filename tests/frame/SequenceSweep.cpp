#include "SequenceSweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "DataSetSweep.h"
#include "frame/PageFrame.h"
#include "core/services/ProjectHelpers.h"
#include "model/elements/DataModelHelpers.h"
#include "model/elements/clsDataModel.h"
#include "platform/app/ErrorSink.h"
#include "platform/app/EventLoop.h"
#include "platform/app/MessageBox.h"
#include "platform/com/Error.h"
#include "platform/fdt/DtmInterfaces.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"
#include "platform/ui/Environment.h"

namespace dtm::testing::sequence {

namespace {

using frame::SimulatedDevice;
using platform::Variant;
using Model = SimulatedDevice::Model;
namespace com = platform::com;

// ---- Physics: what a unit code means, in SI ----

enum class Quantity { MassFlow, VolumeFlow, Density, Temperature, Mass, Volume, Concentration };
struct UnitMeaning {
    uint16_t code;
    Quantity quantity;
    double factor, offset;  // SI value = number * factor + offset
};
constexpr double kPound = 0.45359237;  // kg, by definition
constexpr double kFoot = 0.3048;       // m, by definition
const UnitMeaning kUnits[] = {
    {1318, Quantity::MassFlow, 1e-3, 0},                 // g/s
    {1319, Quantity::MassFlow, 1e-3 / 60, 0},            // g/min
    {1322, Quantity::MassFlow, 1, 0},                    // kg/s
    {1323, Quantity::MassFlow, 1.0 / 60, 0},             // kg/min
    {1324, Quantity::MassFlow, 1.0 / 3600, 0},           // kg/h
    {1326, Quantity::MassFlow, 1e3, 0},                  // t/s
    {1328, Quantity::MassFlow, 1e3 / 3600, 0},           // t/h
    {1330, Quantity::MassFlow, kPound, 0},               // lb/s
    {1332, Quantity::MassFlow, kPound / 3600, 0},        // lb/h
    {1347, Quantity::VolumeFlow, 1, 0},                  // m³/s
    {1349, Quantity::VolumeFlow, 1.0 / 3600, 0},         // m³/h
    {1351, Quantity::VolumeFlow, 1e-3, 0},               // L/s
    {1352, Quantity::VolumeFlow, 1e-3 / 60, 0},          // L/min
    {1097, Quantity::Density, 1, 0},                     // kg/m³
    {1100, Quantity::Density, 1e3, 0},                   // g/cm³
    {1103, Quantity::Density, 1e3, 0},                   // kg/L
    {1105, Quantity::Density, 1, 0},                     // g/L
    {1107, Quantity::Density, kPound / (kFoot * kFoot * kFoot), 0},  // lb/ft³
    {1000, Quantity::Temperature, 1, 0},                 // K
    {1001, Quantity::Temperature, 1, 273.15},            // °C
    {1002, Quantity::Temperature, 5.0 / 9, 273.15 - 32 * 5.0 / 9},  // °F
    {1088, Quantity::Mass, 1, 0},                        // kg
    {1089, Quantity::Mass, 1e-3, 0},                     // g
    {1092, Quantity::Mass, 1e3, 0},                      // t
    {1094, Quantity::Mass, kPound, 0},                   // lb
    {1034, Quantity::Volume, 1, 0},                      // m³
    {1036, Quantity::Volume, 1e-6, 0},                   // cm³
    {1038, Quantity::Volume, 1e-3, 0},                   // L
    {1343, Quantity::Concentration, 1, 0},               // % sol/wt
};
const UnitMeaning* MeaningOf(int64_t code) {
    for (const auto& u : kUnits)
        if (u.code == code) return &u;
    return nullptr;
}
// The codes of a quantity, for a unit changed to another of its kind.
std::vector<uint16_t> CodesOf(Quantity quantity) {
    std::vector<uint16_t> codes;
    for (const auto& u : kUnits)
        if (u.quantity == quantity) codes.push_back(u.code);
    return codes;
}

// ---- Which unit element gives a value its unit ----

constexpr int kAIBlocks[] = {1, 2, 3, 5, 6, 7};
constexpr int kTotalisers[] = {4, 8};
const char* const kTransducer = "TRANS/1/FlowCori/";
// The channels of an AI block and the transducer's unit element of each.
const std::pair<int, const char*> kChannels[] = {
    {277, "MASS_FLOW_UNITS"},       {281, "DENSITY_UNITS"},
    {285, "TEMPERATURE_UNITS"},     {273, "MANU/VOLUME_FLOW_UNITS"},
    {313, "MANU/MASS_CONCENTRATION_UNITS"}, {321, "MANU/SOLID_FLOW_UNITS"},
};
// The transducer's limits, each pair with its unit element.
const std::pair<const char*, const char*> kTransducerLimits[] = {
    {"MASS_FLOW", "MASS_FLOW_UNITS"},
    {"DENSITY", "DENSITY_UNITS"},
    {"TEMPERATURE", "TEMPERATURE_UNITS"},
    {"MANU/VOLUME_FLOW", "MANU/VOLUME_FLOW_UNITS"},
    {"MANU/MASS_CONCENTRATION", "MANU/MASS_CONCENTRATION_UNITS"},
    {"MANU/SOLID_FLOW", "MANU/SOLID_FLOW_UNITS"},
};
const char* const kAIValues[] = {"OUT_SCALE/Up_Val", "OUT_SCALE/Lo_Val", "ALARM_HYS", "HI_HI_LIM", "HI_LIM",
                                 "LO_LIM", "LO_LO_LIM", "FSAFE_VALUE"};
const char* const kAIChannelValues[] = {"PV_SCALE/Up_Val", "PV_SCALE/Lo_Val", "SIMULATE/Value"};
const char* const kTotaliserValues[] = {"PRESET_TOT", "ALARM_HYS", "HI_HI_LIM", "HI_LIM", "LO_LIM", "LO_LO_LIM"};

std::string AI(int n) { return "FUNC/" + std::to_string(n) + "/AI/"; }
std::string TOT(int n) { return "FUNC/" + std::to_string(n) + "/TOT/"; }

// A value with a unit: its own unit element, or (empty) the unit element of
// its block's channel.
struct Dependent {
    std::string value, unit, channel;
};

// The partial transfers a step may pick.
std::vector<std::string> PartialPaths() {
    std::vector<std::string> paths;
    for (const int n : kAIBlocks) {
        paths.push_back(AI(n));
        paths.push_back(AI(n) + "OUT_SCALE/");
        paths.push_back(AI(n) + "HI_LIM");
        paths.push_back(AI(n) + "PV_SCALE/");
    }
    for (const int n : kTotalisers) paths.push_back(TOT(n));
    paths.push_back(std::string(kTransducer) + "MASS_FLOW_UNITS");
    paths.push_back(std::string(kTransducer) + "MASS_FLOW_HI_LIMIT");
    paths.push_back(kTransducer);
    return paths;
}
// The functions with an online window that reads cyclically.
constexpr int32_t kWindows[] = {2, 4, 5, 7, 10, 71};
// Values a step types offline.
constexpr float kTyped[] = {0.25f, -12.5f, 450.0f, 3.0f, 1234.5f, 0.001f, 60.0f, 7.5f};

const char* NameOf(Op op) {
    static const char* const kNames[] = {"offline edit", "offline unit", "save and load", "upload", "partial upload",
                                         "window read", "document into a new instance", "download",
                                         "partial download", "device unit", "device channel", "device selector",
                                         "offline selector"};
    return kNames[static_cast<size_t>(op)];
}

// ---- A run ----

class Runner {
public:
    Runner(Model model, const Switches& switches) : model_(model), switches_(switches) {
        ResetEnvironment();
        folder_ = std::filesystem::temp_directory_path() /
                  ("dtm_sequence_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
                   std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        frame_ = std::make_unique<frame::PageFrame>(sweep::TypeDocument(model), model);
        device_ = &frame_->Device();
        device_->KeepLast(1 << 16);
        if (!frame_->Started() || !frame_->Connect()) Fail("the instance did not start and connect");
        for (const int n : kAIBlocks) {
            for (const char* v : kAIValues) Add({AI(n) + v, AI(n) + "OUT_SCALE/Unit", ""});
            for (const char* v : kAIChannelValues) Add({AI(n) + v, "", AI(n) + "CHANNEL"});
        }
        for (const int n : kTotalisers)
            for (const char* v : kTotaliserValues) Add({TOT(n) + v, TOT(n) + "UNIT_TOT", ""});
        for (const auto& [limit, unit] : kTransducerLimits)
            for (const char* end : {"_LO_LIMIT", "_HI_LIMIT"})
                Add({std::string(kTransducer) + limit + end, std::string(kTransducer) + unit, ""});
    }
    ~Runner() {
        frame_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        ResetEnvironment();
    }

    void Do(const Step& step, size_t number) {
        step_ = "step " + std::to_string(number + 1) + " (" + NameOf(step.op) + ")";
        if (!switches_.on[static_cast<size_t>(step.op)] || !failures_.empty()) return;
        trace_ += "\n    " + std::to_string(number + 1) + ". " + NameOf(step.op);
        const size_t firstTransaction = device_->Log().size();
        TakeSnapshot();
        switch (step.op) {
            case Op::OfflineEdit: OfflineEdit(step); break;
            case Op::OfflineUnit: OfflineUnit(step); break;
            case Op::SaveAndLoad: SaveAndLoad(); break;
            case Op::Upload: WholeUpload(firstTransaction); break;
            case Op::OfflineSelector: Edit(kIdentNumberSelectorPath, Variant::Int(static_cast<int16_t>(step.a % 2))); break;
            case Op::PartialUpload: {
                const auto paths = PartialPaths();
                trace_ += " " + paths[step.a % paths.size()];
                Read(frame_->Session().Upload(paths[step.a % paths.size()]).finished, firstTransaction);
                break;
            }
            case Op::WindowRead: WindowRead(step, firstTransaction); break;
            case Op::DocumentInstance: DocumentInstance(); break;
            case Op::Download: Written(frame_->Session().Download().finished, firstTransaction); break;
            case Op::PartialDownload: {
                const auto paths = PartialPaths();
                trace_ += " " + paths[step.a % paths.size()];
                Written(frame_->Session().Download(paths[step.a % paths.size()]).finished, firstTransaction);
                break;
            }
            case Op::DeviceUnit: DeviceUnit(step); break;
            case Op::DeviceChannel: DeviceChannel(step); break;
            case Op::DeviceSelector: OnTheDevice(kIdentNumberSelectorPath, std::to_string(step.a % 2)); break;
            case Op::kCount: break;
        }
        CheckWhatCameFromTheDevice();
    }
    // The failures, each with the step it followed, and what the steps did;
    // "" when every check held.
    std::string Failures() const { return failures_.empty() ? "" : failures_ + "\n  the steps done:" + trace_; }

private:
    static void ResetEnvironment() {
        platform::ui::Environment::Instance().Reset();
        platform::app::EventLoop::Instance().Reset();
        platform::app::MessageBoxHandler::Instance().Clear();
        platform::app::ErrorSink::Instance().Clear();
    }
    void Fail(const std::string& what) { failures_ += "\n  after " + step_ + ": " + what; }
    platform::rt::Parameters& Params() const { return *frame_->Ctx().Parameters(); }
    platform::P<clsDataElement> Find(const std::string& path) const {
        return std::dynamic_pointer_cast<clsDataElement>(Params().Find(path));
    }
    void Add(Dependent dependent) {
        if (Find(dependent.value) && Find(dependent.unit.empty() ? dependent.channel : dependent.unit))
            dependents_.push_back(std::move(dependent));
    }

    // The device's bytes of an element, decoded by the test.
    Variant OnDevice(const clsDataElement& el) const {
        return sweep::Decode(el, device_->Bytes(static_cast<uint8_t>(el.Slot), static_cast<uint8_t>(el.index)));
    }
    // The unit element that gives `d` its unit on the device: its own, or
    // that of the channel the device holds; null for a channel unknown here.
    platform::P<clsDataElement> DeviceUnitElement(const Dependent& d) const {
        if (!d.unit.empty()) return Find(d.unit);
        const Variant channel = OnDevice(*Find(d.channel));
        for (const auto& [code, unit] : kChannels)
            if (!channel.IsEmpty() && com::CDbl(channel) == code) return Find(kTransducer + std::string(unit));
        return nullptr;
    }

    // A physical value: a number and its unit's meaning; none where the
    // test does not know the unit, an Empty value where there is no number.
    struct Physical {
        bool known = false;
        bool empty = false;
        double si = 0;
        double size = 0;  // the number's size in SI, its unit's offset aside
        Quantity quantity{};
        std::string text;
    };
    static Physical PhysicalOf(const Variant& value, int64_t unit) {
        Physical p;
        char text[96];
        if (value.IsEmpty()) {
            p.known = p.empty = true;
            std::snprintf(text, sizeof text, "no value [%lld]", static_cast<long long>(unit));
            p.text = text;
            return p;
        }
        const UnitMeaning* meaning = MeaningOf(unit);
        double number = 0;
        try {
            number = com::CDbl(value);
        } catch (const com::ComError&) {
            return p;
        }
        std::snprintf(text, sizeof text, "%.9g [%lld]", number, static_cast<long long>(unit));
        p.text = text;
        if (!meaning) return p;
        p.known = true;
        p.quantity = meaning->quantity;
        p.si = number * meaning->factor + meaning->offset;
        p.size = std::abs(number * meaning->factor);
        return p;
    }
    static bool Same(const Physical& a, const Physical& b) {
        if (a.empty || b.empty) return a.empty == b.empty;
        if (a.quantity != b.quantity) return false;
        if (std::isnan(a.si) || std::isnan(b.si)) return std::isnan(a.si) && std::isnan(b.si);
        // Each conversion rounds to a Single through seven digits, of the
        // number in its unit (-273.15 °C is 0 K to the digits of 273.15).
        const double size = std::max({std::abs(a.si), std::abs(b.si), a.size, b.size});
        return std::abs(a.si - b.si) <= 2e-5 * size + 1e-30;
    }
    Physical DevicePhysical(const Dependent& d) const {
        const auto unit = DeviceUnitElement(d);
        if (!unit) return {};
        const Variant code = OnDevice(*unit);
        return PhysicalOf(OnDevice(*Find(d.value)), code.IsEmpty() ? -1 : static_cast<int64_t>(com::CDbl(code)));
    }
    Physical ShownPhysical(const Dependent& d) const {
        const auto el = Find(d.value);
        return PhysicalOf(el->TransientValue, el->nTransientUnit);
    }

    // The addresses of the transactions since `first` that the device
    // answered, reads or writes.
    std::set<std::pair<uint8_t, uint8_t>> Answered(size_t first, bool writes) const {
        std::set<std::pair<uint8_t, uint8_t>> addresses;
        const auto& log = device_->Log();
        for (size_t i = std::max(first, log.first()); i < log.size(); ++i)
            if (log[i].request.write == writes && log[i].answer.Ok())
                addresses.insert({log[i].request.slot, log[i].request.index});
        return addresses;
    }
    static std::pair<uint8_t, uint8_t> AddressOf(const clsDataElement& el) {
        return {static_cast<uint8_t>(el.Slot), static_cast<uint8_t>(el.index)};
    }
    // What the DTM held of each value before a step: its device copy and
    // the value its row shows with its unit.
    struct Held {
        Variant device, shown;
        int32_t shownUnit = 0;
    };
    void TakeSnapshot() {
        held_.clear();
        for (const Dependent& d : dependents_) {
            const auto el = Find(d.value);
            held_[d.value] = {el->DeviceValue.Value(), el->TransientValue.Value(), el->nTransientUnit};
        }
    }
    // The values read in the transactions since `first` count as the
    // device's from now on. A record read for another of its fields (a unit
    // read ahead of its values) leaves a value as the DTM held it (its device
    // copy is not the device's number, or nothing changed); a value
    // the device holds in a unit of another quantity than the row's (an AI
    // block's channel changed on the device only) cannot be expressed there
    // and must not be taken.
    void Read(bool finished, size_t first) {
        if (!finished) Fail("the transfer did not finish");
        const auto read = Answered(first, false);
        for (const Dependent& d : dependents_) {
            const auto el = Find(d.value);
            if (!read.count(AddressOf(*el))) continue;
            const Held& was = held_[d.value];
            const bool shownAsBefore = IsSameValue(was.shown, el->TransientValue) && was.shownUnit == el->nTransientUnit;
            const Physical device = DevicePhysical(d), shown = ShownPhysical(d);
            // A read that changed nothing counts where the row shows what the device holds.
            const bool decoded = IsSameValue(el->DeviceValue, OnDevice(*el)) &&
                                 (!(shownAsBefore && IsSameValue(was.device, el->DeviceValue)) ||
                                  (device.known && shown.known && Same(device, shown)));
            if (!decoded) continue;
            // The DTM's copy of the device's number carries the unit the device holds it in.
            const Physical copy = PhysicalOf(el->DeviceValue, el->nDeviceUnit);
            if (device.known && (!copy.known || !Same(copy, device)))
                Fail(d.value + " holds " + copy.text + " as the device's value, which is " + device.text);
            // A field the answer carried for another one (a unit read ahead of
            // its values) gets the device's copy and leaves its row.
            if (shownAsBefore && device.known && shown.known && !Same(device, shown)) continue;
            if (device.known && shown.known && !device.empty && !shown.empty && device.quantity != shown.quantity) {
                if (!shownAsBefore)
                    Fail(d.value + " took " + device.text + " from the device into a row of another quantity: " +
                         shown.text);
                fromDevice_.erase(d.value);
                continue;
            }
            fromDevice_.insert(d.value);
        }
    }
    // A whole upload reads every value of the blocks on the bus, as the
    // selector the device holds puts them there.
    void WholeUpload(size_t first) {
        const bool finished = frame_->Session().Upload().finished;
        Read(finished, first);
        const Variant selector = OnDevice(*Find(kIdentNumberSelectorPath));
        const bool blocksFrom5 = selector.IsEmpty() || com::CDbl(selector) != 0;
        for (const Dependent& d : dependents_) {
            const auto el = Find(d.value);
            if (el->Slot < 5 || !el->Name.starts_with("FUNC/") || blocksFrom5) {
                if (finished && !fromDevice_.count(d.value)) Fail(d.value + " was not read by the upload");
                fromDevice_.insert(d.value);
            }
        }
    }
    // The values written since `first` must hold on the device what the
    // user saw, and count as the device's from now on.
    void Written(bool finished, size_t first) {
        if (!finished) Fail("the download did not finish");
        const auto written = Answered(first, true);
        for (const Dependent& d : dependents_) {
            if (!written.count(AddressOf(*Find(d.value)))) continue;
            const Physical device = DevicePhysical(d), shown = ShownPhysical(d);
            if (!device.known || !shown.known) continue;
            if (!Same(device, shown))
                Fail(d.value + " was shown as " + shown.text + ", the download left " + device.text + " on the device");
            else
                fromDevice_.insert(d.value);
        }
    }
    void CheckWhatCameFromTheDevice() {
        for (const Dependent& d : dependents_) {
            if (!fromDevice_.count(d.value)) continue;
            const Physical device = DevicePhysical(d), shown = ShownPhysical(d);
            if (!device.known || !shown.known) {
                if (device.known != shown.known)
                    Fail(d.value + " shows " + shown.text + ", the device holds " + device.text +
                         " (a unit the test does not know)");
                continue;
            }
            if (!Same(device, shown))
                Fail(d.value + " shows " + shown.text + " as read from the device, which holds " + device.text);
        }
    }

    void Edit(const std::string& path, const Variant& value) {
        trace_ += " " + path + " = " + sweep::Shown(value);
        try {
            Find(path)->TransientValue = value;
            Params().NotifyChange(Params().Item(path), "");
        } catch (const com::ComError&) {
        }
    }
    void OfflineEdit(const Step& step) {
        const Dependent& d = dependents_[step.a % dependents_.size()];
        const auto el = Find(d.value);
        const Variant before = el->TransientValue;
        Edit(d.value, Variant::Sng(kTyped[step.b % std::size(kTyped)]));
        if (!IsSameValue(before, el->TransientValue)) fromDevice_.erase(d.value);
    }
    // The unit elements a step may change, each a value of the test's table;
    // first those whose values the windows of the first blocks read.
    std::vector<std::string> UnitElements() const {
        std::vector<std::string> units = {AI(1) + "OUT_SCALE/Unit", TOT(4) + "UNIT_TOT",
                                          std::string(kTransducer) + "MASS_FLOW_UNITS"};
        for (const Dependent& d : dependents_)
            if (!d.unit.empty() && std::find(units.begin(), units.end(), d.unit) == units.end()) units.push_back(d.unit);
        for (const auto& [code, unit] : kChannels)
            if (Find(kTransducer + std::string(unit)) &&
                std::find(units.begin(), units.end(), kTransducer + std::string(unit)) == units.end())
                units.push_back(kTransducer + std::string(unit));
        return units;
    }
    // Another unit of the same quantity as `code`; none for a code unknown here.
    static std::optional<uint16_t> OtherUnit(const Variant& code, uint8_t pick) {
        if (code.IsEmpty()) return std::nullopt;
        const UnitMeaning* meaning = MeaningOf(static_cast<int64_t>(com::CDbl(code)));
        if (!meaning) return std::nullopt;
        const auto codes = CodesOf(meaning->quantity);
        return codes[pick % codes.size()];
    }
    // An even `pick` chooses among the first three unit elements, an odd one among all.
    static std::string Choose(const std::vector<std::string>& units, uint8_t pick) {
        return (pick & 1) != 0 ? units[pick % units.size()] : units[(pick >> 1) % std::min<size_t>(3, units.size())];
    }
    void OfflineUnit(const Step& step) {
        const std::string path = Choose(UnitElements(), step.a);
        if (const auto code = OtherUnit(Find(path)->TransientValue, step.b))
            Edit(path, Variant::Int(static_cast<int16_t>(*code)));
    }

    // Replaces the instance by one loaded from `file`, connected again.
    void LoadFrom(const std::string& file) {
        std::string refusal;
        frame_->LoadInstance(file, refusal);
        if (!refusal.empty()) Fail("the load was refused: " + refusal);
        if (!frame_->Connect()) Fail("the loaded instance did not connect");
    }
    void SaveAndLoad() {
        const std::string file = (folder_ / "saved.dataset").string();
        std::string why;
        if (!frame_->Session().SaveToFile(file, &why)) return Fail("the data set was not stored: " + why);
        LoadFrom(file);
    }
    void DocumentInstance() {
        const std::string document =
            dynamic_cast<platform::fdt::IDtmParameter&>(*frame_->Session().Dtm()).IDtmParameter_GetParameters("");
        const std::string file = (folder_ / "documented.dataset").string();
        {
            frame::FrameSession documented("DOCUMENTED");
            if (!documented.StartNew(frame_->Registry(), sweep::TypeDocument(model_)))
                return Fail("the new instance did not start");
            if (!dynamic_cast<platform::fdt::IDtmParameter&>(*documented.Dtm()).IDtmParameter_SetParameters("", document))
                Fail("SetParameters answered False");
            std::string why;
            if (!documented.SaveToFile(file, &why)) return Fail("the new instance was not stored: " + why);
            documented.Release();
        }
        LoadFrom(file);
    }
    void WindowRead(const Step& step, size_t first) {
        const int32_t function = kWindows[step.a % std::size(kWindows)];
        trace_ += " of function " + std::to_string(function);
        const auto window = frame_->Open(function);
        if (!window) return Fail("function " + std::to_string(function) + " opened no window");
        platform::app::EventLoop::Instance().Advance(4000);
        if (!frame_->Close(*window)) Fail("function " + std::to_string(function) + "'s window did not close");
        platform::app::EventLoop::Instance().Advance(1000);
        Read(true, first);
    }

    // A change on the device: a value the DTM took keeps counting as the
    // device's only while the device still means the same by it.
    void OnTheDevice(const std::string& path, const std::string& value) {
        std::map<std::string, Physical> before;
        for (const Dependent& d : dependents_)
            if (fromDevice_.count(d.value)) before[d.value] = DevicePhysical(d);
        trace_ += " " + path + " = " + value;
        std::string refusal;
        if (!device_->SetValue(path, value, &refusal)) return Fail("the device refused " + path + " = " + value + ": " + refusal);
        for (const Dependent& d : dependents_) {
            const auto it = before.find(d.value);
            if (it == before.end()) continue;
            const Physical now = DevicePhysical(d);
            if (!it->second.known || !now.known || !Same(it->second, now)) fromDevice_.erase(d.value);
        }
    }
    void DeviceUnit(const Step& step) {
        const std::string path = Choose(UnitElements(), step.a);
        if (const auto code = OtherUnit(OnDevice(*Find(path)), step.b)) OnTheDevice(path, std::to_string(*code));
    }
    void DeviceChannel(const Step& step) {
        const int n = kAIBlocks[step.a % std::size(kAIBlocks)];
        OnTheDevice(AI(n) + "CHANNEL", std::to_string(kChannels[step.b % std::size(kChannels)].first));
    }

    Model model_;
    Switches switches_;
    std::filesystem::path folder_;
    std::unique_ptr<frame::PageFrame> frame_;
    SimulatedDevice* device_ = nullptr;
    std::vector<Dependent> dependents_;
    std::set<std::string> fromDevice_;  // values the DTM shows as the device holds them
    std::map<std::string, Held> held_;   // what the DTM held before the step
    std::string step_ = "the start", failures_, trace_;
};

}  // namespace

Switches Switches::All() {
    Switches s{};
    std::fill(std::begin(s.on), std::end(s.on), true);
    return s;
}

Sequence FromBytes(const uint8_t* data, size_t size) {
    Sequence sequence;
    if (size == 0) return sequence;
    sequence.model = (data[0] & 1) != 0 ? Model::RXD214 : Model::RXD218;
    for (size_t i = 1; i + 3 <= size; i += 3)
        sequence.steps.push_back({static_cast<Op>(data[i] % kOpCount), data[i + 1], data[i + 2]});
    return sequence;
}

std::vector<uint8_t> ToBytes(const Sequence& sequence) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(sequence.model == Model::RXD214 ? 1 : 0)};
    for (const Step& step : sequence.steps) bytes.insert(bytes.end(), {static_cast<uint8_t>(step.op), step.a, step.b});
    return bytes;
}

Sequence Random(uint32_t seed, size_t steps) {
    // Reads and offline units drawn more often than the rest: the orders
    // that matter are reads around a unit changed on one side.
    static const Op kDrawn[] = {Op::Upload,       Op::Upload,         Op::OfflineUnit,   Op::OfflineUnit,
                                Op::OfflineEdit,  Op::SaveAndLoad,    Op::PartialUpload, Op::PartialUpload,
                                Op::WindowRead,   Op::WindowRead,     Op::DocumentInstance, Op::Download,
                                Op::PartialDownload, Op::DeviceUnit,  Op::DeviceChannel, Op::DeviceSelector,
                                Op::OfflineSelector};
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes{static_cast<uint8_t>(random() & 1)};
    for (size_t i = 0; i < steps; ++i) {
        bytes.push_back(static_cast<uint8_t>(kDrawn[random() % std::size(kDrawn)]));
        bytes.push_back(static_cast<uint8_t>(random() >> 8));
        bytes.push_back(static_cast<uint8_t>(random() >> 8));
    }
    return FromBytes(bytes.data(), bytes.size());
}

std::string Describe(const Sequence& sequence) {
    std::string text = SimulatedDevice::ModelName(sequence.model) + ":";
    const auto paths = PartialPaths();
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
        const Step& s = sequence.steps[i];
        text += "\n  " + std::to_string(i + 1) + ". " + NameOf(s.op);
        switch (s.op) {
            case Op::PartialUpload: case Op::PartialDownload: text += " " + paths[s.a % paths.size()]; break;
            case Op::WindowRead: text += " of function " + std::to_string(kWindows[s.a % std::size(kWindows)]); break;
            case Op::DeviceSelector: case Op::OfflineSelector: text += " " + std::to_string(s.a % 2); break;
            case Op::DeviceChannel:
                text += " of AI " + std::to_string(kAIBlocks[s.a % std::size(kAIBlocks)]) + " to " +
                        std::to_string(kChannels[s.b % std::size(kChannels)].first);
                break;
            case Op::OfflineEdit: case Op::OfflineUnit: case Op::DeviceUnit:
                text += " (" + std::to_string(s.a) + ", " + std::to_string(s.b) + ")";
                break;
            default: break;
        }
    }
    return text;
}

std::string Run(const Sequence& sequence, const Switches& switches) {
    Runner runner(sequence.model, switches);
    for (size_t i = 0; i < sequence.steps.size(); ++i) runner.Do(sequence.steps[i], i);
    return runner.Failures();
}

}  // namespace dtm::testing::sequence
