// Array cells of typed rows, one parser per element type. During a load run each parser
// keeps a cache from cell content to the parsed array, so equal cells of every table in
// the run share one array; rows treat their arrays as read-only. `cacheSize` is the
// cache's initial capacity and its expected limit: past it the cache grows, and the end
// of the run logs the overflow.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/MBString.h"
#include "data/RawTable.h"
#include "data/RawTextComparer.h"

namespace quillon {

template <class T>
using MBArray = std::shared_ptr<const std::vector<T>>;
template <class T>
using MBMultiArray = std::shared_ptr<const std::vector<MBArray<T>>>;

class IParserArray {
public:
    virtual ~IParserArray() = default;
    // Starts a load run: a new, empty cache.
    virtual void Reset() = 0;
    // Ends a load run: logs an overflow and drops the cache.
    virtual void Clear() = 0;
};

template <class T>
class ParserArray : public IParserArray {
public:
    using Cache = std::unordered_map<Zuzud::Sheet::RawText, MBArray<T>, RawTextComparer, RawTextComparer>;

    ParserArray(std::string_view typeName, int size) : cacheSize(size), mTypeName(typeName) {}

    void Reset() override;
    void Clear() override;
    // One element from the `c` units at `p`.
    virtual T Parse(char16_t* p, int c) = 0;
    virtual std::shared_ptr<std::vector<T>> New(int len) { return std::make_shared<std::vector<T>>(static_cast<size_t>(len)); }

    std::optional<Cache> cache;  // only during a load run
    const int cacheSize;
    const MBArray<T> emptyArray = std::make_shared<const std::vector<T>>();
    const MBMultiArray<T> emptyMulti = std::make_shared<const std::vector<MBArray<T>>>();

private:
    std::string_view mTypeName;  // in the overflow log
};

// Writes the overflow line to the engine's error log.
void LogArrayCacheOverflow(std::string_view typeName, size_t count, int cacheSize);

template <class T>
void ParserArray<T>::Reset() {
    cache.reset();
    if (cacheSize != 0) cache.emplace().reserve(static_cast<size_t>(cacheSize));
}

template <class T>
void ParserArray<T>::Clear() {
    if (cache && cache->size() > static_cast<size_t>(cacheSize)) LogArrayCacheOverflow(mTypeName, cache->size(), cacheSize);
    cache.reset();
}

class ParserArray_Int32 final : public ParserArray<int32_t> {
public:
    ParserArray_Int32() : ParserArray("Int32", 12000) {}
    int32_t Parse(char16_t* p, int c) override;
};

class ParserArray_Single final : public ParserArray<float> {
public:
    ParserArray_Single() : ParserArray("Single", 200) {}
    float Parse(char16_t* p, int c) override;
};

class ParserArray_String final : public ParserArray<MBString> {
public:
    ParserArray_String() : ParserArray("String", 200) {}
    MBString Parse(char16_t* p, int c) override;
};

}  // namespace quillon
