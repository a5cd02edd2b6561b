// `lumo3-game`: the content tool with the component classes of the toolkit and of the
// game known (the board's and the puzzle's as they land), so that bundles of templates
// that carry them (the update screen, the board's templates, content with template
// records) are checked as the game will load them.
#include "Lumo3Tool.h"
#include "app/GameUpdater.h"
#include "content/PrefabDestroyer.h"
#include "content/PrefabRef.h"
#include "engine/ComponentFactory.h"
#include "puzzle/loop/PuzzleClasses.h"
#include "toolkit/Toolkit.h"
#include "ui/OrlUI2DParent.h"
#include "ui/ScrollClasses.h"

int main(int argc, char** argv) {
    toolkit::Toolkit::RegisterClasses();
    quillon::GameUpdater::RegisterClasses();
    engine::ComponentFactory::Register<quillon::PrefabRef>();
    engine::ComponentFactory::Register<quillon::PrefabDestroyer>();
    quillon::OrlUI2DParent::RegisterClasses();
    quillon::ScrollClasses::Register();
    quillon::PuzzleClasses::Register();
    return Lumo3Tool::Run(argc, argv);
}
