// The base of every typed row and the interface of a row view, as the typed-row runtime
// sees them: it fills a view at start (`Reset`, `Add`) and updates it on a reload
// (`AddCount`, `Update`) without knowing the row class.
#pragma once

#include <cstdint>
#include <memory>

namespace quillon {

struct MBLine {
    int32_t id = 0;

    MBLine() = default;
    MBLine(const MBLine&) = default;
    MBLine(MBLine&&) = default;
    MBLine& operator=(const MBLine&) = default;
    MBLine& operator=(MBLine&&) = default;
    virtual ~MBLine() = default;
};

class MBTable {
public:
    virtual ~MBTable() = default;
    // Stores the row after the stored ones; a row the view cannot take is logged and dropped.
    virtual void Add(std::unique_ptr<MBLine> item) = 0;
    // Drops every row: new storage for exactly `count` rows, none stored.
    virtual void Reset(int count) = 0;
    // Room for `count` more rows.
    virtual void AddCount(int count) = 0;
    virtual int Count() const = 0;
    // The row of that id, or null.
    virtual MBLine* operator[](int id) const = 0;
    // A reloaded row: a stored row of its id takes its values and stays the same object;
    // a new id goes in at its place in id order, so that the search still finds it.
    virtual void Update(std::unique_ptr<MBLine> item) = 0;
};

}  // namespace quillon
