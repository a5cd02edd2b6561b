/*
 * Command-line tool that packs folders into packages, lists, extracts and compares packages,
 * builds engine bundles and handles Ed25519 keys and signatures. Run picks the command and hands
 * it the remaining arguments; each command checks them, does its work and returns the process's
 * exit code. Packages are read through the game's own library, wrapped by Lib and OpenPackage,
 * while writing goes through the host helpers. Messages about failures go to stderr and results to
 * stdout, so the output of list can be piped.
 */
#include "Lumo3Tool.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/Application.h"
#include "engine/AssetBundleLayout.h"
#include "engine/AssetPath.h"
#include "engine/AssetDecoder.h"
#include "engine/Debug.h"
#include "host/Ed25519.h"
#include "host/FileIo.h"
#include "host/Lumo3Layout.h"
#include "host/Lumo3Patch.h"
#include "host/Lumo3Writer.h"
#include "host/LumoNative.h"
#include "host/PathCheck.h"

namespace fs = std::filesystem;
using host::Lumo3Layout;
using host::LumoNative;

namespace {

// Exit codes of the process: kUsage means that the command line was wrong, kFailed that the work
// itself did not succeed.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Read from the folder being packed; not packed itself.
constexpr const char* kManifestName = "lumo3.json";
// Limit for the PEM files read by ReadText; a larger file is refused instead of being loaded.
constexpr uint64_t kMaxKeyFileSize = 64 * 1024;

constexpr const char* kUsageText =
    "usage: lumo3 <command> ...\n"
    "  pack <folder> <out.lumo3>            pack every file of the folder; an entry's name is its\n"
    "                                       path without extension, its kind comes from the\n"
    "                                       extension (.ab .bundle: AssetBundle, .tex: Texture2D,\n"
    "                                       else Raw) or from <folder>/lumo3.json\n"
    "  list <package>                       id, file type, load type, offset, size and name per entry\n"
    "  extract <package> <out-folder> [name ...]   write entries (all without names) under the folder\n"
    "  patch <old.lumo3> <new.lumo3> <out-patch>   write the patch that turns old into new\n"
    "  bundle <folder> <out> [--prefix P] [--assets DIR]\n"
    "                                       write an engine bundle of every file of the folder;\n"
    "                                       an asset's path is P (default Assets/Data/) plus the\n"
    "                                       file's path, its kind comes from the extension (.tex\n"
    "                                       Texture2D, .mat Material, .prefab ObjectTemplate, .ttf\n"
    "                                       .otf Font, .wav AudioClip, else TextAsset); with\n"
    "                                       --assets a template's {\"asset\": name} is the file of\n"
    "                                       DIR whose path without extension is the name, as the\n"
    "                                       engine's built-in resources are found (without, none is)\n"
    "  sign <file> <private-key.pem>        write the Ed25519 signature <file>.sig\n"
    "  verify <file> <public-key.pem> [<signature>]   check <file>.sig (or <signature>)\n"
    "  keygen <private-key.pem> <public-key.pem>      write a new Ed25519 key pair\n"
    "\n"
    "lumo3.json: {\"extensions\": {\".prefab\": {\"kind\": \"AssetBundle\", \"load\": \"PrefabRef\"}},\n"
    "             \"files\": {\"ui/logo.tex\": {\"kind\": \"Texture2D\", \"load\": \"Common\", \"name\": \"png/logo\"}}}\n"
    "kinds: Raw AssetBundle Texture2D; loads: None Common Model ModelRef MaterialRef PrefabRef\n";

constexpr const char* kDefaultBundlePrefix = "Assets/Data/";

// The index is the number that goes into an entry's kind byte. Reordering the names would change
// what a manifest means, and a new type needs a name here, since lookups run up to kFileTexture2D
// and kMaxLoadType.
constexpr const char* kFileTypeNames[] = {"Raw", "AssetBundle", "Texture2D"};
constexpr const char* kLoadTypeNames[] = {"None", "Common", "Model", "ModelRef", "MaterialRef", "PrefabRef"};

// Returns the exit code, so that a command can report and leave in one statement.
int Fail(const std::string& text) {
    std::cerr << "lumo3: " << text << "\n";
    return kFailed;
}

int Usage(const std::string& text = {}) {
    if (!text.empty()) std::cerr << "lumo3: " << text << "\n";
    std::cerr << kUsageText;
    return kUsage;
}

// Folds ASCII letters only and leaves all other bytes alone, so UTF-8 names stay valid: "UI/Logo"
// becomes "ui/logo". Names, extensions and asset paths are compared by this form.
std::string FoldCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A type without a name is printed as its number, so that a package with newer types can still be
// listed.
std::string FileTypeName(uint8_t kind) {
    const uint8_t t = Lumo3Layout::FileType(kind);
    return t <= Lumo3Layout::kFileTexture2D ? kFileTypeNames[t] : std::to_string(t);
}

std::string LoadTypeName(uint8_t kind) {
    const uint8_t t = Lumo3Layout::LoadType(kind);
    return t <= Lumo3Layout::kMaxLoadType ? kLoadTypeNames[t] : std::to_string(t);
}

// Every entry of a package as the game's library reports it.
struct PackageEntry {
    int32_t id = 0;
    uint8_t kind = 0;
    std::string name;
};

// The library's operations, fetched once through its one entry point.
struct Library {
    template <class F>
    static F Get(LumoNative::FuncIndex index) {
        // The cast checks nothing: the function type and the index given together have to belong
        // to the same operation, or the call goes wrong at run time.
        return reinterpret_cast<F>(LumoNative::getPkgFunction(static_cast<int32_t>(index)));
    }
    LumoNative::OpenPkgFn openPkg = Get<LumoNative::OpenPkgFn>(LumoNative::FuncIndex::openPkg);
    LumoNative::ClosePkgFn closePkg = Get<LumoNative::ClosePkgFn>(LumoNative::FuncIndex::closePkg);
    LumoNative::GetAllFileInfoFn getAllFileInfo = Get<LumoNative::GetAllFileInfoFn>(LumoNative::FuncIndex::getAllFileInfo);
    LumoNative::GetFileContentFn getFileContent = Get<LumoNative::GetFileContentFn>(LumoNative::FuncIndex::getFileContent);
    LumoNative::GetFileSizeFn getFileSize = Get<LumoNative::GetFileSizeFn>(LumoNative::FuncIndex::getFileSize);
    LumoNative::GetRawFileInfoFn getRawFileInfo = Get<LumoNative::GetRawFileInfoFn>(LumoNative::FuncIndex::getRawFileInfo);
    LumoNative::DestroyBufferFn destroyBuffer = Get<LumoNative::DestroyBufferFn>(LumoNative::FuncIndex::destroyBuffer);
};

// The table is built on the first call and shared from then on, so commands that open no package
// never ask for it.
const Library& Lib() {
    static const Library lib;
    return lib;
}

// An open package; closed when it goes out of scope.
class OpenPackage {
public:
    // A package that cannot be opened leaves a null handle and throws nothing. Callers test
    // handle() before they use the other methods.
    explicit OpenPackage(const std::string& path) : mHandle(Lib().openPkg(path.c_str(), nullptr)) {}
    ~OpenPackage() {
        if (mHandle) Lib().closePkg(mHandle);
    }
    // A copy would hold the same handle and close it a second time.
    OpenPackage(const OpenPackage&) = delete;
    OpenPackage& operator=(const OpenPackage&) = delete;

