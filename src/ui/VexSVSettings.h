// Scene-set references that the constraint sticker lays out around a scroll view: the
// top marker, the tab bar widget, the scrolled tab object and the drag collider. Each may
// be unset; the holder has no behaviour of its own.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Collider.h"
#include "toolkit/Widget.h"

namespace quillon {

class VexSVSettings : public engine::Behaviour {
    ENGINE_TYPE(VexSVSettings, engine::Behaviour, "")
public:
    VexSVSettings() = default;
    static void DescribeFields(engine::FieldList& fields) {
        Behaviour::DescribeFields(fields);
        fields.Field("TopSticker", &VexSVSettings::TopSticker)
            .Field("TabBarIn", &VexSVSettings::TabBarIn)
            .Field("tabGo", &VexSVSettings::tabGo)
            .Field("dragInst", &VexSVSettings::dragInst);
    }

    engine::Ref<engine::Transform> TopSticker;
    engine::Ref<toolkit::Widget> TabBarIn;
    // Inside a VexUIScrollView.
    engine::Ref<engine::Transform> tabGo;
    engine::Ref<engine::BoxCollider> dragInst;
};

}  // namespace quillon
