#pragma once
// The AI simulation page, the tab page of the simulation window: the
// SIMULATE record of one AI function block (value, status and the switch),
// its target and actual mode and its output. cmdRead reads them from the
// device; cmdTransfer writes the simulation and the target mode (and OUT in
// manual mode, 16) and reads the actual mode back.
//
// The window sets BlockIndex and initialises the page again for each tab. A
// number without an AI block (0, the Totaliser blocks 4 and 8) leaves the rows
// unbound and both buttons disabled and inert; cmdTransfer needs the user
// level the SIMULATE record requires at the click.
//
// cmdTransfer sends its writes as one confirmed group write (without a
// question), which says what became of them as every command page does:
// a click while the page's transfer runs ("error_command_running"), a page
// released before the first write went out (its window closed, or another
// tab chosen: "error_command_not_sent"; once one went out, they all go out),
// a Send the device did not carry out, or only in part, or that the DTM held
// back, also after its window closed. cmdRead while an upload runs says that
// it read nothing ("error_upload_running").
#include <cstdint>
#include <string>

#include "pages/framework/BlockIndexedPage.h"
#include "pages/framework/ConfirmedGroupWrite.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/IPrivateDataElement.h"
#include "platform/rt/IPrivateProcess.h"
#include "platform/rt/TransGrp.h"
#include "platform/ui/CaptionControls.h"

namespace dtm {

class ctlSimuCh : public BlockIndexedPage, public platform::ctl::IParamHelpHost, public platform::rt::IPrivateProcess {
public:
    static constexpr int16_t kDefaultBlockIndex = 1;
    static constexpr int16_t kManualMode = 16;

    ctlSimuCh();
    platform::P<platform::ctl::ctlParamHelp> GetParamHelpCtl() override { return ctlParamHelp1; }

    const platform::P<platform::rt::TransGrp>& TransferGroup() const { return m_TransGrp; }

    void OnProcessProgress(const std::string&, int16_t, const platform::Variant&) override {}
    // The end of cmdTransfer's transfer: what became of the Send is said.
    void OnProcessFinished(const std::string& invokeId, const platform::Variant& extraData) override;

    platform::P<platform::ui::CommandButton> cmdRead, cmdTransfer;

protected:
    void BuildForm() override;
    void ConfigureLink(clsParamLink& link) override;
    void InitControls() override;
    bool ExitControls() override;
    void SetLockState(bool editable) override;

private:
    // The page shows an AI block ("~/BLOCK/n" is "AI").
    bool ShowsAIBlock() const;
    void cmdRead_Click();
    void cmdTransfer_Click();
    // Why the device's coding cannot take the element's value (the model's
    // refusal, naming the element); "" when it can.
    static std::string WhyNotCoded(const platform::P<platform::rt::DTMContext>& ctx,
                                   const platform::P<platform::rt::IPrivateDataElement>& element);

    platform::P<platform::rt::TransGrp> m_TransGrp;
    ConfirmedGroupWriter writer_;
};

}  // namespace dtm
