// The sample's object templates for tests and fuzz targets, read from the source tree as
// the build bundles them: the folder samples/demo/templates (found through
// QUILLON_SOURCE_DIR, or another folder given), the component classes registered as the
// executable registers them, the templates and their companions (animator controllers,
// materials, textures) copied into a resources folder so that spawns by logical name
// find them through the catalogue's fallback to built-in resources, and each template
// made straight from its file. Plain C++, without GoogleTest.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ObjectTemplate;
}

namespace testsupport {

class SampleTemplates {
public:
    // The sample's templates; registers the component classes.
    SampleTemplates();
    // The templates of `folder`, laid out as the sample's are.
    explicit SampleTemplates(std::filesystem::path folder);

    // The source tree's samples/demo/templates.
    static std::filesystem::path SampleFolder();
    // The toolkit's, the UI framework's, the scroll and the board's and puzzle's classes.
    static void RegisterClasses();

    const std::filesystem::path& folder() const { return mFolder; }
    // The logical name of every template (its path under the folder without extension), sorted.
    std::vector<std::string> TemplateNames() const;
    // Copies every template and companion under `resources`, at its path under the folder;
    // false, with `error` set, when one cannot be copied.
    bool CopyTo(const std::filesystem::path& resources, std::string& error) const;
    // <folder>/<name>.prefab as a template named `name`, its asset references found as the
    // installed resolver finds them; null (engine log) when there is none or it does not load.
    engine::ObjectTemplate* Template(std::string_view name) const;

private:
    // Every template and companion under the folder, sorted.
    std::vector<std::filesystem::path> Files() const;

    std::filesystem::path mFolder;
};

}  // namespace testsupport
