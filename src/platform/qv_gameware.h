// The utility toolkit: static operations any subsystem may call on the main thread.
// Cache files in the persistent data folder (plain, deflated or enciphered with the file
// cipher), text and number helpers, a text-command dispatcher, the rule for URLs the
// game opens, the game's seconds clock with its date texts, the receipt store and the
// account files, device ids and language codes, name lookups and network probes.
//
// The clock counts whole seconds from the wall-clock reading 1970-01-01 08:00 to the
// device's local time: Unix time on a GMT+8 device, Unix time plus the zone offset minus
// 28800 elsewhere. Only differences between readings matter to its callers.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Application.h"
#include "engine/Math.h"
#include "engine/SystemClock.h"
#include "host/NameResolver.h"
#include "platform/BillSeal.h"

namespace quillon {

class qv_gameware {
public:
    // The key of the file cipher when the setting "file_cipher_key" names none (or a
    // bad one). The cipher is obfuscation, not protection.
    static constexpr std::string_view kDefaultCipherKey = "p4fjordvin8";
    // The largest cache file read whole.
    static constexpr uint64_t kMaxFileBytes = 0x7FFFFFFF;

    // Seconds added to every clock reading; nothing changes it.
    static inline int32_t nSvrTimeDiff = 0;
    // The device zone's offset from GMT+8 in seconds; 0 until GetTimeZoneDiffFromGMT8 runs.
    static inline int32_t nLocalTimeDiff = 0;
    // The file cipher's key in use: the setting "file_cipher_key", refreshed whenever the
    // cipher runs; an empty or non-ASCII setting is refused with an error line.
    static inline std::string szKey{kDefaultCipherKey};
    // Client kind; read by nothing.
    static inline int32_t clienttype = 1;
    // The engine's data path at first; the root object replaces it with the
    // application package ("<folder of the data path>/base.apk").
    static std::string dataPath;

    // ---- Cache folder and files ----------------------------------------------------
    // File names are relative to the cache folder, with "/" between folders; absolute
    // names, ".." segments, backslashes and NULs are refused: writes and reads throw
    // std::invalid_argument, the rest answer false or nothing.

    // The persistent data folder followed by "/".
    static std::string GetCachePath();
    static bool CacheFileIsExists(std::string_view file);
    // Replaces `to` with a copy of `from`; false after a note line on any failure.
    static bool CopyCacheFile(std::string_view from, std::string_view to);
    // A missing file is no error.
    static void DeleteFile(std::string_view file);
    // Creates the folder `path` (a full path inside the data folder) with any missing
    // parents: the path, or none when it lies outside the data folder or cannot be made.
    static std::optional<std::string> EnsureExistsPath(std::string_view path);
    static void EnsureUserPath();
    static void EnsureLangPath(std::string_view n);
    static void EnsureBillPath();
    // Replace the file atomically; a file-system failure throws std::runtime_error with
    // the system's text, and the old file stays as it was.
    static void WriteAllBytes(std::string_view file, std::span<const uint8_t> bytes);
    // `text`, deflated and then enciphered as asked; a zlib failure throws too.
    static void WriteFile(std::string_view file, std::string_view text, bool compress, bool cipher);
    // What WriteFile stored with the same flags: "" for a missing or empty file and for a
    // stream that does not inflate; a file that cannot be read throws std::runtime_error.
    static std::string ReadFile(std::string_view file, bool compress, bool cipher);
    // Enciphers or deciphers a whole buffer in place, every buffer from the same key.
    static void Cipher(std::span<uint8_t> bytes, bool encrypt);

