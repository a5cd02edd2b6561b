// Base of JSON-persisted records stored as "cfg/" + class name + ".db" under the
// persistent data folder. A record lists its fields once; reading overwrites the
// fields the file names, flushing writes them all (temp file, sync, rename).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillon {

class UJsonBaseC {
public:
    virtual ~UJsonBaseC() = default;
    void Read();
    void Flush();
    // While a guard is open, Read and Flush do nothing.
    void OpenGuard() { ++mGuards; }
    void CloseGuard() {
        if (mGuards > 0) --mGuards;
    }
    std::string FilePath() const;

protected:
    explicit UJsonBaseC(std::string className) : mClassName(std::move(className)) {}
    virtual void ToJson(nlohmann::json& out) const = 0;
    virtual void FromJson(const nlohmann::json& in) = 0;

private:
    std::string mClassName;
    int mGuards = 0;
};

// One process-wide instance per record type, made with its defaults on first use.
template <class T>
class UJsonBase : public UJsonBaseC {
public:
    static T* GetInstance() {
        static T* instance = new T();
        return instance;
    }

protected:
    using UJsonBaseC::UJsonBaseC;
};

}  // namespace quillon
