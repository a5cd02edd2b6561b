/*
 * Finds the sample's template files and either copies them to a resources folder or loads one
 * directly. Listing and copying share one sorted walk of the folder, so they agree on what belongs
 * to the sample. Loading by name skips that walk and opens the file itself. The component classes
 * are registered on construction, ahead of any load through the object.
 */
#include "support/SampleTemplates.h"
#include "support/SourceTree.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/AssetPath.h"
#include "engine/Debug.h"
#include "engine/ObjectTemplate.h"
#include "puzzle/loop/PuzzleClasses.h"
#include "support/SourceTree.h"
#include "toolkit/Toolkit.h"
#include "ui/OrlUI2DParent.h"
#include "ui/ScrollClasses.h"

namespace testsupport {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemplateExtension = ".prefab";
// The files templates name by asset reference, bundled beside them.
constexpr std::string_view kCompanionExtensions[] = {".controller", ".mat", ".tex"};

bool IsSampleFile(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == kTemplateExtension ||
           std::find(std::begin(kCompanionExtensions), std::end(kCompanionExtensions), extension) !=
               std::end(kCompanionExtensions);
}

}  // namespace

SampleTemplates::SampleTemplates() : SampleTemplates(SampleFolder()) {}

// The default constructor passes through here too, so registration happens whichever folder is
// used.
SampleTemplates::SampleTemplates(fs::path folder) : mFolder(std::move(folder)) { RegisterClasses(); }

fs::path SampleTemplates::SampleFolder() { return SourceDir() / "samples" / "demo" / "templates"; }

void SampleTemplates::RegisterClasses() {
    toolkit::Toolkit::RegisterClasses();
    quillon::OrlUI2DParent::RegisterClasses();
    quillon::ScrollClasses::Register();
    quillon::PuzzleClasses::Register();
}

std::vector<fs::path> SampleTemplates::Files() const {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code forms keep a missing folder from throwing: the walk ends at once and the list
    // is empty.
    for (fs::recursive_directory_iterator it(mFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && IsSampleFile(it->path())) files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting makes the result the same on every machine.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> SampleTemplates::TemplateNames() const {
    std::vector<std::string> names;
    for (const fs::path& file : Files()) {
        if (file.extension() != kTemplateExtension) continue;
        const fs::path relative = file.lexically_relative(mFolder);
        // "addons/briskos/PuzzleScreen.prefab" becomes "addons/briskos/PuzzleScreen", with forward
        // slashes on any platform.
        names.push_back((relative.parent_path() / relative.stem()).generic_string());
    }
    return names;
}

// Stops at the first failure and leaves the files copied so far. A folder without sample files
// counts as success.
bool SampleTemplates::CopyTo(const fs::path& resources, std::string& error) const {
    for (const fs::path& file : Files()) {
        const fs::path target = resources / file.lexically_relative(mFolder);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        // Skipped when the folder could not be made, so `ec` still holds that error for the check
        // below. Overwriting allows copying into the same folder again.
        if (!ec) fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy " + file.string() + " to " + target.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

engine::ObjectTemplate* SampleTemplates::Template(std::string_view name) const {
    // Checked before the join, because an absolute name would replace `mFolder` altogether.
    if (!engine::AssetPath::IsSafeRelative(name)) {
        engine::Debug::LogError("SampleTemplates: refused template name \"" + std::string(name) + "\"");
        return nullptr;
    }
    // The extension is appended, not replaced, so a name with a dot keeps it: "a.b" opens
    // "a.b.prefab".
    const fs::path file = mFolder / (std::string(name) + std::string(kTemplateExtension));
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Debug::LogError("SampleTemplates: no template " + file.string());
        return nullptr;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return engine::ObjectTemplate::CreateFromJson(name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace testsupport
