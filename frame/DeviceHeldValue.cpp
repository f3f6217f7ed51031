#include "frame/DeviceHeldValue.h"

#include <memory>

#include "frame/DeviceFactoryImage.h"
#include "frame/ModelInstance.h"
#include "model/elements/clsDataElement.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"
#include "platform/com/Error.h"
#include "platform/com/VbText.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/Transaction.h"
#include "platform/ui/Description.h"

namespace dtm::frame {

namespace {

using platform::Variant;

// Hands the device's present bytes of the element's parameter to the model,
// as the answer to a read of it; False when the device has no such parameter.
bool ReadFromDevice(SimulatedDevice& device, const ModelInstance& instance, const std::shared_ptr<clsDataElement>& el) {
    const auto slot = static_cast<uint8_t>(el->Slot), index = static_cast<uint8_t>(el->index);
    if (!device.HasParameter(slot, index)) return false;
    auto trans = std::make_shared<platform::rt::Transaction>();
    trans->TransSlot(Variant::Byte(slot));
    trans->TransIndex(Variant::Byte(index));
    trans->TransData(Variant::ByteArray(device.BytesAsRead(slot, index)));
    return instance.model->ReadTransactionResponse(instance.ctx, trans, false, el);
}

// A decoded value as the frame writes it: a text in quotes, an octet
// string's hex digits, a number or date as the runtime writes it.
std::optional<std::string> ValueText(const Variant& value) {
    if (value.IsEmpty() || value.IsNull()) return std::nullopt;
    if (value.IsString()) return platform::ui::Quote(value.StrRef());
    if (value.IsByteArray()) {
        static const char* const kDigits = "0123456789ABCDEF";
        std::string hex;
        for (const uint8_t byte : value.ToBytes()) hex += std::string(hex.empty() ? "" : " ") + kDigits[byte >> 4] + kDigits[byte & 15];
        return hex;
    }
    return platform::com::CStr(value);
}

}  // namespace

std::optional<std::vector<HeldValue>> ReadHeldValue(SimulatedDevice& device, const std::string& path,
                                                    std::string* refusal) {
    const auto refuse = [&](const std::string& why) {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    const ModelInstance instance = NewModelInstance(SimulatedDevice::ModelName(device.DeviceModel()), true);
    const auto el = FindDeviceElement(instance, path);
    if (!el) return refuse("no device parameter has this element");
    // A record header, then the fields of its record.
    std::vector<std::shared_ptr<clsDataElement>> shown{el};
    if (el->ValueType == 0)
        for (const auto& child : instance.Parameters().Children(el->Name))
            if (auto field = std::dynamic_pointer_cast<clsDataElement>(child);
                field && field->Slot == el->Slot && field->index == el->index)
                shown.push_back(field);
    try {
        // The units first, as a transfer reads them ahead: the values are
        // then taken in the units the device holds.
        for (const auto& unit : instance.model->UnitElementsOf(instance.ctx, el))
            if (auto unitElement = std::dynamic_pointer_cast<clsDataElement>(unit))
                ReadFromDevice(device, instance, unitElement);
        if (!ReadFromDevice(device, instance, el)) return refuse("the device has no parameter at its address");
    } catch (const platform::com::ComError& e) {
        return refuse("its value could not be read: " + e.description);
    }
    const std::vector<uint8_t> bytes = device.BytesAsRead(static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index));
    const auto& units = UnitsOf(instance.ctx);
    std::vector<HeldValue> held;
    for (const auto& element : shown) {
        HeldValue value;
        value.element = element->Name;
        value.record = element->ValueType == 0;
        const auto [from, to] = ElementBytesIn(*element, bytes.size());
        value.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
        if (!value.record) {
            value.value = ValueText(element->DeviceValue.Value());
            if (value.value && element->DeviceUnit() != 0)
                value.unit = units.PROFIBUSProfil3UnitString(element->DeviceUnit());
        }
        held.push_back(std::move(value));
    }
    return held;
}

}  // namespace dtm::frame
