/*
 * Hands thirteen component types to the factory in one straight pass and keeps no state of its
 * own.
 */
#include "ui/ScrollClasses.h"

#include "engine/ComponentFactory.h"
#include "ui/ConstraintSticker.h"
#include "ui/DelegateSticker.h"
#include "ui/InternalSurface.h"
#include "ui/ResizeBoxSticker.h"
#include "ui/ScrollSurface.h"
#include "ui/SpringScroll.h"
#include "ui/StretchedSticker.h"
#include "ui/VexSVSettings.h"
#include "ui/VexUIDragScrollView.h"
#include "ui/VexUIGrid.h"
#include "ui/VexUIScrollEndless.h"
#include "ui/VexUIScrollObjects.h"
#include "ui/VexUIScrollView.h"

namespace quillon {

// A new scrolling or layout component needs both its header included above and a line here;
// leaving out the line still compiles, but this function then won't make the class known to the
// factory. Each call passes nothing but the type, and none uses the result of another.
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
    ComponentFactory::Register<VexUIGrid>();
    ComponentFactory::Register<StretchedSticker>();
    ComponentFactory::Register<DelegateSticker>();
    ComponentFactory::Register<ResizeBoxSticker>();
    ComponentFactory::Register<ConstraintSticker>();
}

}  // namespace quillon
