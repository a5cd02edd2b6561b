// The start-up load of every data table, as one frame-stepped routine on the root object.
// It reads the table index, keeps asynchronous reads of the tables' files posted for a
// window ahead of the table being converted (at most 9 descriptions read per posting, at
// most 40 tables ahead), and converts each table as soon as its files are in: into typed
// rows, into packed script columns handed to the scripts as `_PreloadMB[name]`, or both.
// It yields only while a read is pending; once a script has asked whether the load is
// done (`LoadCheck`), every waiting frame also performs one read on the main thread.
// At the end the post-load step runs. Main thread only; the reads run on the loader
// threads.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/LuaToMB.h"
#include "data/RawConfig.h"
#include "engine/Routine.h"

namespace quillon {

class MBContext;
class RawAsset;
class Request;

class MBLoadAssistor {
public:
    static constexpr std::string_view kIndexUri = "mb/json/index_list";
    static constexpr std::string_view kRoutineName = "MBLoadAssistor.LoadAll";
    static constexpr std::string_view kFilesRoutineName = "MBLoadVer.LoadFiles";
    static constexpr std::string_view kTimerName = "MBLoadVerify";
    // Descriptions read and posted per posting call, and tables read ahead of the one
    // being converted: the bound on finished reads waiting in memory.
    static constexpr int cPostAttempts = 9;
    static constexpr int cReadAhead = 40;

    // One table of the index, in load order.
    struct TableInfo {
        std::string name;  // the index's "file" cell
        std::string uri;   // "mb/json/" + name
        // Set once the table's reads are posted; none when the table is skipped.
        std::optional<Zuzud::Sheet::RawConfig> config;
        std::vector<Request*> filesReq;  // one read per data file, while reading
        std::vector<RawAsset*> files;    // the reads' contents, once in
        bool useLua = false;             // packed script columns
        bool useCS = false;              // typed rows
    };

    // The running load, or none (finished, or never started).
    static inline std::shared_ptr<MBLoadAssistor> mInstance;

    std::vector<TableInfo> mTableInfos;
    int mPostIndex = 0;  // the next table whose reads are posted
    int mLoadIndex = 0;  // the table being converted
    bool mIsWaiting = false;
    int mLuaPreloadMB = LUA_NOREF;
    std::unique_ptr<LuaToMB::Context> mLuaContext;
    bool mStarted = false;  // the routine has begun

    MBLoadAssistor();
    ~MBLoadAssistor();
    MBLoadAssistor(const MBLoadAssistor&) = delete;
    MBLoadAssistor& operator=(const MBLoadAssistor&) = delete;

    // Starts the start-up load, once per process: cleans the version folders and starts
    // the routine on the root object.
    static void Init();
    // True when no load is running; otherwise notes that a script waits, and false.
    static bool LoadCheck();
    // Forgets the load and its once-only flags (tests).
    static void Reset();

    // The description of a table, `fileUri` being "mb/json/" + its name; none, with a log
    // line, when it is missing, not a valid description or lists no files.
    static std::optional<Zuzud::Sheet::RawConfig> LoadTableConfig(std::string_view fileUri);

    // Reads the index into `mTableInfos`: each row whose "use" marks typed rows ('c'),
    // script columns ('u') or both ('x'); rows without a "file" or "use" cell are skipped.
    // False, with a log line, when the index cannot be read.
    bool LoadTableInfos();
    // Posts the reads of up to cPostAttempts more tables, never more than cReadAhead
    // ahead of the table being converted.
    void VerifyPost();

    // Deletes every sub-folder of `vers/` but the one of the current content version.
    // Links are removed, never followed; nothing happens without a current version.
    static void CleanVersionFolders();

private:
    static engine::Routine LoadAll(std::shared_ptr<MBLoadAssistor> self);
    engine::Routine LoadFiles();
    void Convert(TableInfo& info, MBContext& context);
    // Releases the table's reads and frees the contents already taken.
    static void DropFiles(TableInfo& info);

    // The script hand-over: the global `_PreloadMB` and the build context.
    void OpenPreload();
    void Preload(const TableInfo& info);
    void ClosePreload();
};

}  // namespace quillon
