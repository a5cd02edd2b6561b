/*
 * Gives the game its cache files, text conversions, text commands and clock on top of the engine
 * and the host. A cache name is first joined to the data folder; a written text is then deflated,
 * enciphered and stored atomically, and a read undoes those steps backwards. Number lists, bill
 * lines and commands are cut up by one splitter. The clock part shares two offsets:
 * GetTimeZoneDiffFromGMT8 measures nLocalTimeDiff, which the date texts and the daily reset then
 * read, while nSvrTimeDiff shifts the current time.
 */
#include "platform/qv_gameware.h"

#include <charconv>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "app/FWDebugUtil.h"
#include "engine/Application.h"
#include "engine/Messages.h"
#include "engine/Settings.h"
#include "host/FileIo.h"
#include "host/PathCheck.h"
#include "platform/Base64.h"
#include "platform/iap.h"
#include "platform/qv_csm.h"
#include "platform/qv_md5.h"
#include "platform/qv_zlib.h"

namespace quillon {

// Copied once during static initialisation, so a later change of the engine's path does not show
// here.
std::string qv_gameware::dataPath = engine::Application::dataPath();

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Seconds east of UTC of the clock the game's seconds count on.
constexpr int64_t kGmt8 = 28800;

// The cache folder + `file`, or none for a refused name.
std::optional<std::string> CachePathOf(std::string_view file) {
    std::string path;
    if (!host::PathCheck::Join(engine::Application::persistentDataPath(), file, path)) return std::nullopt;
    return path;
}

// Used by the cache reads and writes, so that a refused name surfaces as an exception and is not
// taken for an absent file.
std::string CachePathOrThrow(std::string_view file) {
    auto path = CachePathOf(file);
    if (!path) throw std::invalid_argument("bad cache file name: " + std::string(file));
    return *path;
}

// A cache file goes only into a folder that exists: the folders are made on purpose
// (EnsureBillPath and the others), and the atomic writer would make any folder.
void WriteBytes(const std::string& path, std::span<const uint8_t> bytes) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    // With an error code is_directory answers false and does not throw, so a missing folder and
    // one that cannot be examined end in the same message.
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(ENOENT));
    }
    std::string error;
    if (!host::FileIo::WriteAtomic(path, bytes, error)) throw std::runtime_error(error);
}

void MakeFolder(std::string_view name) {
    const auto path = CachePathOf(name);
    if (!path) return;
    std::error_code ec;
    // Missing parents are made too and an existing folder is no error, so this can be repeated.
    // After a failure, which is only logged, the next WriteBytes into the folder throws.
    fs::create_directories(*path, ec);
    if (ec) FWDebugUtil::LogError("cannot create folder {0}: {1}", *path, ec.message());
}

// Inflates a zlib stream of at most the plain-size cap; none when it does not inflate
// to a plain size above 0.
std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> stream) {
    // The plain size is found first, so the buffer can be allocated to fit before the real run. A
    // stream deflated from an empty text has size 0 and gives none, which the text readers turn
    // back into an empty string.
    const int32_t size = qv_zlib::getplainsize(stream, qv_zlib::kProbeScratch);
    if (size <= 0) return std::nullopt;
    std::vector<uint8_t> plain(static_cast<size_t>(size));
    const int32_t n = qv_zlib::uncompress(stream, plain);
    if (n <= 0) return std::nullopt;
    plain.resize(static_cast<size_t>(n));
    return plain;
}