    void* handle() const { return mHandle; }

    // Copies the library's entry table into entries and returns false if there is none. The table
    // starts with a 32-bit count. Each record then has a 32-bit id, a kind byte, a name length
    // byte and the name without a terminator.
    bool Entries(std::vector<PackageEntry>& entries) const {
        entries.clear();
        uint8_t* info = Lib().getAllFileInfo(mHandle);
        if (!info) return false;
        const uint32_t count = Lumo3Layout::GetU32(info);
        const uint8_t* r = info + 4;
        for (uint32_t i = 0; i < count; ++i) {
            PackageEntry e;
            e.id = static_cast<int32_t>(Lumo3Layout::GetU32(r));
            e.kind = r[4];
            e.name.assign(reinterpret_cast<const char*>(r + 6), r[5]);
            // Records vary in length: one with the name "logo" takes 6 + 4 = 10 bytes.
            r += 6 + r[5];
            entries.push_back(std::move(e));
        }
        // The names have been copied by now; the buffer belongs to the library and goes back to
        // it.
        Lib().destroyBuffer(info);
        return true;
    }

    // Replaces bytes with the entry's content. A negative size is the library's sign of failure,
    // and then bytes keeps what it had. After a success the library's buffer is given back once it
    // is copied.
    bool Read(int32_t id, std::vector<uint8_t>& bytes) const {
        uint8_t* data = nullptr;
        const int32_t size = Lib().getFileContent(mHandle, id, &data);
        if (size < 0) return false;
        bytes.assign(data, data + size);
        Lib().destroyBuffer(data);
        return true;
    }

private:
    void* mHandle;
};

bool ReadText(const std::string& path, std::string& text, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!host::FileIo::ReadFile(path, kMaxKeyFileSize, bytes, error)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// A kind or load type given by name or number.
std::optional<uint8_t> ParseEnum(const nlohmann::json& value, const char* const* names, uint8_t last) {
    // Negative numbers and fractions are not unsigned in the JSON library and fall through to
    // nullopt, as does a number above last. Names must match exactly, including case.
    if (value.is_number_unsigned() && value.get<uint64_t>() <= last) return static_cast<uint8_t>(value.get<uint64_t>());
    if (value.is_string()) {
        for (uint8_t i = 0; i <= last; ++i) {
            if (value.get<std::string>() == names[i]) return i;
        }
    }
    return std::nullopt;
}

// What a manifest says about an extension or a single file. An empty member leaves the value as it
// was, so a rule may set the load type alone.
struct Rule {
    std::optional<uint8_t> fileType;
    std::optional<uint8_t> loadType;
    std::optional<std::string> name;
};

// Reads one rule. Unknown members are errors, so that a misspelt "kind" is reported instead of
// silently packing with the default. On false, error says why and the rule may be half filled.
bool ParseRule(const nlohmann::json& j, bool allowName, Rule& rule, std::string& error) {
    if (!j.is_object()) {
        error = "an entry of the manifest is not an object";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        if (key == "kind") {
            rule.fileType = ParseEnum(value, kFileTypeNames, Lumo3Layout::kFileTexture2D);
            if (!rule.fileType) {
                error = "unknown kind " + value.dump();
                return false;
            }
        } else if (key == "load") {
            rule.loadType = ParseEnum(value, kLoadTypeNames, Lumo3Layout::kMaxLoadType);
            if (!rule.loadType) {
                error = "unknown load type " + value.dump();
                return false;
            }
        } else if (key == "name" && allowName && value.is_string()) {
            // Allowed for single files only: a name given to an extension would be the same for
            // all files that have it. In an extension's rule the member ends in the error below.
            rule.name = value.get<std::string>();
        } else {
            error = "unknown manifest member \"" + key + "\"";
            return false;
        }
    }
    return true;
}

struct Manifest {
    std::map<std::string, Rule> extensions;  // lower-case, with the dot
    std::map<std::string, Rule> files;       // path relative to the folder, "/" separators
};

// A folder without a manifest is fine and gives empty rules. On an error the message names the
// item, and the manifest may hold the rules read so far.
bool LoadManifest(const fs::path& folder, Manifest& manifest, std::string& error) {
    const fs::path path = folder / kManifestName;
    if (!fs::exists(path)) return true;
    std::vector<uint8_t> bytes;
    if (!host::FileIo::ReadFile(path.string(), 16u << 20, bytes, error)) return false;
    // The last argument turns exceptions off; broken JSON comes back as a discarded value, which
    // is tested next.
    const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = std::string(kManifestName) + " is not a JSON object";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        const bool isExtensions = key == "extensions";
        if (!isExtensions && key != "files") {
            error = std::string(kManifestName) + ": unknown member \"" + key + "\"";
            return false;
        }
        if (!value.is_object()) {
            error = std::string(kManifestName) + ": \"" + key + "\" is not an object";
            return false;
        }
        for (const auto& [item, ruleJson] : value.items()) {
            Rule rule;
            // Only rules under "files" may set a name, hence the negated flag.
            if (!ParseRule(ruleJson, !isExtensions, rule, error)) {
                error = std::string(kManifestName) + " \"" + item + "\": " + error;
                return false;
            }
            if (isExtensions) {
                // "tex", ".tex" and ".TEX" all end as ".tex", the form in which Pack looks them
                // up. An empty key stays empty and matches files without an extension.
                manifest.extensions[FoldCase(item.empty() || item[0] == '.' ? item : "." + item)] = rule;
            } else {
                // Kept as written, so a file's key must match its relative path exactly, including
                // case.
                manifest.files[item] = rule;
            }
        }
    }
    return true;
}

// Expects the extension folded and with its dot, as Pack prepares it.
uint8_t BuiltInFileType(const std::string& extension) {
    if (extension == ".ab" || extension == ".bundle") return Lumo3Layout::kFileAssetBundle;
    if (extension == ".tex") return Lumo3Layout::kFileTexture2D;
    return Lumo3Layout::kFileRaw;
}

// True if a folder or the file itself starts with a dot, as in ".git/config". The path has to be
// relative, or a dot folder above the packed one would hide everything.
bool IsHidden(const fs::path& relative) {
    for (const fs::path& part : relative) {
        const std::string s = part.string();
        if (!s.empty() && s[0] == '.') return true;
    }
    return false;
}

// One file on its way into a package. It owns the bytes that the writer's entries point to.
struct PackItem {
    std::string name;
    uint8_t kind = 0;
    std::vector<uint8_t> bytes;
};

}  // namespace

