#include "host/LumoNative.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "PackageFixture.h"
#include "host/Lumo3Patch.h"

namespace hosttest {
namespace {

using host::Lumo3Layout;
using host::LumoNative;

constexpr uint8_t kRaw = Lumo3Layout::kFileRaw;
const uint8_t kTextureCommon = Lumo3Layout::MakeKind(Lumo3Layout::kFileTexture2D, 1);
const uint8_t kBundlePrefab = Lumo3Layout::MakeKind(Lumo3Layout::kFileAssetBundle, 5);

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return out;
}

class LumoNativeTest : public ::testing::Test {
protected:
    void TearDown() override {
        lib.releaseAllPkg();
        engine::Debug::DeliverQueued();
    }

    // A package of four entries with ids that are not their table positions.
    std::vector<Item> SampleItems() {
        return {
            {0, kRaw, "lua/src/module", Bytes("[\"a\",\"b\"]")},
            {1, kTextureCommon, "png/Logo", Bytes("\x10\x00\x08\x00\x04\x01\x01\x00pixeldata")},
            {7, kBundlePrefab, "ui/main", Pattern(300, 7)},
            {3, kRaw, "empty", {}},
        };
    }

    TempDir dir;
    Lib lib;
};

TEST_F(LumoNativeTest, ReadsEveryEntryOfAPackage) {
    const std::string path = dir / "sample.lumo3";
    const std::vector<Item> items = SampleItems();
    ASSERT_TRUE(MakePackage(path, items));
    const int32_t openBefore = lib.countOfFileOpened();
    int32_t offset = -1;
    void* pkg = lib.openPkg(path.c_str(), &offset);
    ASSERT_NE(pkg, nullptr);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(lib.countOfFileOpened(), openBefore + 1);

    std::vector<Lib::Info> expected;
    for (const Item& item : items) expected.push_back({item.id, item.kind, item.name});
    EXPECT_EQ(lib.AllFileInfo(pkg), expected);

    const std::vector<uint8_t> file = ReadAll(path);
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(lib.Read(pkg, item.id, bytes));
        EXPECT_EQ(bytes, item.bytes);
        EXPECT_EQ(lib.getFileSize(pkg, item.id), static_cast<int32_t>(item.bytes.size()));
        // Entries lie unaltered at their raw offset, so the engine can open a bundle in place.
        const int32_t raw = lib.getRawFileInfo(pkg, item.id);
        ASSERT_GT(raw, 0);
        ASSERT_LE(raw + item.bytes.size(), file.size());
        EXPECT_TRUE(std::equal(item.bytes.begin(), item.bytes.end(), file.begin() + raw));
    }

    uint8_t* empty = nullptr;
    EXPECT_EQ(lib.getFileContent(pkg, 3, &empty), 0);
    EXPECT_NE(empty, nullptr) << "a size of 0 still comes with a buffer to release";
    lib.destroyBuffer(empty);

    ErrorLog log;
    uint8_t* none = reinterpret_cast<uint8_t*>(&offset);
    EXPECT_EQ(lib.getFileContent(pkg, 2, &none), LumoNative::kErrorFileId);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(lib.getFileSize(pkg, 2), LumoNative::kErrorFileId);
    EXPECT_EQ(lib.getRawFileInfo(pkg, -5), LumoNative::kErrorFileId);
    EXPECT_TRUE(log.Has("no file id 2"));

    lib.closePkg(pkg);
    EXPECT_EQ(lib.countOfFileOpened(), openBefore);
}

