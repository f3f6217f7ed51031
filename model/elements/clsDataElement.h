#pragma once
// One device parameter, record field, record header or DTM-internal variable:
// its coding, PROFIBUS address, four value copies with units, status flags,
// texts, value lists and the ranges an edited value is tested against.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/elements/ElementChanges.h"
#include "model/elements/ProfibusBlockFlags.h"
#include "model/elements/SharedText.h"
#include "platform/com/Variant.h"
#include "platform/rt/IPrivateDataElement.h"

namespace platform::rt {
class Parameters;
}

namespace dtm {

// The element's public fields. The three values and their units tell the
// element when they are written, as the status flags and the runtime's
// setters do, so that the data-set state can follow the elements written.
// The other fields that it reads (value type, mode, initial value and unit,
// secret mark, required user level, slot and block type) are set while the
// model is built.
struct clsDataElementFields {
    std::string Name;
    int32_t ValueType = 0;
    int32_t ValueTypeLength = -1;
    std::string ValueFormat;
    int32_t ElementMode = 0;
    // The language texts; elements with the same text share it.
    SharedText ValueList;
    SharedText ValueLists;
    SharedText IconList;
    SharedText Label;
    SharedText Description;
    SharedText Help;
    int32_t RequiredUserLevel = 1;
    int16_t Slot = -1;
    int16_t index = -1;
    ProfibusBlockFlags BlockType = pbfNoneBlock;
    int16_t BlockNumber = -1;
    int16_t RelIndex = -1;
    int16_t DataPosition = -1;
    bool bPackedCoding = false;
    bool bBitEncoding = false;
    uint8_t AccessMask = 255;
    bool RawByteOrder = false;
    // A device secret (the service code): its value never leaves the element.
    // The data set, a parameter document and the documentation get the
    // initial value in its place, so that after a save or a load the stored
    // value is the initial value whatever was typed or stored; a row shows
    // the value masked.
    bool Secret = false;
    // A difference of two values of its unit (a hysteresis, an offset): it
    // converts into another unit by the factor alone, never with a scale's
    // offset (4.73 K are 4.73 °C).
    bool Difference = false;
    // The device changes the value while it runs (a measured value, a status,
    // an actual mode, an alarm): the data set keeps its last reading.
    bool ChangesWhileRunning = false;
    // The data set was stored, or loaded, with no value for the element: its
    // empty PersistentValue is that stored value, not the lack of one.
    bool StoredNoValue = false;
    // The device answered the value as having none (a float's 7FFFFFFF or
    // FFFFFFFF): the empty DeviceValue is what the device reported, in any unit.
    bool DeviceNoValue = false;
    // The data model's notes of the element, the model's to set, each where
    // the fields' alignment leaves room: the value copies the device reported
    // in the transfer of ReportedStamp (ReportedBits), and what it worked out
    // of the element's unit elements (UnitGroup) and when (UnitEpoch).
    mutable uint8_t ReportedBits = 0;
    mutable uint32_t UnitEpoch = 0;
    WatchedValue TransientValue;
    WatchedValue PersistentValue;
    WatchedValue DeviceValue;
    platform::Variant InitialValue;
    platform::Variant TransientValues;
    WatchedUnit nTransientUnit;
    WatchedUnit nDeviceUnit;
    WatchedUnit nPersistentUnit;
    int32_t nInitUnit = 0;
    int32_t nConstantUnit = 0;
    uint8_t nParamIndex = 0;
    // Why the runtime held back the element's last request itself.
    platform::rt::TransactionResult::HeldBack HeldBackReason = platform::rt::TransactionResult::HeldBack::No;
    int16_t DeviceStatus = 0;
    mutable uint32_t ReportedStamp = 0;
    SharedText CmdErrList;
    SharedText CmdErr;
    int32_t NestProcessLevel = 0;
    int16_t DynamicCounter = 0;
    mutable uint16_t UnitGroup = 0;
    // A further test that a value from a parameter document must pass (none
    // when null), for values whose type alone does not say what they may hold.
    bool (*ValueCheck)(const platform::Variant& value) = nullptr;
};

// The runtime's accessors, forwarded to the fields of the same name.
class clsDataElementFace : public platform::rt::IPrivateDataElement,
                           public clsDataElementFields,
                           public ChangeWatcher {
public:
    clsDataElementFace() {
        clsDataElementFields& fields = *this;
        for (WatchedValue* value : {&fields.TransientValue, &fields.PersistentValue, &fields.DeviceValue})
            value->Watch(this);
        for (WatchedUnit* unit : {&fields.nTransientUnit, &fields.nDeviceUnit, &fields.nPersistentUnit})
            unit->Watch(this);
    }

    std::string Name() const override { return clsDataElementFields::Name; }
    void Name(const std::string& v) override { clsDataElementFields::Name = v; }
    bool HeadsRecord() const override {
        return !clsDataElementFields::Name.empty() && clsDataElementFields::Name.back() == '/';
    }
    int32_t ValueType() const override { return clsDataElementFields::ValueType; }
    void ValueType(int32_t v) override {
        clsDataElementFields::ValueType = v;
        Written();
    }
    int32_t ValueTypeLength() const override { return clsDataElementFields::ValueTypeLength; }
    void ValueTypeLength(int32_t v) override { clsDataElementFields::ValueTypeLength = v; }
    int32_t ElementMode() const override { return clsDataElementFields::ElementMode; }
    void ElementMode(int32_t v) override {
        clsDataElementFields::ElementMode = v;
        Written();
    }
    platform::Variant TransientValue() const override { return clsDataElementFields::TransientValue; }
    void TransientValue(const platform::Variant& v) override { clsDataElementFields::TransientValue = v; }
    platform::Variant PersistentValue() const override { return clsDataElementFields::PersistentValue; }
    void PersistentValue(const platform::Variant& v) override { clsDataElementFields::PersistentValue = v; }
    platform::Variant DeviceValue() const override { return clsDataElementFields::DeviceValue; }
    void DeviceValue(const platform::Variant& v) override { clsDataElementFields::DeviceValue = v; }
    int32_t DeviceUnit() const override { return nDeviceUnit; }
    int32_t TransientUnit() const override { return nTransientUnit; }
    platform::rt::TransactionResult::HeldBack HeldBackReason() const override {
        return clsDataElementFields::HeldBackReason;
    }
    void HeldBackReason(platform::rt::TransactionResult::HeldBack v) override { clsDataElementFields::HeldBackReason = v; }
    int32_t NestProcessLevel() const override { return clsDataElementFields::NestProcessLevel; }
    void NestProcessLevel(int32_t v) override { clsDataElementFields::NestProcessLevel = v; }
    int16_t Slot() const override { return clsDataElementFields::Slot; }
    int16_t Index() const override { return index; }
};

class clsDataElement : public clsDataElementFace {
public:
    using Ctx = platform::rt::IPrivateDataElement::Ctx;

