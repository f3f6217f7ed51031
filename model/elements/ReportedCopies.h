#pragma once
// The value copies of elements that the device reported in the running
// transfer (clsDataModel::ReportedCopy bits). They are noted in the elements
// themselves under the transfer's stamp, so that a note takes no allocation
// and the transfer's end forgets every note at once, without a walk over them.
#include <cstdint>

namespace dtm {

class clsDataElement;

class ReportedCopies {
public:
    ReportedCopies();
    // The element's bits in the running transfer, to read or to add to.
    uint8_t& operator[](const clsDataElement* element);
    // The element's bits in the running transfer (none noted: 0).
    uint8_t Of(const clsDataElement& element) const;
    // The transfer has ended: no element has any bits noted.
    void clear();

private:
    uint32_t stamp_;  // no other transfer of the process had it
};

}  // namespace dtm
