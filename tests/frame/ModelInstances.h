#pragma once
// Tests that must hold for both models: a new instance of the model a case
// names, a simulated device of that model, and what a stored data set holds.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/DtmFixture.h"
#include "frame/SimulatedDevice.h"
#include "platform/com/PropertyBag.h"

namespace dtm::testing {

struct ModelOfCase {
    frame::SimulatedDevice::Model device;
    int deviceTypeId;
};
inline constexpr ModelOfCase kRxd214Model{frame::SimulatedDevice::Model::RXD214, frame::kRxd214};
inline constexpr ModelOfCase kRxd218Model{frame::SimulatedDevice::Model::RXD218, frame::kRxd218};

// The data set's text without the lines of the session's own variables and
// of the data-set state, which a load starts afresh.
inline std::string DataSetText(const platform::com::PropertyBag& bag) {
    std::istringstream lines(bag.ToText());
    std::string line, text;
    while (std::getline(lines, line))
        if (!line.starts_with("~/DataStatus") && !line.starts_with("~/ZERO_POINT_ADJUST")) text += line + "\n";
    return text;
}

// `Case` has a `name` and a `model` (ModelOfCase).
template <class Case>
class ModelInstanceFixture : public DtmFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        const int id = this->GetParam().model.deviceTypeId;
        ASSERT_TRUE(session.StartNew(registry, frame::DeviceTypeDocument(frame::kManufacturerId, id)));
    }

    // A second instance loaded from the bag.
    std::unique_ptr<frame::FrameSession> LoadInto(platform::com::PropertyBag& bag) {
        auto loaded = std::make_unique<frame::FrameSession>("TAG2");
        EXPECT_TRUE(loaded->Create(registry));
        EXPECT_TRUE(loaded->Load(bag));
        return loaded;
    }
    // An upload from the device, the data set stored, loaded into a second
    // instance and stored from there.
    struct StoredUpload {
        platform::com::PropertyBag stored, storedAgain;
        std::unique_ptr<frame::FrameSession> loaded;
    };
    StoredUpload UploadStoreAndLoad() {
        StoredUpload result;
        EXPECT_TRUE(session.Upload().ok);
        EXPECT_TRUE(session.Save(result.stored));
        result.loaded = LoadInto(result.stored);
        // What the DTM stored is consistent: the load changes no element and
        // the loaded instance holds what was stored.
        EXPECT_EQ(result.loaded->Context()->EntriesChanged(), std::vector<std::string>{});
        EXPECT_FALSE(result.loaded->Context()->Parameters()->Modified());
        EXPECT_TRUE(result.loaded->Save(result.storedAgain));
        return result;
    }
    static const clsDataElement& ElementOf(const frame::FrameSession& s, const std::string& path) {
        return dynamic_cast<const clsDataElement&>(*s.Context()->Parameters()->Item(path));
    }

    frame::SimulatedDevice device{this->GetParam().model.device};
};

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace dtm::testing