int Lumo3Tool::Run(int argc, char** argv) {
    // Engine messages go to stderr, and only errors and exceptions: warnings and plain logs are
    // dropped, so they do not mix with a command's results.
    engine::Debug::SetSink([](engine::LogType type, std::string_view text) {
        if (type == engine::LogType::Error || type == engine::LogType::Exception) {
            std::cerr << "lumo3: " << text << "\n";
        }
    });
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    // The check of argc above makes argv + 2 a valid start; without arguments the range is empty.
    const std::vector<std::string> args(argv + 2, argv + argc);
    // Commands report expected failures themselves. What still throws, such as the directory
    // iterators on an unreadable folder, becomes a message and kFailed here.
    try {
        if (command == "pack") return Pack(args);
        if (command == "list") return List(args);
        if (command == "extract") return Extract(args);
        if (command == "patch") return Patch(args);
        if (command == "bundle") return Bundle(args);
        if (command == "sign") return Sign(args);
        if (command == "verify") return Verify(args);
        if (command == "keygen") return Keygen(args);
        if (command == "help" || command == "--help" || command == "-h") {
            // Help that was asked for is a result: it goes to stdout with kOk, unlike the usage
            // text after a mistake.
            std::cout << kUsageText;
            return kOk;
        }
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return Usage("unknown command " + command);
}

// Collects the folder's files, gives each a name and a kind, and writes them in name order.
// Nothing is written until all files have been read and all manifest entries matched, so a mistake
// leaves an existing output as it was.
int Lumo3Tool::Pack(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage("pack takes a folder and an output file");
    const fs::path folder = args[0];
    if (!fs::is_directory(folder)) return Fail("not a folder: " + args[0]);
    Manifest manifest;
    std::string error;
    if (!LoadManifest(folder, manifest, error)) return Fail(error);

    std::vector<PackItem> items;
    std::unordered_map<std::string, std::string> claimed;  // folded name -> file that took it
    std::map<std::string, bool> manifestUsed;
    // Each listed file starts as unused and is ticked off when the loop meets it, so that a stale
    // or misspelt path can be reported.
    for (const auto& [file, rule] : manifest.files) manifestUsed[file] = false;
    std::vector<fs::path> files;
    for (const fs::directory_entry& de : fs::recursive_directory_iterator(folder)) {
        if (de.is_regular_file()) files.push_back(de.path());
    }
    // The iterator promises no order. Sorting makes the first error, and which file counts as the
    // first owner of a name, the same on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        const fs::path relative = path.lexically_relative(folder);
        const std::string rel = relative.generic_string();
        if (rel == kManifestName || IsHidden(relative)) continue;
        const std::string extension = FoldCase(relative.extension().string());
        // Only the last extension goes: "ui/logo.tex" becomes "ui/logo" and "a.b.tex" becomes
        // "a.b".
        std::string name = (relative.parent_path() / relative.stem()).generic_string();
        uint8_t fileType = BuiltInFileType(extension);
        uint8_t loadType = 0;
        // The order is the precedence: the built-in type first, then the extension's rule, then
        // the file's own, each replacing only what it sets. If ".tex" sets load Common and the
        // file sets Model, Model wins.
        for (const Rule* rule : {manifest.extensions.count(extension) ? &manifest.extensions[extension] : nullptr,
                                 manifest.files.count(rel) ? &manifest.files[rel] : nullptr}) {
            if (!rule) continue;
            if (rule->fileType) fileType = *rule->fileType;
            if (rule->loadType) loadType = *rule->loadType;
            if (rule->name) name = *rule->name;
        }
        if (manifest.files.count(rel)) manifestUsed[rel] = true;
        // Holds for names from the manifest as well as for those from paths. Extract checks names
        // again before it uses them as paths.
        if (!Lumo3Layout::IsValidName(name) || !host::PathCheck::IsSafeRelative(name)) {
            return Fail("bad entry name \"" + name + "\" for " + rel +
                        " (1 to 255 bytes of UTF-8, relative, no \"..\", backslash or NUL)");
        }
        // "ui/logo.tex" and "UI/Logo.ab" both claim "ui/logo". Names are looked up without regard
        // to case, so only one of the two could be found.
        const auto [it, fresh] = claimed.emplace(FoldCase(name), rel);
        if (!fresh) return Fail("entry name " + name + " taken by both " + it->second + " and " + rel);
        PackItem item;
        item.name = name;
        item.kind = Lumo3Layout::MakeKind(fileType, loadType);
        if (!host::FileIo::ReadFile(path.string(), Lumo3Layout::kMaxPackageSize, item.bytes, error)) return Fail(error);
        // Caught while packing, where the source file can still be named. Only the length is
        // tested, not the header's content.
        if (fileType == Lumo3Layout::kFileTexture2D && item.bytes.size() < 8) {
            return Fail("raw texture " + rel + " is shorter than its 8-byte header");
        }
        items.push_back(std::move(item));
    }
    // Files that were skipped count as missing too, so a rule for a hidden file ends here.
    for (const auto& [file, used] : manifestUsed) {
        if (!used) return Fail(std::string(kManifestName) + " names a file the folder lacks: " + file);
    }
    // The ids follow the name order, so the same names give the same ids whatever order the disk
    // returned. Adding a file shifts the ids of those sorted after it.
    std::sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) { return a.name < b.name; });
    std::vector<host::Lumo3Writer::Entry> entries(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        entries[i].id = static_cast<int32_t>(i);
        entries[i].kind = items[i].kind;
        entries[i].name = items[i].name;
        entries[i].size = static_cast<uint32_t>(items[i].bytes.size());
        // Only a pointer: items must stay alive and unchanged until Write has returned.
        entries[i].data = items[i].bytes.data();
    }
    if (!host::Lumo3Writer::Write(args[1], entries, error)) return Fail(error);
    std::cout << "packed " << entries.size() << " entries into " << args[1] << "\n";
    return kOk;
}

