/*
 * Ends the start-up load and reloads typed rows on request. LoadAll walks the index, lets
 * GetTableFile pick the tables and loads them one after another through a single context, between
 * LoadEnter and LoadLeave.
 */
#include "data/MBLoader.h"

#include "app/GameDefine.h"
#include "data/MBContext.h"
#include "data/MBLoadAssistor.h"

namespace quillon {
namespace {

int Column(const Zuzud::Sheet::Table& table, std::string_view name) {
    const auto* fields = table.Fields[name];
    return fields && !fields->empty() ? fields->front().Index : -1;
}

}  // namespace

void MBLoader::PostLoad() {
    // Set before OnGameStart, so a load begun from there already finds the flag on.
    mIsForceDoReload = true;
    GameDefine::OnGameStart();
}

void MBLoader::LoadAll() {
    MBContext::LoadEnter();
    Zuzud::Sheet::Table index;
    if (index.LoadJson(MBLoadAssistor::kIndexUri, "mb/")) {
        const int use = Column(index, "use");
        const int file = Column(index, "file");
        MBContext context;
        for (const Zuzud::Sheet::Line& line : index.Lines) {
            const std::optional<std::string> name = GetTableFile(line, use, file);
            if (!name) continue;
            if (context.Init(*name)) context.Load();
            // The rows are read; the table's text and cells go at once.
            if (context.table) context.table->Dispose();
        }
    }
    // Also reached when the index fails to load, so LoadEnter is matched.
    MBContext::LoadLeave();
}

// A use cell of "u" gives none; "uc" or "x" gives the file cell, which can itself be none.
std::optional<std::string> MBLoader::GetTableFile(const Zuzud::Sheet::Line& line, int fieldUse, int fieldFile) {
    const std::optional<std::string>& use = line[fieldUse];
    if (!use || use->find_first_of("cx") == std::string::npos) return std::nullopt;
    return line[fieldFile];
}

}  // namespace quillon
