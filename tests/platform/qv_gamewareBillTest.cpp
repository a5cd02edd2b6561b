/*
 * Checks how purchase receipts and remembered account names are kept as files in the data folder.
 * A receipt line goes through AddBill or HoldBill into an enciphered file that ends in a seal made
 * with the install's key file. CheckBill then walks the folder, raises a restore event for
 * ordinary receipts that pass, deletes those that cannot be valid and keeps those it cannot judge.
 * Account names go through WriteAcct into one of two fixed files and come back through ReadAcct
 * into the shared list m_acct. Results are compared with the raw files, the recorded events and
 * the log.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "app/FWDebugUtil.h"
#include "platform/BillSeal.h"
#include "support/LogCapture.h"

namespace platformtest {
namespace {

using quillon::BillSeal;
using quillon::FWDebugUtil;
using quillon::qv_gameware;

// Event name expected for a replayed receipt; its arguments are the stored name and the plain
// line.
constexpr const char* kRestore = "IAP_RST_RESTORE";

// A receipt as the plain file cipher writes it, with no seal.
std::string Enciphered(const std::string& line) {
    std::vector<uint8_t> bytes(line.begin(), line.end());
    // The cipher works in place and keeps the length, so the result can be compared byte for byte
    // with the front of a sealed file.
    qv_gameware::Cipher(bytes, true);
    return std::string(bytes.begin(), bytes.end());
}

using BillStoreTest = BridgeTest;

// A line splits into at most four fields and the second becomes the file name: "p n x y z" is
// stored as n, and its fourth field keeps the rest, "y z". Too few fields, or a name that is
// empty, a dot entry or holds a slash, give an empty result instead of an exception.
TEST_F(BillStoreTest, AddBillStoresLinesOfFourFieldsUnderTheSecond) {
    EXPECT_EQ(qv_gameware::AddBill("a b c"), "");
    EXPECT_FALSE(fs::exists(dir / "bill")) << "nothing stored, not even the folder";
    for (const char* refused : {"p . x y", "p .. x y", "p a/b x y", "p a\\b x y", "p  x y"}) {
        EXPECT_EQ(qv_gameware::AddBill(refused), "") << refused;
    }
    EXPECT_EQ(qv_gameware::AddBill("p n x y z"), "n");
    EXPECT_EQ(qv_gameware::ReadBill("n", false, true), "p n x y z");
    EXPECT_EQ(qv_gameware::BillFields("p n x y z")[3], "y z");
    EXPECT_EQ(qv_gameware::AddBill("q n x2 y2"), "n");
    EXPECT_EQ(qv_gameware::ReadBill("n", false, true), "q n x2 y2") << "the later line";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "bill")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"n"});
    const std::string stored = Stored("n");
    // The line takes 9 bytes and the seal follows directly, so the seal's four-character tag is
    // expected at offset 9.
    ASSERT_EQ(stored.size(), std::string("q n x2 y2").size() + BillSeal::kSealSize);
    EXPECT_EQ(stored.substr(0, 9), Enciphered("q n x2 y2")) << "the enciphered line comes first";
    EXPECT_EQ(stored.substr(9, 4), "QRC1");
    EXPECT_EQ(fs::file_size(dir / "user" / "receipt.key"), BillSeal::kKeySize);

    // Every bill operation refuses the names AddBill refuses.
    EXPECT_THROW(qv_gameware::ReadBill("..", false, true), std::invalid_argument);
    EXPECT_THROW(qv_gameware::WriteBill("", "p  x y", false, true), std::invalid_argument);
    // A real file in a subfolder gives the name a/b a target, so a delete that followed the
    // separator would show.
    Write(dir / "bill" / "a" / "b", "x");
    for (const char* name : {"", ".", "..", "a/b", "a\\b"}) qv_gameware::DeleteBill(name);
    EXPECT_TRUE(fs::exists(dir / "bill" / "a" / "b"));
    EXPECT_TRUE(fs::exists(dir / "bill" / "n"));
    qv_gameware::DeleteBill("n");
    // Deleting a receipt that is already gone must pass quietly.
    qv_gameware::DeleteBill("n");
    EXPECT_FALSE(fs::exists(dir / "bill" / "n"));
}

TEST_F(BillStoreTest, CheckBillReplaysSealedReceiptsDeletesBrokenOnesAndKeepsWhatItCannotCheck) {
    // The first call runs without a bill folder: it creates one and finds nothing to replay.
    qv_gameware::CheckBill();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(fs::is_directory(dir / "bill"));
    EXPECT_TRUE(fs::is_empty(dir / "bill"));

    ASSERT_EQ(qv_gameware::AddBill("p b t s"), "b");
    fs::copy_file(dir / "bill" / "b", dir / "bill" / "c");  // a copy under another name
    Write(dir / "bill" / "e", "");
    Write(dir / "bill" / "short", Enciphered("p short t"));
    // The plain cipher's format of 40 bytes: a seal would be its last 36, but it has none.
    const std::string forty = "p k1 t " + std::string(33, 'x');
    ASSERT_EQ(forty.size(), 40u);
    // With 40 bytes the file is long enough for a 36-byte seal, so length alone cannot tell the
    // two formats apart; the missing tag must decide.
    Write(dir / "bill" / "k1", Enciphered(forty));
    // A dangling link is listed in the folder but cannot be opened, which stands for a receipt
    // that fails to read.
    fs::create_symlink(dir / "nowhere", dir / "bill" / "d");
    // A held-back receipt turned into an ordinary one by hand.
    ASSERT_TRUE(qv_gameware::HoldBill("h", "p h t s"));
    std::string held = Stored("h");
    // The tag opens the seal, kSealSize bytes from the end. Changing these four bytes alone makes
    // the check fail, so a held receipt cannot be promoted by editing its tag.
    held.replace(held.size() - BillSeal::kSealSize, 4, "QRC1");
    Write(dir / "bill" / "h", held);
    // This held receipt stays intact: it must be kept and still raise no event.
    ASSERT_TRUE(qv_gameware::HoldBill("h2", "p h2 t s"));

    testsupport::LogCapture log;
    qv_gameware::CheckBill();
    EXPECT_EQ(events, (std::vector<Event>{{kRestore, {"b", "p b t s"}}}));
    // The copy c has an intact seal, but its line names b; e is empty; short has nine bytes and
    // three fields.
    for (const char* gone : {"c", "e", "short"}) EXPECT_FALSE(HasBill(gone)) << gone;
    for (const char* kept : {"b", "k1", "h", "h2"}) EXPECT_TRUE(HasBill(kept)) << kept;
    // Taking the last 36 bytes for a seal would leave just 4 of the 40, so the file must stay as
    // it was.
    EXPECT_EQ(Read(dir / "bill" / "k1"), Enciphered(forty)) << "not cut short";
    EXPECT_TRUE(fs::is_symlink(dir / "bill" / "d"));
    EXPECT_EQ(log.Count("receipt " + FWDebugUtil::Redact("d") + " cannot be read"), 1) << log.Dump();
    EXPECT_EQ(log.Count("receipt " + FWDebugUtil::Redact("k1") + " has no seal; kept unchecked"), 1);
    EXPECT_EQ(log.Count("receipt " + FWDebugUtil::Redact("h") + " fails its seal; kept"), 1);
    EXPECT_EQ(log.Count(FWDebugUtil::Redact("b")), 1) << "each name is logged, redacted";
    EXPECT_FALSE(log.Has("p b t s"));

    // Every call replays what is still stored.
    events.clear();
    qv_gameware::CheckBill();
    EXPECT_EQ(events, (std::vector<Event>{{kRestore, {"b", "p b t s"}}}));
}

TEST_F(BillStoreTest, OnlyTheInstallKeyOpensTheSealAndAnUnreadableKeyIsNeverReplaced) {
    ASSERT_EQ(qv_gameware::AddBill("p b t s"), "b");
    const fs::path key = dir / "user" / "receipt.key";
    const std::string original = Read(key);

    // Another key: a changed one, or the receipt copied in from another install.
    Write(key, std::string(BillSeal::kKeySize, '\x5A'));
    testsupport::LogCapture log;
    qv_gameware::CheckBill();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(HasBill("b"));
    EXPECT_EQ(log.Count("fails its seal; kept"), 1) << log.Dump();
    Write(key, original);
    qv_gameware::CheckBill();
    EXPECT_EQ(events.size(), 1u) << "the right key opens it again";

    // A key file that does not read: receipts stay, none is written, the file stays.
    for (const std::string& broken : {std::string("short"), std::string(BillSeal::kKeySize + 1, 'k')}) {
        events.clear();
        log.Clear();
        Write(key, broken);
        qv_gameware::CheckBill();
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(HasBill("b"));
        EXPECT_TRUE(log.Has("receipt key")) << log.Dump();
        EXPECT_TRUE(log.Has("kept unchecked until the receipt key reads"));
        // Without a usable key AddBill throws and stores nothing, so no receipt is written
        // unsealed.
        EXPECT_THROW(qv_gameware::AddBill("p n t s"), std::runtime_error);
        EXPECT_FALSE(HasBill("n"));
        EXPECT_EQ(Read(key), broken) << "never replaced";
    }
    fs::remove(key);
    // A folder in the key's place is not a missing key, so no new key may be made over it.
    fs::create_directory(key);
    EXPECT_THROW(qv_gameware::AddBill("p n t s"), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(key));

    // A lost key: a new one is made, and the old receipt is kept, unchecked.
    fs::remove(key);
    events.clear();
    // CheckBill itself makes the new key here; the receipt sealed under the old one then fails its
    // check and stays.
    qv_gameware::CheckBill();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(HasBill("b"));
    EXPECT_EQ(fs::file_size(key), BillSeal::kKeySize);
    EXPECT_NE(Read(key), original);
}

TEST_F(BillStoreTest, HeldBackReceiptsAreListedByProductAndNeverDemoteAnOrdinaryOne) {
    ASSERT_TRUE(qv_gameware::HoldBill("h1", "p h1 t s"));
    ASSERT_TRUE(qv_gameware::HoldBill("h2", "q h2 t s"));
    ASSERT_EQ(qv_gameware::AddBill("p o t s"), "o");
    // An ordinary receipt already has this name, so HoldBill declines and the stored tag stays as
    // it was.
    EXPECT_FALSE(qv_gameware::HoldBill("o", "p o t s"));
    EXPECT_EQ(Stored("o").substr(Stored("o").size() - BillSeal::kSealSize, 4), "QRC1");
    // The product is the first field. Receipt o has product p as well but is ordinary, so h1 is
    // the one match.
    const auto p = qv_gameware::HeldBills("p");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].name, "h1");
    EXPECT_EQ(p[0].line, "p h1 t s");
    // No product means no filter: both held receipts are listed.
    EXPECT_EQ(qv_gameware::HeldBills(std::nullopt).size(), 2u);
    EXPECT_TRUE(qv_gameware::HeldBills("r").empty());
    EXPECT_EQ(qv_gameware::ReadBill("h1", false, true), "p h1 t s");
}

using AccountFileTest = BridgeTest;

TEST_F(AccountFileTest, AccountsAreRememberedByNameOnlyNewestFirstUpToThree) {
    const auto stored = [&] { return qv_gameware::ReadFile("user/acct.txt", false, true); };
    const std::string tag(qv_gameware::m_tag);
    testsupport::LogCapture log;
    qv_gameware::WriteAcct("user/acct.txt", "a", "pw");
    EXPECT_EQ(stored(), "a" + tag);
    EXPECT_EQ(log.Count("passwords are not kept"), 1) << log.Dump();
    EXPECT_EQ(Read(dir / "user" / "acct.txt").find("a##"), std::string::npos) << "enciphered";

    qv_gameware::WriteAcct("user/acct.txt", "b", "pw");
    qv_gameware::WriteAcct("user/acct.txt", "a", "pw2");
    EXPECT_EQ(stored(), "a" + tag + "\r\nb" + tag) << "a known name moves first";
    // With the list empty, the next write must first load the file, or a and b would be lost.
    qv_gameware::m_acct.clear();  // as at a start, before anything was read
    qv_gameware::WriteAcct("user/acct.txt", "c", "");
    qv_gameware::WriteAcct("user/acct.txt", "d", "");
    // Adding c gives c, a, b; adding d makes four, so the oldest, b, drops out.
    EXPECT_EQ(stored(), "d" + tag + "\r\nc" + tag + "\r\na" + tag);
    qv_gameware::ReadAcct();
    EXPECT_EQ(qv_gameware::m_acct, (std::vector<std::vector<std::string>>{{"d", ""}, {"c", ""}, {"a", ""}}));

    // Names that would break the file are refused.
    for (const std::string& bad : {"x" + tag, std::string("x\ny"), std::string("x\r")}) {
        // The tag separates name from password and line ends separate accounts, so a name holding
        // either would read back as something else.
        qv_gameware::WriteAcct("user/acct.txt", bad, "");
        qv_gameware::WriteAcct("user/guest.txt", bad, "");
    }
    EXPECT_EQ(stored(), "d" + tag + "\r\nc" + tag + "\r\na" + tag);
    EXPECT_FALSE(fs::exists(dir / "user" / "guest.txt"));

    qv_gameware::WriteAcct("user/guest.txt", "g", "");
    EXPECT_EQ(qv_gameware::ReadFile("user/guest.txt", false, true), "g" + tag);
    // An empty name clears the guest file but leaves it in place with no content.
    qv_gameware::WriteAcct("user/guest.txt", "", "");
    EXPECT_TRUE(fs::exists(dir / "user" / "guest.txt"));
    EXPECT_EQ(Read(dir / "user" / "guest.txt"), "");
    // WriteAcct takes two exact paths; near misses are ignored without an error.
    for (const char* other : {"user/other.txt", "acct.txt", "user/acct.txt/x"}) {
        qv_gameware::WriteAcct(other, "z", "");
    }
    EXPECT_EQ(stored(), "d" + tag + "\r\nc" + tag + "\r\na" + tag);
    EXPECT_FALSE(fs::exists(dir / "user" / "other.txt"));
    EXPECT_FALSE(fs::exists(dir / "acct.txt"));
}

TEST_F(AccountFileTest, ReadAcctReadsTheFullFormatWithPasswordsAndLineEnds) {
    const std::string tag(qv_gameware::m_tag);
    // WriteFile does not create folders, so the user folder must exist first.
    qv_gameware::EnsureUserPath();
    qv_gameware::WriteFile("user/acct.txt", "a" + tag + "p1\r\n" + tag + "nameless\nb" + tag + "p2\r\nc", false, true);
    qv_gameware::ReadAcct();
    // Both line ends are accepted, the entry without a name is skipped, and c, which has no tag,
    // gives a list of one element with no password.
    EXPECT_EQ(qv_gameware::m_acct, (std::vector<std::vector<std::string>>{{"a", "p1"}, {"b", "p2"}, {"c"}}));
    // Rewritten, the passwords go.
    qv_gameware::WriteAcct("user/acct.txt", "c", "");
    EXPECT_EQ(qv_gameware::ReadFile("user/acct.txt", false, true), "c" + tag + "\r\na" + tag + "\r\nb" + tag);
    fs::remove(dir / "user" / "acct.txt");
    // A missing file empties the list instead of leaving the old accounts in it.
    qv_gameware::ReadAcct();
    EXPECT_TRUE(qv_gameware::m_acct.empty());
}

}  // namespace
}  // namespace platformtest