    // The fields hide the runtime accessors of the same name; the runtime reaches
    // those through IPrivateDataElement.
    using clsDataElementFields::Name;
    using clsDataElementFields::ValueType;
    using clsDataElementFields::ValueTypeLength;
    using clsDataElementFields::ElementMode;
    using clsDataElementFields::TransientValue;
    using clsDataElementFields::PersistentValue;
    using clsDataElementFields::DeviceValue;
    using clsDataElementFields::NestProcessLevel;
    using clsDataElementFields::Slot;
    using clsDataElementFields::HeldBackReason;

    // Status bits that hold private properties; never visible through StatusFlags.
    static constexpr int32_t kPrivateFlagsMask = 0x0F000000;
    static constexpr int32_t kValidityFlag = 0x01000000;
    static constexpr int32_t kParamOptionalFlag = 0x02000000;
    static constexpr int32_t kParamDynamicFlag = 0x2;

    // ElementMode bits: read from the device, written to it, a device command.
    static constexpr int32_t kModeUpload = 0x1;
    static constexpr int32_t kModeDownload = 0x2;
    static constexpr int32_t kModeCommand = 0x4;

    // ---- Ranges (stated in the initial unit; an Empty bound is open) ----
    // True when range `rangeIndex` exists and has a bound; a missing range
    // answers False and leaves the arguments alone.
    bool GetRange(int32_t rangeIndex, platform::Variant& minValue, platform::Variant& maxValue) const;
    // Both bounds Empty removes the range (later ranges move down).
    void SetRange(int32_t rangeIndex, const platform::Variant& minValue, const platform::Variant& maxValue);

    // ---- Values ----
    platform::Variant GetTypedValue(const platform::Variant& aValue) const;
    // 0, &H2000 not valid, &H4000 out of range, &H5000 too long, &H6000 bad character.
    int32_t CalcParamErrorFlags(const Ctx& DTMContext, const platform::Variant& aValue) const;
    // Whether a number lies within the limits of the value type (types
    // without limits: always).
    bool WithinTypeLimits(const platform::Variant& aValue) const;
    // Whether the element's type codes whole numbers (the integer types).
    bool CodesWholeNumbers() const;
    // The lowest and highest number of the value type (of a bit field: of its
    // bits); false for types without limits.
    bool LimitsOfType(double& lo, double& hi) const;
    // Whether the element can hold a value, whichever way it comes (a load,
    // a parameter document): no value; for a number element a number (also a
    // text that reads as one), for an integer element one a 32-bit integer
    // holds (past its coding or with a fraction too); for a Boolean or date
    // element a value that converts to one; for the other types any value (a
    // text or an octet string of any length). What lies outside the element's
    // range, length or coding is held and flagged by the value checks, and a
    // download does not code it. A document's value passes the element's
    // ValueCheck too; a loaded one is left to the data set's own refusal.
    bool CanHold(const platform::Variant& value) const;
    // The coding of a visible string on the device: TransactionData's packed
    // coding when bPackedCoding says so, else its visible (ISO 8859-1) one.
    int32_t StringCoding() const;
    // 4 when newValue (with the transient unit) differs from the reference
    // value: the stored value (by meaning), else what the device reported (a
    // number in another unit as the transient value would be written to the
    // device in it), else the initial value. No value is the same in every
    // unit. A value the device produces or the DTM only reads (a reading) is
    // never changed.
    int32_t CalcParamStatusFlags(const Ctx& DTMContext, const platform::Variant& newValue) const;
    // Whether the device's copy is known: a value, or the device's "no value".
    bool DeviceValueKnown() const { return !DeviceValue.IsEmpty() || DeviceNoValue; }
    // Whether the device holds `value` (in the transient unit) as its copy
    // says: the same number in the same unit, or in another unit of its
    // quantity the number a download would write there; no value for its "no value".
    bool HoldsTheDevicesValue(const Ctx& DTMContext, const platform::Variant& value) const;
    // Whether `value` (in the transient unit) is what the stored value means:
    // the same in the same unit, or in another unit of its quantity.
    bool MeansTheStoredValue(const Ctx& DTMContext, const platform::Variant& value) const;
    // Online: the device's copy is known, the value is what the device holds,
    // and no stored value says otherwise (none, or the value itself).
    bool KeptOnline(const Ctx& DTMContext) const;