TEST_F(LumoNativeTest, PartialReadsStayInsideTheEntry) {
    const std::string path = dir / "sample.lumo3";
    const std::vector<Item> items = SampleItems();
    ASSERT_TRUE(MakePackage(path, items));
    void* pkg = lib.openPkg(path.c_str(), nullptr);
    ASSERT_NE(pkg, nullptr);
    const std::vector<uint8_t>& bundle = items[2].bytes;  // 300 bytes, id 7

    struct Case {
        int32_t offset;
        int32_t bufferSize;
        int32_t expected;  // count read, or the error
    };
    const Case cases[] = {
        {0, 300, 300}, {10, 20, 20}, {290, 64, 10}, {300, 64, 0}, {0, 0, 0},
        {301, 1, LumoNative::kErrorArgument}, {-1, 10, LumoNative::kErrorArgument},
        {0, -1, LumoNative::kErrorArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " size " << c.bufferSize);
        std::vector<uint8_t> buffer(512, 0xEE);
        ErrorLog log;
        EXPECT_EQ(lib.readBuffer(pkg, 7, c.offset, buffer.data(), c.bufferSize), c.expected);
        if (c.expected >= 0) {
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + c.expected, bundle.begin() + c.offset));
            EXPECT_EQ(buffer[c.expected], 0xEE) << "nothing written past the count";
        } else {
            EXPECT_TRUE(log.Has("out of range"));
        }
    }
    EXPECT_EQ(lib.readBuffer(pkg, 7, 0, nullptr, 4), LumoNative::kErrorArgument);

    std::vector<uint8_t> whole(300, 0);
    EXPECT_EQ(lib.getFileIntoBuffer(pkg, 7, whole.data(), 300), 300);
    EXPECT_EQ(whole, bundle);
    std::vector<uint8_t> small(299, 0xEE);
    ErrorLog log;
    EXPECT_EQ(lib.getFileIntoBuffer(pkg, 7, small.data(), 299), LumoNative::kErrorArgument);
    EXPECT_EQ(small, std::vector<uint8_t>(299, 0xEE)) << "a buffer too small gets nothing, not a cut copy";
    EXPECT_TRUE(log.Has("cannot hold"));
    lib.closePkg(pkg);
}

TEST_F(LumoNativeTest, ListsTheNamesUnderAFolder) {
    const std::string path = dir / "list.lumo3";
    ASSERT_TRUE(MakePackage(path, {{0, kRaw, "ui/a", {}}, {1, kRaw, "UI/b", {}}, {2, kRaw, "uix/c", {}},
                                   {3, kRaw, "ui/sub/d", {}}, {4, kRaw, "top", {}}}));
    void* pkg = lib.openPkg(path.c_str(), nullptr);
    ASSERT_NE(pkg, nullptr);
    auto list = [&](const char* folder) {
        char* text = nullptr;
        const int32_t n = lib.listPkgFile(pkg, folder, &text);
        EXPECT_GE(n, 0);
        EXPECT_NE(text, nullptr) << "a buffer comes with every result of 0 or more";
        std::string out(text, static_cast<size_t>(std::max(n, 0)));
        lib.destroyBuffer(text);
        return out;
    };
    using namespace std::string_literals;
    EXPECT_EQ(list("ui"), "ui/a\0UI/b\0ui/sub/d\0"s);
    EXPECT_EQ(list("ui/"), "ui/a\0UI/b\0ui/sub/d\0"s);
    EXPECT_EQ(list("ui/sub"), "ui/sub/d\0"s);
    EXPECT_EQ(list(""), "ui/a\0UI/b\0uix/c\0ui/sub/d\0top\0"s);
    EXPECT_EQ(list(nullptr), list(""));
    EXPECT_EQ(list("nothing"), "");

    ErrorLog log;
    EXPECT_EQ(lib.listPkgFile(pkg, "ui", nullptr), LumoNative::kErrorArgument);
    char* text = nullptr;
    EXPECT_EQ(lib.listPkgFile(nullptr, "ui", &text), LumoNative::kErrorHandle);
    EXPECT_EQ(text, nullptr);
    lib.closePkg(pkg);
}

TEST_F(LumoNativeTest, ClosedAndForgedHandlesAreRefused) {
    const std::string path = dir / "sample.lumo3";
    ASSERT_TRUE(MakePackage(path, SampleItems()));
    void* pkg = lib.openPkg(path.c_str(), nullptr);
    ASSERT_NE(pkg, nullptr);
    lib.closePkg(pkg);

    int forged = 0;
    for (void* handle : {pkg, static_cast<void*>(&forged), static_cast<void*>(nullptr)}) {
        ErrorLog log;
        uint8_t* data = nullptr;
        char* text = nullptr;
        uint8_t buffer[8];
        EXPECT_EQ(lib.getFileContent(handle, 0, &data), LumoNative::kErrorHandle);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(lib.getFileSize(handle, 0), LumoNative::kErrorHandle);
        EXPECT_EQ(lib.readBuffer(handle, 0, 0, buffer, 8), LumoNative::kErrorHandle);
        EXPECT_EQ(lib.getFileIntoBuffer(handle, 0, buffer, 8), LumoNative::kErrorHandle);
        EXPECT_EQ(lib.getRawFileInfo(handle, 0), LumoNative::kErrorHandle);
        EXPECT_EQ(lib.listPkgFile(handle, "", &text), LumoNative::kErrorHandle);
        EXPECT_EQ(lib.getAllFileInfo(handle), nullptr);
        lib.closePkg(handle);
        EXPECT_EQ(log.count(), 8u);
        EXPECT_TRUE(log.Has("package handle"));
    }
}

