// 3D trigger and collision events: who is told, how often, and what may
// happen inside the callbacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact_recorder3d.h"
#include "engine/core/world.h"
#include "engine/physics3d/physics3d.h"

namespace engine {
namespace {

using test::ContactRecorder3D;
using test::MakeBox;
using test::MakeFloor;
using test::StepFixed;
using Names = std::vector<std::string>;

// The machine's "Player" body as the game builds it: a kinematic body moved by code.
Node& MakePlayer(World& world, Vec3 at) {
  Node& player = world.CreateNode("machine");
  player.SetTag("Player");
  player.SetPosition(at);
  player.AddComponent<Rigidbody>().SetKinematic(true);
  player.AddComponent<BoxCollider>();
  return player;
}

TEST(ContactsTest, KinematicPlayerMovedByCodeRaisesEachEventOnce) {
  World world;
  Node& gem = MakeBox(world, "gem", {5.0f, 0.0f, 0.0f}).GetNode();
  gem.GetComponent<BoxCollider>()->SetTrigger(true);
  auto& gemLog = gem.AddComponent<ContactRecorder3D>();
  Node& saw = MakeBox(world, "saw", {10.0f, 0.0f, 0.0f}).GetNode();
  auto& sawLog = saw.AddComponent<ContactRecorder3D>();
  Node& player = MakePlayer(world, {0.0f, 0.0f, 0.0f});
  auto& playerLog = player.AddComponent<ContactRecorder3D>();

  for (int i = 0; i < 60; ++i) {  // 0.25 a step, through both and out again
    player.Translate({0.25f, 0.0f, 0.0f});
    StepFixed(world, 1);
  }
  EXPECT_NEAR(player.Position().x, 15.0f, 1e-4f);  // nothing stops a kinematic body
  EXPECT_EQ(gemLog.triggers, Names{"machine"});
  EXPECT_EQ(playerLog.triggers, Names{"gem"});
  EXPECT_TRUE(gemLog.collisions.empty());
  EXPECT_EQ(sawLog.collisionNames, Names{"machine"});
  EXPECT_EQ(playerLog.collisionNames, Names{"saw"});
  ASSERT_EQ(sawLog.collisions.size(), 1u);
  const Collision& hit = sawLog.collisions[0];
  EXPECT_TRUE(hit.GetNode()->CompareTag("Player"));
  EXPECT_EQ(hit.rigidbody.Get(), player.GetComponent<Rigidbody>());
  EXPECT_TRUE(hit.ownRigidbody.Expired());
  EXPECT_NEAR(hit.normal.x, 1.0f,
              1e-3f);  // pushes the saw away from the machine coming from the left
  EXPECT_GT(hit.relativeVelocity.x, 0.0f);  // the machine comes at the saw

  for (int i = 0; i < 40; ++i) {  // back through the gem: a new beginning
    player.Translate({-0.25f, 0.0f, 0.0f});
    StepFixed(world, 1);
  }
  EXPECT_EQ(gemLog.triggers, (Names{"machine", "machine"}));
  EXPECT_EQ(sawLog.collisionNames, (Names{"machine", "machine"}));
}

TEST(ContactsTest, TriggersAndCollisionsBothNameTheCollidersNode) {
  // The game's machine: the body on the root, the "Player" collider on a child.
  World world;
  Node& machine = world.CreateNode("machine");
  auto& body = machine.AddComponent<Rigidbody>();
  body.SetKinematic(true);
  Node& hull = world.CreateNode("hull", &machine);
  hull.SetTag("Player");
  hull.AddComponent<BoxCollider>();
  Node& gem = MakeBox(world, "gem", {3.0f, 0.0f, 0.0f}).GetNode();
  gem.GetComponent<BoxCollider>()->SetTrigger(true);
  std::vector<Node*> seen;  // the other side as each receiver names it
  gem.AddComponent<ContactRecorder3D>().onTrigger = [&](Collider& other) {
    seen.push_back(&other.GetNode());
  };
  auto& sawLog =
      MakeBox(world, "saw", {6.0f, 0.0f, 0.0f}).GetNode().AddComponent<ContactRecorder3D>();
  sawLog.onCollision = [&](const Collision& hit) { seen.push_back(hit.GetNode()); };

  for (int i = 0; i < 40; ++i) {
    machine.Translate({0.25f, 0.0f, 0.0f});
    StepFixed(world, 1);
  }
  EXPECT_EQ(seen, (std::vector<Node*>{&hull, &hull}));  // one tag test serves both
  ASSERT_EQ(sawLog.collisions.size(), 1u);
  const Collision& hit = sawLog.collisions[0];
  EXPECT_TRUE(hit.GetNode()->CompareTag("Player"));
  EXPECT_EQ(hit.BodyNode(), &machine);
  EXPECT_EQ(hit.rigidbody.Get(), &body);
  EXPECT_EQ(hit.collider.Get(), hull.GetComponent<Collider>());
}

TEST(ContactsTest, FixedCollidersNeverMeetEachOther) {
  World world;
  auto& a = MakeBox(world, "a", {0.0f, 0.0f, 0.0f});
  auto& aLog = a.GetNode().AddComponent<ContactRecorder3D>();
  auto& b = MakeBox(world, "b", {0.5f, 0.0f, 0.0f});
  b.SetTrigger(true);
  auto& bLog = b.GetNode().AddComponent<ContactRecorder3D>();
  StepFixed(world, 5);
  b.GetNode().Translate({-0.25f, 0.0f, 0.0f});  // moved by code, still no body
  StepFixed(world, 5);
  EXPECT_TRUE(aLog.triggers.empty());
  EXPECT_TRUE(bLog.triggers.empty());
  EXPECT_TRUE(aLog.collisions.empty());
}

TEST(ContactsTest, FallingBodyHitsTheFloorOnceAndPassesThroughATrigger) {
  World world;
  auto& floorLog = MakeFloor(world).GetNode().AddComponent<ContactRecorder3D>();
  auto& zone = MakeBox(world, "zone", {0.0f, 2.0f, 0.0f}, {4.0f, 1.0f, 4.0f});
  zone.SetTrigger(true);
  auto& zoneLog = zone.GetNode().AddComponent<ContactRecorder3D>();
  Node& crate = world.CreateNode("crate");
  crate.SetPosition({0.0f, 4.0f, 0.0f});
  crate.AddComponent<Rigidbody>();
  crate.AddComponent<BoxCollider>().SetMaterial({0.6f, 0.0f});
  auto& crateLog = crate.AddComponent<ContactRecorder3D>();
  StepFixed(world, 150);
  EXPECT_NEAR(crate.Position().y, 0.5f, 0.05f);
  EXPECT_EQ(zoneLog.triggers, Names{"crate"});
  EXPECT_EQ(crateLog.triggers, Names{"zone"});
  EXPECT_EQ(floorLog.collisionNames, Names{"crate"});
  EXPECT_EQ(crateLog.collisionNames, Names{"floor"});
  EXPECT_LT(floorLog.collisions[0].relativeVelocity.y, -2.0f);  // the crate was falling fast
  EXPECT_NEAR(crateLog.collisions[0].normal.y, 1.0f, 1e-3f);
}

TEST(ContactsTest, BothTheColliderNodeAndTheBodyNodeAreTold) {
  World world;
  MakeFloor(world);
  Node& body = world.CreateNode("body");
  body.SetPosition({0.0f, 2.0f, 0.0f});
  body.AddComponent<Rigidbody>();
  auto& bodyLog = body.AddComponent<ContactRecorder3D>();
  Node& foot = world.CreateNode("foot", &body);
  foot.SetLocalPosition({0.0f, -0.5f, 0.0f});
  foot.AddComponent<SphereCollider>().SetRadius(0.25f);
  auto& footLog = foot.AddComponent<ContactRecorder3D>();
  Node& head = world.CreateNode("head", &body);
  head.SetLocalPosition({0.0f, 0.5f, 0.0f});
  auto& headTrigger = head.AddComponent<SphereCollider>();
  headTrigger.SetTrigger(true);
  headTrigger.SetRadius(0.25f);
  auto& headLog = head.AddComponent<ContactRecorder3D>();
  Node& lamp = MakeBox(world, "lamp", {0.0f, 1.0f, 0.0f}, Vec3(0.2f)).GetNode();
  lamp.GetComponent<BoxCollider>()->SetTrigger(true);

  StepFixed(world, 150);
  EXPECT_NEAR(body.Position().y, 0.75f, 0.05f);
  EXPECT_EQ(footLog.collisionNames, Names{"floor"});
  EXPECT_EQ(bodyLog.collisionNames, Names{"floor"});
  EXPECT_TRUE(headLog.collisions.empty());  // the head is a trigger; it never touched the floor
  EXPECT_EQ(headLog.triggers, Names{"lamp"});
  // The body node hears its foot pass through the lamp and its head meet it.
  EXPECT_EQ(bodyLog.triggers, (Names{"lamp", "lamp"}));
  EXPECT_EQ(footLog.triggers, Names{"lamp"});
}

TEST(ContactsTest, DisabledColliderNeverTriggersNorCollides) {
  World world;
  auto& gem = MakeBox(world, "gem", {2.0f, 0.0f, 0.0f});
  gem.SetTrigger(true);
  auto& gemLog = gem.GetNode().AddComponent<ContactRecorder3D>();
  auto& saw = MakeBox(world, "saw", {4.0f, 0.0f, 0.0f});
  auto& sawLog = saw.GetNode().AddComponent<ContactRecorder3D>();
  gem.SetEnabled(false);
  saw.SetEnabled(false);
  Node& player = MakePlayer(world, {0.0f, 0.0f, 0.0f});
  for (int i = 0; i < 30; ++i) {
    player.Translate({0.25f, 0.0f, 0.0f});
    StepFixed(world, 1);
  }
  EXPECT_TRUE(gemLog.triggers.empty());
  EXPECT_TRUE(sawLog.collisions.empty());
}

TEST(ContactsTest, GemDisablingItsOwnColliderIsStillReportedToBothSides) {
  World world;
  auto& gem = MakeBox(world, "gem", {1.0f, 0.0f, 0.0f});
  gem.SetTrigger(true);
  auto& gemLog = gem.GetNode().AddComponent<ContactRecorder3D>();
  gemLog.onTrigger = [&](Collider&) { gem.SetEnabled(false); };  // collected once only
  Node& player = MakePlayer(world, {0.0f, 0.0f, 0.0f});
  auto& playerLog = player.AddComponent<ContactRecorder3D>();
  for (int i = 0; i < 20; ++i) {
    player.Translate({0.1f, 0.0f, 0.0f});
    StepFixed(world, 1);
  }
  EXPECT_EQ(gemLog.triggers, Names{"machine"});
  EXPECT_EQ(playerLog.triggers, Names{"gem"});
  EXPECT_TRUE(Physics::Of(world).OverlapSphere(gem.GetNode().Position(), 0.1f).empty());
}

TEST(ContactsTest, ACallbackTakingAColliderOutDropsItsOtherContactsOfTheSameStep) {
  // A stack of three kinematic books moved into a gem in one step begins three
  // contacts with it; the gem's callback takes it out at the first.
  enum class TakeOut { Collider, Node, NodeAtOnce, Listener };
  struct Case {
    const char* name;
    TakeOut takeOut;
    bool gemFirst;     // the gem became active before the books
    size_t booksTold;  // trigger events the books hear about the gem, all three together
  };
  const Case cases[] = {
      {"gem disables its collider", TakeOut::Collider, true, 1},
      {"gem disables its collider, books told first", TakeOut::Collider, false, 1},
      {"gem deactivates its node", TakeOut::Node, true, 1},
      {"gem destroys its node at once", TakeOut::NodeAtOnce, true, 0},
      {"gem destroys its node at once, books told first", TakeOut::NodeAtOnce, false, 1},
      // The collider stays: the books hear it, the switched-off listener does not.
      {"gem's listener disables itself", TakeOut::Listener, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Node* gem = nullptr;
    ContactRecorder3D* gemLog = nullptr;
    size_t gemTold = 0;  // counted here: the log may go with its node
    auto makeGem = [&] {
      auto& box = MakeBox(world, "gem", {3.0f, 0.0f, 0.0f});
      box.SetTrigger(true);
      gem = &box.GetNode();
      gemLog = &gem->AddComponent<ContactRecorder3D>();
      gemLog->onTrigger = [&, c](Collider&) {
        ++gemTold;
        switch (c.takeOut) {
          case TakeOut::Collider:
            gem->GetComponent<BoxCollider>()->SetEnabled(false);
            break;
          case TakeOut::Node:
            gem->SetActive(false);
            break;
          case TakeOut::NodeAtOnce:
            world.DestroyImmediate(*gem);
            break;
          case TakeOut::Listener:
            gemLog->SetEnabled(false);
            break;
        }
      };
    };
    if (c.gemFirst) makeGem();
    Node& stack = world.CreateNode("stack");
    std::vector<ContactRecorder3D*> bookLogs;
    for (int i = 0; i < 3; ++i) {
      Node& book = world.CreateNode("book", &stack);
      book.SetLocalPosition({0.0f, 0.25f * static_cast<float>(i - 1), 0.0f});
      book.AddComponent<Rigidbody>().SetKinematic(true);
      book.AddComponent<BoxCollider>().SetSize({0.6f, 0.2f, 0.4f});
      bookLogs.push_back(&book.AddComponent<ContactRecorder3D>());
    }
    if (!c.gemFirst) makeGem();
    StepFixed(world, 1);
    stack.SetPosition({3.0f, 0.0f, 0.0f});  // all three into the gem at once
    StepFixed(world, 1);
    size_t booksTold = 0;
    for (const ContactRecorder3D* log : bookLogs) booksTold += log->triggers.size();
    EXPECT_EQ(gemTold, 1u);
    EXPECT_EQ(booksTold, c.booksTold);
  }
}

TEST(ContactsTest, PropsLyingInOneAnotherMeetOnceAndAgainOnlyAfterMovingApart) {
  World world;
  auto& gem = MakeBox(world, "gem", {0.0f, 0.0f, 0.0f});
  gem.SetTrigger(true);
  auto& gemLog = gem.GetNode().AddComponent<ContactRecorder3D>();
  auto& saw = MakeBox(world, "saw", {1.0f, 0.0f, 0.0f});
  auto& sawLog = saw.GetNode().AddComponent<ContactRecorder3D>();
  Node& prop = MakePlayer(world, {0.1f, 0.0f, 0.0f});  // placed inside both, then left there
  prop.SetName("prop");
  StepFixed(world, 30);
  EXPECT_EQ(gemLog.triggers, Names{"prop"});
  EXPECT_EQ(sawLog.collisionNames, Names{"prop"});
  prop.Translate({0.02f, 0.0f, 0.0f});  // moved a little: still inside, nothing new
  StepFixed(world, 5);
  EXPECT_EQ(gemLog.triggers.size(), 1u);
  for (int i = 0; i < 20; ++i) {  // out to the left
    prop.Translate({-0.25f, 0.0f, 0.0f});
    StepFixed(world, 1);
  }
  StepFixed(world, 30);
  for (int i = 0; i < 100; ++i) {  // and slowly back in: near before they touch
    prop.Translate({0.05f, 0.0f, 0.0f});
    StepFixed(world, 1);
  }
  EXPECT_EQ(gemLog.triggers, (Names{"prop", "prop"}));
  EXPECT_EQ(sawLog.collisionNames, (Names{"prop", "prop"}));
}

TEST(ContactsTest, KinematicPropsLyingInOneAnotherMeetOnceAndMoveOrFallAsBefore) {
  // Three kinematic books on one spot and a fixed trigger around them, as a pile of props
  // lies where the level put it: each two meet once, and again only after moving apart.
  World world;
  MakeFloor(world);
  auto& zone = MakeBox(world, "zone", {0.0f, 0.5f, 0.0f}, {2.0f, 1.0f, 2.0f});
  zone.SetTrigger(true);
  auto& zoneLog = zone.GetNode().AddComponent<ContactRecorder3D>();
  std::vector<Node*> books;
  std::vector<ContactRecorder3D*> logs;
  for (int i = 0; i < 3; ++i) {
    Node& book = MakePlayer(world, {0.05f * static_cast<float>(i), 0.6f, 0.0f});
    book.SetName("book" + std::to_string(i));
    book.SetLocalScale({0.8f, 0.22f, 0.6f});
    books.push_back(&book);
    logs.push_back(&book.AddComponent<ContactRecorder3D>());
  }
  StepFixed(world, 30);
  EXPECT_EQ(zoneLog.triggers, (Names{"book0", "book1", "book2"}));
  EXPECT_EQ(logs[0]->collisionNames, (Names{"book1", "book2"}));
  EXPECT_EQ(logs[1]->collisionNames, (Names{"book0", "book2"}));
  EXPECT_EQ(logs[2]->triggers, Names{"zone"});

  books[1]->Translate({0.02f, 0.0f, 0.0f});  // nudged: still in the others, nothing new
  StepFixed(world, 5);
  EXPECT_EQ(zoneLog.triggers.size(), 3u);
  EXPECT_EQ(logs[1]->collisionNames.size(), 2u);

  for (int i = 0; i < 10; ++i) {  // book 2 out to the right and back in
    books[2]->Translate({0.3f, 0.0f, 0.0f});
    StepFixed(world, 1);
  }
  for (int i = 0; i < 10; ++i) {
    books[2]->Translate({-0.3f, 0.0f, 0.0f});
    StepFixed(world, 1);
  }
  EXPECT_EQ(zoneLog.triggers, (Names{"book0", "book1", "book2", "book2"}));
  EXPECT_EQ(logs[0]->collisionNames, (Names{"book1", "book2", "book2"}));

  // Thrown: book 0 becomes dynamic, is pushed out of the two that stay and rests on them.
  auto& thrown = *books[0]->GetComponent<Rigidbody>();
  thrown.SetKinematic(false);
  thrown.SetUseGravity(true);
  StepFixed(world, 120);
  EXPECT_GT(books[0]->Position().y, 0.71f);  // above their tops
  EXPECT_LT(books[0]->Position().y, 0.9f);
  EXPECT_LT(glm::length(thrown.Velocity()), 0.05f);
}

TEST(ContactsTest, DestroyingANodeInsideItsOwnCallbackLeavesNothingBehind) {
  struct Case {
    const char* name;
    bool trigger;        // the fixed collider is a trigger, or a solid box
    bool fixedFirst;     // the fixed collider became active before the player
    bool destroyPlayer;  // the player destroys itself, or the fixed one does
    bool immediate;
    size_t otherSideTold;  // how many events the side that survives hears
  };
  const Case cases[] = {
      // The side that became active first is told first; after an immediate
      // destruction the other side is not told about a collider that is gone.
      {"trigger destroys itself at once, told first", true, true, false, true, 0},
      {"trigger destroys itself at once, told second", true, false, false, true, 1},
      {"trigger destroys itself at frame end", true, true, false, false, 1},
      {"player destroys itself at once on a box", false, false, true, true, 0},
      {"player destroys itself at once, box told first", false, true, true, true, 1},
      {"player destroys itself at frame end", false, false, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Physics& physics = Physics::Of(world);
    Node* fixed = nullptr;
    Node* player = nullptr;
    auto makeFixed = [&] {
      auto& box = MakeBox(world, "fixed", {2.0f, 0.0f, 0.0f});
      box.SetTrigger(c.trigger);
      fixed = &box.GetNode();
    };
    if (c.fixedFirst) makeFixed();
    player = &MakePlayer(world, {0.0f, 0.0f, 0.0f});
    if (!c.fixedFirst) makeFixed();
    Node& doomed = c.destroyPlayer ? *player : *fixed;
    Node& survivor = c.destroyPlayer ? *fixed : *player;
    auto& doomedLog = doomed.AddComponent<ContactRecorder3D>();
    auto& survivorLog = survivor.AddComponent<ContactRecorder3D>();
    auto destroy = [&, node = Ref<Node>(&doomed)] {
      if (!node) return;
      if (c.immediate) {
        world.DestroyImmediate(*node);
      } else {
        world.Destroy(*node);
      }
    };
    size_t doomedTold = 0;  // counted here: the log goes with its node
    doomedLog.onTrigger = [&](Collider&) {
      ++doomedTold;
      destroy();
    };
    doomedLog.onCollision = [&](const Collision&) {
      ++doomedTold;
      destroy();
    };
    Ref<Node> doomedRef(&doomed);
    Ref<Node> playerRef(player);
    StepFixed(world, 1);
    EXPECT_EQ(physics.ObjectCount(), 2);

    for (int i = 0; i < 22; ++i) {
      if (Node* p = playerRef.Get()) p->Translate({0.1f, 0.0f, 0.0f});
      StepFixed(world, 1);
    }
    EXPECT_TRUE(doomedRef.Expired());
    EXPECT_EQ(physics.ObjectCount(), 1);
    EXPECT_EQ(survivorLog.triggers.size() + survivorLog.collisions.size(), c.otherSideTold);
    EXPECT_EQ(doomedTold, 1u);
  }
}

TEST(ContactsTest, KillVolumeSwitchingOffWhatEntersTakesItOutOfTheWorld) {
  World world;
  auto& killZone = MakeBox(world, "killzone", {0.0f, -3.0f, 0.0f}, {10.0f, 1.0f, 10.0f});
  killZone.SetTrigger(true);
  auto& killLog = killZone.GetNode().AddComponent<ContactRecorder3D>();
  killLog.onTrigger = [](Collider& other) { other.GetNode().SetActive(false); };
  Node& cloth = world.CreateNode("cloth");
  cloth.AddComponent<Rigidbody>();
  cloth.AddComponent<SphereCollider>();
  auto& clothLog = cloth.AddComponent<ContactRecorder3D>();
  StepFixed(world, 80);
  EXPECT_EQ(killLog.triggers, Names{"cloth"});
  EXPECT_FALSE(cloth.ActiveSelf());
  EXPECT_LE(clothLog.triggers.size(), 1u);
  EXPECT_EQ(Physics::Of(world).ObjectCount(), 1);  // only the kill zone is left
  float y = cloth.Position().y;
  StepFixed(world, 10);
  EXPECT_EQ(cloth.Position().y, y);  // out of the world: it no longer falls
}

}  // namespace
}  // namespace engine
