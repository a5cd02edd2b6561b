// What one entry of the object registry stands for. The bridge never looks inside an
// object: the script host derives from this class, holding plain objects strongly and
// engine objects through weak handles, and the registry owns the entry until the
// script collects its handle or the host removes it.
#pragma once

#include <string>
#include <string_view>

namespace bridge {

class ObjectKey {
public:
    ObjectKey() = default;
    ObjectKey(const ObjectKey&) = delete;
    ObjectKey& operator=(const ObjectKey&) = delete;
    virtual ~ObjectKey();

    // The object, or null once it is gone (a weak holder whose engine object was destroyed).
    // A plain entry is also found by this address, so it must not change while registered.
    virtual void* Target() const = 0;
    // Registry name of the metatable that handles of this object carry.
    virtual std::string_view TypeName() const = 0;
    // Text form for the generic `__tostring`.
    virtual std::string ToString() const;
};

}  // namespace bridge