std::string_view Trim(std::string_view s) {
    const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && white(s.front())) s.remove_prefix(1);
    while (!s.empty() && white(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal number with optional white space around it and an optional sign.
template <class T>
T ParseNumber(std::string_view part) {
    std::string_view s = Trim(part);
    // from_chars takes "-" but not "+", so a plus is stripped by hand, and signOk then refuses a
    // second sign: "+5" gives 5, "+-5" throws.
    const bool plus = !s.empty() && s.front() == '+';
    if (plus) s.remove_prefix(1);
    T value{};
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    const bool signOk = !s.empty() && s.front() != '+' && !(plus && s.front() == '-');
    // The whole part must be used up: "12a" stops after 12 and throws invalid_argument, while
    // 3000000000 read as int32_t throws out_of_range.
    if (signOk && r.ec == std::errc() && r.ptr == s.data() + s.size()) return value;
    if (r.ec == std::errc::result_out_of_range) throw std::out_of_range("number out of range: " + std::string(part));
    throw std::invalid_argument("not a number: " + std::string(part));
}

// Cuts at each separator until maxParts - 1 parts are taken; the last part keeps the remainder
// with its separators. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator, size_t maxParts) {
    std::vector<std::string_view> parts;
    // Without this an empty text would give one empty part, and LoadInts would return a single 0
    // where it now returns an empty list.
    if (text.empty()) return parts;
    while (parts.size() + 1 < maxParts) {
        const size_t at = text.find(separator);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.push_back(text);
    return parts;
}

std::vector<int32_t> LoadInts(std::string_view text, char separator) {
    std::vector<int32_t> values;
    for (std::string_view part : Split(text, separator, std::string_view::npos)) {
        // An empty part counts as 0, so "1**3" gives 1, 0, 3; a part made of blanks is not empty
        // and throws.
        values.push_back(part.empty() ? 0 : ParseNumber<int32_t>(part));
    }
    return values;
}

std::vector<std::string> LoadStrings(std::string_view text, char separator) {
    std::vector<std::string> values;
    for (std::string_view part : Split(text, separator, std::string_view::npos)) values.emplace_back(part);
    return values;
}

// Spelled out as ASCII ranges because the C library's isalnum depends on the locale and is
// undefined for negative char values.
bool IsAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The scheme of a URL, or "" when it has none. "host:8080/x" has none: a port follows
// its colon.
std::string_view SchemeOf(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    const std::string_view scheme = url.substr(0, colon);
    const char first = scheme.front();
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) return {};
    for (char c : scheme) {
        if (!IsAlnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    std::string_view rest = url.substr(colon + 1);
    const size_t end = rest.find_first_of("/?#");
    const std::string_view port = rest.substr(0, end);
    if (!port.empty() && port.find_first_not_of("0123456789") == std::string_view::npos) return {};
    return scheme;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Clamps where a cast would wrap: 2147483648 becomes 2147483647, not -2147483648, so a clock past
// early 2038 stands still and does not jump back to 1901.
int32_t Saturate(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Seconds from the wall-clock reading 1970-01-01 08:00 to `t`, truncated toward zero.
int64_t SecondsFromBase(engine::SystemClock::WallTime t) {
    // 08:00 is what a GMT+8 clock showed at the Unix epoch, so a wall reading from that zone gives
    // plain Unix seconds; the same instant read on a UTC clock gives 28800 less.
    const engine::SystemClock::WallTime base{local_days{year{1970} / January / 1} + hours{8}};
    return duration_cast<seconds>(t - base).count();
}

enum class DateParts { MonthDayTime, Time, DateTime, Date };

std::string DateText(int32_t n, DateParts parts) {
    // Both offsets turn n into the device's wall reading, so the calendar types below do plain
    // arithmetic and look up no zone. With n 0 and nLocalTimeDiff 0 the time is 08:00; with
    // nLocalTimeDiff -28800, a device on UTC, it is 00:00. The sum starts in 64 bits, so an n near
    // the int32_t limit does not overflow.
    const sys_seconds t{seconds{int64_t{n} + qv_gameware::nLocalTimeDiff + kGmt8}};
    // floor rounds down before 1970 as well, which keeps the time of day from going negative: t =
    // -1 falls on 31 December at 23:59:59, where a truncating cast would give 1 January and minus
    // one second.
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> clock{t - day};
    const int y = static_cast<int>(ymd.year());
    const auto mo = static_cast<unsigned>(ymd.month());
    const auto d = static_cast<unsigned>(ymd.day());
    const auto h = static_cast<int>(clock.hours().count());
    const auto mi = static_cast<int>(clock.minutes().count());
    char text[32];
    switch (parts) {
        case DateParts::MonthDayTime:
            std::snprintf(text, sizeof text, "%02u-%02u %02d:%02d", mo, d, h, mi);
            break;
        case DateParts::Time:
            std::snprintf(text, sizeof text, "%02d:%02d", h, mi);
            break;
        case DateParts::DateTime:
            std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", y, mo, d, h, mi);
            break;
        case DateParts::Date:
            std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, mo, d);
            break;
    }
    return text;
}

}  // namespace

// ---- Cache folder and files -------------------------------------------------------------

std::string qv_gameware::GetCachePath() { return engine::Application::persistentDataPath() + "/"; }

bool qv_gameware::CacheFileIsExists(std::string_view file) {
    const auto path = CachePathOf(file);
    std::error_code ec;
    // A refused name, a folder and a file that cannot be examined all answer false.
    return path && fs::is_regular_file(*path, ec);
}

bool qv_gameware::CopyCacheFile(std::string_view from, std::string_view to) {
    const auto source = CachePathOf(from);
    const auto target = CachePathOf(to);
    std::string error;
    if (!source || !target) {
        error = "refused file name";
    } else {
        // The file passes through memory whole, with kMaxFileBytes as the limit. The bytes go
        // straight to the atomic writer, without the folder check of WriteBytes.
        std::vector<uint8_t> bytes;
        if (host::FileIo::ReadFile(*source, kMaxFileBytes, bytes, error) &&
            host::FileIo::WriteAtomic(*target, bytes, error)) {
            return true;
        }
    }
    FWDebugUtil::LogNote("Copy from:{0}, to:{1} FAIL! ,{2}", GetCachePath() + std::string(from),
                         GetCachePath() + std::string(to), error);
    return false;
}

void qv_gameware::DeleteFile(std::string_view file) {
    const auto path = CachePathOf(file);
    if (!path) return;
    std::error_code ec;
    // An absent file is not an error for remove, so deleting twice stays silent.
    fs::remove(*path, ec);
    if (ec) FWDebugUtil::LogError("cannot delete {0}: {1}", *path, ec.message());
}

std::optional<std::string> qv_gameware::EnsureExistsPath(std::string_view path) {
    const std::string& data = engine::Application::persistentDataPath();
    // A zero byte would end the path early in the system calls, and the folder made would then
    // differ from the one checked.
    if (data.empty() || path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::absolute(data, ec), ec);
    if (ec) return std::nullopt;
    // weakly_canonical accepts a path whose tail does not exist yet, which is the usual case for a
    // folder about to be made.
    const fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
    if (ec) return std::nullopt;
    // Inside the data folder, component by component, after links and ".." are resolved.
    auto r = root.begin();
    auto f = folder.begin();
    // Comparing components and not text keeps "/data/app2" from passing as inside "/data/app". The
    // empty component that a trailing slash leaves on the root ends the loop, as it has no
    // counterpart to match.
    for (; r != root.end() && !r->empty(); ++r, ++f) {
        if (f == folder.end() || *r != *f) return std::nullopt;
    }
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) return std::nullopt;
    // The caller gets its own spelling back, not the resolved path.
    return std::string(path);
}

void qv_gameware::EnsureUserPath() { MakeFolder("user"); }
void qv_gameware::EnsureLangPath(std::string_view n) { MakeFolder(n); }
void qv_gameware::EnsureBillPath() { MakeFolder("bill"); }

void qv_gameware::WriteAllBytes(std::string_view file, std::span<const uint8_t> bytes) {
    WriteBytes(CachePathOrThrow(file), bytes);
}

void qv_gameware::WriteFile(std::string_view file, std::string_view text, bool compress, bool cipher) {
    // Resolved before packing, and packing is done before the file is touched: a refused name or a
    // failed deflate throws with the old file still in place.
    const std::string path = CachePathOrThrow(file);
    WriteBytes(path, PackText(file, text, compress, cipher));
}

// Both flags must be those the file was written with, since nothing in the file records them. A
// missing file reads as an empty text; other read failures throw.
std::string qv_gameware::ReadFile(std::string_view file, bool compress, bool cipher) {
    auto data = ReadCacheBytes(file);
    return data ? UnpackText(std::move(*data), compress, cipher) : std::string();
}

std::vector<uint8_t> qv_gameware::PackText(std::string_view file, std::string_view text, bool compress,
                                           bool cipher) {
    std::vector<uint8_t> data = StrToBytes(text);
    // Deflating has to come before enciphering, because enciphered bytes have hardly any
    // repetition left to shrink. `file` serves only the error message.
    if (compress) {
        // Sized for the worst case, since a short or random text can grow when deflated; the
        // resize below cuts it to the bytes used.
        std::vector<uint8_t> stream(qv_zlib::CompressBound(data.size()));
        const int32_t n = qv_zlib::compress(data, stream, -1);
        if (n <= 0) {
            throw std::runtime_error("cannot deflate " + GetCachePath() + std::string(file) + ": zlib status " +
                                     std::to_string(n));
        }
        stream.resize(static_cast<size_t>(n));
        data = std::move(stream);
    }
    if (cipher && !data.empty()) Cipher(data, true);
    return data;
}

std::string qv_gameware::UnpackText(std::vector<uint8_t> data, bool compress, bool cipher) {
    // Undone in the reverse order of PackText: decipher, then inflate.
    if (cipher && !data.empty()) Cipher(data, false);
    if (compress) {
        auto plain = Inflate(data);
        // Data that does not inflate, such as a file deciphered under another key, reads as an
        // empty text and does not throw.
        if (!plain) return "";
        data = std::move(*plain);
    }
    return BytesToStr(data);
}

std::optional<std::vector<uint8_t>> qv_gameware::ReadCacheBytes(std::string_view file) {
    const std::string path = CachePathOrThrow(file);
    std::error_code ec;
    // Only a certain absence gives none. When the check itself fails, ReadFile is tried and its
    // error is thrown.
    if (!fs::exists(path, ec) && !ec) return std::nullopt;
    std::vector<uint8_t> data;
    std::string error;
    if (!host::FileIo::ReadFile(path, kMaxFileBytes, data, error)) throw std::runtime_error(error);
    return data;
}

void qv_gameware::RefreshKey() {
    std::string value = engine::Settings::GetString("file_cipher_key", kDefaultCipherKey);
    if (value == sKeySetting) return;
    // Stored even when the value is refused below, so a bad setting is logged once and not for
    // every file. After a change of key, files enciphered under the earlier one no longer
    // decipher.
    sKeySetting = value;
    bool ascii = !value.empty();
    for (char c : value) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        szKey = std::move(value);
    } else {
        FWDebugUtil::LogError("file_cipher_key must be a non-empty ASCII text; the default key is used");
        szKey = kDefaultCipherKey;
    }
}

void qv_gameware::Cipher(std::span<uint8_t> bytes, bool encrypt) {
    RefreshKey();
    // setMapping may have replaced the working tables, and stored files need the pristine pair.
    // Tables and key are static, so two threads must not run Cipher at once.
    qv_csm::resetMapping();
    // A fresh key for every buffer: files never chain.
    std::vector<uint8_t> key = StrToBytes(szKey);
    if (encrypt) {
        qv_csm::encode2(bytes, key);
    } else {
        qv_csm::decode2(bytes, key);
    }
}

// ---- Texts and numbers ------------------------------------------------------------------

std::vector<uint8_t> qv_gameware::StrAdd0(std::vector<uint8_t> bytes) {
    // Cuts off everything from the first zero on and appends nothing; an array without a zero
    // comes back unchanged.
    const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    bytes.erase(zero, bytes.end());
    return bytes;
}

std::string qv_gameware::BytesToStr(std::span<const uint8_t> bytes) {
    // The text ends at the first zero byte: 65, 66, 0, 67 gives "AB".
    const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), zero);
}

