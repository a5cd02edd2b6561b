/*
 * Checks the toolkit's file cache, compression, text parsing and text commands. Files are written
 * through the toolkit under the four combinations of compression and cipher, read back, and also
 * compared raw on disk; names and paths that lead outside the data folder must change nothing
 * there. Key and size limit come from settings that the tests override, and the toolkit picks the
 * new values up on the next call. Commands sent through doStrCmd are followed to a recording
 * bridge, to registered message receivers and to the list of opened URLs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolkitFixture.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "platform/iap.h"
#include "platform/qv_zlib.h"
#include "support/LogCapture.h"

namespace platformtest {
namespace {

using quillon::qv_gameware;
using ::testing::HasSubstr;

// The two switches of WriteFile and ReadFile. A file must be read with the pair it was written
// with, since the tests pass both each time.
struct Flags {
    bool compress;
    bool cipher;
};
// The order matters: the size cap test picks the two compressing sets by index, 1 and 3.
constexpr Flags kFlagSets[] = {{false, false}, {true, false}, {false, true}, {true, true}};

// The fixed seed gives the same bytes on every run, so a failure can be repeated. Random data
// hardly compresses, which makes it a hard case for the stream code.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

using CacheFileTest = ToolkitTest;

TEST_F(CacheFileTest, TextsRoundTripUnderEveryFlagSet) {
    // Random bytes hold zero bytes, which end a text: keep them out of the round trip.
    std::string big = RandomBytes(200 * 1024, 1);
    for (auto& c : big) c = c ? c : 'z';
    for (const Flags& f : kFlagSets) {
        // The two flags as digits, so "10" in a failure message means compressed and not
        // enciphered.
        const std::string what = std::to_string(f.compress) + std::to_string(f.cipher);
        for (const std::string& text : {std::string("h\xC3\xA9llo"), big}) {
            qv_gameware::WriteFile("f.txt", text, f.compress, f.cipher);
            EXPECT_EQ(qv_gameware::ReadFile("f.txt", f.compress, f.cipher), text) << what;
        }
        if (f.compress || f.cipher) {
            // The large text was written last, so the raw file must differ from it if either step
            // took place.
            EXPECT_NE(Read(dir / "f.txt"), big) << "stored as it was asked, " << what;
        }
        EXPECT_EQ(qv_gameware::ReadFile("missing.txt", f.compress, f.cipher), "") << what;
        Write(dir / "empty.txt", "");
        // An empty file reads as an empty text even with compression on, although it is no valid
        // stream.
        EXPECT_EQ(qv_gameware::ReadFile("empty.txt", f.compress, f.cipher), "") << what;
    }
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    // Reading missing.txt must not have created it either.
    EXPECT_EQ(names, (std::set<std::string>{"f.txt", "empty.txt"})) << "no temporary file is left";
}

TEST_F(CacheFileTest, AnEmptyTextMakesAnEmptyFileAndAStreamThatDoesNotInflateReadsEmpty) {
    qv_gameware::WriteFile("f", "", false, true);
    ASSERT_TRUE(fs::is_regular_file(dir / "f"));
    EXPECT_EQ(fs::file_size(dir / "f"), 0u);
    // Compressing nothing still yields a stream with a header, so this file has a size, unlike the
    // enciphered one above.
    qv_gameware::WriteFile("z", "", true, false);
    EXPECT_GT(fs::file_size(dir / "z"), 0u) << "the stream of nothing";
    EXPECT_EQ(qv_gameware::ReadFile("z", true, false), "");
    Write(dir / "bad", "not a zlib stream");
    // A stream that does not inflate is not reported by an exception; a caller cannot tell it from
    // a stored empty text.
    EXPECT_EQ(qv_gameware::ReadFile("bad", true, false), "");
    EXPECT_EQ(qv_gameware::ReadFile("bad", true, true), "");
    // Plain reads stop at the first zero byte.
    Write(dir / "nul", std::string("A\0B", 3));
    EXPECT_EQ(qv_gameware::ReadFile("nul", false, false), "A");
}

TEST_F(CacheFileTest, RefusedNamesChangeNothingOutsideTheFolder) {
    // A file outside the data folder gives the traversal and absolute names a real target that a
    // wrong write or delete would change.
    Write(root / "x", "outside");
    for (const std::string& name : {std::string("../x"), std::string("/x"), std::string("a\\b"), std::string("a\0b", 3),
                                    (root / "x").string(), std::string("")}) {
        EXPECT_THROW(qv_gameware::WriteFile(name, "new", false, false), std::invalid_argument) << name;
        EXPECT_THROW(qv_gameware::WriteAllBytes(name, std::vector<uint8_t>{1}), std::invalid_argument) << name;
        EXPECT_THROW(qv_gameware::ReadFile(name, false, false), std::invalid_argument) << name;
        EXPECT_FALSE(qv_gameware::CacheFileIsExists(name)) << name;
        // Reads and writes throw on a refused name, while the existence check says no and the
        // delete and folder calls do nothing.
        qv_gameware::DeleteFile(name);
        qv_gameware::EnsureLangPath(name);
    }
    EXPECT_EQ(Read(root / "x"), "outside");
    // A backslash is an ordinary file name character on this platform, so a file of that name
    // could really appear.
    EXPECT_FALSE(fs::exists(root / "a\\b"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

TEST_F(CacheFileTest, FoldersCopiesAndDeletes) {
    EXPECT_EQ(qv_gameware::GetCachePath(), dir.string() + "/");
    qv_gameware::EnsureUserPath();
    qv_gameware::EnsureBillPath();
    qv_gameware::EnsureLangPath("en_us");
    for (const char* folder : {"user", "bill", "en_us"}) EXPECT_TRUE(fs::is_directory(dir / folder)) << folder;

    qv_gameware::WriteAllBytes("bill/r1", std::vector<uint8_t>{1, 2, 3});
    EXPECT_TRUE(qv_gameware::CacheFileIsExists("bill/r1"));
    EXPECT_FALSE(qv_gameware::CacheFileIsExists("bill")) << "a folder is not a file";
    Write(dir / "user/acct.txt", "old");
    // The target exists already: a copy replaces the old content.
    EXPECT_TRUE(qv_gameware::CopyCacheFile("bill/r1", "user/acct.txt"));
    EXPECT_EQ(Read(dir / "user/acct.txt"), std::string("\1\2\3"));

    testsupport::LogCapture log;
    // A failed copy returns false, logs both full paths and leaves no target behind.
    EXPECT_FALSE(qv_gameware::CopyCacheFile("nothing", "user/copy"));
    EXPECT_EQ(log.Count("Copy from:" + dir.string() + "/nothing, to:" + dir.string() + "/user/copy FAIL! ,"), 1)
        << log.Dump();
    EXPECT_FALSE(fs::exists(dir / "user/copy"));
    // The target name goes through the same refusal as other cache names, here with false as the
    // result.
    EXPECT_FALSE(qv_gameware::CopyCacheFile("bill/r1", "../stolen"));
    EXPECT_FALSE(fs::exists(root / "stolen"));

    qv_gameware::DeleteFile("bill/r1");
    // The second delete finds nothing and must not fail.
    qv_gameware::DeleteFile("bill/r1");
    EXPECT_FALSE(fs::exists(dir / "bill/r1"));

    // A file that exists but cannot be read is an error.
    fs::create_directories(dir / "folder.txt");
    // A missing file reads as empty, but a folder in its place throws, so callers can tell absence
    // from failure.
    EXPECT_THROW(qv_gameware::ReadFile("folder.txt", false, false), std::runtime_error);
    EXPECT_THROW(qv_gameware::WriteFile("folder.txt", "x", false, false), std::runtime_error);
    // Writing does not create parent folders; the Ensure calls have to run first.
    EXPECT_THROW(qv_gameware::WriteFile("no/such/folder/f", "x", false, false), std::runtime_error);
}

TEST_F(CacheFileTest, EnsureExistsPathStaysInsideTheDataFolder) {
    const std::string inside = (dir / "cfg/deep/er").string();
    // Missing folders are created at all levels, and the result is the path itself, or nothing
    // when it is refused.
    EXPECT_EQ(qv_gameware::EnsureExistsPath(inside), inside);
    EXPECT_TRUE(fs::is_directory(inside));
    EXPECT_EQ(qv_gameware::EnsureExistsPath(dir.string()), dir.string());
    for (const std::string& outside : {(root / "elsewhere").string(), (dir / "../elsewhere").string(),
                                       dir.string() + "-twin/x", std::string("relative/x"), std::string()}) {
        EXPECT_FALSE(qv_gameware::EnsureExistsPath(outside)) << outside;
    }
    // By its text the path through the link lies inside the data folder, but it resolves to a
    // folder outside, so links must be followed before the check.
    fs::create_symlink(root, dir / "link");
    EXPECT_FALSE(qv_gameware::EnsureExistsPath((dir / "link/escaped").string()));
    EXPECT_FALSE(fs::exists(root / "elsewhere"));
    EXPECT_FALSE(fs::exists(root / "escaped"));
    Write(dir / "file", "x");
    EXPECT_FALSE(qv_gameware::EnsureExistsPath((dir / "file").string())) << "a file is no folder";
}

TEST_F(CacheFileTest, TheCipherKeyComesFromTheSettingAndABadOneFallsBackToTheDefault) {
    std::vector<uint8_t> abc = {'a', 'b', 'c'};
    qv_gameware::Cipher(abc, true);
    // These bytes pin the stored format: if they change, files written earlier no longer read
    // back.
    EXPECT_EQ(abc, (std::vector<uint8_t>{0xBE, 0x8E, 0x4F})) << "the stored bytes of the default key";
    qv_gameware::Cipher(abc, false);
    EXPECT_EQ(abc, (std::vector<uint8_t>{'a', 'b', 'c'}));
    qv_gameware::WriteFile("k", "secret text", false, true);
    const std::string underDefault = Read(dir / "k");

    // The setting takes effect on the next call, with no restart and no conversion of files
    // already stored.
    engine::Settings::Override("file_cipher_key", "another-key");
    qv_gameware::WriteFile("k2", "secret text", false, true);
    EXPECT_NE(Read(dir / "k2"), underDefault);
    EXPECT_EQ(qv_gameware::ReadFile("k2", false, true), "secret text");
    EXPECT_NE(qv_gameware::ReadFile("k", false, true), "secret text") << "a file reads back only under its key";

    for (const char* bad : {"", "k\xC3\xA9y"}) {
        testsupport::LogCapture log;
        engine::Settings::Override("file_cipher_key", bad);
        // Reading the earlier file proves that the default key is really in use, not just named in
        // the log.
        EXPECT_EQ(qv_gameware::ReadFile("k", false, true), "secret text");
        EXPECT_EQ(qv_gameware::ReadFile("k", false, true), "secret text");
        // Two reads, one message: the same bad value is reported once. Each pass has a fresh
        // capture, so both bad values are reported.
        EXPECT_EQ(log.Count("file_cipher_key must be a non-empty ASCII text; the default key is used"), 1)
            << log.Dump();
        EXPECT_EQ(qv_gameware::szKey, qv_gameware::kDefaultCipherKey);
    }
}

TEST_F(CacheFileTest, CompressedFilesAndStringsStopAtThePlainSizeCap) {
    // The limit applies to the inflated size and includes its end: 1000 bytes pass, 1001 do not.
    engine::Settings::Override("max_inflate_bytes", "1000");
    const std::string fits(1000, 'a');
    const std::string over(1001, 'a');
    for (const Flags& f : {kFlagSets[1], kFlagSets[3]}) {
        qv_gameware::WriteFile("c", fits, f.compress, f.cipher);
        EXPECT_EQ(qv_gameware::ReadFile("c", f.compress, f.cipher), fits);
        // Writing is not limited, so an oversized text is stored without complaint and then reads
        // back empty.
        qv_gameware::WriteFile("c", over, f.compress, f.cipher);
        EXPECT_EQ(qv_gameware::ReadFile("c", f.compress, f.cipher), "");
    }
    EXPECT_EQ(qv_gameware::StrUncompress(qv_gameware::StrCompress(fits)), fits);
    EXPECT_EQ(qv_gameware::StrUncompress(qv_gameware::StrCompress(over)), "");
    std::vector<uint8_t> out;
    const auto stream = quillon::qv_zlib::Zip::Compress(std::vector<uint8_t>(over.begin(), over.end()));
    EXPECT_FALSE(qv_gameware::json_decompress(stream, out));
    // Nothing is handed out from a stream that goes over the cap, not even the part that would
    // fit.
    EXPECT_TRUE(out.empty());
}

TEST(StringCompressTest, RoundTripsAndReportsBadBase64) {
    std::string big = RandomBytes(200 * 1024, 2);
    for (auto& c : big) c = c ? c : 'z';
    for (const std::string& text : {std::string("h\xC3\xA9llo"), big, std::string(100000, 'x')}) {
        const std::string packed = qv_gameware::StrCompress(text);
        ASSERT_FALSE(packed.empty());
        EXPECT_EQ(qv_gameware::StrUncompress(packed), text);
    }
    // Even an empty text packs into a non-empty one, because the stream has its own header.
    const std::string nothing = qv_gameware::StrCompress("");
    EXPECT_FALSE(nothing.empty());
    EXPECT_EQ(qv_gameware::StrUncompress(nothing), "");
    EXPECT_THROW(qv_gameware::StrUncompress("%%"), std::invalid_argument);
    // Three characters are not a whole group of four, so this is refused as Base64 before
    // inflating.
    EXPECT_THROW(qv_gameware::StrUncompress("eJw"), std::invalid_argument);
    // Valid Base64 for three zero bytes, which do not inflate: a bad stream gives an empty text
    // where bad Base64 throws.
    EXPECT_EQ(qv_gameware::StrUncompress("AAAA"), "") << "Base64, but not a stream";
    EXPECT_EQ(qv_gameware::StrUncompress(""), "");

    std::vector<uint8_t> out;
    const auto stream = quillon::qv_zlib::Zip::Compress(std::vector<uint8_t>{'j', 's'});
    EXPECT_TRUE(qv_gameware::json_decompress(stream, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{'j', 's'}));
    // A stream that inflates to nothing counts as a failure here, unlike in StrUncompress.
    EXPECT_FALSE(qv_gameware::json_decompress(quillon::qv_zlib::Zip::Compress({}), out));
}

TEST(ToolkitTextTest, TextsAndNumbers) {
    using Ints = std::vector<int32_t>;
    using Strings = std::vector<std::string>;
    using Floats = std::vector<float>;
    EXPECT_EQ(qv_gameware::BytesToStr(std::vector<uint8_t>{0x41, 0, 0x42}), "A");
    // Despite its name the call adds no zero byte: it cuts at the first one and leaves other input
    // as it is.
    EXPECT_EQ(qv_gameware::StrAdd0({0x41, 0, 0x42}), std::vector<uint8_t>{0x41});
    EXPECT_EQ(qv_gameware::StrAdd0({0x41, 0x42}), (std::vector<uint8_t>{0x41, 0x42}));
    EXPECT_EQ(qv_gameware::SafeStrToBytes(std::nullopt), std::vector<uint8_t>{});
    // Lists are split at the star, or at the comma in the calls ending in dot. An empty entry
    // counts as 0, so positions are kept.
    EXPECT_EQ(qv_gameware::load_int("1**3"), (Ints{1, 0, 3}));
    EXPECT_EQ(qv_gameware::load_int(" -7*+8 "), (Ints{-7, 8}));
    // An empty text gives an empty list, not a list with one 0.
    EXPECT_EQ(qv_gameware::load_int_dot(""), Ints{});
    EXPECT_EQ(qv_gameware::load_int_dot("4,,2147483647"), (Ints{4, 0, 2147483647}));
    EXPECT_EQ(qv_gameware::load_string("a**b"), (Strings{"a", "", "b"}));
    // The trailing comma makes a last empty entry, and the star is plain text here.
    EXPECT_EQ(qv_gameware::load_string_dot("a,b*c,"), (Strings{"a", "b*c", ""}));
    // Parentheses around a number are dropped, and an empty pair counts as 0.
    EXPECT_EQ(qv_gameware::load_float("(1.5)*2"), (Floats{1.5f, 2.0f}));
    EXPECT_EQ(qv_gameware::load_float("()*-0.25"), (Floats{0.0f, -0.25f}));
    EXPECT_THROW(qv_gameware::load_int("x"), std::invalid_argument);
    // The whole entry must be a number; parsing does not stop quietly at the point and return 1.
    EXPECT_THROW(qv_gameware::load_int("1.5"), std::invalid_argument);
    EXPECT_THROW(qv_gameware::load_int("+-1"), std::invalid_argument);
    // A number too large for 32 bits throws a different type than malformed text.
    EXPECT_THROW(qv_gameware::load_int("99999999999"), std::out_of_range);
    EXPECT_THROW(qv_gameware::load_float("(*1"), std::invalid_argument);
    EXPECT_THROW(qv_gameware::load_float("1,5"), std::invalid_argument);
    // Digits are cut off towards zero, not rounded: -1.239 becomes -1.23, not -1.24.
    EXPECT_FLOAT_EQ(qv_gameware::FixFloat(-1.239f, 2), -1.23f);
    EXPECT_FLOAT_EQ(qv_gameware::FixFloat(2.71828f, 0), 2.0f);
    const engine::Vector3 v = qv_gameware::FixVector3({1.255f, -0.999f, 3.0f}, 1);
    EXPECT_FLOAT_EQ(v.x, 1.2f);
    EXPECT_FLOAT_EQ(v.y, -0.9f);
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    // Letters are escaped too, byte by byte and with lower-case hex digits, so the output is
    // longer than that of usual encoders.
    EXPECT_EQ(qv_gameware::UrlEncode("a b"), "%61%20%62");
    EXPECT_EQ(qv_gameware::UrlEncode("\xC3\xA9"), "%c3%a9");
    struct Case {
        const char* text;
        bool expected;
    };
    // One line feed at the very end is tolerated, as an end-of-text anchor in a regular expression
    // does, but not two and not one alone.
    for (const Case& c : {Case{"", false}, Case{"ab_1", false}, Case{"ab1", true}, Case{"ab1\n", true},
                          Case{"\n", false}, Case{"ab1\n\n", false}, Case{"\xC3\xA9", false}}) {
        EXPECT_EQ(qv_gameware::IsNumOrLetter(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(qv_gameware::cast_0(""), "0");
    EXPECT_EQ(qv_gameware::cast_0(std::nullopt), "0");
    EXPECT_EQ(qv_gameware::cast_0("12"), "12");
    EXPECT_FALSE(qv_gameware::isPC());
    EXPECT_EQ(qv_gameware::GetPhoneType(), 20000);
}

// The bridge with its host commands recorded.
class RecordingBridge final : public quillon::iap {
public:
    int32_t do_cmd(std::string_view cmd, std::string_view param) override {
        // Joined with a bar, so an empty parameter still shows, as in "npa|".
        calls.push_back(std::string(cmd) + "|" + std::string(param));
        return 0;
    }
    std::vector<std::string> calls;
};

// An empty component: messages are registered on a component, so each test object needs one.
class Receiver final : public engine::Behaviour {};

class TextCommandTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        bridge = engine::GameObject::Create("iap_android")->AddComponent<RecordingBridge>();
        // The toolkit finds the bridge through this static pointer, so it must be set before a
        // command is sent.
        quillon::iap::mInstance = bridge;
    }
    void TearDown() override {
        // Cleared before the base class cleans up, so that nothing reaches the bridge through the
        // pointer from then on.
        quillon::iap::mInstance = nullptr;
        ToolkitTest::TearDown();
    }
    RecordingBridge* bridge = nullptr;
};

TEST_F(TextCommandTest, CommandsReachTheBridgeTheObjectsAndTheUrlRule) {
    // Two objects share the name A, the inactive one created first, so a search that ignored the
    // active state would show up.
    engine::GameObject* hidden = engine::GameObject::Create("A");
    hidden->SetActive(false);
    engine::GameObject* a = engine::GameObject::Create("A");
    std::vector<std::string> got;
    for (engine::GameObject* go : {hidden, a}) {
        Receiver* r = go->AddComponent<Receiver>();
        engine::Messages::Register(r, "M", [&got, go, hidden](const std::any& data) {
            // The pointer form of any_cast gives null when the message carries no text, instead of
            // throwing.
            const auto* text = std::any_cast<std::string>(&data);
            got.push_back(std::string(go == hidden ? "hidden:" : "") + (text ? *text : "<none>"));
        });
    }

    qv_gameware::doStrCmd("apicmd npa");
    qv_gameware::doStrCmd("apicmd a,b");
    qv_gameware::doStrCmd("apicmd a,b,c");
    // The split is at the first comma alone; "b,c" reaches the bridge as one parameter.
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"npa|", "a|b", "a|b,c"}));

    qv_gameware::doStrCmd("cmd A");
    // An object name without a message name sends nothing.
    EXPECT_TRUE(got.empty());
    qv_gameware::doStrCmd("cmd A,M,d");
    qv_gameware::doStrCmd("cmd A,M");
    qv_gameware::doStrCmd("cmd A,M,d,e");
    qv_gameware::doStrCmd("cmd B,M,d");
    // Without a third field the message arrives with no text; with more commas the rest stays
    // together as "d,e". Nothing is called B, so the last command has no effect.
    EXPECT_EQ(got, (std::vector<std::string>{"d", "<none>", "d,e"})) << "only the active A";

    testsupport::LogCapture log;
    qv_gameware::doStrCmd("msg hello");
    qv_gameware::doStrCmd("share x");
    qv_gameware::doStrCmd("url file:///x");
    EXPECT_TRUE(engine::Application::openedURLs().empty());
    // The log names the scheme, not the whole URL.
    EXPECT_EQ(log.Count("openUrl refused: file"), 1) << log.Dump();
    EXPECT_EQ(engine::Application::quitCount(), 0);
    qv_gameware::doStrCmd("url HTTPS://a/b c");
    qv_gameware::doStrCmd("qrl https://x");
    // The argument is everything after the first space, so a blank within the URL survives, and
    // upper-case schemes are accepted unchanged.
    EXPECT_EQ(engine::Application::openedURLs(), (std::vector<std::string>{"HTTPS://a/b c", "https://x"}));
    // Both commands open a URL, but qrl also quits the application; the count was still 0 before
    // it.
    EXPECT_EQ(engine::Application::quitCount(), 1);
    EXPECT_TRUE(player->quitRequested());

    quillon::iap::mInstance = nullptr;
    qv_gameware::doStrCmd("apicmd npa");
    EXPECT_EQ(bridge->calls.size(), 3u) << "no bridge, no command";
}

TEST_F(TextCommandTest, OnlyWebAndStoreUrlsOpen) {
    struct Case {
        const char* url;
        const char* opened;  // null: refused
    };
    const Case cases[] = {
        {"http://a", "http://a"},
        {"Market://details?id=x", "Market://details?id=x"},
        {"example.test/x", "http://example.test/x"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"intent://x#Intent;end", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // The list of opened URLs is static, so it is emptied before each case.
        engine::Application::Reset();
        EXPECT_EQ(qv_gameware::OpenURL(c.url), c.opened != nullptr) << c.url;
        if (c.opened) {
            EXPECT_EQ(engine::Application::openedURLs(), std::vector<std::string>{c.opened}) << c.url;
        } else {
            EXPECT_TRUE(engine::Application::openedURLs().empty()) << c.url;
        }
    }
}

}  // namespace
}  // namespace platformtest