TEST_F(LumoNativeTest, ReleaseAllClosesEveryReadHandle) {
    const std::string path = dir / "sample.lumo3";
    ASSERT_TRUE(MakePackage(path, SampleItems()));
    lib.releaseAllPkg();
    void* a = lib.openPkg(path.c_str(), nullptr);
    void* b = lib.openPkg(path.c_str(), nullptr);
    void* patching = lib.openPackage(path.c_str());
    ASSERT_TRUE(a && b && patching);
    EXPECT_NE(a, b);
    EXPECT_EQ(lib.countOfFileOpened(), 2) << "patching handles are not package files opened for reading";
    lib.releaseAllPkg();
    EXPECT_EQ(lib.countOfFileOpened(), 0);
    ErrorLog log;
    EXPECT_EQ(lib.getFileSize(a, 0), LumoNative::kErrorHandle);
    log.clear();
    lib.closePackage(patching);
    EXPECT_EQ(log.count(), 0u) << "the patching handle outlives releaseAllPkg";
}

TEST_F(LumoNativeTest, UnknownFunctionIndexGivesNull) {
    for (int32_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 100, 101, 102}) {
        EXPECT_NE(LumoNative::getPkgFunction(i), nullptr) << i;
    }
    ErrorLog log;
    for (int32_t i : {-1, 14, 99, 103}) EXPECT_EQ(LumoNative::getPkgFunction(i), nullptr) << i;
    EXPECT_TRUE(log.Has("unknown function index 14"));
}

TEST_F(LumoNativeTest, OpensPackagesInsideTheApplicationPackageFolder) {
    const fs::path apk = dir.path() / "base.apk";
    const std::vector<Item> items = SampleItems();
    fs::create_directories(apk / "assets/pkgs");
    ASSERT_TRUE(MakePackage((apk / "assets/pkgs/inner.lumo3").string(), items));
    // Would open if a name could climb out of assets/.
    ASSERT_TRUE(MakePackage((apk / "outside.lumo3").string(), items));

    {
        ErrorLog log;
        lib.initPkgSystem("");
        EXPECT_EQ(lib.openPkgInAssets("pkgs/inner.lumo3", nullptr), nullptr);
        EXPECT_TRUE(log.Has("initPkgSystem"));
    }
    lib.initPkgSystem((apk.string() + "/").c_str());
    int32_t offset = -1;
    void* inner = lib.openPkgInAssets("pkgs/inner.lumo3", &offset);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(offset, 0);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(lib.Read(inner, 7, bytes));
    EXPECT_EQ(bytes, items[2].bytes);

    // The engine's way of naming a file of the application package.
    const std::string marked = apk.string() + "!assets/pkgs/inner.lumo3";
    offset = -1;
    void* viaMarker = lib.openPkg(marked.c_str(), &offset);
    ASSERT_NE(viaMarker, nullptr);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(lib.AllFileInfo(viaMarker), lib.AllFileInfo(inner));

    const std::string climbing = apk.string() + "!assets/../outside.lumo3";
    const std::string backslash = apk.string() + "!assets/pkgs\\inner.lumo3";
    for (const char* name : {"../outside.lumo3", "pkgs/../../outside.lumo3", "/abs/inner.lumo3", "pkgs\\inner.lumo3", "",
                             "missing.lumo3", "pkgs"}) {
        SCOPED_TRACE(name);
        ErrorLog log;
        EXPECT_EQ(lib.openPkgInAssets(name, &offset), nullptr);
        EXPECT_EQ(log.count(), 1u);
    }
    EXPECT_EQ(lib.openPkgInAssets(nullptr, nullptr), nullptr);
    for (const std::string& path : {climbing, backslash}) {
        ErrorLog log;
        EXPECT_EQ(lib.openPkg(path.c_str(), nullptr), nullptr) << path;
        EXPECT_TRUE(log.Has("refused")) << path;
    }
}