// Prints one line per entry with tabs between the columns. The name comes last, so spaces in it do
// no harm to a script that splits the line.
int Lumo3Tool::List(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage("list takes one package");
    OpenPackage pkg(args[0]);
    std::vector<PackageEntry> entries;
    // The handle is tested first, as Entries would hand a null one to the library.
    if (!pkg.handle() || !pkg.Entries(entries)) return Fail("cannot read package " + args[0]);
    for (const PackageEntry& e : entries) {
        std::cout << e.id << '\t' << FileTypeName(e.kind) << '\t' << LoadTypeName(e.kind) << '\t'
                  << Lib().getRawFileInfo(pkg.handle(), e.id) << '\t' << Lib().getFileSize(pkg.handle(), e.id)
                  << '\t' << e.name << '\n';
    }
    return kOk;
}

// Writes the chosen entries under the output folder, each at its name as a relative path. Packing
// dropped the extension from default names, so the written files have none unless the entry's name
// includes it.
int Lumo3Tool::Extract(const std::vector<std::string>& args) {
    if (args.size() < 2) return Usage("extract takes a package, an output folder and entry names");
    OpenPackage pkg(args[0]);
    std::vector<PackageEntry> entries;
    if (!pkg.handle() || !pkg.Entries(entries)) return Fail("cannot read package " + args[0]);

    std::vector<const PackageEntry*> chosen;
    // Without names all entries are taken; otherwise they are taken in the order of the arguments.
    if (args.size() == 2) {
        for (const PackageEntry& e : entries) chosen.push_back(&e);
    } else {
        for (size_t i = 2; i < args.size(); ++i) {
            // An exact match goes first, so that of two names differing only in case each can
            // still be asked for. Only then is case ignored.
            auto found = std::find_if(entries.begin(), entries.end(),
                                      [&](const PackageEntry& e) { return e.name == args[i]; });
            if (found == entries.end()) {
                found = std::find_if(entries.begin(), entries.end(), [&](const PackageEntry& e) {
                    return engine::AssetPath::EqualsIgnoreCase(e.name, args[i]);
                });
            }
            if (found == entries.end()) return Fail("no entry " + args[i] + " in " + args[0]);
            // Points into entries, which must not change from here on.
            chosen.push_back(&*found);
        }
    }
    // Every name is checked before anything is written: a package is outside input.
    std::vector<std::string> targets;
    for (const PackageEntry* e : chosen) {
        std::string target;
        if (!host::PathCheck::Join(args[1], e->name, target)) {
            return Fail("refused unsafe entry name \"" + e->name + "\" (absolute, \"..\", backslash or NUL)");
        }
        targets.push_back(std::move(target));
    }
    std::string error;
    for (size_t i = 0; i < chosen.size(); ++i) {
        std::vector<uint8_t> bytes;
        if (!pkg.Read(chosen[i]->id, bytes)) return Fail("cannot read entry " + chosen[i]->name);
        // Names may contain folders, and the write needs its parent folder to exist.
        fs::create_directories(fs::path(targets[i]).parent_path());
        if (!host::FileIo::WriteAtomic(targets[i], bytes, error)) return Fail(error);
    }
    std::cout << "extracted " << chosen.size() << " entries into " << args[1] << "\n";
    return kOk;
}

