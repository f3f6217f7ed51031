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
// A click that does nothing says why: cmdRead while an upload runs
// ("error_upload_running"), cmdTransfer while the page's transfer runs
// ("error_command_running"). A page released before its transfer's writes
// began (its window closed, or another tab chosen) says that the values were
// not sent ("error_command_not_sent"); once they began, they all go out.
// A transfer whose end the page hears says when the device did not carry
// out one of its writes (refused or unanswered: "error_command_not_taken").
#include <cstdint>
#include <string>

#include "pages/framework/BlockIndexedPage.h"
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
    // The end of cmdTransfer's transfer: a write the device did not carry out is said.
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
    // A transfer of cmdTransfer runs and none of its writes has gone out yet.
    bool SendWaits() const;
    void cmdRead_Click();
    void cmdTransfer_Click();
    // Why the device's coding cannot take the element's value (the model's
    // refusal, naming the element); "" when it can.
    static std::string WhyNotCoded(const platform::P<platform::rt::DTMContext>& ctx,
                                   const platform::P<platform::rt::IPrivateDataElement>& element);

    platform::P<platform::rt::TransGrp> m_TransGrp;
};

}  // namespace dtm