// Two loader threads and the main thread read and release buffers on one handle.
TEST_F(LumoNativeTest, LoaderThreadsAndMainThreadShareOneHandle) {
    std::vector<Item> items;
    for (int i = 0; i < 48; ++i) {
        items.push_back({i, kRaw, "data/" + std::to_string(i), Pattern(static_cast<size_t>(i * 997 % 20000), i)});
    }
    const std::string path = dir / "shared.lumo3";
    ASSERT_TRUE(MakePackage(path, items));
    void* pkg = lib.openPkg(path.c_str(), nullptr);
    ASSERT_NE(pkg, nullptr);

    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};
    auto reader = [&](uint32_t seed) {
        uint32_t x = seed;
        for (int n = 0; n < 600; ++n) {
            x = x * 1664525u + 1013904223u;
            const Item& item = items[(x >> 8) % items.size()];
            uint8_t* data = nullptr;
            const int32_t size = lib.getFileContent(pkg, item.id, &data);
            if (size < 0) {
                ++failed;
                continue;
            }
            if (static_cast<size_t>(size) != item.bytes.size() ||
                (size > 0 && std::memcmp(data, item.bytes.data(), item.bytes.size()) != 0)) {
                ++wrong;
            }
            lib.destroyBuffer(data);
        }
    };
    std::thread first(reader, 1u);
    std::thread second(reader, 2u);
    reader(3u);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(failed.load(), 0);
    lib.closePkg(pkg);
}

// Closing a handle while loader threads read through it ends their reads cleanly.
TEST_F(LumoNativeTest, ClosingAHandleUnderRunningReadsIsSafe) {
    std::vector<Item> items;
    for (int i = 0; i < 8; ++i) items.push_back({i, kRaw, "d/" + std::to_string(i), Pattern(4096 + i, i)});
    const std::string path = dir / "closing.lumo3";
    ASSERT_TRUE(MakePackage(path, items));
    void* pkg = lib.openPkg(path.c_str(), nullptr);
    ASSERT_NE(pkg, nullptr);

    std::atomic<int> reads[2] = {0, 0};
    std::atomic<int> wrong{0};
    std::atomic<int> otherErrors{0};
    auto reader = [&](int t) {
        for (uint32_t n = 0;; ++n) {
            const Item& item = items[n % items.size()];
            uint8_t* data = nullptr;
            const int32_t size = lib.getFileContent(pkg, item.id, &data);
            if (size == LumoNative::kErrorHandle) return;
            if (size < 0) {
                ++otherErrors;
                return;
            }
            if (static_cast<size_t>(size) != item.bytes.size() || std::memcmp(data, item.bytes.data(), size) != 0) {
                ++wrong;
            }
            lib.destroyBuffer(data);
            ++reads[t];
        }
    };
    std::thread first(reader, 0);
    std::thread second(reader, 1);
    while (reads[0].load() < 50 || reads[1].load() < 50) std::this_thread::yield();
    lib.closePkg(pkg);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(otherErrors.load(), 0);
}

