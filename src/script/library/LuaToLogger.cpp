#include "script/library/LuaToLogger.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "app/FWFormat.h"
#include "app/TinyPerf.h"
#include "script/runtime/LuaObjectKey.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {
namespace {

constexpr std::string_view kPrefix = "[LUA]";

// A string or number at `index` as text, in place; none for other values.
std::string_view TextAt(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return {};
    size_t len = 0;
    const char* p = lua_tolstring(L, index, &len);
    return {p, len};
}

// The text on top of `L`, borrowed while it stays there.
FWArg TopText(lua_State* L) {
    const int type = lua_type(L, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return FWArg();
    return FWArg(TextAt(L, -1));
}

}  // namespace

int LuaToLogger::Log(lua_State* L) { return LogCommon(L, LOG_TYPE::None); }

int LuaToLogger::LogNote(lua_State* L) { return LogCommon(L, LOG_TYPE::Note); }

int LuaToLogger::LogWarning(lua_State* L) { return LogCommon(L, LOG_TYPE::Warning); }

int LuaToLogger::LogError(lua_State* L) { return LogCommon(L, LOG_TYPE::Error); }

int LuaToLogger::LogCommon(lua_State* L, LOG_TYPE level) {
    const int n = lua_gettop(L);
    const std::string_view format = n >= 1 ? TextAt(L, 1) : std::string_view();
    const int count = n >= 2 ? n - 1 : 0;

    // Every value is converted before the builder is touched: a value's `tostring` may
    // itself write a line.
    std::array<FWArg, kInlineArgs> inlineArgs;
    std::vector<FWArg> moreArgs;
    std::span<FWArg> args(inlineArgs.data(), static_cast<size_t>(count));
    if (count > kInlineArgs) {
        moreArgs.resize(static_cast<size_t>(count));
        args = moreArgs;
    }
    luaL_checkstack(L, count + 2, "too many values for one log line");
    for (int i = 0; i < count; ++i) args[static_cast<size_t>(i)] = ArgToObject(L, i + 2);

    if (sb.capacity() < kBuilderCapacity) sb.reserve(kBuilderCapacity);
    sb.clear();
    sb += kPrefix;
    // Without values the format stands as written, braces and all.
    if (n >= 2) {
        FWFormat::Append(sb, format, args);
    } else {
        sb += format;
    }
    const std::string line(sb);
    lua_settop(L, n);
    switch (level) {
        case LOG_TYPE::Warning: FWDebugUtil::LogWarning(line); break;
        case LOG_TYPE::Error: FWDebugUtil::LogError(line); break;
        case LOG_TYPE::Note: FWDebugUtil::LogNote(line); break;
        default: FWDebugUtil::Log(line); break;
    }
    return 0;
}

FWArg LuaToLogger::ArgToObject(lua_State* L, int index) {
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    switch (lua_type(L, index)) {
        case LUA_TNIL: return FWArg("(nil)");
        case LUA_TBOOLEAN: return FWArg(lua_toboolean(L, index) != 0);
        case LUA_TNUMBER: return FWArg(static_cast<double>(lua_tonumber(L, index)));
        case LUA_TSTRING: return FWArg(TextAt(L, index));
        case LUA_TUSERDATA:
            if (const LuaObjectKey* key = LuaToAddonMgr::Weak::GetObject(L, index)) {
                const std::string text = key->ToString();
                lua_pushlstring(L, text.data(), text.size());
                return TopText(L);
            }
            break;
        default: break;
    }
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, index);
    lua_call(L, 1, 1);
    return TopText(L);
}

int LuaToLogger::LogPerf(lua_State* L) {
    const int n = lua_gettop(L);
    const std::string_view name = n >= 1 ? TextAt(L, 1) : std::string_view();
    // A timer without a name (argument 1 no text; the empty text is one) writes nothing.
    Zuzud::TinyPerf perf(name, name.data() != nullptr);
    LuaToAddonMgr::PushTraceback(L);
    // The last argument is called; with none there is nothing below the handler to copy.
    if (n >= 1) {
        lua_pushvalue(L, -2);
    } else {
        lua_pushnil(L);
    }
    LuaToAddonMgr::CallFunction(0, 0);
    perf.Dispose();
    lua_settop(L, n);
    return 0;
}

}  // namespace quillon
