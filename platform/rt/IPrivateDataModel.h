#pragma once
// The runtime's view of a DTM's parameter model: identity, creation, language,
// change reports and the coding of PROFIBUS transactions.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/Variant.h"
#include "platform/rt/IPrivateDataElement.h"

namespace platform::rt {

class DTMContext;

class IPrivateDataModel : public virtual com::Object {
public:
    using Ctx = P<DTMContext>;

    virtual std::string DTMName() = 0;
    virtual std::string DTMVendor() = 0;
    virtual std::string DTMVersion() = 0;
    virtual Variant DTMDate() = 0;  // a Date
    virtual std::string DTMDescriptor() = 0;
    virtual void CreateModel(Ctx ctx) = 0;
    virtual void SetLanguage(Ctx ctx, int32_t LanguageId) = 0;
    virtual void DataChanged(const El& pda, const Ctx& ctx) = 0;
    virtual void DataSetChanged(Ctx ctx) = 0;
    // The outermost notice batch of the instance's Parameters has closed: what
    // DataChanged put off while it was open is done now.
    virtual void NoticeBatchEnded(Ctx /*ctx*/) {}
    // The element whose value decides which of the others a transfer chooses
    // (IsUploadParam, IsDownloadParam), if the model has one: an upload that
    // reads it reads it first and chooses the rest by the value read.
    virtual El TransferChoiceElement() const { return nullptr; }
    // Whether the value of TransferChoiceElement decides if an upload reads
    // the element (it reads it at one value and not at another): an upload
    // whose read of the choice element fails reads none of these.
    virtual bool ChoiceDecidesUpload(const El& /*pda*/) const { return false; }
    // CommObj is the transaction of one request (slot, index, data, error info).
    virtual bool BuildTransactionRequest(Ctx ctx, P<com::Object> CommObj, bool bDownLoad, El pda) = 0;
    virtual bool ReadTransactionResponse(Ctx ctx, P<com::Object> CommObj, bool bDownLoad, El pda) = 0;
    // The elements whose values say in which unit the element's values are
    // (a record header's: those of its fields), in the order they have to be
    // known; a transfer reads them from the device ahead of the values. The
    // list is the model's: it stays as it is until the collection changes.
    // An element that has none has none while the collection stays as it is.
    virtual const std::vector<El>& UnitElementsOf(const Ctx& /*ctx*/, const El& /*pda*/) {
        static const std::vector<El> none;
        return none;
    }
    // A write that BuildTransactionRequest coded, its values re-expressed in
    // the units the device holds now (read ahead in the same transfer);
    // called just before the write goes out. Raises for a value the coding
    // cannot take in the device's unit.
    virtual void ExpressInDeviceUnits(Ctx /*ctx*/, P<com::Object> /*CommObj*/, El /*pda*/) {}
};

}  // namespace platform::rt