// Cuts and corruptions of a valid package; each must fail to open with a log line.
TEST_F(LumoNativeTest, RefusesTruncatedAndCorruptPackages) {
    const std::string good = dir / "good.lumo3";
    ASSERT_TRUE(MakePackage(good, {{0, kRaw, "first", Bytes("0123456789")}, {1, kRaw, "other", Bytes("abcdef")}}));
    const std::vector<uint8_t> valid = ReadAll(good);
    // Header: count at 8, table size at 12; first record at 16: id, kind, name length at 21, name at 22,
    // then its data offset and size; the second record's id follows.
    const size_t firstOffsetField = 22 + 5;  // "first"

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty file", [](auto& b) { b.clear(); }},
        {"cut inside the header", [](auto& b) { b.resize(10); }},
        {"cut inside the file table", [](auto& b) { b.resize(30); }},
        {"cut inside the data", [](auto& b) { b.pop_back(); }},
        {"bad magic", [](auto& b) { b[0] = 'X'; }},
        {"later version", [](auto& b) { Lumo3Layout::PutU16(b.data() + 4, 2); }},
        {"unknown flags", [](auto& b) { Lumo3Layout::PutU16(b.data() + 6, 1); }},
        {"count too large for the table", [](auto& b) { Lumo3Layout::PutU32(b.data() + 8, 3); }},
        {"count far too large", [](auto& b) { Lumo3Layout::PutU32(b.data() + 8, 0xFFFFFFFFu); }},
        {"count too small, table has trailing bytes", [](auto& b) { Lumo3Layout::PutU32(b.data() + 8, 1); }},
        {"table size past the end", [](auto& b) { Lumo3Layout::PutU32(b.data() + 12, static_cast<uint32_t>(b.size())); }},
        {"table size huge", [](auto& b) { Lumo3Layout::PutU32(b.data() + 12, 0xFFFFFFF0u); }},
        {"name length past the end of the table", [](auto& b) { b[21] = 255; }},
        {"name length 0", [](auto& b) { b[21] = 0; }},
        {"NUL in a name", [](auto& b) { b[23] = 0; }},
        {"name not UTF-8", [](auto& b) { b[23] = 0xFF; }},
        {"data offset inside the table", [](auto& b) { Lumo3Layout::PutU32(b.data() + firstOffsetField, 16); }},
        {"data offset 0", [](auto& b) { Lumo3Layout::PutU32(b.data() + firstOffsetField, 0); }},
        {"data size past the end",
         [](auto& b) { Lumo3Layout::PutU32(b.data() + firstOffsetField + 4, static_cast<uint32_t>(b.size())); }},
        {"data size wraps", [](auto& b) { Lumo3Layout::PutU32(b.data() + firstOffsetField + 4, 0xFFFFFFFFu); }},
        {"duplicate id", [](auto& b) { Lumo3Layout::PutU32(b.data() + firstOffsetField + 8, 0); }},
        {"duplicate name", [](auto& b) { std::memcpy(b.data() + 22, "other", 5); }},
    };
    const std::string path = dir / "bad.lumo3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = valid;
        c.damage(bytes);
        WriteAll(path, bytes);
        ErrorLog log;
        EXPECT_EQ(lib.openPkg(path.c_str(), nullptr), nullptr);
        EXPECT_EQ(lib.openPackage(path.c_str()), nullptr);
        ASSERT_EQ(log.count(), 2u);
        EXPECT_TRUE(log.Has("bad package")) << log.lines()[0];
    }
    void* pkg = lib.openPkg(good.c_str(), nullptr);
    EXPECT_NE(pkg, nullptr);
    lib.closePkg(pkg);

    for (const std::string& other : {dir / "missing.lumo3", dir.path().string()}) {
        ErrorLog log;
        EXPECT_EQ(lib.openPkg(other.c_str(), nullptr), nullptr) << other;
        EXPECT_EQ(log.count(), 1u) << other;
    }
}

// A package cut short after it was opened: reads fail and log, nothing past the end.
TEST_F(LumoNativeTest, ReadsFailWhenTheFileShrinksUnderAnOpenHandle) {
    const std::string path = dir / "shrinking.lumo3";
    const std::vector<uint8_t> big = Pattern(5000, 9);
    ASSERT_TRUE(MakePackage(path, {{0, kRaw, "big", big}}));
    void* pkg = lib.openPkg(path.c_str(), nullptr);
    ASSERT_NE(pkg, nullptr);
    fs::resize_file(path, 100);

    ErrorLog log;
    uint8_t* data = nullptr;
    EXPECT_EQ(lib.getFileContent(pkg, 0, &data), LumoNative::kErrorRead);
    EXPECT_EQ(data, nullptr);
    std::vector<uint8_t> buffer(5000);
    EXPECT_EQ(lib.readBuffer(pkg, 0, 4000, buffer.data(), 1000), LumoNative::kErrorRead);
    EXPECT_EQ(lib.getFileIntoBuffer(pkg, 0, buffer.data(), 5000), LumoNative::kErrorRead);
    EXPECT_EQ(log.count(), 3u);
    EXPECT_TRUE(log.Has("short read of big"));
    lib.closePkg(pkg);
}

