// Content for the data-table tests: loose files under the device's `res/` folder, which
// the raw reads of the content pipeline take before anything else, and the log.
#pragma once

#include <string>
#include <string_view>

#include "content/AssetBundleUri.h"
#include "content/ContentFixture.h"
#include "support/LogCapture.h"

namespace datatest {

class TableFixture : public contenttest::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        contenttest::fs::create_directories(persistent() / "res");
        quillon::AssetBundleUri::Reset();
    }

    // Writes the loose file `name` (logical name plus extension).
    void Put(std::string_view name, std::string_view text) { contenttest::WriteText(persistent() / "res" / name, text); }

    testsupport::LogCapture log;
};

}  // namespace datatest
