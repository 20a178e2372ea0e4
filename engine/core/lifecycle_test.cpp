// The component lifecycle as a table: a small tree, a preparation that is not logged, the actions
// under test, and the exact hook log they must produce.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace orvanta::engine {
namespace {

using Log = std::vector<std::string>;

// Writes "tag.hook" to a log it does not own, so probes sharing one log record the order of hooks
// across nodes.
class Probe : public Component {
 public:
  Probe(std::string tag, Log* log) : tag_(std::move(tag)), log_(log) {}

 protected:
  void on_load() override { note("onLoad"); }
  void on_enable() override { note("onEnable"); }
  void start() override { note("start"); }
  void update(float) override { note("update"); }
  void late_update(float) override { note("lateUpdate"); }
  void on_disable() override { note("onDisable"); }
  void on_destroy() override { note("onDestroy"); }

 private:
  void note(const char* hook) { log_->push_back(tag_ + "." + hook); }
  std::string tag_;
  Log* log_;
};

// The tree:  a ─┬─ b ── c
//               └─ d
// each node with one Probe named like it. The scene is built but not running.
struct World {
  // Declared first and so destroyed last: hooks that run while the director or the scene is torn
  // down still have a log to write to.
  Log log;
  Director director;
  std::unique_ptr<Scene> owned = std::make_unique<Scene>("S");
  // Taken while owned still holds the scene. The initializers below build on each other in
  // declaration order, so moving one breaks those that use it.
  Scene* scene = owned.get();
  Node* a = &scene->root().create_child("a");
  Node* b = &a->create_child("b");
  Node* c = &b->create_child("c");
  Node* d = &a->create_child("d");
  Probe* pa = &a->add_component<Probe>("a", &log);
  Probe* pb = &b->add_component<Probe>("b", &log);
  Probe* pc = &c->add_component<Probe>("c", &log);
  Probe* pd = &d->add_component<Probe>("d", &log);