// Compares two packages by folded name and writes the steps between them. With old entries a and B
// and new ones b and c, a is removed, B is replaced if its bytes or kind differ, and c is added.
int Lumo3Tool::Patch(const std::vector<std::string>& args) {
    if (args.size() != 3) return Usage("patch takes the old package, the new package and the patch to write");
    OpenPackage oldPkg(args[0]);
    OpenPackage newPkg(args[1]);
    std::vector<PackageEntry> oldEntries, newEntries;
    if (!oldPkg.handle() || !oldPkg.Entries(oldEntries)) return Fail("cannot read package " + args[0]);
    if (!newPkg.handle() || !newPkg.Entries(newEntries)) return Fail("cannot read package " + args[1]);

    // Names compare as the catalogue compares them: of entries whose names differ only
    // in case, the first is the one it finds, and the patch is made between those.
    std::unordered_map<std::string, const PackageEntry*> oldByName, newByName;
    // emplace keeps the entry that came first and ignores later ones with the same folded name,
    // which gives the lookup described above.
    for (const PackageEntry& e : oldEntries) oldByName.emplace(FoldCase(e.name), &e);
    for (const PackageEntry& e : newEntries) {
        const auto [first, added] = newByName.emplace(FoldCase(e.name), &e);
        if (!added) {
            std::cerr << "lumo3: " << args[1] << ": entry " << e.name << " is hidden by " << first->second->name
                      << ", left out of the patch\n";
        }
    }

    std::vector<std::unique_ptr<std::vector<uint8_t>>> storage;
    std::vector<host::Lumo3PatchOp> removes, replaces, adds;
    for (const PackageEntry& e : oldEntries) {
        // A remove of the name takes the hidden entries with it.
        if (oldByName.at(FoldCase(e.name)) != &e) continue;
        if (!newByName.count(FoldCase(e.name))) {
            host::Lumo3PatchOp op;
            op.type = host::Lumo3PatchOp::Type::Remove;
            op.name = e.name;
            // Names come from the packages and will be used by whoever applies the patch, so a bad
            // one stops the command before anything is written.
            if (!host::PathCheck::IsSafeRelative(op.name)) return Fail("refused unsafe entry name \"" + op.name + "\"");
            removes.push_back(std::move(op));
        }
    }
    for (const PackageEntry& e : newEntries) {
        if (newByName.at(FoldCase(e.name)) != &e) continue;
        auto bytes = std::make_unique<std::vector<uint8_t>>();
        if (!newPkg.Read(e.id, *bytes)) return Fail("cannot read entry " + e.name + " of " + args[1]);
        host::Lumo3PatchOp op;
        op.name = e.name;
        op.kind = e.kind;
        const auto old = oldByName.find(FoldCase(e.name));
        if (old == oldByName.end()) {
            op.type = host::Lumo3PatchOp::Type::Add;
        } else {
            std::vector<uint8_t> before;
            if (!oldPkg.Read(old->second->id, before)) return Fail("cannot read entry " + e.name + " of " + args[0]);
            // Unchanged entries add nothing to the patch. Only a difference in the spelling's case
            // is no change either; a new kind with the same bytes is one.
            if (before == *bytes && old->second->kind == e.kind) continue;
            op.type = host::Lumo3PatchOp::Type::Replace;
            // The patch names the entry as the package to patch spells it.
            op.name = old->second->name;
        }
        if (!host::PathCheck::IsSafeRelative(op.name)) return Fail("refused unsafe entry name \"" + op.name + "\"");
        op.data = *bytes;
        // Keeps the bytes until the method returns. Through the pointers each vector stays at its
        // address while storage grows.
        storage.push_back(std::move(bytes));
        (op.type == host::Lumo3PatchOp::Type::Add ? adds : replaces).push_back(std::move(op));
    }
    std::vector<host::Lumo3PatchOp> ops;
    // Gives the patch a fixed order: removes first, then replaces, then adds.
    for (auto* list : {&removes, &replaces, &adds}) {
        for (auto& op : *list) ops.push_back(std::move(op));
    }
    const std::vector<uint8_t> patch = host::Lumo3Patch::Encode(ops);
    std::string error;
    if (!host::FileIo::WriteAtomic(args[2], patch, error)) return Fail(error);
    // The operations were moved out of the three lists, but the lists keep their lengths, so the
    // counts still hold.
    std::cout << "patch " << args[2] << ": " << adds.size() << " added, " << replaces.size() << " replaced, "
              << removes.size() << " removed\n";
    return kOk;
}

