#include "ui/ScrollClasses.h"

#include "engine/ComponentFactory.h"
#include "ui/InternalSurface.h"
#include "ui/ScrollSurface.h"
#include "ui/SpringScroll.h"
#include "ui/VexSVSettings.h"
#include "ui/VexUIDragScrollView.h"
#include "ui/VexUIScrollEndless.h"
#include "ui/VexUIScrollObjects.h"
#include "ui/VexUIScrollView.h"

namespace quillon {

void ScrollClasses::Register() {
    using engine::ComponentFactory;
    ComponentFactory::Register<VexUIScrollView>();
    ComponentFactory::Register<VexUIDragScrollView>();
    ComponentFactory::Register<VexSVSettings>();
    ComponentFactory::Register<SpringScroll>();
    ComponentFactory::Register<VexUIScrollEndless>();
    ComponentFactory::Register<ScrollSurface>();
    ComponentFactory::Register<InternalSurface>();
    ComponentFactory::Register<VexUIScrollObjects>();
}

}  // namespace quillon