    // ---- Texts and numbers -----------------------------------------------------------
    static std::vector<uint8_t> StrToBytes(std::string_view text) { return {text.begin(), text.end()}; }
    static std::vector<uint8_t> SafeStrToBytes(std::optional<std::string_view> text) {
        return text ? StrToBytes(*text) : std::vector<uint8_t>();
    }
    // The bytes before the first zero byte.
    static std::vector<uint8_t> StrAdd0(std::vector<uint8_t> bytes);
    // The text of the bytes before the first zero byte.
    static std::string BytesToStr(std::span<const uint8_t> bytes);
    // Base64 of the text's zlib stream; "" when zlib fails.
    static std::string StrCompress(std::string_view src);
    // The text StrCompress packed; "" for a stream that does not inflate (or inflates to
    // nothing). A text that is not Base64 throws std::invalid_argument.
    static std::string StrUncompress(std::string_view src);
    // Inflates a zlib stream into a new `out`: whether it held a plain size above 0 and
    // inflated to exactly that.
    static bool json_decompress(std::span<const uint8_t> stream, std::vector<uint8_t>& out);
    static std::string cast_0(std::optional<std::string_view> text) {
        return text && !text->empty() ? std::string(*text) : std::string("0");
    }
    // The list readers: the text's parts between separators, '*' or (the "_dot" forms)
    // ','; an empty text gives an empty list. Numbers are decimal, an empty part reads
    // as 0, and a part that is not a number (or does not fit) throws std::invalid_argument
    // or std::out_of_range. load_float first unwraps a part written "(...)".
    static std::vector<int32_t> load_int(std::string_view text);
    static std::vector<int32_t> load_int_dot(std::string_view text);
    static std::vector<std::string> load_string(std::string_view text);
    static std::vector<std::string> load_string_dot(std::string_view text);
    static std::vector<float> load_float(std::string_view text);
    // `f` cut toward zero to `n` decimal places.
    static float FixFloat(float f, int32_t n);
    static engine::Vector3 FixVector3(engine::Vector3 v, int32_t n) {
        return {FixFloat(v.x, n), FixFloat(v.y, n), FixFloat(v.z, n)};
    }
    // One or more ASCII letters and digits and nothing else, but for one final line feed.
    static bool IsNumOrLetter(std::string_view text);
    // Every byte as "%" and two lower-case hexadecimal digits.
    static std::string UrlEncode(std::string_view text);
    // The MD5 digest of the text as 32 lower-case hexadecimal digits.
    static std::string Md5Sum(std::string_view text);

    // ---- Engine operations ------------------------------------------------------------
    // The method of that name, with the data, on the components of the active scene
    // object of that name; nothing when there is none.
    static void SendMessage(std::string_view obj_name, std::string_view method_name, const std::any& data = {});
    static bool isPC() { return false; }
    static int32_t GetPhoneType() { return 20000; }
    static void PrintDeviceTypeList() {}
    static void ShowWarnWindow(std::string_view content) {}
    static void ShowWin(std::string_view winname) {}
    static void ShowQuitWindow(std::string_view content, const std::function<void()>& quitDelegate) {}
    static void ShowURLWindow(std::string_view content, std::string_view closeBtnTxt,
                              const std::function<void()>& closeBtnAction, std::string_view urlBtnTxt,
                              std::string_view url, std::string_view title) {}
    // Runs a text command: "url", "qrl", "cmd" or "apicmd" and its rest; others do nothing.
    static void doStrCmd(std::string_view str);
    // The one rule for URLs the game opens: the schemes http, https and market (in any
    // letter case) open, a URL without a scheme opens as "http://" + url, and any other
    // opens nothing after the line "openUrl refused: <scheme>". Whether it opened.
    static bool OpenURL(std::string_view url);

    // ---- Receipt store ----------------------------------------------------------------
    // One file per purchase in "bill/", named after the second field of its line: the
    // enciphered line and its seal (see BillSeal), written atomically. A receipt name
    // that is "", ".", "..", or holds "/", "\\" or a NUL is refused by every operation.

