/*
 * Builds small dialogue graphs from opening, closing, illustration and recording nodes, links
 * their ports by name, and checks which steps are triggered, in what order, and which one ends up
 * as mCurrent. The fixture's graph holds the nodes, and each recording step appends itself to the
 * fixture's shared list, so that list is the trace of a walk. The trace grows through a test until
 * the test clears it.
 */
#include "data/DialogueGraph.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/DialogueClose.h"
#include "data/DialogueOpen.h"
#include "data/DialogueTrigger.h"
#include "data/IllustrateNode.h"

namespace {

using namespace quillon::Storyteller;

// A dialogue step that records the order in which steps are triggered.
class RecordingStep : public DialogueTrigger {
public:
    void Trigger() override {
        log->push_back(this);
        DialogueTrigger::Trigger();
    }
    // Points at the fixture's list and is not owned. Step() sets it as soon as the node exists,
    // because Trigger dereferences it.
    std::vector<const DialogueTrigger*>* log = nullptr;
};

class DialogueGraphTest : public ::testing::Test {
protected:
    RecordingStep* Step() {
        auto* step = graph.AddNode<RecordingStep>();
        step->log = &triggered;
        return step;
    }
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper: the
    // calling test runs on.
    static void Link(engine::Node* from, const char* output, engine::Node* to, const char* input) {
        ASSERT_TRUE(from->GetPort(output)->Connect(to->GetPort(input)));
    }

    DialogueGraph graph;
    std::vector<const DialogueTrigger*> triggered;
};

TEST_F(DialogueGraphTest, RestartOpensAtTheFirstOpeningNodeWithoutConnectedInput) {
    auto* gone = Step();
    auto* first = Step();
    Link(gone, "mOutput", first, "mInput");
    EXPECT_TRUE(DialogueGraph::IsConnected(first));
    EXPECT_FALSE(DialogueGraph::IsConnected(gone)) << "only inputs count";
    // Slot 0 holds gone, the first node this test added. The slot stays in the list but is empty,
    // so Restart below has to pass over it, and gone must not be used again.
    graph.nodes[0].reset();  // a node that went away takes its connections with it
    EXPECT_FALSE(DialogueGraph::IsConnected(first));

    auto* open = graph.AddNode<DialogueOpen>();
    auto* later = graph.AddNode<DialogueOpen>();
    auto* second = Step();
    Link(open, "mOutput", first, "mInput");
    Link(later, "mOutput", second, "mInput");
    // Neither opening node has a connected input, so the one added earlier wins and second is not
    // triggered.
    graph.Restart();
    EXPECT_EQ(triggered, std::vector<const DialogueTrigger*>{first});
    EXPECT_EQ(graph.mCurrent, first);
    EXPECT_FALSE(open->GetPort("mOutput")->Connect(second->GetPort("mOutput"))) << "output to output";
}

TEST_F(DialogueGraphTest, StepsRunInConnectionOrderAndTheLastBecomesCurrent) {
    auto* open = graph.AddNode<DialogueOpen>();
    auto* close = graph.AddNode<DialogueClose>();
    auto* a = Step();
    auto* b = Step();
    auto* c = Step();
    Link(open, "mOutput", b, "mInput");
    Link(open, "mOutput", close, "mInput");  // no step: skipped
    Link(open, "mOutput", a, "mInput");
    Link(open, "mOutput", c, "mInput");
    open->TriggerOpen();
    // The nodes were created as a, b, c but linked as b, a, c, which tells connection order from
    // creation order.
    EXPECT_EQ(triggered, (std::vector<const DialogueTrigger*>{b, a, c}));
    EXPECT_EQ(graph.mCurrent, c);
}

TEST_F(DialogueGraphTest, TheWayOnPrefersTheClosingNode) {
    auto* step = Step();
    auto* next = Step();
    auto* close = graph.AddNode<DialogueClose>();
    Link(step, "mOutput", next, "mInput");

    // With nothing on mCloseOutput, the walk leaves through mOutput.
    step->WayToOutputPort();
    EXPECT_EQ(triggered, std::vector<const DialogueTrigger*>{next});
    EXPECT_EQ(graph.mCurrent, next);

    triggered.clear();
    Link(step, "mCloseOutput", close, "mInput");
    step->WayToOutputPort();
    EXPECT_TRUE(triggered.empty()) << "a connected close output ends the walk";

    // A step behind the close output is no closing node: skipped, and the walk ends.
    auto* other = Step();
    auto* wrong = Step();
    Link(other, "mCloseOutput", wrong, "mInput");
    Link(other, "mOutput", next, "mInput");
    other->WayToOutputPort();
    EXPECT_TRUE(triggered.empty());
}

TEST_F(DialogueGraphTest, AStepLooksAtItsIllustrationAndSkipsOtherNodes) {
    auto* step = Step();
    auto* picture = graph.AddNode<IllustrateNode>();
    picture->mMapIsOffset = true;
    auto* open = graph.AddNode<DialogueOpen>();
    Link(open, "mOutput", step, "mIllustrateInput");  // not an illustration
    Link(picture, "mOutput", step, "mIllustrateInput");
    step->Trigger();
    EXPECT_EQ(graph.mCurrent, step);
    EXPECT_FALSE(picture->GetValue(*picture->GetPort("mOutput")).has_value()) << "ports carry no values";
}

}  // namespace