// Signs with the key from a PEM file and leaves the file itself as it is; the signature goes into
// a file next to it.
int Lumo3Tool::Sign(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage("sign takes a file and a private key");
    std::string pem, error;
    if (!ReadText(args[1], pem, error)) return Fail(error);
    if (!host::Ed25519::SignFile(args[0], pem, &error)) return Fail(error);
    std::cout << "signed " << args[0] << " into " << host::Ed25519::SignaturePath(args[0]) << "\n";
    return kOk;
}

int Lumo3Tool::Verify(const std::vector<std::string>& args) {
    if (args.size() != 2 && args.size() != 3) return Usage("verify takes a file, a public key and maybe a signature");
    std::string pem, error;
    if (!ReadText(args[1], pem, error)) return Fail(error);
    if (!host::Ed25519::VerifyFile(args[0], pem, &error, args.size() == 3 ? args[2] : std::string())) {
        return Fail("signature check of " + args[0] + " failed: " + error);
    }
    std::cout << "signature of " << args[0] << " verified\n";
    return kOk;
}

int Lumo3Tool::Keygen(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage("keygen takes the private and the public key file");
    // Both paths are looked at before a key is made, so an existing file stops the command with
    // neither of the two written.
    for (const std::string& path : args) {
        if (fs::exists(path)) return Fail("will not overwrite " + path);
    }
    std::string privatePem, publicPem, error;
    if (!host::Ed25519::GenerateKeyPair(privatePem, publicPem, &error)) return Fail(error);
    // A view of the string without a copy; the string has to outlive the call that uses it.
    const auto bytes = [](const std::string& s) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    // The private key is written for its owner only, the public one readable by everyone. It goes
    // first, and if that fails the public key is not written.
    if (!host::FileIo::WriteAtomic(args[0], bytes(privatePem), error, 0600) ||
        !host::FileIo::WriteAtomic(args[1], bytes(publicPem), error, 0644)) {
        return Fail(error);
    }
    std::cout << "wrote " << args[0] << " and " << args[1] << "\n";
    return kOk;
}

