/*
 * Builds the start-up catalogue: it opens the engine bundles and packages and enters their
 * contents in a shared Lumo3AssetInfoMap. Both loaders take files from the update folder first,
 * each after a signature check, and then those named by a shipped index asset. An entry refers to
 * its source by position, so the list handed back must keep the order in which the positions were
 * given. Progress and failures gather in `sbLog` and `sbError`. SortedEntries stands apart and
 * gives a map's entries in name order without changing the map.
 */
#include "content/Lumo3ContextStruct.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/AssetNameComparer.h"
#include "content/AssetSignature.h"
#include "content/PkgFunctions.h"
#include "engine/AssetPath.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"
#include "host/PathCheck.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The logical name of a bundle asset path: under "Assets/Data/" without that prefix and
// without extension, else the path as it is.
std::string_view LogicalName(std::string_view assetPath, bool& inResources) {
    // The result is a view into `assetPath`, so it lives only as long as that string.
    // `inResources` is set in both cases.
    inResources = AssetNameComparer::StartsWith(assetPath, Lumo3ContextStruct::GxASSETS_LUMO3PATH);
    if (!inResources) return assetPath;
    std::string_view name = assetPath.substr(Lumo3ContextStruct::GxASSETS_LUMO3PATH.size());
    name.remove_suffix(static_cast<size_t>(AssetBundleManager::GetFileExtLength(name)));
    return name;
}

}  // namespace

Lumo3ContextStruct::Lumo3ContextStruct()
    : streamingAssetsPath(AssetBundleUri::dataPath() + std::string(engine::AssetPath::kAssetsMarker)) {
    sbLog.reserve(kLogCapacity);
    sbError.reserve(kLogCapacity);
}

std::unique_ptr<std::vector<std::shared_ptr<Lumo3AssetInfo>>> Lumo3ContextStruct::SortedEntries(
    const Lumo3AssetInfoMap& assetInfos) {
    const auto& entries = assetInfos.entries();
    // Every name folded once into words that compare as integers (AssetNameComparer::
    // FoldWords), so that a comparison is a few word compares, not a fold of both names.
    struct Key {
        size_t at;      // first word in `words`
        size_t length;  // of the name, in bytes
    };
    std::vector<Key> keys(entries.size());
    size_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        keys[i] = {total, entries[i]->name.size()};
        total += AssetNameComparer::Words(keys[i].length);
    }
    const auto words = std::make_unique_for_overwrite<uint64_t[]>(total);
    for (size_t i = 0; i < entries.size(); ++i) AssetNameComparer::FoldWords(entries[i]->name, words.get() + keys[i].at);
    // As many words as the shorter name has are compared, and the first differing pair decides;
    // when none differs, the shorter name goes first.
    const auto less = [&keys, w = words.get()](uint32_t a, uint32_t b) {
        const Key& x = keys[a];
        const Key& y = keys[b];
        const size_t n = AssetNameComparer::Words(x.length < y.length ? x.length : y.length);
        for (size_t k = 0; k < n; ++k) {
            const uint64_t p = w[x.at + k], q = w[y.at + k];
            if (p != q) return p < q;
        }
        return x.length < y.length;
    };

    // Sources usually list their names sorted, and the map keeps entries in the order
    // entered, so they come in a few ascending runs: those are merged, and only a list
    // without such order is sorted from scratch.
    std::vector<uint32_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    // `runs` holds the start of each ascending run. The names b, d, a, c give starts 0 and 2,
    // because a is less than d; equal neighbours do not end a run. The scan gives up once there
    // are more runs than the merge takes, as the full sort has no use for them.
    std::vector<size_t> runs{0};
    for (size_t i = 1; i < order.size() && runs.size() <= kMaxMergedRuns; ++i) {
        if (less(order[i], order[i - 1])) runs.push_back(i);
    }
    if (runs.size() > kMaxMergedRuns) {
        std::sort(order.begin(), order.end(), less);
    } else {
        // Pairs of neighbouring runs merged into a second array and back, until one is left;
        // std::merge keeps equal names in entry order, as a stable sort would.
        runs.push_back(order.size());
        std::vector<uint32_t> other(order.size());
        // The end was added as a last boundary, so two values mean one run. With starts 0, 3, 5
        // and end 9, the first pass merges [0,3) with [3,5) and carries [5,9) over, leaving 0, 5,
        // 9; the second leaves 0, 9. An empty map gives 0, 0 and skips the loop.
        while (runs.size() > 2) {
            std::vector<size_t> merged{0};
            size_t r = 0;
            for (; r + 2 < runs.size(); r += 2) {
                std::merge(order.begin() + static_cast<ptrdiff_t>(runs[r]),
                           order.begin() + static_cast<ptrdiff_t>(runs[r + 1]),
                           order.begin() + static_cast<ptrdiff_t>(runs[r + 1]),
                           order.begin() + static_cast<ptrdiff_t>(runs[r + 2]),
                           other.begin() + static_cast<ptrdiff_t>(runs[r]), less);
                merged.push_back(runs[r + 2]);
            }
            // With an odd number of runs the last has no partner; it is copied because the arrays
            // swap next and `other` must hold the whole order.
            if (r + 1 < runs.size()) {
                std::copy(order.begin() + static_cast<ptrdiff_t>(runs[r]), order.end(),
                          other.begin() + static_cast<ptrdiff_t>(runs[r]));
                if (merged.back() != runs.back()) merged.push_back(runs.back());
            }
            order.swap(other);
            runs = std::move(merged);
        }
    }
    auto sorted = std::make_unique<std::vector<std::shared_ptr<Lumo3AssetInfo>>>();
    sorted->reserve(order.size());
    for (const uint32_t i : order) sorted->push_back(entries[i]);
    return sorted;
}