class LumoNativePatchTest : public LumoNativeTest {
protected:
    void SetUp() override {
        package = dir / "patched.lumo3";
        ASSERT_TRUE(MakePackage(package, {{0, kRaw, "a", Bytes("A0")},
                                          {1, kRaw, "b", Bytes("B0")},
                                          {2, kTextureCommon, "c", Bytes("C0C0C0C0C0")}}));
    }

    static host::Lumo3PatchOp Op(host::Lumo3PatchOp::Type type, std::string name, uint8_t kind = 0,
                                 std::span<const uint8_t> data = {}) {
        host::Lumo3PatchOp op;
        op.type = type;
        op.name = std::move(name);
        op.kind = kind;
        op.data = data;
        return op;
    }

    std::string WritePatch(const std::string& name, const std::vector<host::Lumo3PatchOp>& ops) {
        const std::string path = dir / name;
        WriteAll(path, host::Lumo3Patch::Encode(ops));
        return path;
    }

    std::string package;
};

using Type = host::Lumo3PatchOp::Type;

TEST_F(LumoNativePatchTest, AddReplaceAndRemoveReadBack) {
    void* before = lib.openPkg(package.c_str(), nullptr);
    ASSERT_NE(before, nullptr);

    const std::vector<uint8_t> b1 = Bytes("B1-longer"), d1 = Bytes("D1");
    const std::string patch = WritePatch("one.lumo3patch", {Op(Type::Replace, "B", kTextureCommon, b1),
                                                            Op(Type::Remove, "c"),
                                                            Op(Type::Add, "sub/d", kBundlePrefab, d1)});
    void* patching = lib.openPackage(package.c_str());
    ASSERT_NE(patching, nullptr);
    EXPECT_TRUE(lib.applyPatch(patching, patch.c_str()));

    void* after = lib.openPkg(package.c_str(), nullptr);
    ASSERT_NE(after, nullptr);
    const std::vector<Lib::Info> expected = {{0, kRaw, "a"}, {1, kTextureCommon, "b"}, {3, kBundlePrefab, "sub/d"}};
    EXPECT_EQ(lib.AllFileInfo(after), expected) << "kept and replaced entries keep their ids; added ones take max + 1";
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(lib.Read(after, 0, bytes));
    EXPECT_EQ(bytes, Bytes("A0"));
    EXPECT_TRUE(lib.Read(after, 1, bytes));
    EXPECT_EQ(bytes, b1);
    EXPECT_TRUE(lib.Read(after, 3, bytes));
    EXPECT_EQ(bytes, d1);

    // A handle opened before the patch keeps the package it opened, ids and all.
    EXPECT_EQ(lib.AllFileInfo(before).size(), 3u);
    EXPECT_TRUE(lib.Read(before, 1, bytes));
    EXPECT_EQ(bytes, Bytes("B0"));
    EXPECT_TRUE(lib.Read(before, 2, bytes));
    EXPECT_EQ(bytes, Bytes("C0C0C0C0C0"));

    // A second patch on the same handle applies to the patched package.
    const std::vector<uint8_t> e1 = Bytes("E1");
    const std::string second = WritePatch("two.lumo3patch", {Op(Type::Remove, "sub/d"), Op(Type::Add, "e", kRaw, e1)});
    EXPECT_TRUE(lib.applyPatch(patching, second.c_str()));
    lib.closePackage(patching);
    void* last = lib.openPkg(package.c_str(), nullptr);
    const std::vector<Lib::Info> finalInfo = {{0, kRaw, "a"}, {1, kTextureCommon, "b"}, {4, kRaw, "e"}};
    EXPECT_EQ(lib.AllFileInfo(last), finalInfo);
    EXPECT_TRUE(lib.Read(last, 4, bytes));
    EXPECT_EQ(bytes, e1);

    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".lumo3."), std::string::npos)
            << "temporary file left behind: " << entry.path();
    }
}

