// The receipt store and the account files of the utility toolkit.
#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/FWDebugUtil.h"
#include "data/qv_table.h"
#include "host/FileIo.h"
#include "platform/iap.h"
#include "platform/qv_gameware.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// WriteAcct compares its path argument with these two names as whole texts, so a caller must pass
// them exactly as written here.
constexpr std::string_view kAcctFile = "user/acct.txt";
constexpr std::string_view kGuestFile = "user/guest.txt";
constexpr size_t kMaxAccounts = 3;

// Does not check the name. The store's operations test IsBillName before they build a path with
// it.
std::string BillFile(std::string_view name) { return "bill/" + std::string(name); }

// The full path, for the directory listing and the direct read in ReadStoredBill, which do not go
// through the cache-file functions and their relative names.
std::string BillFolder() { return qv_gameware::GetCachePath() + "bill"; }

// The names in "bill", in the order the file system gives them; none when it cannot be listed.
std::optional<std::vector<std::string>> ListBills() {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms report a failure through ec instead of throwing, and ec is tested again
    // after the loop. A listing that fails halfway therefore gives nothing, not a partial list.
    // Collecting the names first also lets CheckBill delete files while it walks them.
    for (fs::directory_iterator it(BillFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    if (ec) {
        FWDebugUtil::LogError("cannot list the receipts in {0}: {1}", BillFolder(), ec.message());
        return std::nullopt;
    }
    return names;
}

// Four fields, the second naming the file.
bool IsWholeReceipt(std::string_view name, std::string_view line) {
    // With "p1 order7 a b c" the fields are "p1", "order7", "a" and "b c", so the line is whole
    // only in the file "order7".
    const auto fields = qv_gameware::BillFields(line);
    return fields.size() == 4 && fields[1] == name;
}

void RefuseName(std::string_view name) {
    throw std::invalid_argument("bad receipt name: " + FWDebugUtil::Redact(name));
}

// Gives at least one part, so callers may use front() without a check: "amy##|ke_ri|##" becomes
// "amy" and "", and an empty line becomes one empty part.
std::vector<std::string> SplitAtTag(std::string_view line) {
    std::vector<std::string> parts;
    for (;;) {
        const size_t at = line.find(qv_gameware::m_tag);
        parts.emplace_back(line.substr(0, at));
        if (at == std::string_view::npos) return parts;
        line.remove_prefix(at + qv_gameware::m_tag.size());
    }
}

// `what` must not be empty, or the loop would never end. Each search resumes at the cut, not at
// the start of the text.
void EraseAll(std::string& text, std::string_view what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

}  // namespace

// ---- Receipt store ----------------------------------------------------------------------

bool qv_gameware::IsBillName(std::string_view name) {
    // The length 3 is needed: without it the view would end at the NUL and the NUL itself would
    // not be looked for.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) ==
                                                                std::string_view::npos;
}

std::string qv_gameware::AddBill(std::string_view str) {
    const auto fields = BillFields(str);
    if (fields.size() < 4 || !IsBillName(fields[1])) return "";
    // The fields are views into `str`, so the returned name needs its own copy.
    std::string name(fields[1]);
    WriteBill(name, str, false, true);
    return name;
}

void qv_gameware::WriteBill(std::string_view file, std::string_view text, bool compress, bool cipher) {
    if (!IsBillName(file)) RefuseName(file);
    WriteSealed(file, text, compress, cipher, BillSeal::Kind::Ordinary);
}

std::string qv_gameware::ReadBill(std::string_view file, bool compress, bool cipher) {
    if (!IsBillName(file)) RefuseName(file);
    auto bytes = ReadCacheBytes(BillFile(file));
    if (!bytes) return "";
    // The seal stands behind the packed bytes, so it must come off before they are deciphered. It
    // is only split off here; ReadStoredBill is where it is verified.
    const BillSeal::Parts parts = BillSeal::Split(*bytes);
    return UnpackText({parts.body.begin(), parts.body.end()}, compress, cipher);
}

void qv_gameware::DeleteBill(std::string_view file) {
    if (IsBillName(file)) DeleteFile(BillFile(file));
}

void qv_gameware::WriteSealed(std::string_view file, std::string_view text, bool compress, bool cipher,
                              BillSeal::Kind kind) {
    // A read gives the text back only up to a NUL, so the seal has to be made over that same part
    // or it would not match the line read later.
    text = text.substr(0, text.find('\0'));
    // The key comes before any write, so that without one the function throws and an existing
    // receipt stays as it was.
    const auto key = BillSeal::InstallKey();
    if (!key) throw std::runtime_error("receipt " + FWDebugUtil::Redact(file) + " not written: no receipt key");
    std::vector<uint8_t> bytes = PackText(BillFile(file), text, compress, cipher);
    const BillSeal::Seal seal = BillSeal::Make(*key, kind, file, text);
    // The seal is appended after enciphering, and body and seal go out in one atomic write, so a
    // receipt is never left with one but not the other.
    bytes.insert(bytes.end(), seal.begin(), seal.end());
    EnsureBillPath();
    WriteAllBytes(BillFile(file), bytes);
}

bool qv_gameware::ReadStoredBill(std::string_view name, const std::optional<BillSeal::Key>& key, StoredBill& out,
                                 std::string& error) {
    std::vector<uint8_t> bytes;
    if (!IsBillName(name)) {
        error = "a refused receipt name";
        return false;
    }
    // The listing showed the entry: one that cannot be read (a dangling link, a folder)
    // is an error here, not a missing receipt.
    if (!host::FileIo::ReadFile(BillFolder() + "/" + std::string(name), kMaxFileBytes, bytes, error)) return false;
    const BillSeal::Parts parts = BillSeal::Split(bytes);
    // Unpacks as uncompressed and enciphered, the flags AddBill and HoldBill store with. A receipt
    // written through WriteBill with other flags would not read back here.
    out.line = UnpackText({parts.body.begin(), parts.body.end()}, false, true);
    out.sealed = parts.kind != BillSeal::Kind::None;
    // None stands for a missing key as well as for a seal that fails, so a caller that must tell
    // them apart has to look at the key too.
    out.holds = key && BillSeal::Verify(*key, parts, name, out.line) ? parts.kind : BillSeal::Kind::None;
    return true;
}

void qv_gameware::CheckBill() {
    EnsureBillPath();
    const auto names = ListBills();
    if (!names || names->empty()) return;
    const auto key = BillSeal::InstallKey();
    for (const std::string& name : *names) {
        const std::string shown = FWDebugUtil::Redact(name);
        FWDebugUtil::Log(shown);
        StoredBill bill;
        std::string error;
        if (!ReadStoredBill(name, key, bill, error)) {
            FWDebugUtil::LogError("receipt {0} cannot be read: {1}", shown, error);
            continue;
        }
        // This comes before any look at the seal: a line "p1 order7 a b" found in the file
        // "order8" is deleted whatever its seal says.
        if (bill.line.empty() || !IsWholeReceipt(name, bill.line)) {
            DeleteBill(name);
            continue;
        }
        // The seal never deletes: a lost or changed key costs no paid purchase.
        if (!bill.sealed) {
            FWDebugUtil::LogWarning("receipt {0} has no seal; kept unchecked", shown);
        } else if (!key) {
            // Tested before the None case below, because a missing key also leaves holds at None.
            FWDebugUtil::LogWarning("receipt {0} kept unchecked until the receipt key reads", shown);
        } else if (bill.holds == BillSeal::Kind::None) {
            FWDebugUtil::LogWarning("receipt {0} fails its seal; kept", shown);
        } else if (bill.holds == BillSeal::Kind::Ordinary) {
            // A held-back receipt waits for its product's next purchase or a restore.
            if (iap* bridge = iap::instance()) bridge->NoteDelivered(name);
            // The receipt stays on disk, so every later CheckBill raises the event for it again
            // until DeleteBill removes it.
            const std::array<FWArg, 2> args{FWArg(name), FWArg(bill.line)};
            OrlUI2DParent::CallOnEvent("IAP_RST_RESTORE", args);
        }
    }
}

bool qv_gameware::HoldBill(std::string_view name, std::string_view line) {
    if (!IsBillName(name)) RefuseName(name);
    StoredBill stored;
    std::string error;
    // Only a readable, whole, ordinary receipt with a valid seal blocks the write. A missing file
    // or an earlier held-back receipt falls through and is replaced. Without an install key
    // nothing counts as valid, and WriteSealed then throws.
    if (ReadStoredBill(name, BillSeal::InstallKey(), stored, error) && stored.holds == BillSeal::Kind::Ordinary &&
        IsWholeReceipt(name, stored.line)) {
        return false;
    }
    WriteSealed(name, line, false, true, BillSeal::Kind::Held);
    return true;
}

std::vector<qv_gameware::HeldBill> qv_gameware::HeldBills(std::optional<std::string_view> product) {
    std::vector<HeldBill> held;
    const auto names = ListBills();
    if (!names || names->empty()) return held;
    const auto key = BillSeal::InstallKey();
    // Without the key no seal can be verified, so no receipt could count as held back.
    if (!key) return held;
    for (const std::string& name : *names) {
        StoredBill bill;
        std::string error;
        if (!ReadStoredBill(name, key, bill, error) || bill.holds != BillSeal::Kind::Held) continue;
        if (!IsWholeReceipt(name, bill.line)) continue;
        // IsWholeReceipt has already proved that the first field exists. The field is a view into
        // bill.line, so the comparison must come before the line is moved out below.
        if (product && BillFields(bill.line)[0] != *product) continue;
        held.push_back({name, std::move(bill.line)});
    }
    return held;
}

// ---- Account files ----------------------------------------------------------------------

void qv_gameware::ReadAcct() {
    // Cleared first, so a read that throws leaves the list empty, not stale.
    m_acct.clear();
    const std::string text = ReadFile(kAcctFile, false, true);
    if (text.empty()) return;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    size_t start = 0;
    while (auto line = qv_table::readLine(bytes, static_cast<int>(start))) {
        start += line->size();
        std::string s(line->begin(), line->end());
        // The pair goes before the lone line feed; the other way round, a "\r" would stay behind
        // in the last part.
        EraseAll(s, "\r\n");
        EraseAll(s, "\n");
        std::vector<std::string> parts = SplitAtTag(s);
        if (!parts.front().empty()) m_acct.push_back(std::move(parts));
    }
}

void qv_gameware::WriteAcct(std::string_view path, std::string_view acct, std::string_view pass) {
    const bool guest = path == kGuestFile;
    if (!guest && path != kAcctFile) return;
    // Either would break the file's format: the tag would split the name into two parts, a line
    // end would spread it over two lines.
    if (acct.find(m_tag) != std::string_view::npos || acct.find_first_of("\r\n") != std::string_view::npos) {
        FWDebugUtil::LogError("account name refused: it holds the separator or a line end");
        return;
    }
    std::string text;
    if (guest) {
        // An empty guest name leaves the text empty, so the write below blanks the guest file.
        if (!acct.empty()) text = std::string(acct) + std::string(m_tag);
    } else {
        if (!pass.empty()) FWDebugUtil::LogNote("accounts are remembered by name: passwords are not kept");
        // The file first, so that a write before any read keeps the accounts remembered.
        ReadAcct();
        const auto same = std::find_if(m_acct.begin(), m_acct.end(),
                                       [&](const std::vector<std::string>& e) { return e.front() == acct; });
        // Removing the old entry first moves a known name to the front without a duplicate: with
        // a, b, c remembered, b gives b, a, c, while a new d gives d, a, b.
        if (same != m_acct.end()) m_acct.erase(same);
        m_acct.insert(m_acct.begin(), {std::string(acct), std::string()});
        if (m_acct.size() > kMaxAccounts) m_acct.resize(kMaxAccounts);
        for (auto& entry : m_acct) {
            // Keeps the name alone and drops whatever followed it in the file. The empty second
            // part matches what ReadAcct gets from "name##|ke_ri|##".
            entry.resize(1);
            entry.emplace_back();
            if (&entry != &m_acct.front()) text += "\r\n";
            text += entry.front() + std::string(m_tag);
        }
    }
    EnsureUserPath();
    WriteFile(path, text, false, true);
}

}  // namespace quillon