  // Moves the scene out, so a World can be run only once; the raw node and probe pointers keep
  // pointing into the moved scene.
  void run() { director.run_scene(std::move(owned)); }
  void tick() { director.tick(1.0f / 60); }
  // Separates hooks that ran at once from those that waited for the next tick.
  void mark() { log.push_back("--"); }
};

// Whatever prepare logs is cleared before act, so expected lists only the hooks that act causes.
struct LifecycleCase {
  const char* name;
  std::function<void(World&)> prepare;
  std::function<void(World&)> act;
  Log expected;
};

const Log kUpdateAll = {"a.update", "b.update", "c.update", "d.update",
                        "a.lateUpdate", "b.lateUpdate", "c.lateUpdate", "d.lateUpdate"};

Log concat(Log first, const Log& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

const LifecycleCase kCases[] = {
    {"RunningTheSceneLoadsAllThenEnablesAll", [](World&) {}, [](World& w) { w.run(); },
     {"a.onLoad", "b.onLoad", "c.onLoad", "d.onLoad", "a.onEnable", "b.onEnable", "c.onEnable", "d.onEnable"}},
    {"NothingRunsBeforeTheSceneRuns", [](World&) {},
     [](World& w) {
       // Changes to nodes and switches before the scene runs must stay silent.
       w.b->set_active(false);
       w.b->set_active(true);
       w.pc->set_enabled(false);
     },
     {}},
    {"FirstFrameStartsEverythingBeforeAnyUpdate", [](World& w) { w.run(); }, [](World& w) { w.tick(); },
     concat({"a.start", "b.start", "c.start", "d.start"}, kUpdateAll)},
    {"LaterFramesDoNotStartAgain",
     [](World& w) {
       w.run();
       // Uses up the start calls, so the tick under test shows updates alone.
       w.tick();
     },
     [](World& w) { w.tick(); }, kUpdateAll},
    {"DeactivatingDisablesTheSubtreeInTreeOrder", [](World& w) { w.run(); },
     [](World& w) { w.b->set_active(false); }, {"b.onDisable", "c.onDisable"}},
    {"ReactivatingEnablesWithoutLoadingAgain",
     [](World& w) {
       w.run();
       w.b->set_active(false);
     },
     [](World& w) { w.b->set_active(true); }, {"b.onEnable", "c.onEnable"}},
    {"InactiveAtStartLoadsWhenFirstActivated",
     [](World& w) {
       // Keeps b and c from loading during the run, so their later activation must do both passes,
       // loads before enables.
       w.b->set_active(false);
       w.run();
     },
     [](World& w) { w.b->set_active(true); }, {"b.onLoad", "c.onLoad", "b.onEnable", "c.onEnable"}},
    {"ChildOfInactiveParentStaysInactiveWhenItselfActivated",
     [](World& w) {
       w.b->set_active(false);
       // c is switched off too, so that switching it back on changes its own flag while b above it
       // still holds it inactive.
       w.c->set_active(false);
       w.run();
     },
     [](World& w) { w.c->set_active(true); }, {}},
    {"DisabledComponentLoadsButDoesNotEnable", [](World& w) { w.pc->set_enabled(false); },
     [](World& w) { w.run(); },
     {"a.onLoad", "b.onLoad", "c.onLoad", "d.onLoad", "a.onEnable", "b.onEnable", "d.onEnable"}},
    {"ComponentEnabledMidGameStartsNextFrameBeforeUpdates",
     [](World& w) {
       // c loads in the run but is not enabled, so the first tick does not start it.
       w.pc->set_enabled(false);
       w.run();
       w.tick();
     },
     [](World& w) {
       // on_enable comes at once, while start waits for the tick and then precedes every update.
       w.pc->set_enabled(true);
       w.mark();
       w.tick();
     },
     concat({"c.onEnable", "--", "c.start"}, kUpdateAll)},
    {"DisabledComponentIsSkippedByTheFrame",
     [](World& w) {
       w.run();
       w.tick();
     },
     [](World& w) {
       // The switch belongs to the component, not the node, so c below it keeps updating.
       w.pb->set_enabled(false);
       w.tick();
     },
     {"b.onDisable", "a.update", "c.update", "d.update", "a.lateUpdate", "c.lateUpdate", "d.lateUpdate"}},
    {"DeactivatingAParentOfADisabledComponentDoesNotDisableItAgain",
     [](World& w) {
       // c was never enabled, so deactivating its parent has nothing to undo and only b logs.
       w.pc->set_enabled(false);
       w.run();
     },
     [](World& w) { w.b->set_active(false); }, {"b.onDisable"}},
    {"DestroyDisablesNowAndDestroysAtTheEndOfTheFrame",
     [](World& w) {
       w.run();
       w.tick();
     },
     [](World& w) {
       // The marker shows the split: on_disable runs inside destroy(), and on_destroy only after
       // the late updates of the next tick. c goes with its parent.
       w.b->destroy();
       w.mark();
       w.tick();
     },
     {"b.onDisable", "c.onDisable", "--", "a.update", "d.update", "a.lateUpdate", "d.lateUpdate", "b.onDestroy",
      "c.onDestroy"}},
    {"DestroyingANeverLoadedNodeRunsNoHooks",
     [](World& w) {
       w.b->set_active(false);
       w.run();
       w.tick();
     },
     [](World& w) {
       w.b->destroy();
       w.tick();
     },
     {"a.update", "d.update", "a.lateUpdate", "d.lateUpdate"}},
    {"DestroyingOneComponent",
     [](World& w) {
       w.run();
       w.tick();
     },
     [](World& w) {
       // Destroys the component alone. Node b stays active, so c is neither disabled nor
       // destroyed.
       w.pb->destroy();
       w.tick();
     },
     {"b.onDisable", "a.update", "c.update", "d.update", "a.lateUpdate", "c.lateUpdate", "d.lateUpdate",
      "b.onDestroy"}},
    {"EndingTheSceneDisablesAllThenDestroysAll", [](World& w) { w.run(); },
     [](World& w) { w.director.end_scene(); },
     {"a.onDisable", "b.onDisable", "c.onDisable", "d.onDisable", "a.onDestroy", "b.onDestroy", "c.onDestroy",
      "d.onDestroy"}},
    {"RemovedChildIsDisabledAndDestroyedWhenDropped", [](World& w) { w.run(); },
     [](World& w) {
       // The caller now owns the subtree. Removing it disables the probes, and on_destroy waits
       // until the pointer is reset, with no tick needed.
       std::unique_ptr<Node> removed = w.a->remove_child(*w.b);
       w.mark();
       removed.reset();
     },
     {"b.onDisable", "c.onDisable", "--", "b.onDestroy", "c.onDestroy"}},
    {"MovingUnderAnInactiveParentDisables",
     [](World& w) {
       // Inactive before the run, so moving b under it later takes b and c out of the active tree.
       w.d->set_active(false);
       w.run();
     },
     [](World& w) { w.b->set_parent(*w.d); }, {"b.onDisable", "c.onDisable"}},
    {"ActivatingLoadsTheNewcomerBeforeEnablingAnyone",
     [](World& w) {
       w.d->set_active(false);
       w.run();
       // b and c were loaded by the run and are disabled by this move. On activation only d still
       // needs on_load, and it comes before all three on_enable calls.
       w.b->set_parent(*w.d);
     },
     [](World& w) { w.d->set_active(true); }, {"d.onLoad", "d.onEnable", "b.onEnable", "c.onEnable"}},
    {"ComponentAddedToAnActiveNodeLoadsAndEnablesAtOnce",
     [](World& w) {
       w.run();
       w.tick();
     },
     [](World& w) {
       // Node d then holds two probes, and e follows d in each phase because components run in the
       // order they were added.
       w.d->add_component<Probe>("e", &w.log);
       w.mark();
       w.tick();
     },
     {"e.onLoad", "e.onEnable", "--", "e.start", "a.update", "b.update", "c.update", "d.update", "e.update",
      "a.lateUpdate", "b.lateUpdate", "c.lateUpdate", "d.lateUpdate", "e.lateUpdate"}},
};

// Makes failure messages show the case's name instead of the bytes of the struct.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class LifecycleTest : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleTest, CallsHooksInOrder) {
  World world;
  GetParam().prepare(world);
  // Drops the hooks of the preparation, so that only those of the action are compared.
  world.log.clear();
  GetParam().act(world);
  EXPECT_EQ(world.log, GetParam().expected);
}

// The case names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Sequences, LifecycleTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LifecycleCase>& info) { return info.param.name; });

// A hook that reshapes the tree while the engine walks it must not break the walk.
class Deactivator : public Component {
 public:
  Node* victim = nullptr;
  Log* log = nullptr;

