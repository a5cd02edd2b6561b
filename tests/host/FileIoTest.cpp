// The host layer's atomic write is the engine's one writer: same hook, same safety.
#include "host/FileIo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackageFixture.h"
#include "engine/FileUtil.h"

namespace hosttest {
namespace {

using host::FileIo;

// The two existing names are a plain ".tmp" name and the unfilled XXXXXX pattern, linked to it. A
// writer that used either one literally would overwrite "bait".
TEST(FileIoTest, AtomicWritesGoThroughTheEnginesWriter) {
    TempDir dir;
    const std::string file = dir / "package.lumo";
    WriteAll(dir / "package.lumo.tmp", Bytes("bait"));
    fs::create_symlink(dir / "package.lumo.tmp", dir / "package.lumo.XXXXXX");
    std::vector<std::string> seen;
    // Returning false lets the write go on. The hook sees the final path once, although the
    // content comes in two chunks.
    engine::FileUtil::mBeforeWrite = [&](const std::string& path) {
        seen.push_back(path);
        return false;
    };
    std::string error;
    const bool ok = FileIo::WriteAtomic(
        file, [](const FileIo::ChunkWriter& write) { return write("head", 4) && write("body", 4); }, error, 0600);
    // The hook refers to the local list, so it is cleared before ASSERT_TRUE can leave the test.
    engine::FileUtil::mBeforeWrite = nullptr;
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(seen, std::vector<std::string>{file});
    EXPECT_EQ(ReadAll(file), Bytes("headbody"));
    EXPECT_EQ(ReadAll(dir / "package.lumo.tmp"), Bytes("bait"));
    // The mode 0600 must arrive exactly, with no bits for group or others.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A fill that gives up leaves the old file.
    EXPECT_FALSE(FileIo::WriteAtomic(file, [](const FileIo::ChunkWriter&) { return false; }, error));
    EXPECT_EQ(ReadAll(file), Bytes("headbody"));
}

}  // namespace
}  // namespace hosttest
