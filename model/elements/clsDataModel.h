#pragma once
// The parameter model of one DTM instance: its identity, the unit table, the
// data-set state rules and the coding of PROFIBUS transactions.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/elements/DataSetState.h"
#include "model/elements/ReportedCopies.h"
#include "platform/com/Variant.h"
#include "platform/rt/IPrivateDataModel.h"

namespace platform::rt {
class DTMContext;
class Parameters;
}

namespace dtm {

class clsDataElement;
class clsPROFIBUSProfil3Units;
class UnitElementIndex;

inline constexpr const char* kIdentNumberSelectorPath = "PHYS/IDENT_NUMBER_SELECTOR";
// The state of one session kept in elements: a method analysis running, the
// invoke id of the open transaction monitor and the zero point page's display
// of its adjustment. Reset after a load, they are no part of the data set the
// user works on and never count in its state.
inline constexpr const char* kSessionVariablePaths[] = {"IsMethodRunning", "InvokeId_ctl_TR_Monitor",
                                                        "~/ZERO_POINT_ADJUST"};

class clsDataModel : public platform::rt::IPrivateDataModel {
public:
    using Ctx = platform::rt::IPrivateDataModel::Ctx;
    using El = platform::rt::El;

    // True while a whole data set is being taken over (DataSetChanged).
    bool ProcessingCompleteValidation() const { return m_ProcessingCompleteValidation; }
    // True while the change being handled came with a device answer: values
    // read from the device are taken as they are.
    bool ChangeFromDevice() const { return m_ChangeFromDevice; }
    // The value copies of an element that the device reported in the running
    // transfer (a frame's upload or download, a page's group, a command):
    // they are in the units the device holds, whatever unit element the
    // transfer reads before or after them.
    // kReportedNewDeviceValue: the device's copy changed with the answer.
    enum ReportedCopy : uint8_t { kReportedDeviceValue = 1, kReportedTransientValue = 2, kReportedNewDeviceValue = 4 };
    bool ReportedInTransfer(const clsDataElement& element, ReportedCopy copy) const {
        return (m_ReportedInTransfer.Of(element) & copy) != 0;
    }
    // Whether the change being handled is one the user made (an edit, or a
    // handler called directly): neither part of a whole data set nor read
    // from the device, and not a notice that another change's handlers sent.
    bool ChangeMadeByUser() const {
        return m_ChangeDepth <= 1 && !m_ChangeFromDevice && !m_ProcessingCompleteValidation;
    }
    // "~/DataStatus" and Parameters::DataSetState from the elements; after the
    // first count only the elements written since are looked at again.
    void EvaluateDataSetState(Ctx DTMContext);
    // The same for a write that no change notice brings (a page's row
    // recomputing its element's flags): now, or when the change being
    // handled, the whole data set being taken over or the open notice batch
    // ends; a change that is no device answer (the user's) is not put off
    // by the batch.
    void EvaluateDataSetStateWhenDue(Ctx DTMContext, bool fromDevice = true);
    // The elements that the last evaluation looked at.
    int32_t StateElementsLookedAt() const noexcept { return m_StateTally.ElementsLookedAt(); }
    // The unit table; nullptr until CreateModel.
    platform::P<clsPROFIBUSProfil3Units> PROFIBUSProfil3Units() const { return m_Units; }
    // "PHYS/IDENT_NUMBER_SELECTOR", which every change and transfer of a
    // function block consults, resolved once by CreateModel; nullptr before
    // or when the model has none.
    const platform::P<clsDataElement>& IdentNumberSelector() const { return m_IdentNumberSelector; }
    // The elements of function blocks 5 to 8, which the selector switches, in
    // collection order; resolved once by CreateModel, nullptr before.
    const std::vector<platform::P<clsDataElement>>* FunctionBlocks5To8() const {
        return m_FunctionBlocksResolved ? &m_FunctionBlocks5To8 : nullptr;
    }

    // ---- IPrivateDataModel ----
    std::string DTMName() override;
    std::string DTMVendor() override;
    std::string DTMVersion() override;
    platform::Variant DTMDate() override;
    std::string DTMDescriptor() override;
    void CreateModel(Ctx DTMContext) override;
    void SetLanguage(Ctx DTMContext, int32_t LanguageId) override;
    void DataChanged(const El& pda, const Ctx& DTMContext) override;
    void DataSetChanged(Ctx DTMContext) override;
    // Evaluates the data-set state when a change notice of the closed batch
    // put it off, or when the state shown is not the last evaluation's.
    void NoticeBatchEnded(Ctx DTMContext) override;
    // The ident number selector, which takes function blocks 5 to 8 off the bus.
    El TransferChoiceElement() const override;
    // The upload elements of function blocks 5 to 8.
    bool ChoiceDecidesUpload(const El& pda) const override;
    bool BuildTransactionRequest(Ctx DTMContext, platform::P<platform::com::Object> CommObj, bool bDownLoad,
                                 El pda) override;
    bool ReadTransactionResponse(Ctx DTMContext, platform::P<platform::com::Object> CommObj, bool bDownLoad,
                                 El pda) override;
    const std::vector<El>& UnitElementsOf(const Ctx& DTMContext, const El& pda) override;
    // The unit element whose device value is the unit of the element's number
    // on the device (first) and the one whose value is the unit its row shows
    // (second); null where there is none.
    std::pair<const clsDataElement*, const clsDataElement*> UnitSidesOf(const Ctx& DTMContext,
                                                                        const clsDataElement& element);
    void ExpressInDeviceUnits(Ctx DTMContext, platform::P<platform::com::Object> CommObj, El pda) override;

protected:
    // "~/DataStatus" holds another state than the last evaluation gave (a
    // store or a load set it), or none was evaluated yet.
    bool StateSetWithoutEvaluation(const Ctx& DTMContext) const;
    UnitElementIndex& UnitElements();

    int32_t m_ChangeDepth = 0;
    int32_t m_LanguageId = 0;
    platform::P<clsPROFIBUSProfil3Units> m_Units;
    platform::P<clsDataElement> m_IdentNumberSelector;
    std::vector<platform::P<clsDataElement>> m_FunctionBlocks5To8;
    bool m_FunctionBlocksResolved = false;
    std::vector<platform::P<clsDataElement>> m_SessionVariables;  // resolved by CreateModel
    // The unit elements of the collection's elements, made on the first question.
    std::shared_ptr<UnitElementIndex> m_UnitElements;
    bool m_ProcessingCompleteValidation = false;
    bool m_ChangeFromDevice = false;  // the outermost DataChanged came with a device answer
    // ReportedCopy bits by element, for the running transfer: emptied when
    // its notice batch ends, or after an answer that came without one.
    ReportedCopies m_ReportedInTransfer;
    bool m_StateEvaluationPending = false;  // put off while a notice batch is open
    std::optional<uint8_t> m_EvaluatedState;  // the state the last evaluation gave
    int32_t m_BusyRetries = 0;
    DataSetStateTally m_StateTally;
};

// The context's data model (through its Parameters) and its unit table; a
// missing object on the way raises 91.
clsDataModel& DataModelOf(const platform::P<platform::rt::DTMContext>& DTMContext);
clsDataModel& DataModelOf(const platform::rt::Parameters& Parameters);
clsPROFIBUSProfil3Units& UnitsOf(const platform::P<platform::rt::DTMContext>& DTMContext);

}  // namespace dtm
