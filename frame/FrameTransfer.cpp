/*
 * Runs an upload or download that the frame asks of the DTM, with its progress drawn on a stream.
 * Afterwards it reads the DTM's per-element transaction results for that transfer's invoke id and
 * counts them, giving each failed element a one-line reason. TallyTransfer needs the invoke id
 * from the outcome that TransferShowingProgress returns, so it only makes sense after that call.
 */
#include "frame/FrameTransfer.h"

#include <ostream>

#include "frame/ProgressLine.h"
#include "model/elements/clsDataElement.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/TransactionDocuments.h"
#include "platform/rt/TransactionResult.h"

namespace dtm::frame {

namespace {

namespace rt = platform::rt;

// Why the element of a failed result was not read or written: what held it
// back in the DTM, the device's error text when it answered with one, else
// what its transport status says.
std::string WhyNotTransferred(const rt::TransactionResult& result) {
    const auto* element = dynamic_cast<const clsDataElement*>(result.DataElement.get());
    // An element that is not a clsDataElement gives an empty error text. A NotInRowUnit hold then
    // reads as "… ()", and an answered result reads as an unreadable answer.
    const std::string error = element ? element->CmdErr.str() : std::string();
    if (result.Held == rt::TransactionResult::HeldBack::NotInRowUnit)
        return std::string(rt::HeldBackText(result.Held)) + " (" + error + ")";
    if (result.Held != rt::TransactionResult::HeldBack::No) return rt::HeldBackText(result.Held);
    if (result.Answered)
        return error.empty() ? "the device's answer could not be read" : "the device refused it (" + error + ")";
    // Only the transport bits of the status flags pick the text. Any other value of those bits,
    // none set included, reads as "no answer came".
    switch (result.DataElement->StatusFlags() & rt::kTransportMask) {
        case rt::kTransportNotBuilt: return "its value could not be coded for the device";
        case rt::kTransportNotConnected: return "the DTM was not connected";
        case rt::kTransportError: return "a communication error";
        default: return "no answer came";
    }
}

}  // namespace

TransferOutcome TransferShowingProgress(FrameSession& session, bool upload, const std::string& path,
                                        std::ostream& out, bool terminal) {
    ProgressLine line(out, upload ? "Upload" : "Download", terminal);
    // Each progress report is forwarded to the line, which lives only for the length of this call.
    const auto progress = [&line](int32_t percent, bool show) { line(percent, show); };
    return upload ? session.Upload(path, progress) : session.Download(path, progress);
}

TransferTally TallyTransfer(const FrameSession& session, const TransferOutcome& outcome) {
    TransferTally tally;
    const auto context = session.Context();
    // Without a context, a communication service or an invoke id, the tally stays empty: 0
    // elements, none failed.
    if (!context || !context->CommService() || outcome.invokeId.empty()) return tally;
    for (const auto& result : context->CommService()->GetTransactionResults(outcome.invokeId)) {
        // A result without an element is neither counted in `elements` nor listed as failed.
        if (!result.DataElement) continue;
        ++tally.elements;
        if (result.Failed) tally.failed.push_back({result.DataElement->Name(), WhyNotTransferred(result)});
    }
    return tally;
}

}  // namespace dtm::frame
