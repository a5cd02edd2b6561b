// Content for the data-table tests: loose files under the device's `res/` folder, which
// the raw reads of the content pipeline take before anything else, and the log.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "app/UTF8.h"
#include "content/AssetBundleUri.h"
#include "content/ContentFixture.h"
#include "data/RawTable.h"
#include "support/LogCapture.h"

namespace datatest {

// Rows of UTF-8 text into `t`. The decoded text goes into the table's heap with the spare
// unit after the last cell, as the table's own loads do: the rows are spans into it.
inline void LoadRawText(quillon::Zuzud::Sheet::RawTable& t, std::string_view utf8) {
    const std::u16string text = quillon::Zuzud::UTF8::Utf8ToString(
        std::span(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()));
    auto* chars = static_cast<char16_t*>(t.mHeap.AllocateChunk(static_cast<int>(text.size() + 1) * 2));
    std::copy(text.begin(), text.end(), chars);
    t.LoadChars(chars, static_cast<int>(text.size()));
}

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
