#include "model/elements/ReportedCopies.h"

#include <atomic>

#include "model/elements/clsDataElement.h"

namespace dtm {

namespace {

// A stamp that no transfer of the process had before (none is 0, the stamp of an element never noted).
uint32_t NextStamp() {
    static std::atomic<uint32_t> last{0};
    uint32_t stamp = ++last;
    while (stamp == 0) stamp = ++last;
    return stamp;
}

}  // namespace

ReportedCopies::ReportedCopies() : stamp_(NextStamp()) {}

uint8_t& ReportedCopies::operator[](const clsDataElement* element) {
    if (element->ReportedStamp != stamp_) {
        element->ReportedStamp = stamp_;
        element->ReportedBits = 0;
    }
    return element->ReportedBits;
}

uint8_t ReportedCopies::Of(const clsDataElement& element) const {
    return element.ReportedStamp == stamp_ ? element.ReportedBits : 0;
}

void ReportedCopies::clear() { stamp_ = NextStamp(); }

}  // namespace dtm
