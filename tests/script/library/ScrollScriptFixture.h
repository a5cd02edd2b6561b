// A scroll view as screens build it, for the scroll classes of scripts: the object
// "Scroll" under the UI root with a soft-clipping panel of 400 × 400 units (no soft
// edges) and the scroll view on it, moving either a pager of five slots 100 apart (as the
// global `pg`) or a list of three 100 × 50 rows (as the global `ls`).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "WidgetScriptFixture.h"
#include "engine/ObjectTemplate.h"
#include "toolkit/Panel.h"
#include "toolkit/Sprite.h"
#include "ui/ScrollClasses.h"
#include "ui/VexUIScrollEndless.h"
#include "ui/VexUIScrollObjects.h"
#include "ui/VexUIScrollView.h"

namespace uitest {

class ScrollScriptTest : public WidgetScriptTest {
protected:
    using Side = quillon::VexUIScrollView::SideEffect;

    void SetUp() override {
        WidgetScriptTest::SetUp();
        quillon::ScrollClasses::Register();
        scrollGo = engine::GameObject::Create("Scroll", ui);
        auto* clip = scrollGo->AddComponent<toolkit::Panel>();
        clip->set_clipping(toolkit::Clipping::SoftClip);
        clip->set_baseClipRegion({0, 0, 400, 400});
        clip->set_clipSoftness({0, 0});
        sv = scrollGo->AddComponent<quillon::VexUIScrollView>();
    }

    quillon::VexUIScrollEndless* MakePager() {
        sv->side = Side::ScrollLoop;
        constexpr std::string_view json = R"({"name": "slot", "components": [{"type": "Quillon.ScrollSurface"}]})";
        pager = engine::GameObject::Create("Pager", scrollGo)->AddComponent<quillon::VexUIScrollEndless>();
        pager->slotTemplate = engine::ObjectTemplate::CreateFromJson(
            "slot", {reinterpret_cast<const uint8_t*>(json.data()), json.size()});
        EXPECT_TRUE(pager->slotTemplate);
        pager->spacing = 100;
        pager->SURFACE_NUM = 5;
        Global("pg", pager);
        return pager;
    }

    quillon::VexUIScrollObjects* MakeList() {
        sv->side = Side::ScrollUpDown;
        list = engine::GameObject::Create("List", scrollGo)->AddComponent<quillon::VexUIScrollObjects>();
        for (int i = 0; i < 3; ++i) {
            auto* row = engine::GameObject::Create(("row" + std::to_string(i)).c_str(), list->gameObject())
                            ->AddComponent<toolkit::Sprite>();
            row->SetDimensions(100, 50);
            row->transform()->set_localPosition({0, -60.0f * static_cast<float>(i), 0});
        }
        Global("ls", list);
        return list;
    }

    engine::GameObject* scrollGo = nullptr;
    quillon::VexUIScrollView* sv = nullptr;
    quillon::VexUIScrollEndless* pager = nullptr;
    quillon::VexUIScrollObjects* list = nullptr;
};

}  // namespace uitest