std::string qv_gameware::StrCompress(std::string_view src) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(src.data()), src.size());
    std::vector<uint8_t> stream(qv_zlib::CompressBound(bytes.size()));
    const int32_t n = qv_zlib::compress(bytes, stream, -1);
    // An empty result can only mean failure, because even an empty text deflates to a stream with
    // a header and a checksum.
    if (n <= 0) return "";
    return Base64::Encode(std::span<const uint8_t>(stream).first(static_cast<size_t>(n)));
}

std::string qv_gameware::StrUncompress(std::string_view src) {
    const auto stream = Base64::Decode(src);
    // Text that is not Base64 throws, whereas valid Base64 that does not inflate gives an empty
    // string.
    if (!stream) throw std::invalid_argument("StrUncompress: the text is not Base64");
    const auto plain = Inflate(*stream);
    return plain ? BytesToStr(*plain) : std::string();
}

bool qv_gameware::json_decompress(std::span<const uint8_t> stream, std::vector<uint8_t>& out) {
    const int32_t size = qv_zlib::getplainsize(stream, qv_zlib::kProbeScratch);
    if (size <= 0) return false;
    out.assign(static_cast<size_t>(size), 0);
    // The second run must fill exactly the size found. When it does not, `out` is already resized
    // and holds no usable text, so callers must check the result first.
    return qv_zlib::uncompress(stream, out) == size;
}