// Turns a folder into an engine bundle and first decodes every file once to see that it loads. The
// bundle gets the files' own bytes; the decoded objects serve only as the check and are destroyed
// again.
int Lumo3Tool::Bundle(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string prefix = kDefaultBundlePrefix;
    std::string assets;
    // Options may stand before, between or after the two paths. An unknown option counts as a
    // path, so the test for exactly two paths turns it down when both are given as well.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--prefix") {
            if (i + 1 >= args.size()) return Usage("--prefix takes a path");
            prefix = args[++i];
        } else if (args[i] == "--assets") {
            if (i + 1 >= args.size()) return Usage("--assets takes a folder");
            assets = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) return Usage("bundle takes a folder and an output file");
    const fs::path folder = positional[0];
    if (!fs::is_directory(folder)) return Fail("not a folder: " + positional[0]);
    // "Assets/UI" becomes "Assets/UI/". An empty prefix stays empty, and the names are then the
    // bare relative paths.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    // Templates find the assets they name as the game's built-in resources: through the
    // default resolver, under this folder. Without it, nothing is found.
    if (!assets.empty()) {
        if (!fs::is_directory(assets)) return Fail("not a folder: " + assets);
        // Set for the whole process and needed before the first decode. The path is made absolute,
        // so it does not depend on the current folder later.
        engine::Application::set_resourcesPath(fs::absolute(assets).string());
    }

    struct Item {
        std::string name;
        engine::AssetKind kind;
        std::vector<uint8_t> bytes;
    };
    std::vector<fs::path> files;
    for (const fs::directory_entry& de : fs::recursive_directory_iterator(folder)) {
        if (de.is_regular_file()) files.push_back(de.path());
    }
    // Sorted so that the order in the bundle and the first failure reported do not depend on the
    // disk.
    std::sort(files.begin(), files.end());
    std::vector<Item> items;
    std::string error;
    for (const fs::path& path : files) {
        const fs::path relative = path.lexically_relative(folder);
        if (IsHidden(relative)) continue;
        Item item;
        // Unlike in a package, the extension stays in the name, and the kind is derived from it.
        item.name = prefix + relative.generic_string();
        item.kind = engine::AssetDecoder::KindForFile(item.name);
        if (!host::FileIo::ReadFile(path.string(), engine::AssetBundleLayout::kMaxBundleSize, item.bytes, error)) {
            return Fail(error);
        }
        items.push_back(std::move(item));
    }

    // Every asset must load as the game will load it; a material's texture is looked up
    // among the other files by asset path.
    std::unordered_map<std::string, const Item*> byName;
    // Holds pointers into items, so items must not grow after this. Of names that differ only in
    // case the first is the one found.
    for (const Item& item : items) byName.emplace(FoldCase(item.name), &item);
    // Owns, in effect, all that is decoded here, from the resolver and from the loop, so that one
    // pass can destroy it.
    std::vector<engine::Object*> made;
    // References of references too (an override names a controller, which names clips),
    // one object per name and never in a cycle, as the game's bundles load them.
    std::unordered_map<std::string, engine::Object*> decoded;
    // Names whose decoding has begun but not ended; meeting one again means that the references
    // form a circle.
    std::unordered_set<std::string> decoding;
    engine::AssetDecoder::Resolver resolve;
    // Captures itself by reference, because Decode passes it on to the assets that an asset names.
    // It returns null for an unknown name or for a kind that does not fit the wanted type.
    resolve = [&](std::string_view name, const engine::Type& type) -> engine::Object* {
        const std::string key = FoldCase(name);
        const auto it = byName.find(key);
        if (it == byName.end() || !engine::AssetDecoder::TypeOf(it->second->kind).IsAssignableTo(type)) return nullptr;
        // A failed decode is remembered as null too, so it is not tried again for each asset that
        // names it.
        if (const auto done = decoded.find(key); done != decoded.end()) return done->second;
        // If A names B and B names A, decoding A asks for B, B asks for A, and that A asks for B
        // once more. B is still in progress, gets null, and the recursion ends.
        if (!decoding.insert(key).second) return nullptr;
        // The reason can be dropped here: the referenced file is also an item of its own, and the
        // loop below decodes it and keeps its reason.
        std::string ignored;
        engine::Object* obj = engine::AssetDecoder::Decode(it->second->kind, it->second->name, it->second->bytes,
                                                           resolve, ignored);
        decoding.erase(key);
        decoded.emplace(key, obj);
        if (obj) made.push_back(obj);
        return obj;
    };
    std::string failure;
    for (const Item& item : items) {
        std::string why;
        // Decoded directly even if the resolver has already made it for another asset, since only
        // this call gives the reason of a failure.
        engine::Object* obj = engine::AssetDecoder::Decode(item.kind, item.name, item.bytes, resolve, why);
        if (obj) made.push_back(obj);
        // The loop goes on after a failure, but only the first one, in path order, is reported.
        if (!obj && failure.empty()) failure = item.name + ": " + why;
    }
    // Comes before the return below, so the objects are destroyed on failure as well.
    for (engine::Object* obj : made) engine::Object::DestroyImmediate(obj);
    if (!failure.empty()) return Fail("cannot bundle " + failure);

    std::vector<engine::AssetBundleLayout::Source> sources;
    // Takes the items in their sorted order; items has to live until Encode has built the bundle.
    for (const Item& item : items) sources.push_back({item.kind, item.name, item.bytes});
    std::vector<uint8_t> bundle;
    if (!engine::AssetBundleLayout::Encode(sources, bundle, error)) return Fail(error);
    if (!host::FileIo::WriteAtomic(positional[1], bundle, error)) return Fail(error);
    std::cout << "bundled " << items.size() << " assets into " << positional[1] << "\n";
    return kOk;
}