std::vector<std::string> Lumo3ContextStruct::LoadConfigLines(std::string_view name) {
    std::vector<std::string> lines;
    const auto* text = engine::Resources::Load<engine::TextAsset>(name);
    if (!text) return lines;
    const std::string_view all = text->text();
    // The text "a\nb\n" gives "a", "b" and an empty last line, so callers have to cope with blank
    // lines. A text asset that does not load gives no lines at all.
    size_t start = 0;
    while (true) {
        const size_t lf = all.find('\n', start);
        lines.emplace_back(all.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

std::vector<std::string> Lumo3ContextStruct::ListUpdateFolder(std::string_view extension) {
    std::vector<std::string> files;
    const std::string& folder = AssetBundleUri::m_dir_update();
    if (folder.empty()) return files;
    std::error_code ec;
    // The error-code overloads keep a missing or unreadable folder from throwing; an error ends
    // the walk with the files found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension.data(), extension.size()) == 0) {
            files.push_back(folder + name);
        }
    }
    // A fixed order, so that precedence among update files does not depend on the file system.
    std::sort(files.begin(), files.end());
    return files;
}

void Lumo3ContextStruct::LoadAssetBundles(Lumo3AssetInfoMap& assetInfos, std::vector<AssetBundleInfo>& bundles) {
    // Bundles from an earlier call are unloaded before the new list opens files, which may include
    // the same ones.
    for (AssetBundleInfo& earlier : bundles) {
        if (engine::AssetBundle* b = earlier.bundle.get()) b->Unload(false);
    }
    bundles.clear();

    std::vector<AssetBundleInfo> list;
    list.reserve(kBundleListCapacity);
    for (const std::string& path : ListUpdateFolder(".bytes")) {
        const std::string name = FileName(path);
        if (AssetBundleManager::CheckIgnoreBundle(name)) continue;
        std::string why;
        // A file that fails the check never enters `list`, so a shipped bundle of the same name is
        // still taken below.
        if (!AssetSignature::VerifyUpdateFile(path, why)) {
            sbError += "\nunverified ab : ";
            sbError += path;
            continue;
        }
        AssetBundleInfo info;
        info.name = name;
        info.fileUri = path;
        list.push_back(std::move(info));
    }
    // Position in `list` tells the two kinds apart from here on: those below `updateCount` are
    // update files, the rest are shipped.
    const size_t updateCount = list.size();
    for (const std::string& raw : LoadConfigLines("ab_idx")) {
        const std::string_view line = Trim(raw);
        // A shipped line whose name is already listed, from the update folder or from an earlier
        // line, is skipped, so a file name is listed once.
        const bool known =
            std::any_of(list.begin(), list.end(), [&](const AssetBundleInfo& b) { return b.name == line; });
        if (known || AssetBundleManager::CheckIgnoreBundle(line)) continue;
        AssetBundleInfo info;
        info.name = line;
        info.fileUri = streamingAssetsPath + std::string(line);
        list.push_back(std::move(info));
    }

    std::vector<AssetBundleInfo> opened;
    opened.reserve(list.size());
    for (size_t at = 0; at < list.size(); ++at) {
        AssetBundleInfo& info = list[at];
        // Shipped index lines become paths inside the application package.
        const bool shipped = at >= updateCount;
        engine::AssetBundle* bundle = nullptr;
        // Only shipped names go through the path check, as update paths come from the folder
        // listing. A refused name leaves `bundle` null and is handled like a file that does not
        // open.
        if (!shipped || host::PathCheck::IsSafeRelative(info.name)) {
            if (opened.size() >= kMaxSources) {
                FWDebugUtil::LogError("[AssetBundleManager] more than {0} bundles, left out : {1}",
                                      static_cast<int32_t>(kMaxSources), info.fileUri);
                continue;
            }
            bundle = engine::AssetBundle::LoadFromFile(info.fileUri);
        }
        if (!bundle) {
            sbError += "\nfail ab : ";
            sbError += info.fileUri;
            // A failed update file is only noted, while a shipped one is also reported as a failed
            // start; a blank index line is exempt from that.
            if (shipped && !info.name.empty()) {
                GameApp::StartFailed("the shipped bundle " + info.fileUri + " does not open");
            }
            continue;
        }
        // Taken from `opened`, not from `at`: if the second of three files fails, the third gets
        // index 1, its place in the final `bundles`.
        const auto index = static_cast<uint8_t>(opened.size());
        info.bundle = bundle;
        info.mAssetNames = bundle->GetAllAssetNames();
        for (size_t i = 0; i < info.mAssetNames.size(); ++i) {
            bool inResources = false;
            const std::string_view name = LogicalName(info.mAssetNames[i], inResources);
            // The first source to enter a name keeps it. Update bundles come first in the list, so
            // their assets win over shipped ones of the same name, and whatever the map held
            // before this call wins over both.
            if (assetInfos.find(name)) continue;
            auto entry = std::make_shared<Lumo3AssetInfo>(name);
            entry->mSourceType = SourceType::AssetBundle;
            entry->mSourceData = index;
            // `i` indexes `mAssetNames`, where the full asset path stays available though the
            // entry may carry a shortened name.
            entry->mFileData = static_cast<int32_t>(i);
            if (inResources) entry->flag |= static_cast<uint8_t>(AssetState::InResources);
            assetInfos.try_emplace(std::move(entry));
        }
        sbLog += "\nload ab : ";
        sbLog += info.fileUri;
        opened.push_back(std::move(info));
    }
    bundles = std::move(opened);
}

void Lumo3ContextStruct::LoadPackages(Lumo3AssetInfoMap& assetInfos, std::vector<PackageInfo>& packages) {
    std::vector<PackageInfo> list;
    list.reserve(kPackageListCapacity);
    PkgFunctions::initPkgSystem(AssetBundleUri::dataPath());

    const auto full = [](const std::string& path) {
        FWDebugUtil::LogError("[AssetBundleManager] more than {0} packages, left out : {1}",
                              static_cast<int32_t>(kMaxSources), path);
    };
    for (const std::string& path : ListUpdateFolder(".lumo3")) {
        std::string why;
        if (!AssetSignature::VerifyUpdateFile(path, why)) {
            sbError += "\nunverified lumo3 : ";
            sbError += path;
            continue;
        }
        if (list.size() >= kMaxSources) {
            full(path);
            continue;
        }
        if (auto info = AssetBundleManager::OpenPkg(path)) {
            list.push_back(std::move(*info));
            sbLog += "\nload lumo3 : ";
            sbLog += path;
        } else {
            // On a line of its own like every other item, so the one error line stays readable.
            sbError += "\nfail lumo3 : ";
            sbError += path;
        }
    }
    for (const std::string& line : LoadConfigLines("lumo3_idx")) {
        if (list.size() >= kMaxSources) {
            full(line);
            continue;
        }
        // `info` stays empty both when the path check refuses the line and when the package does
        // not open, so one branch handles both.
        std::optional<PackageInfo> info;
        if (host::PathCheck::IsSafeRelative(line)) info = AssetBundleManager::OpenPkgInAssets(line);
        if (info) {
            list.push_back(std::move(*info));
            sbLog += "\nload inner lumo3 : ";
            sbLog += line;
            sbLog += "@";
            sbLog += AssetBundleUri::dataPath();
        } else {
            sbError += "\nfail inner lumo3 : ";
            sbError += line;
            if (!line.empty()) GameApp::StartFailed("the shipped package " + line + " does not open");
        }
    }
    // Contents are entered only after the whole list is settled. Each package is passed its
    // position there, update packages before shipped ones, and moving the vector afterwards keeps
    // those positions valid.
    for (size_t i = 0; i < list.size(); ++i) {
        AssetBundleManager::LoadPkg(assetInfos, list[i], static_cast<int32_t>(i));
    }
    packages = std::move(list);
}

}  // namespace quillon