// The fourth field keeps its blanks: "a b c d e" gives a, b, c and "d e". The fields are views
// into `line`.
std::vector<std::string_view> qv_gameware::BillFields(std::string_view line) { return Split(line, ' ', 4); }

std::vector<int32_t> qv_gameware::load_int(std::string_view text) { return LoadInts(text, '*'); }
std::vector<int32_t> qv_gameware::load_int_dot(std::string_view text) { return LoadInts(text, ','); }
std::vector<std::string> qv_gameware::load_string(std::string_view text) { return LoadStrings(text, '*'); }
std::vector<std::string> qv_gameware::load_string_dot(std::string_view text) { return LoadStrings(text, ','); }

std::vector<float> qv_gameware::load_float(std::string_view text) {
    std::vector<float> values;
    for (std::string_view part : Split(text, '*', std::string_view::npos)) {
        if (!part.empty() && part.front() == '(') {
            // A lone "(" is refused here, as size() - 2 would wrap around. Otherwise the first and
            // last characters are dropped: "(1.5)" gives 1.5 and "()" gives 0.
            if (part.size() < 2) throw std::invalid_argument("not a number: " + std::string(part));
            part = part.substr(1, part.size() - 2);
        }
        values.push_back(part.empty() ? 0.0f : ParseNumber<float>(part));
    }
    return values;
}

