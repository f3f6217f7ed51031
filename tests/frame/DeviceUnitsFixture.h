#pragma once
// A new instance of a case's model with the simulated device on its channel,
// for tests of transfers whose units the data set and the device hold
// differently.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ModelInstances.h"
#include "frame/DeviceChannel.h"
#include "model/elements/clsDataElement.h"
#include "platform/app/EventLoop.h"
#include "platform/rt/IPrivateProcess.h"
#include "platform/rt/OnlineService.h"
#include "platform/rt/TransRequest.h"

namespace dtm::testing {

class Finished : public platform::rt::IPrivateProcess {
public:
    void OnProcessProgress(const std::string&, int16_t, const platform::Variant&) override {}
    void OnProcessFinished(const std::string&, const platform::Variant& ok) override {
        ++count;
        good = platform::com::CBool(ok);
    }
    int count = 0;
    bool good = false;
};

// A new instance of the case's model with the simulated device on its channel.
template <class Case>
class DeviceUnitsFixture : public ModelInstanceFixture<Case> {
protected:
    void SetUp() override {
        ModelInstanceFixture<Case>::SetUp();
        ASSERT_TRUE(this->session.SetCommunication());
    }

    clsDataElement& Element(const std::string& path) const {
        return dynamic_cast<clsDataElement&>(*this->session.Context()->Parameters()->Item(path));
    }
    platform::rt::Parameters& Params() const { return *this->session.Context()->Parameters(); }

    // What the user does offline: the element takes the value and hears of it.
    void Plan(const std::string& path, const platform::Variant& value) {
        Element(path).TransientValue = value;
        Params().NotifyChange(Params().Item(path), "");
    }

    // The Single at `offset` of the device's bytes of the element's parameter.
    float DeviceFloat(const std::string& path, size_t offset) const {
        const clsDataElement& el = Element(path);
        const std::vector<uint8_t> bytes =
            this->device.Bytes(static_cast<uint8_t>(el.Slot), static_cast<uint8_t>(el.index));
        uint32_t bits = 0;
        for (size_t i = 0; i < 4; ++i) bits = bits << 8 | bytes.at(offset + i);
        return std::bit_cast<float>(bits);
    }

    // A window's cyclic read of the elements at `paths`, in one transaction
    // group: whether it ended, and ended well.
    struct GroupEnd {
        bool finished, good;
    };
    GroupEnd WindowRead(const std::vector<std::string>& paths) {
        std::vector<platform::P<platform::rt::TransRequest>> requests;
        for (const std::string& path : paths) {
            requests.push_back(std::make_shared<platform::rt::TransRequest>());
            requests.back()->DataElement = Params().Item(path);
        }
        auto finished = std::make_shared<Finished>();
        if (!this->session.Context()->OnlineService()->StartGroup("{window}", requests, finished)) return {false, false};
        platform::app::EventLoop::Instance().Advance(5000);
        return {finished->count == 1, finished->good};
    }

    frame::DeviceChannel channel{*this->session.Communication(), this->device};
};

}  // namespace dtm::testing