TEST_F(LumoNativePatchTest, RefusedPatchLeavesThePackageUntouched) {
    const std::vector<uint8_t> original = ReadAll(package);
    const std::vector<uint8_t> x = Bytes("X");
    const std::vector<uint8_t> validAdd = host::Lumo3Patch::Encode(std::vector{Op(Type::Add, "new", kRaw, x)});

    struct Case {
        const char* what;
        std::vector<uint8_t> patch;
    };
    auto damaged = [&](std::function<void(std::vector<uint8_t>&)> damage) {
        std::vector<uint8_t> bytes = validAdd;
        damage(bytes);
        return bytes;
    };
    const Case cases[] = {
        {"add of an existing name", host::Lumo3Patch::Encode(std::vector{Op(Type::Add, "A", kRaw, x)})},
        {"replace of a missing name", host::Lumo3Patch::Encode(std::vector{Op(Type::Replace, "zz", kRaw, x)})},
        {"remove of a missing name", host::Lumo3Patch::Encode(std::vector{Op(Type::Remove, "zz")})},
        {"good operation then a bad one",
         host::Lumo3Patch::Encode(std::vector{Op(Type::Remove, "a"), Op(Type::Add, "new", kRaw, x),
                                              Op(Type::Remove, "a")})},
        {"unsafe name", host::Lumo3Patch::Encode(std::vector{Op(Type::Add, "../escape", kRaw, x)})},
        {"absolute name", host::Lumo3Patch::Encode(std::vector{Op(Type::Add, "/abs", kRaw, x)})},
        {"unknown file type", host::Lumo3Patch::Encode(std::vector{Op(Type::Add, "new", 0x05, x)})},
        {"empty file", {}},
        {"bad magic", damaged([](auto& b) { b[0] = 'Z'; })},
        {"later version", damaged([](auto& b) { b[4] = 2; })},
        {"count too large", damaged([](auto& b) { Lumo3Layout::PutU32(b.data() + 8, 1000); })},
        {"count 2, one operation", damaged([](auto& b) { Lumo3Layout::PutU32(b.data() + 8, 2); })},
        {"unknown operation", damaged([](auto& b) { b[12] = 9; })},
        {"data cut short", damaged([](auto& b) { b.pop_back(); })},
        {"data size past the end", damaged([](auto& b) { Lumo3Layout::PutU32(b.data() + 12 + 2 + 3 + 1, 0x7FFFFFFF); })},
        {"name length past the end", damaged([](auto& b) { b[13] = 200; })},
        {"trailing bytes", damaged([](auto& b) { b.push_back(0); })},
    };
    void* patching = lib.openPackage(package.c_str());
    ASSERT_NE(patching, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string patch = dir / "bad.lumo3patch";
        WriteAll(patch, c.patch);
        ErrorLog log;
        EXPECT_FALSE(lib.applyPatch(patching, patch.c_str()));
        EXPECT_TRUE(log.Has("not applied")) << (log.count() ? log.lines()[0] : "");
        EXPECT_EQ(ReadAll(package), original);
    }
    ErrorLog log;
    EXPECT_FALSE(lib.applyPatch(patching, (dir / "missing.lumo3patch").c_str()));
    EXPECT_FALSE(lib.applyPatch(patching, nullptr));
    EXPECT_EQ(log.count(), 2u);
    lib.closePackage(patching);
    EXPECT_EQ(ReadAll(package), original);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u) << "only the package and the last patch; no temporary files";
}

TEST_F(LumoNativePatchTest, PatchingAndReadingHandlesDoNotMix) {
    const std::vector<uint8_t> x = Bytes("X");
    const std::string patch = WritePatch("p.lumo3patch", {Op(Type::Add, "new", kRaw, x)});
    void* reading = lib.openPkg(package.c_str(), nullptr);
    void* patching = lib.openPackage(package.c_str());
    ASSERT_TRUE(reading && patching);
    ErrorLog log;
    EXPECT_FALSE(lib.applyPatch(reading, patch.c_str()));
    EXPECT_EQ(lib.getFileSize(patching, 0), LumoNative::kErrorHandle);
    lib.closePackage(reading);
    lib.closePkg(patching);
    EXPECT_EQ(log.count(), 4u);
    lib.closePackage(patching);
    EXPECT_FALSE(lib.applyPatch(patching, patch.c_str())) << "closed";
    lib.closePkg(reading);

    const std::string notAPackage = dir / "text.txt";
    WriteAll(notAPackage, Bytes("hello"));
    EXPECT_EQ(lib.openPackage(notAPackage.c_str()), nullptr);
    EXPECT_EQ(lib.openPackage(nullptr), nullptr);
}

}  // namespace
}  // namespace hosttest
