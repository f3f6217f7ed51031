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
    // Why a request was not sent, where the runtime itself held it back.
    enum class HeldBack : uint8_t {
        No,
        UnitUnknown,         // a unit of its values the device did not answer
        CommandUnitUnknown,  // a unit of another value of the command's
        ChoiceUnknown,       // the element that decides whether it is read (the upload's choice)
    };
    HeldBack NotSent = HeldBack::No;
};

// What became of a write on the device: it took it (answered without an
// error), refused it (answered with one), or no answer came.
enum class WriteAnswer { Taken, Refused, None };

// The answer a write's result gives; None without a result.
inline WriteAnswer AnswerOf(const TransactionResult* result) {
    if (!result || !result->Answered) return WriteAnswer::None;
    return result->Failed ? WriteAnswer::Refused : WriteAnswer::Taken;
}

}  // namespace platform::rt