 protected:
  // Runs inside the enabling pass of activate, after the victim's components were already
  // gathered, so it exercises the check made before each enable.
  void on_enable() override {
    if (victim) victim->set_active(false);
  }
  void update(float) override {
    // remove_child hands back ownership, and resetting the result frees the subtree while the
    // update walk still holds references to its components.
    if (victim) victim->parent()->remove_child(*victim).reset();  // freed in the middle of the frame
    // The pointer dangles after the removal, so it is cleared before the next frame can use it.
    victim = nullptr;
  }
};

TEST(LifecycleEdges, HookThatDeactivatesALaterSiblingKeepsItFromBeingEnabled) {
  World w;
  auto& first = w.a->add_component<Deactivator>();
  // Must be set before the run, since on_enable fires during it. Being on a, the component is
  // enabled before d's turn comes.
  first.victim = w.d;
  w.run();
  EXPECT_FALSE(w.d->active_in_hierarchy());
  EXPECT_FALSE(w.pd->enabled_in_hierarchy());
  // d loaded (all loads run before the enables) but was never enabled, so it is not disabled.
  EXPECT_EQ(w.log, (Log{"a.onLoad", "b.onLoad", "c.onLoad", "d.onLoad", "a.onEnable", "b.onEnable", "c.onEnable"}));
}

TEST(LifecycleEdges, NodeFreedDuringUpdateIsNotUpdatedAfterwards) {
  World w;
  auto& killer = w.a->add_component<Deactivator>();
  w.run();
  w.tick();
  // Set only after the first tick: earlier, on_enable would have deactivated b and the first
  // update would have freed it already.
  killer.victim = w.b;  // a's update frees b (and c) before their turn
  w.log.clear();
  w.tick();
  // The removal runs all four hooks of b and c between a's update and d's, and neither appears in
  // the late updates.
  EXPECT_EQ(w.log, (Log{"a.update", "b.onDisable", "c.onDisable", "b.onDestroy", "c.onDestroy", "d.update",
                        "a.lateUpdate", "d.lateUpdate"}));
}

TEST(LifecycleEdges, DestroyedNodeIsFreedAfterTheFrame) {
  World w;
  w.run();
  // After the tick w.b dangles, so the test asks this weak reference whether the node still
  // exists.
  WeakRef<Node> b = w.b;
  w.b->destroy();
  EXPECT_TRUE(b) << "still there until the frame ends";
  // Until the frame ends the destroyed node also stays in its parent's child list.
  EXPECT_EQ(w.a->children().size(), 2u);
  w.tick();
  EXPECT_FALSE(b);
  EXPECT_EQ(w.a->children(), std::vector<Node*>{w.d});
}

}  // namespace
}  // namespace orvanta::engine
