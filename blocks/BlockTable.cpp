// The generic builder of the block parameter tables.
#include "blocks/BlockTable.h"

#include "model/elements/DataModelHelpers.h"
#include "model/elements/clsDataElement.h"
#include "platform/rt/Parameters.h"

namespace dtm {

using platform::Variant;

// Integer narrows `number` to int16_t and Long to int32_t; BlockNumber ignores `number` and
// returns the block number passed in.
Variant RowValue::ToVariant(int16_t blockNumber) const {
    switch (kind) {
        case Kind::Empty: return Variant();
        case Kind::Integer: return Variant::Int(static_cast<int16_t>(number));
        case Kind::Long: return Variant::Lng(static_cast<int32_t>(number));
        case Kind::Double: return Variant::Dbl(number);
        case Kind::String: return Variant::Str(text);
        case Kind::BlockNumber: return Variant::Int(blockNumber);
    }
    return Variant();
}

namespace {

// The Flags column's mark of a value the device changes while it runs.
constexpr int32_t kFlagsChangeWhileRunning = 0x2;

// An anchor of the Other column: the full path, or missing.
Variant AnchorPath(const BlockSpec& spec, const char* path) {
    // A null anchor gives Missing; otherwise the prefix is joined on, e.g. "PHYS/" and "HI_HI_LIM"
    // give "PHYS/HI_HI_LIM".
    return path ? Variant::Str(spec.prefix + path) : Variant::Missing();
}

}  // namespace

std::shared_ptr<clsDataElement> AddBlockRow(platform::rt::Parameters& parameters, const BlockSpec& spec,
                                            const BlockRow& row) {
    const RowOther& other = row.other;
    auto element = AddParam(parameters, spec.prefix + row.path, row.init.ToVariant(spec.blockNumber), row.type,
                            row.len, AnchorPath(spec, other.before), AnchorPath(spec, other.after));
    clsDataElement& el = *element;

    el.ElementMode = row.mode;
    // With noBlockType the element keeps the BlockType the factory gave it.
    if (!other.noBlockType) el.BlockType = spec.blockType;
    el.BlockNumber = spec.blockNumber;
    if (row.relIndex != table::dash) el.RelIndex = row.relIndex;
    if (row.pos != table::dash) el.DataPosition = row.pos;
    if (row.flags != table::dash) el.StatusFlags(row.flags);
    // The dash test is needed because dash is -1, which has bit 0x2 set; flags 0x3 give true, 0x1
    // and dash give false.
    el.ChangesWhileRunning = row.flags != table::dash && (row.flags & kFlagsChangeWhileRunning) != 0;
    // BlockUnit takes precedence over a row's own unit code.
    if (other.blockUnit) {
        el.nInitUnit = spec.blockUnit;
    } else if (other.unit != 0) {
        el.nInitUnit = other.unit;
    }
    // The mask is stored as one byte, so only the low 8 bits of accessMask are kept.
    if (other.accessMask != -1) el.AccessMask = static_cast<uint8_t>(other.accessMask);
    if (other.controlType != 0) el.ControlType(other.controlType);
    // Difference is always written, so a row without the mark sets it to false.
    el.Difference = other.difference;
    return element;
}

void AddBlockRows(platform::rt::Parameters& parameters, const BlockSpec& spec, std::span<const BlockRow> rows) {
    for (const BlockRow& row : rows) AddBlockRow(parameters, spec, row);
}

BlockPrefixes::BlockPrefixes(std::string_view head, std::string_view tail) : head_(head), tail_(tail) {
    // For head "FUNC/" and tail "/AI/", made_[3] becomes "FUNC/3/AI/".
    for (size_t n = 0; n < made_.size(); ++n) made_[n] = head_ + std::to_string(n) + tail_;
}

const std::string& BlockPrefixes::Other(int16_t n) const {
    auto it = others_.find(n);
    // Each uncached number is built once; std::map keeps references to its entries valid after
    // later inserts, so returned references stay valid.
    if (it == others_.end()) it = others_.emplace(n, head_ + std::to_string(n) + tail_).first;
    return it->second;
}

}  // namespace dtm
