// Holds a list taken from the shared list pool and gives it back when it goes, so every
// way out of a function returns it.
#pragma once

#include <utility>

#include "app/SharedList.h"

namespace quillon {

template <class T>
class PooledList {
public:
    PooledList() : mList(SharedList<T>::GetList()) {}
    ~PooledList() { SharedList<T>::PutList(mList); }
    PooledList(PooledList&& other) noexcept : mList(std::exchange(other.mList, nullptr)) {}
    PooledList& operator=(PooledList&&) = delete;
    PooledList(const PooledList&) = delete;

    SharedList<T>& operator*() const { return *mList; }
    SharedList<T>* operator->() const { return mList; }

private:
    SharedList<T>* mList;
};

}  // namespace quillon