    static bool IsBillName(std::string_view name);
    // A purchase line split at blanks into at most four fields; the fourth keeps its blanks.
    static std::vector<std::string_view> BillFields(std::string_view line);
    // Stores a purchase line of at least four blank-separated fields as an ordinary
    // receipt: its name, or "" (nothing stored) for a shorter line or a refused name. A
    // receipt that cannot be written throws, as WriteBill does.
    static std::string AddBill(std::string_view str);
    // Replaces the receipt `file` with `text` sealed as an ordinary receipt; throws
    // std::invalid_argument for a refused name and std::runtime_error when it cannot be
    // written (the install key unreadable included).
    static void WriteBill(std::string_view file, std::string_view text, bool compress, bool cipher);
    // The line stored under `file` (its seal left out): "" for a missing file; throws
    // as ReadFile does, and std::invalid_argument for a refused name.
    static std::string ReadBill(std::string_view file, bool compress, bool cipher);
    // A missing receipt is no error; a refused name does nothing.
    static void DeleteBill(std::string_view file);
    // Raises "IAP_RST_RESTORE" (name, line) for every stored ordinary receipt whose seal
    // holds, deletes the empty, short and misnamed ones, and keeps and logs the rest.
    static void CheckBill();

    // Purchases nobody asked for wait as held-back receipts until the player buys that
    // product again or restores purchases.
    struct HeldBill {
        std::string name;
        std::string line;
    };
    // Stores `line` (already checked: four fields, a usable name) as a held-back receipt;
    // false, storing nothing, when an ordinary receipt of that name is stored already.
    // Throws when it cannot be written.
    static bool HoldBill(std::string_view name, std::string_view line);
    // The held-back receipts whose product (first field) is `product`, every one for none.
    static std::vector<HeldBill> HeldBills(std::optional<std::string_view> product);

    // ---- Account files ------------------------------------------------------------------
    static constexpr std::string_view m_tag = "##|ke_ri|##";
    static constexpr std::string_view m_tag_regex = "##\\|ke_ri\\|##";
    // The remembered accounts, most recent first: each the parts of one line split at m_tag.
    static inline std::vector<std::vector<std::string>> m_acct;
    // Loads m_acct from "user/acct.txt"; throws as ReadFile does.
    static void ReadAcct();
    // Remembers an account in "user/acct.txt" (up to three, the newest first) or the guest
    // in "user/guest.txt"; any other path writes nothing. Names only: passwords are not
    // kept, and a name holding m_tag, a CR or a LF is refused.
    static void WriteAcct(std::string_view path, std::string_view acct, std::string_view pass);

    // ---- Device ids and language ----------------------------------------------------------
    // The plugin bridge's device id.
    static const std::string& GetDeviceID();
    // The host's pseudo-unique id ("GetUniquePsuedoID").
    static std::string DeviceIdForAds();
    // "1-" + the advertising id, or "3-" + DeviceIdForAds when the host has none.
    static std::string DeviceIMEI();
    static engine::SystemLanguage GetSystemLanguage() { return engine::Application::systemLanguage(); }
    // The short code the scripts pick their texts by ("en" for languages without one);
    // for Chinese the host is asked each time whether the device is in the mainland.
    static std::string GetCurLang();

    // ---- Names, addresses and probes --------------------------------------------------------
    // The last name lookup: its start (real milliseconds, 32-bit), its address text and address.
    static inline int32_t g_nPingStartTick = 0;
    static inline std::string g_szPingRst;
    static inline std::optional<host::IpAddress> g_vIPAddress;
    // How long a lookup waits for its answer (tests shorten it).
    static inline int32_t nLookupWaitMs = 4000;

    // One address of `host`, picked at random, within nLookupWaitMs: its text or "".
    static std::string GetIPFromHost(std::string_view host);
    static std::optional<host::IpAddress> GetAddressFromHost(std::string_view host);
    // `szHost` when it is an IP address; else the first IPv4 address of a blocking lookup,
    // or "" when it has none. A failed lookup throws std::runtime_error.
    static std::string gethostip(std::string_view szHost);
    // The four bytes from the lowest up, joined by ".".
    static std::string IPToStr(uint32_t nIP);
    static uint16_t NToH(uint16_t wPort) { return static_cast<uint16_t>((wPort >> 8) | (wPort << 8)); }

