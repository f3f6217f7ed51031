#pragma once
// The outcome of one request of a finished process.
#include <cstdint>

#include "platform/com/Variant.h"

namespace platform::rt {

class IPrivateDataElement;

struct TransactionResult : com::Object {
    P<IPrivateDataElement> DataElement;
    bool IsWrite = false;
    // Not built, a bad or missing answer, or a DP-V1 or decoding error.
    bool Failed = false;
    // The device's answer came, with or without a DP-V1 error (not for a
    // request not built or not sent, nor one whose answer did not come).
    bool Answered = false;
    // Why the DTM itself held a request back: not sent, or, for a read the
    // device answered, its number not taken into the element.
    enum class HeldBack : uint8_t {
        No,
        UnitUnknown,         // not sent: a unit of its values the device did not answer
        CommandUnitUnknown,  // not sent: a unit of another value of the command's
        ChoiceUnknown,       // not sent: the element that decides whether it is read (the upload's choice)
        NotInDeviceUnit,     // not sent: its value cannot be expressed in the unit the device holds it in
        NotInRowUnit,        // read, not taken: the device's number cannot be expressed in its row's unit
        CommandHeldBack,     // not sent: another write of the command's was held back
    };
    HeldBack Held = HeldBack::No;
};

// Why the DTM held a request back, as a clause about the request's element
// ("its unit could not be read from the device"); "" for No.
inline const char* HeldBackText(TransactionResult::HeldBack reason) {
    using HeldBack = TransactionResult::HeldBack;
    switch (reason) {
        case HeldBack::UnitUnknown: return "its unit could not be read from the device";
        case HeldBack::CommandUnitUnknown: return "a unit of the command's values could not be read from the device";
        case HeldBack::ChoiceUnknown: return "the ident number selector could not be read from the device";
        case HeldBack::NotInDeviceUnit: return "its value cannot be expressed in the unit the device holds it in";
        case HeldBack::NotInRowUnit: return "the device's number was not taken";
        case HeldBack::CommandHeldBack: return "another value of the command was held back";
        case HeldBack::No: break;
    }
    return "";
}

// The response error bits of an element whose value the device reported but
// the DTM did not take: the device holds it in a unit that does not convert
// into the unit of its row (another quantity), or its number does not fit
// the element's type there. The element's CmdErr says which.
inline constexpr int32_t kResponseNotTaken = 0x700000;

// What became of a write on the device: it took it (answered without an
// error), refused it (answered with one), or no answer came.
enum class WriteAnswer { Taken, Refused, None };

// The answer a write's result gives; None without a result.
inline WriteAnswer AnswerOf(const TransactionResult* result) {
    if (!result || !result->Answered) return WriteAnswer::None;
    return result->Failed ? WriteAnswer::Refused : WriteAnswer::Taken;
}

// A write's answer, and why the DTM held it back when it did (it then has no answer).
struct WriteEnd {
    WriteAnswer answer = WriteAnswer::None;
    TransactionResult::HeldBack heldBack = TransactionResult::HeldBack::No;
};

inline WriteEnd EndOf(const TransactionResult* result) {
    return {AnswerOf(result), result ? result->Held : TransactionResult::HeldBack::No};
}

}  // namespace platform::rt
