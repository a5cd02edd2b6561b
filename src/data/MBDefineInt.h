// Base of every typed row class T (T derives from MBDefineInt<T>): one process-wide row
// view per class, filled by the data-table loader, and the lookups game code uses.
#pragma once

#include <cstdint>

#include "data/MBTable.h"
#include "data/MBViewInt.h"

namespace quillon {

template <class T>
class MBDefineInt : public MBLine {
public:
    static MBViewInt<T>& GetView() {
        static MBViewInt<T> view;
        return view;
    }
    // The row whose id is `id`, or null when missing or the table is not loaded.
    static T* Find(int32_t id) { return GetView().Find(id); }
    // The row at `idx` in file order, or null outside 0 .. Count() - 1.
    static T* Get(int idx) { return GetView().Get(idx); }
    static int Count() { return GetView().Count(); }
};

}  // namespace quillon
