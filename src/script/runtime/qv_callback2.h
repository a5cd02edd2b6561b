// Native command callbacks to script functions, keyed by (command type, command), and
// connection status numbers turned into named events of the UI event bus. Script code
// registers a function for a pair; the owner delivers a callback with an integer and a
// byte string and the function runs protected. Each entry owns its registry reference.
// Main thread only.
#pragma once

#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bridge/ScriptState.h"

namespace quillon {

// Connection states; statuses 10..13, 20..23 and 30..32 are raised as events by name.
enum class STATUS : int {
    STATUS_NOTING = 0,
    STATUS_CONNECTING = 1,
    STATUS_WORKING = 4,
    STATUS_CONNECTFAIL = -1,
    STATUS_DROPPED = 2,
    STATUS_GATE_CON_ING = 10,
    STATUS_GATE_CON_OK = 11,
    STATUS_GATE_CON_FAILED = 12,
    STATUS_GATE_DROPPED = 13,
    STATUS_HOME_CON_ING = 20,
    STATUS_HOME_CON_OK = 21,
    STATUS_HOME_CON_FAILED = 22,
    STATUS_HOME_DROPPED = 23,
    STATUS_ROOM_WORKING = 30,
    STATUS_ROOM_FAILED = 31,
    STATUS_ROOM_DROPPED = 32,
};

class qv_callback2 {
public:
    // One registered script function.
    class LuaFunc {
    public:
        explicit LuaFunc(std::string name) : m_name(std::move(name)) {}
        ~LuaFunc() { Unref(); }
        LuaFunc(const LuaFunc&) = delete;
        LuaFunc& operator=(const LuaFunc&) = delete;

        // Releases the current reference, then references the value at `index` of the
        // current state.
        void Ref(int index);
        void Unref();
        void Call(int cmdType, int cmd, int param, std::span<const uint8_t> data) const;

        int m_ref = -2;
        std::string m_name;

    private:
        // The state the reference belongs to; a closed one is not touched again.
        std::shared_ptr<bridge::ScriptState> mState;
    };

    static constexpr int kCapacity = 10;

    qv_callback2();
    ~qv_callback2() { Dispose(); }
    qv_callback2(const qv_callback2&) = delete;
    qv_callback2& operator=(const qv_callback2&) = delete;

    // The key of a pair: cmd | (cmdType << 16), on 32 bits.
    static int MakeEventName(int cmdType, int cmd);

    // Registers the function at stack `index` of the current state for the pair; a value
    // that is no function or an empty name is a script error.
    void SetOnCallBack(int cmdType, int cmd, int index, std::string_view name);
    // Removes the pair's entry when it was registered under `name`.
    void RemoveCallBack(int cmdType, int cmd, int index, std::string_view name);
    // Calls the pair's function with (cmdType, cmd, param, data or nil for no bytes).
    void InvokeCallBack(int cmdType, int cmd, int param, std::span<const uint8_t> data) const;
    void ClearLuaCallback();
    void Dispose();
    void Dispose(bool disposing);

    // Raises the event named after the status, for the statuses that have one.
    static void InvokeSignalS(int msg, std::string_view data);
    // The name of a raised status; null for the others.
    static const char* StatusEventName(int msg);

    std::unordered_map<int, std::unique_ptr<LuaFunc>> callBackMapLua;
};

}  // namespace quillon
