// Typed rows of one data table in the order of its data file, found by binary
// search on the id. Until the data-table loader lands, rows are set directly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

template <class T>
class MBDefineInt {
public:
    // The row whose id equals `id`, or null when missing or the table is not loaded.
    static const T* Find(int32_t id) {
        const auto& view = ById();
        auto it = std::lower_bound(view.begin(), view.end(), id, [](const T* row, int32_t v) { return row->id < v; });
        return it != view.end() && (*it)->id == id ? *it : nullptr;
    }
    static void SetRows(std::vector<T> rows) {
        Rows() = std::move(rows);
        auto& view = ById();
        view.clear();
        for (const T& r : Rows()) view.push_back(&r);
        std::stable_sort(view.begin(), view.end(), [](const T* a, const T* b) { return a->id < b->id; });
    }
    static void Clear() { SetRows({}); }
    static const std::vector<T>& All() { return Rows(); }

private:
    static std::vector<T>& Rows() {
        static std::vector<T> rows;
        return rows;
    }
    static std::vector<const T*>& ById() {
        static std::vector<const T*> view;
        return view;
    }
};

// A row of the define table: a numbered constant held as text.
struct mb_data_define {
    int32_t id = 0;
    std::string value;
};

}  // namespace quillon