float qv_gameware::FixFloat(float f, int32_t n) {
    const double scale = std::pow(10.0, n);
    // Cuts toward zero and does not round: 1.239 with n = 2 becomes 123.9, then 123, then 1.23,
    // and -1.239 becomes -1.23.
    return static_cast<float>(std::trunc(static_cast<double>(f) * scale) / scale);
}

bool qv_gameware::IsNumOrLetter(std::string_view text) {
    // One final line feed is tolerated: "abc\n" passes, while "\n" alone is empty after this and
    // fails.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.empty()) return false;
    for (char c : text) {
        if (!IsAlnum(c)) return false;
    }
    return true;
}

std::string qv_gameware::UrlEncode(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        // Without the unsigned cast a byte from 0x80 up could be negative and index outside the
        // digits. Letters are escaped too: "a " gives "%61%20".
        const auto b = static_cast<unsigned char>(c);
        out += '%';
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

std::string qv_gameware::Md5Sum(std::string_view text) {
    qv_md5 md5;
    return md5.CalcMD5String(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// ---- Engine operations ------------------------------------------------------------------

void qv_gameware::SendMessage(std::string_view obj_name, std::string_view method_name, const std::any& data) {
    engine::Messages::SendMessage(obj_name, method_name, data);
}

void qv_gameware::doStrCmd(std::string_view str) {
    const size_t blank = str.find(' ');
    // Without a blank, substr takes the whole text as the verb and the rest is empty. An unknown
    // verb does nothing.
    const std::string_view verb = str.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : str.substr(blank + 1);
    if (verb == "url") {
        OpenURL(rest);
    } else if (verb == "qrl") {
        OpenURL(rest);
        // Quits whether or not the address was accepted.
        engine::Application::Quit();
    } else if (verb == "cmd") {
        // The third part keeps its commas: "obj,fn,a,b" sends "a,b" to fn of obj. A name without a
        // method sends nothing.
        const auto parts = Split(rest, ',', 3);
        if (parts.size() == 2) SendMessage(parts[0], parts[1]);
        // std::any holds the exact type, so a receiver has to cast the data to std::string, not to
        // a view.
        if (parts.size() == 3) SendMessage(parts[0], parts[1], std::string(parts[2]));
    } else if (verb == "apicmd") {
        iap* bridge = iap::instance();
        if (!bridge) return;
        const auto parts = Split(rest, ',', 2);
        if (parts.size() == 2) {
            bridge->do_cmd(parts[0], parts[1]);
        } else {
            // Without a comma the whole rest is the command name and the parameter is empty.
            bridge->do_cmd(rest, "");
        }
    }
}

bool qv_gameware::OpenURL(std::string_view url) {
    if (url.empty()) return false;
    const std::string_view scheme = SchemeOf(url);
    if (scheme.empty()) {
        engine::Application::OpenURL("http://" + std::string(url));
        return true;
    }
    if (EqualsNoCase(scheme, "http") || EqualsNoCase(scheme, "https") || EqualsNoCase(scheme, "market")) {
        engine::Application::OpenURL(url);
        return true;
    }
    // Other schemes never reach the engine; the log names the scheme alone, not the address.
    FWDebugUtil::LogWarning("openUrl refused: {0}", scheme);
    return false;
}

// ---- Clock and date texts ---------------------------------------------------------------

int32_t qv_gameware::DateTimeToInt(engine::SystemClock::WallTime t) { return Saturate(SecondsFromBase(t)); }

// Counted from the local wall clock, so the device's distance from GMT+8 stays in the result
// unless nSvrTimeDiff makes it up. The offset is added before clamping.
int32_t qv_gameware::GetCurTime() { return Saturate(SecondsFromBase(engine::SystemClock::LocalNow()) + nSvrTimeDiff); }

int32_t qv_gameware::GetTimeZoneDiffFromGMT8() {
    // Both readings of one instant, so a second boundary cannot fall between them.
    const engine::SystemClock::Instant now = engine::SystemClock::Now();
    // The common base cancels out, leaving the zone's offset less eight hours: UTC+9 gives 32400 -
    // 28800 = 3600, UTC gives -28800.
    nLocalTimeDiff = Saturate(SecondsFromBase(engine::SystemClock::ToLocal(now)) -
                              SecondsFromBase(engine::SystemClock::ToUtc(now)) - kGmt8);
    return nLocalTimeDiff;
}

void qv_gameware::GetDailyResetTick(int32_t& h, int32_t& m) {
    const int32_t d = nLocalTimeDiff;
    const int32_t q = d / 3600;
    // Finds when midnight in GMT+8 falls on the device's clock. At UTC+9:30 d is 5400, so h is 1
    // and m is 30; at UTC d is -28800, q is -8 and h becomes 16.
    h = d <= -3600 ? q + 24 : q;
    if (h > 24) h -= 24;
    m = (d - q * 3600) / 60;
}

std::string qv_gameware::TimeIntToStr(int32_t n) { return DateText(n, DateParts::MonthDayTime); }
std::string qv_gameware::HM_TimeIntToStr(int32_t n) { return DateText(n, DateParts::Time); }
std::string qv_gameware::HMS_TimeIntToStr(int32_t n) { return DateText(n, DateParts::DateTime); }
std::string qv_gameware::YMD_TimeIntToStr(int32_t n) { return DateText(n, DateParts::Date); }

void qv_gameware::SetDeviceClock(std::optional<int64_t> seconds) {
    if (seconds) {
        // Counted from the epoch of SystemClock::Instant, with neither nSvrTimeDiff nor
        // nLocalTimeDiff applied.
        engine::SystemClock::SetInstant(engine::SystemClock::Instant(std::chrono::seconds(*seconds)));
    } else {
        engine::SystemClock::SetInstant(std::nullopt);
    }
}

}  // namespace quillon
