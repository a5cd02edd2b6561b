/*
 * Makes the board's component classes known to the engine's component factory, with one Register
 * call for each class. The class is passed as a template argument, so its full definition has to
 * be visible here: a new class needs its header in the include list as well as its own line in the
 * function. No object is created here; instances come later, when a template that names the class
 * is built. The calls pass nothing to each other, and the groups sort the classes by their role on
 * the screen.
 */
#include "puzzle/board/BoardClasses.h"

#include "engine/ComponentFactory.h"
#include "puzzle/board/BallAnimationHandler.h"
#include "puzzle/board/BlockFlowHandler.h"
#include "puzzle/board/BossAIFaceHandler.h"
#include "puzzle/board/BoxingCrashHandler.h"
#include "puzzle/board/BubbleComboHandler.h"
#include "puzzle/board/BubbleLINE.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BurningBigHandler.h"
#include "puzzle/board/BurningSmallHandler.h"
#include "puzzle/board/CatAIHandler.h"
#include "puzzle/board/ClearAnimationHandler.h"
#include "puzzle/board/CloudBubbleHandler.h"
#include "puzzle/board/ColorBottleCrashHandler.h"
#include "puzzle/board/ColorMineCrashHandler.h"
#include "puzzle/board/ColorMineHandler.h"
#include "puzzle/board/CopyBubbleHandler.h"
#include "puzzle/board/CopyCrackerHandler.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/DogAIHandler.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/FireflyAIHandler.h"
#include "puzzle/board/FlowParticleHandler.h"
#include "puzzle/board/FruitBoxEffectHandler.h"
#include "puzzle/board/GoldBubbleHandler.h"
#include "puzzle/board/IceCubeBubbleHandler.h"
#include "puzzle/board/IceCubeCrashHandler.h"
#include "puzzle/board/ItemBubbleHandler.h"
#include "puzzle/board/JuiceExplosionHandler.h"
#include "puzzle/board/JuiceParabolaHandler.h"
#include "puzzle/board/LadybugCrashHandler.h"
#include "puzzle/board/LightningBubbleHandler.h"
#include "puzzle/board/LightningCrashHandler.h"
#include "puzzle/board/MatchAnimationHandler.h"
#include "puzzle/board/OwlAIHandler.h"
#include "puzzle/board/PaperPlaneCrashHandler.h"
#include "puzzle/board/PaperPlaneHandler.h"
#include "puzzle/board/RotaryWheelHandler.h"
#include "puzzle/board/SnakeAIHandler.h"
#include "puzzle/board/SparrowAIHandler.h"
#include "puzzle/board/SpiderAIHandler.h"
#include "puzzle/board/SpikePinkHandler.h"
#include "puzzle/board/SpikeSleepyHandler.h"
#include "puzzle/board/StarEffectHandler.h"
#include "puzzle/board/TreeDemonAIHandler.h"
#include "puzzle/board/WaterBalloonHandler.h"
#include "puzzle/board/WaterBombPangHandler.h"
#include "puzzle/board/WingBalloonHandler.h"
#include "puzzle/board/WormAIHandler.h"
#include "puzzle/board/YetiAIHandler.h"

namespace quillon {

// No flag records that this has run, so a repeated call goes through the whole list again and
// relies on the factory accepting a class it already knows.
void BoardClasses::Register() {
    using engine::ComponentFactory;
    // The lattice and the view object.
    ComponentFactory::Register<CrossBoard>();
    // Other board classes work with this component by type: BossAIFaceHandler, for one, reads the
    // monster kinds from the BubbleWidget references that CrossBoard lists.
    ComponentFactory::Register<BubbleWidget>();
    // The kind objects a view object hangs under itself.
    ComponentFactory::Register<IceCubeBubbleHandler>();
    ComponentFactory::Register<CopyBubbleHandler>();
    ComponentFactory::Register<SpikePinkHandler>();
    ComponentFactory::Register<LightningBubbleHandler>();
    ComponentFactory::Register<GoldBubbleHandler>();
    ComponentFactory::Register<ItemBubbleHandler>();
    ComponentFactory::Register<CloudBubbleHandler>();
    ComponentFactory::Register<ColorMineHandler>();
    ComponentFactory::Register<WaterBalloonHandler>();
    ComponentFactory::Register<WingBalloonHandler>();
    ComponentFactory::Register<PaperPlaneHandler>();
    ComponentFactory::Register<SpikeSleepyHandler>();
    ComponentFactory::Register<RotaryWheelHandler>();
    // The board effects.
    ComponentFactory::Register<FlowParticleHandler>();
    // BubbleComboHandler::Create asks the pool for this component by type on an object built from
    // its template, so the class has to be known before the first combo text is spawned.
    ComponentFactory::Register<BubbleComboHandler>();
    ComponentFactory::Register<WaterBombPangHandler>();
    ComponentFactory::Register<IceCubeCrashHandler>();
    ComponentFactory::Register<LadybugCrashHandler>();
    ComponentFactory::Register<LightningCrashHandler>();
    ComponentFactory::Register<PaperPlaneCrashHandler>();
    ComponentFactory::Register<FruitBoxEffectHandler>();
    ComponentFactory::Register<JuiceExplosionHandler>();
    ComponentFactory::Register<JuiceParabolaHandler>();
    // The monsters.
    ComponentFactory::Register<EntityAIHandler>();
    // A call covers just the class in its angle brackets, so a monster class needs its own line
    // even when a related class is already listed.
    ComponentFactory::Register<CatAIHandler>();
    ComponentFactory::Register<DogAIHandler>();
    ComponentFactory::Register<WormAIHandler>();
    ComponentFactory::Register<SparrowAIHandler>();
    ComponentFactory::Register<TreeDemonAIHandler>();
    ComponentFactory::Register<OwlAIHandler>();
    ComponentFactory::Register<FireflyAIHandler>();
    ComponentFactory::Register<SnakeAIHandler>();
    ComponentFactory::Register<SpiderAIHandler>();
    ComponentFactory::Register<YetiAIHandler>();
    // The level-map line.
    ComponentFactory::Register<BubbleLINE>();
    // The monsters' effects.
    ComponentFactory::Register<BoxingCrashHandler>();
    ComponentFactory::Register<BurningBigHandler>();
    // The pop, fire, crack, splash and trail bursts and the level-clear pop.
    ComponentFactory::Register<MatchAnimationHandler>();
    ComponentFactory::Register<BurningSmallHandler>();
    ComponentFactory::Register<CopyCrackerHandler>();
    ComponentFactory::Register<ClearAnimationHandler>();
    ComponentFactory::Register<ColorBottleCrashHandler>();
    ComponentFactory::Register<ColorMineCrashHandler>();
    // The screens around the puzzle.
    ComponentFactory::Register<BossAIFaceHandler>();
    ComponentFactory::Register<StarEffectHandler>();
    // No Lua state is passed here. This line lets a template carry the component, while the script
    // library "RABBIT" is opened by the class's own Register(lua_State*), which is a separate
    // step.
    ComponentFactory::Register<BallAnimationHandler>();
    // This class has two entry points as well: the component is registered here, and
    // BlockFlowHandler::Register(lua_State*) opens "BlockFlowing". The library depends on the
    // component, because its functions answer nil until an object carrying it has woken and set
    // `main`.
    ComponentFactory::Register<BlockFlowHandler>();
}

}  // namespace quillon
