// The UI of UiScriptTest with helpers for the widget classes of scripts: a check that a
// class holds its rows in order, each of its kind, on the engine component class; tables
// of expressions and the texts they must read as; and widgets made under the panel and
// given to scripts as globals.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "UiScriptFixture.h"
#include "engine/GameObject.h"
#include "script/library/ScriptClassRow.h"

namespace uitest {

class WidgetScriptTest : public UiScriptTest {
protected:
    using Row = quillon::ScriptClassRow;

    // `rows` carry `names` in order; the class table `cls` holds each (functions and the
    // class type as functions, properties as {getter, setter} pairs with the halves the
    // row has) and nothing else, and chains to the engine component class.
    void ExpectRows(const std::string& cls, std::span<const Row> rows, const std::vector<std::string>& names) {
        std::vector<std::string> got;
        for (const Row& row : rows) got.emplace_back(row.name);
        EXPECT_EQ(got, names) << cls;
        const std::string meta = "getmetatable(" + cls + ")";
        for (const Row& row : rows) {
            const std::string field = "rawget(" + meta + ", '" + row.name + "')";
            if (row.kind == Row::Kind::Property) {
                EXPECT_EQ(Eval("type(" + field + "[1])"), row.get ? "function" : "nil") << cls << "." << row.name;
                EXPECT_EQ(Eval("type(" + field + "[2])"), row.set ? "function" : "nil") << cls << "." << row.name;
            } else {
                EXPECT_EQ(Eval("type(" + field + ")"), "function") << cls << "." << row.name;
            }
        }
        EXPECT_EQ(Eval("Count(" + meta + ")"), std::to_string(rows.size())) << cls;
        EXPECT_EQ(Eval("getmetatable(" + meta + ") == debug.getregistry()['Engine.Component']"), "true") << cls;
    }

    struct Case {
        std::string expr;
        std::string expected;
    };
    void ExpectCases(std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
    }

    // An object under `parent` (the panel when none) carrying a new T, as the global `name`.
    template <class T>
    T* Add(const char* name, engine::GameObject* parent = nullptr) {
        engine::GameObject* go = engine::GameObject::Create(name, parent ? parent : panel->gameObject());
        T* c = go->AddComponent<T>();
        Global(name, c);
        return c;
    }

    void SetUp() override {
        UiScriptTest::SetUp();
        // The engine's own shaders by the names the texture widgets ask for.
        contenttest::WriteText(resources() / "builtin_shaders.txt", "Unlit/Transparent Colored\nUnlit/GrayShader\n");
        // Count(t): the entries of t whose keys are no metamethod names.
        ASSERT_EQ(Run(R"(
            function Count(t)
                local n = 0
                for k in next, t do
                    if type(k) ~= 'string' or k:sub(1, 2) ~= '__' then n = n + 1 end
                end
                return n
            end
        )"),
                  "");
    }
};

}  // namespace uitest