    // ---- Value lists ----
    std::string GetStrValueFromIdxList(int32_t aIndex) const;
    void SetStrValueFromIdxList(int32_t aIndex, const std::string& replaceString);
    std::string GetStrCommandErrorFromIndex(int32_t aIndex) const;
    void ReplaceValueListEntries();
    std::string GetValueLists(int32_t listIndex) const;  // non-numeric selector → 13

    // The record header of a record field, or nullptr.
    platform::P<clsDataElement> GetParentParameter(const platform::P<platform::rt::Parameters>& Parameters) const;

    // ---- Status flags ----
    int32_t StatusFlags() const override;
    void StatusFlags(int32_t value) override;
    void SetStatusFlag(int32_t StatusFlag);
    void ClearStatusFlag(int32_t StatusFlag);
    bool Validity() const;
    void Validity(bool value);
    bool ParamOptional() const;
    void ParamOptional(bool value);
    bool ParamDynamic() const;
    void ParamDynamic(bool value);

    int32_t ControlType() const { return m_ControlType; }
    void ControlType(int32_t value);

    // ---- Unit text of the transient unit ----
    std::string UnitString(const Ctx& DTMContext) const;
    void UnitString(const Ctx& DTMContext, const std::string& New_UnitString);
    // The unit code a unit text names, as the setter takes it: "#" and a
    // code, an empty text for no unit (0), else the table's code of the text
    // (0 when the table has none). Raises 13 or 6 for "#" and no unit code.
    int32_t UnitCodeOfText(const Ctx& DTMContext, const std::string& text) const;

    // ---- IPrivateDataElement ----
    bool InitNew(platform::P<platform::rt::DtmRuntimeGlobal> probe, Ctx DTMContext) override;
    bool ReadFromPropBag(platform::com::PropertyBag& PropBag, Ctx DTMContext) override;
    bool WriteToPropBag(platform::com::PropertyBag& PropBag, Ctx DTMContext) override;
    bool ReadFromDtmVariable(platform::P<platform::xml::Element> DOMNode, Ctx DTMContext) override;
    bool WriteToDtmVariable(platform::P<platform::xml::Element> DOMNode, Ctx DTMContext) override;
    bool WriteToDocVariable(platform::P<platform::xml::Element> DOMNode, Ctx DTMContext) override;
    bool IsUploadParam(const Ctx& DTMContext) override;
    bool IsDownloadParam(const Ctx& DTMContext) override;
    bool IsDeviceCommand(Ctx DTMContext) override;
    // Whether the ident number selector the data set holds takes the element's
    // block off the bus (function blocks 5 to 8 at 0).
    bool ExcludedByIdentNumber(const Ctx& DTMContext) const;
    // A setting that a download writes to the device at some user level: not
    // a command, not a value no user may change, on the bus as the ident
    // number selector has it.
    bool IsSetting(const Ctx& DTMContext) const;
    // The highest user level a frame names (an OEM).
    static constexpr int32_t kHighestUserLevel = 5;
    // A parameter that the DTM only reads: a value the device produces (a
    // measured value, a status, a counter, the diagnosis, the identification),
    // of which the data set keeps the last reading.
    bool IsReading() const {
        return (ElementMode & kModeUpload) && !(ElementMode & (kModeDownload | kModeCommand));
    }

    // The value as it leaves the element: a secret's initial value in place of its own.
    const platform::Variant& ExportedValue() const { return Secret ? InitialValue : TransientValue; }

private:
    static std::string GetBitListText(const std::string& list, int32_t value, bool bitMode);
    bool UserMayWrite(const Ctx& DTMContext) const;
    // Every write of the flags goes through here, so that the change list hears of it.
    void SetAllFlags(int32_t flags);

    int32_t m_StatusFlags = kValidityFlag;
    int32_t m_ControlType = 0;
    std::vector<std::pair<platform::Variant, platform::Variant>> m_Ranges;  // minimum, maximum
};

// A visible string as the device answers it, which is how a read takes it:
// without its trailing blanks and its NULs. Two texts that give the same one
// are the same text on the device.
std::string DeviceString(std::string text);

}  // namespace dtm