    // "address:port": milliseconds until a reply to five "req" datagrams waits at the
    // socket, or -1 (no address, no reply within `timeout` ms). A port that is not a
    // number throws std::invalid_argument.
    static int32_t MyPingByUDP(std::string_view host, int32_t timeout);
    // The platform's echo of "iep" with the don't-fragment flag: the reply time, or -1.
    static int32_t Ping(std::string_view ip, int32_t timeout);
    // An echo request over a raw ICMP socket: the reply time, or -1 to -6 by the step
    // that failed (no socket or no address, two packet builds, the send, the receive, no
    // echo reply in time).
    static int32_t MyPing(std::string_view host, int32_t timeout);

    struct IcmpPacket {
        uint8_t Type = 0;
        uint8_t SubCode = 0;
        uint16_t CheckSum = 0;
        uint16_t Identifier = 0;
        uint16_t SequenceNumber = 0;
        std::vector<uint8_t> Data;
    };
    // Writes the packet (numbers low byte first, then the first PingData data bytes) into
    // Buffer, as far as it holds: 8 + PingData when that is PacketSize, else -1.
    static int32_t Serialize(const IcmpPacket& packet, std::span<uint8_t> Buffer, int32_t PacketSize,
                             int32_t PingData);
    // The Internet checksum of the first `size` words.
    static uint16_t checksum(std::span<const uint16_t> buffer, int32_t size);

    // ---- Clock and date texts ----------------------------------------------------------
    // Whole seconds from the wall-clock reading 1970-01-01 08:00 to `t`, truncated toward
    // zero and held at the 32-bit limits.
    static int32_t DateTimeToInt(engine::SystemClock::WallTime t);
    // DateTimeToInt of the device's local time now, plus nSvrTimeDiff.
    static int32_t GetCurTime();
    // Measures nLocalTimeDiff (the zone's offset from UTC minus 28800) and returns it.
    static int32_t GetTimeZoneDiffFromGMT8();
    // The local clock time at which the GMT+8 day begins, from nLocalTimeDiff; `m` may
    // be negative (22 and -30 is 21:30).
    static void GetDailyResetTick(int32_t& h, int32_t& m);
    // The Unix time `n` on a GMT+8 clock shifted by nLocalTimeDiff, as "MM-dd HH:mm",
    // "HH:mm", "yyyy-MM-dd HH:mm" and "yyyy-MM-dd".
    static std::string TimeIntToStr(int32_t n);
    static std::string HM_TimeIntToStr(int32_t n);
    static std::string HMS_TimeIntToStr(int32_t n);
    static std::string YMD_TimeIntToStr(int32_t n);
    // Holds the device clock at `seconds` of Unix time, keeping its zone (tests);
    // nothing: the system clock again.
    static void SetDeviceClock(std::optional<int64_t> seconds);

private:
    static void RefreshKey();
    // The bytes a cache file stores for `text`, deflated and then enciphered as asked.
    static std::vector<uint8_t> PackText(std::string_view file, std::string_view text, bool compress, bool cipher);
    // The text of stored bytes: deciphered, then inflated ("" when they do not inflate).
    static std::string UnpackText(std::vector<uint8_t> data, bool compress, bool cipher);
    // Every byte of a cache file; none when it is missing. Throws as ReadFile does.
    static std::optional<std::vector<uint8_t>> ReadCacheBytes(std::string_view file);
    // `text` (up to a NUL, as a read gives it back) packed and sealed into "bill/<file>".
    static void WriteSealed(std::string_view file, std::string_view text, bool compress, bool cipher,
                            BillSeal::Kind kind);
    // A stored receipt as the store judges it: its line, whether it ends in a seal, and
    // the seal's kind when the seal holds under `key` (None otherwise).
    struct StoredBill {
        std::string line;
        bool sealed = false;
        BillSeal::Kind holds = BillSeal::Kind::None;
    };
    // Reads "bill/<name>", which the listing showed: false with `error` when it cannot.
    static bool ReadStoredBill(std::string_view name, const std::optional<BillSeal::Key>& key, StoredBill& out,
                               std::string& error);
    static inline std::string sKeySetting{kDefaultCipherKey};
};

}  // namespace quillon
