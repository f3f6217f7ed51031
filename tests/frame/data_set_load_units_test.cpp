// A load takes the data set's values as they are stored, whatever the ident
// number selector and the slot: a value stored in a unit other than its unit
// element's keeps its number, and a data set the DTM stored after an upload
// loads and stores again bit for bit.
#include <gtest/gtest.h>

#include <string>

#include "ModelInstances.h"
#include "frame/DeviceChannel.h"
#include "platform/app/ErrorSink.h"
#include "platform/com/PropertyBag.h"

namespace {

using platform::Variant;
using platform::com::PropertyBag;

constexpr int32_t kKgPerHour = 1324;
constexpr int kAIBlocks[] = {1, 2, 3, 5, 6, 7};

std::string Block(int n) { return "FUNC/" + std::to_string(n) + "/AI/"; }

struct LoadCase {
    const char* name;
    dtm::testing::ModelOfCase model;
    int selector;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

using DataSetLoadUnits = dtm::testing::ModelInstanceFixture<LoadCase>;

// Every AI block's output unit is stored as kg/h while its values stay in
// their units (a file of another tool, or one edited): each value loads with
// the number stored.
TEST_P(DataSetLoadUnits, AValueStoredInAnotherUnitThanItsUnitElementKeepsItsNumber) {
    auto& selector = Element("PHYS/IDENT_NUMBER_SELECTOR");
    selector.TransientValue = Variant::Int(static_cast<int16_t>(GetParam().selector));
    Params().NotifyChange(Params().Item("PHYS/IDENT_NUMBER_SELECTOR"), "");
    PropertyBag bag;
    ASSERT_TRUE(session.Save(bag));
    for (int n : kAIBlocks) {
        ASSERT_NE(Element(Block(n) + "HI_LIM").nTransientUnit, kKgPerHour);
        bag.WriteProperty(Block(n) + "OUT_SCALE/Unit", Variant::Lng(kKgPerHour));
        bag.WriteProperty(Block(n) + "HI_LIM", Variant::Sng(1.2f));
    }

    const auto loaded = LoadInto(bag);

    for (int n : kAIBlocks) {
        for (const char* value : {"HI_LIM", "HI_HI_LIM", "LO_LIM", "LO_LO_LIM", "ALARM_HYS", "OUT_SCALE/Up_Val",
                                  "OUT_SCALE/Lo_Val"}) {
            const std::string path = Block(n) + value;
            EXPECT_TRUE(platform::com::Identical(ElementOf(*loaded, path).TransientValue, bag.ReadProperty(path)))
                << path << " " << platform::com::CStr(ElementOf(*loaded, path).TransientValue);
        }
    }
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

// The device's AI blocks give their values in kg/h, and the selector read
// first takes blocks 5 to 7 off the bus while the upload reads them: what
// the DTM stored then comes back exactly.
TEST_P(DataSetLoadUnits, ADataSetStoredAfterAnUploadLoadsAndStoresAgainBitForBit) {
    dtm::frame::DeviceChannel channel{*session.Communication(), device};
    ASSERT_TRUE(session.SetCommunication());
    for (int n : kAIBlocks) ASSERT_TRUE(device.SetValue(Block(n) + "OUT_SCALE/Unit", std::to_string(kKgPerHour)));
    ASSERT_TRUE(device.SetValue("PHYS/IDENT_NUMBER_SELECTOR", std::to_string(GetParam().selector)));
    const auto upload = UploadStoreAndLoad();

    EXPECT_EQ(dtm::testing::DataSetText(upload.storedAgain), dtm::testing::DataSetText(upload.stored));
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

using dtm::testing::kRxd214Model;
using dtm::testing::kRxd218Model;
INSTANTIATE_TEST_SUITE_P(BothModels, DataSetLoadUnits,
                         ::testing::Values(LoadCase{"RXD214_Selector0", kRxd214Model, 0},
                                           LoadCase{"RXD214_Selector1", kRxd214Model, 1},
                                           LoadCase{"RXD218_Selector0", kRxd218Model, 0},
                                           LoadCase{"RXD218_Selector1", kRxd218Model, 1}),
                         dtm::testing::CaseName<LoadCase>);

}  // namespace
