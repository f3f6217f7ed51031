#pragma once
// The FDT parameter documents of one DTM instance.
#include <cstdint>
#include <string>

#include "platform/com/Variant.h"

namespace platform::rt {

class DTMContext;

class ParameterService : public com::Object {
public:
    // One fdt:DtmVariable per element in scope (record headers left out).
    std::string GetParameters(const P<DTMContext>& ctx, const std::string& path, int32_t flags);
    // Each DtmVariable goes only to its own element in scope: the exact path,
    // else the one path ending in "/" + name (a name that ends several paths,
    // a record header or an unknown path is skipped and counts as dropped).
    // The nodes of unit elements (those the data model names as deciding
    // another element's unit) go first, each as the same change made offline
    // (the element notified, so that its block converts the values of that
    // unit; a unit element given no value, or whose change its block
    // refuses, keeps its value); then every other node. A node refused is
    // tried again once the others were taken and the data set worked them
    // out (a unit node is not: its block has judged it). True when every node's value was taken; False when
    // one was dropped (the others stay taken) or there was none. Malformed
    // XML or a root other than FDT: False, nothing touched. Otherwise runs
    // between BeginSetParameters and EndSetParameters of the collection
    // (nested inside a caller's bracket); an element's error ends the bracket
    // and reaches the caller.
    bool SetParameters(const std::string& document, const P<DTMContext>& ctx,
                       const std::string& path, int32_t flags);

private:
    int32_t flags_ = 0;
};

}  // namespace platform::rt
