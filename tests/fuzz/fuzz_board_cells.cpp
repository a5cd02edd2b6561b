// Arbitrary cell records through the board: each 16 bytes are a record's x, y, c and t
// (little-endian 32-bit), laid by CrossBoard::Create at row y with the record's flags
// taken from its bytes, then bound again to one pooled view with SetData. The first byte
// picks how many level colours there are (0 to 3). Nothing may read outside a table or a
// layer; the sanitizers watch. One board world serves every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "support/BoardWorld.h"
#include "support/LastingWorld.h"

namespace {

constexpr size_t kRecordSize = 16;
constexpr size_t kMaxRecords = 48;

int32_t Int(const uint8_t* p) {
    const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

testsupport::BoardWorld& World() { return testsupport::LastingWorld<testsupport::BoardWorld>(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::BoardWorld& world = World();
    quillon::CrossBoard* board = world.board;
    if (size == 0) return 0;
    const std::vector<int32_t> allColors{3, 0, 6};
    const std::vector<int32_t> colors(allColors.begin(), allColors.begin() + data[0] % 4);
    ++data;
    --size;

    board->Init();
    quillon::BubbleWidget* view = quillon::BubbleWidget::Create(board->drawBoard.get());
    for (size_t i = 0; i < kMaxRecords && size >= kRecordSize; ++i, data += kRecordSize, size -= kRecordSize) {
        auto record = testsupport::BoardWorld::Record(Int(data + 12), Int(data + 8), Int(data), Int(data + 4));
        const bool isEvent = (data[12] & 0x80) != 0 && record->t >= 0;
        const int32_t depth = data[13] % 8;
        board->Create(record, colors, isEvent, depth, record->y);
        if (view) view->SetData(record, data[14] % 26, depth);
    }
    world.Frames(1);
    // The view goes back to its pool, so each input starts from the same scene.
    if (view) quillon::PrefabPoolExtensions::GreenRecycle(view->gameObject());
    board->ClearRecycleBubble();
    world.log.Clear();
    return 0;
}
