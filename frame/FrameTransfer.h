#pragma once
// A transfer the command-line frame requests of the DTM: the progress shown as
// it runs, and afterwards what became of each element, from the DTM's results.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "frame/FrameSession.h"

namespace dtm::frame {

// The frame's upload or download of the elements under `path` ("" = all),
// its progress on `out` as a ProgressLine titled "Upload" or "Download".
TransferOutcome TransferShowingProgress(FrameSession& session, bool upload, const std::string& path,
                                        std::ostream& out, bool terminal);

// An element the transfer did not read or write, and why.
struct ElementNotTransferred {
    std::string element;
    std::string why;  // "the device refused it (State conflict)", "no answer came", …
};

// The elements of a finished transfer: how many were read or written, and
// those that were not. `elements` counts them all; 0 when the DTM kept no
// results of the transfer (it selected no element).
struct TransferTally {
    size_t elements = 0;
    std::vector<ElementNotTransferred> failed;
};
TransferTally TallyTransfer(const FrameSession& session, const TransferOutcome& outcome);

}  // namespace dtm::frame
