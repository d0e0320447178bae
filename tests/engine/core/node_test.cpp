// Nodes: activation through the hierarchy, parenting, transforms and component lookup.

#include "engine/core/node.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "recorder.h"

namespace engine {
namespace {

using test::Callback;
using test::CallLog;
using test::Recorder;
using Lines = std::vector<std::string>;

// ---------------------------------------------------------------- activation

// root -> a -> {a1, a2 (inactive itself)}, root -> b; one recorder per node.
class ActivationTest : public ::testing::Test {
 protected:
  // The nodes below are member initialisers, so they all exist before this body runs. The
  // per-frame callbacks are muted to keep the log down to the lines these tests compare.
  ActivationTest() {
    for (Node* node : {&root, &a, &a1, &a2, &b}) {
      Recorder& recorder = node->AddComponent<Recorder>(log, node->Name());
      recorder.Mute(Callback::FixedUpdate);
      recorder.Mute(Callback::Update);
      recorder.Mute(Callback::LateUpdate);
    }
    // Switched off before the first step, so every test starts with one node that is inactive by
    // its own flag under an active parent.
    a2.SetActive(false);
    world.Step(Time::kFixedDelta);
    // Throws away what the setup logged; each test starts from an empty log.
    log.Take();
  }

  // ActiveSelf / ActiveInHierarchy of root, a, a1, a2, b as "1"/"0" pairs.
  std::string Flags() const {
    std::string flags;
    for (const Node* node : {&root, &a, &a1, &a2, &b}) {
      flags += node->ActiveSelf() ? '1' : '0';
      flags += node->ActiveInHierarchy() ? '1' : '0';
      flags += ' ';
    }
    // Removes the space after the last pair, so that the result can be compared with a plain
    // literal.
    flags.pop_back();
    return flags;
  }

  // Declared before the world because members are destroyed in reverse order: the recorders were
  // given this log, and it must outlive the nodes that carry them.
  CallLog log;
  World world;
  // Parents must be declared before their children, as each initialiser uses the address of an
  // earlier node. The order also fixes the sibling order in which callbacks are expected.
  Node& root = world.CreateNode("root");
  Node& a = world.CreateNode("a", &root);
  Node& a1 = world.CreateNode("a1", &a);
  Node& a2 = world.CreateNode("a2", &a);
  Node& b = world.CreateNode("b", &root);
};

TEST_F(ActivationTest, DeactivatingAParentDisablesTheLiveSubtreeOnceEach) {
  EXPECT_EQ(Flags(), "11 11 11 00 11");
  a.SetActive(false);
  // a2 was already inactive, so it has nothing to be told.
  EXPECT_EQ(log.Take(), (Lines{"a.OnDisable", "a1.OnDisable"}));
  EXPECT_EQ(Flags(), "11 00 10 00 11");
  // Setting the flag to the value it already has must not run the callbacks again.
  a.SetActive(false);
  EXPECT_TRUE(log.Take().empty());

  root.SetActive(false);
  // a and a1 went inactive earlier and are not disabled twice; only root and b were still live.
  EXPECT_EQ(log.Take(), (Lines{"root.OnDisable", "b.OnDisable"}));
  // a1 and b read "10": their own flags stay on while an ancestor is off. That is what lets them
  // come back later.
  EXPECT_EQ(Flags(), "00 00 10 00 10");
}

TEST_F(ActivationTest, ReactivatingEnablesOnlyWhatWasActiveItself) {
  root.SetActive(false);
  log.Take();
  root.SetActive(true);
  // Parents are enabled before their children and siblings in order. a2 is missing because its own
  // flag is off.
  EXPECT_EQ(log.Take(), (Lines{"root.OnEnable", "a.OnEnable", "a1.OnEnable", "b.OnEnable"}));
  EXPECT_EQ(Flags(), "11 11 11 00 11");
  EXPECT_TRUE(log.Take().empty());
}

TEST_F(ActivationTest, ActivatingAChildUnderAnInactiveParentOnlySetsItsOwnFlag) {
  a.SetActive(false);
  log.Take();
  // Its own flag changes, but a is still off, so a2 does not become live and no callback runs. It
  // is enabled together with a further down.
  a2.SetActive(true);
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(Flags(), "11 00 10 10 11");
  a.SetActive(true);
  EXPECT_EQ(log.Take(), (Lines{"a.OnEnable", "a1.OnEnable", "a2.OnEnable"}));
}

TEST_F(ActivationTest, DisabledComponentStaysDisabledWhenItsNodeComesBack) {
  // This turns off the component, not the node. The node a1 still goes inactive and active with a,
  // but its recorder stays silent both times.
  a1.GetComponent<Recorder>()->SetEnabled(false);
  log.Take();
  a.SetActive(false);
  a.SetActive(true);
  EXPECT_EQ(log.Take(), (Lines{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(ActivationTest, SetParentUnderAnInactiveParentDeactivates) {
  a.SetActive(false);
  log.Take();
  // Moving a live node under an inactive one disables it through the hierarchy and leaves its own
  // flag on. Lifting it back to the roots is then enough to enable it.
  b.SetParent(&a);
  EXPECT_EQ(log.Take(), (Lines{"b.OnDisable"}));
  EXPECT_TRUE(b.ActiveSelf());
  EXPECT_FALSE(b.ActiveInHierarchy());
  b.SetParent(nullptr);
  EXPECT_EQ(log.Take(), (Lines{"b.OnEnable"}));
  EXPECT_TRUE(b.ActiveInHierarchy());
}

TEST_F(ActivationTest, CallbacksCanDeactivateWhatIsBeingActivated) {
  root.SetActive(false);
  // The handler runs in the middle of the walk down from root, after a is enabled and before a1 is
  // reached.
  a.GetComponent<Recorder>()->On(Callback::OnEnable, [this] { a1.SetActive(false); });
  log.Take();
  root.SetActive(true);
  // a1 gets neither OnEnable nor OnDisable, since it was switched off before its turn. The walk
  // has to look at the flags as they are when it arrives, and must still go on to b.
  EXPECT_EQ(log.Take(), (Lines{"root.OnEnable", "a.OnEnable", "b.OnEnable"}));
  EXPECT_EQ(Flags(), "11 11 00 00 11");
}

// ---------------------------------------------------------------- hierarchy

TEST(HierarchyTest, ChildrenKeepTheirOrderAndSiblingIndexMovesThem) {
  World world;
  Node& parent = world.CreateNode("parent");
  Node& first = world.CreateNode("first", &parent);
  Node& second = world.CreateNode("second", &parent);
  Node& third = world.CreateNode("third", &parent);
  EXPECT_EQ(parent.Children(), (std::vector<Node*>{&first, &second, &third}));
  EXPECT_EQ(third.SiblingIndex(), 2);
  // The node is taken out and put in at the new index, which shifts the others along without
  // changing their order.
  third.SetSiblingIndex(0);
  EXPECT_EQ(parent.Children(), (std::vector<Node*>{&third, &first, &second}));
  // An index past the end means the last place.
  first.SetSiblingIndex(99);
  EXPECT_EQ(parent.Children(), (std::vector<Node*>{&third, &second, &first}));
  EXPECT_EQ(parent.ChildCount(), 3u);
  EXPECT_EQ(parent.Child(1), &second);
}

TEST(HierarchyTest, SetParentMovesANodeAndItsSubtree) {
  World world;
  Node& left = world.CreateNode("left");
  Node& right = world.CreateNode("right");
  Node& arm = world.CreateNode("arm", &left);
  Node& hand = world.CreateNode("hand", &arm);
  // Only arm is moved; hand comes along because it hangs from arm.
  arm.SetParent(&right);
  EXPECT_EQ(left.ChildCount(), 0u);
  EXPECT_EQ(arm.Parent(), &right);
  EXPECT_TRUE(hand.IsDescendantOf(right));
  EXPECT_FALSE(hand.IsDescendantOf(left));
  EXPECT_EQ(&hand.Root(), &right);
  arm.SetParent(nullptr);
  // A null parent makes arm a root again, placed behind the existing ones, and among roots
  // SiblingIndex counts in this same list.
  EXPECT_EQ(world.Roots(), (std::vector<Node*>{&left, &right, &arm}));
  EXPECT_EQ(arm.SiblingIndex(), 2);
}

TEST(HierarchyTest, SetParentUnderItsOwnDescendantIsRefusedWithAnError) {
  LogCapture capture;
  World world;
  Node& arm = world.CreateNode("arm");
  Node& hand = world.CreateNode("hand", &arm);
  // This would close a loop, so that a walk up the parents would never end. The call must leave
  // both links as they were.
  arm.SetParent(&hand);
  EXPECT_EQ(arm.Parent(), nullptr);
  EXPECT_EQ(hand.Parent(), &arm);
  // A node is refused as its own parent too; with the case above that makes the two errors counted
  // below.
  arm.SetParent(&arm);
  EXPECT_EQ(arm.Parent(), nullptr);
  EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(capture.ContainsSubstring(LogLevel::Error, "\"arm\""));
}

TEST(HierarchyTest, TakeChildHandsBackAStandAloneTree) {
  // These nodes belong to no world: a parent owns its children, and ownership goes in and out as
  // unique_ptr.
  Node tree("tree");
  tree.AddChild(std::make_unique<Node>("first"));
  // The reference stays good while ownership moves, because the node itself is not copied or
  // moved. The check on the taken pointer depends on that.
  Node& second = tree.AddChild(std::make_unique<Node>("second"));
  second.AddChild(std::make_unique<Node>("leaf"));
  std::unique_ptr<Node> taken = tree.TakeChild(1);
  ASSERT_EQ(taken.get(), &second);
  EXPECT_EQ(taken->Parent(), nullptr);
  EXPECT_EQ(tree.ChildCount(), 1u);
  EXPECT_EQ(taken->Find("leaf")->Parent(), taken.get());

  World world;
  // Adopt takes over the whole tree, so the leaf must count as active in the hierarchy as well as
  // its top node.
  Node& adopted = world.Adopt(std::move(taken));
  EXPECT_TRUE(adopted.ActiveInHierarchy());
  EXPECT_TRUE(adopted.Find("leaf")->ActiveInHierarchy());
}

TEST(HierarchyTest, LayersAndTags) {
  World world;
  Node& node = world.CreateNode("cat");
  EXPECT_EQ(node.Layer(), 0);
  // A new node carries the tag "Untagged" and sits on layer 0. Setting a tag replaces the old one,
  // as the last check shows.
  EXPECT_TRUE(node.CompareTag("Untagged"));
  node.SetLayer(31);
  node.SetTag("Player");
  EXPECT_EQ(node.Layer(), 31);
  EXPECT_TRUE(node.CompareTag("Player"));
  EXPECT_FALSE(node.CompareTag("Untagged"));
}

// ---------------------------------------------------------------- transforms

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The same rotation (a quaternion and its negation are one rotation).
void ExpectSameRotation(const Quat& actual, const Quat& expected) {
  // The dot product of two unit quaternions is the cosine of half the angle between them, and its
  // absolute value ignores the sign. A tolerance of 1e-5 lets through about half a degree.
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f)
      << "euler " << EulerFromQuat(actual).x << "," << EulerFromQuat(actual).y << ","
      << EulerFromQuat(actual).z;
}

// The defaults are the identity pose, so a case may leave out trailing parts: {{1, 0, 0}} is a
// plain shift.
struct Pose {
  Vec3 position{0.0f};
  Vec3 euler{0.0f};
  Vec3 scale{1.0f};
};

struct ChainCase {
  const char* name;
  std::vector<Pose> chain;  // local poses from the root down to the node under test
  Vec3 worldPosition;
  Vec3 worldEuler;
  Vec3 lossyScale;
};

class TransformChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(TransformChainTest, WorldPoseComposesTheChain) {
  World world;
  Node* node = nullptr;
  for (const Pose& pose : GetParam().chain) {
    // The first link gets a null parent and becomes a root; each later one hangs from the link
    // before it. After the loop, node is the last of the chain.
    node = &world.CreateNode("link", node);
    node->SetLocalPosition(pose.position);
    node->SetLocalEulerAngles(pose.euler);
    node->SetLocalScale(pose.scale);
  }
  ExpectNear(node->Position(), GetParam().worldPosition);
  ExpectSameRotation(node->Rotation(), QuatFromEuler(GetParam().worldEuler));
  ExpectNear(node->LossyScale(), GetParam().lossyScale);
  // The local origin must land on the node's own position, which ties the matrix route to the
  // position getter.
  ExpectNear(node->TransformPoint(Vec3(0.0f)), GetParam().worldPosition);

  // Writing the world pose back gives the same local pose.
  const Vec3 local = node->LocalPosition();
  // The setter has to turn a world position back into the parent's space. If it undid the parent's
  // move, turn or scale wrongly, the local position would drift here.
  node->SetPosition(node->Position());
  ExpectNear(node->LocalPosition(), local);
  const Quat localRotation = node->LocalRotation();
  node->SetRotation(node->Rotation());
  ExpectSameRotation(node->LocalRotation(), localRotation);
}

// An offset is scaled, then turned, then moved by the parent. In MovedTurnedAndScaledParent {1, 0,
// 0} becomes {2, 0, 0}, the 90 degrees about z make it {0, 2, 0}, and adding {1, 2, 3} gives {1,
// 4, 3}. In ThreeLinks the first turn carries {0, 0, 5} to {5, 0, 0}, and the last link adds 1 in
// y.
INSTANTIATE_TEST_SUITE_P(
    Node, TransformChainTest,
    ::testing::Values(
        ChainCase{"RootIsItsOwnWorldPose",
                  {{{1, 2, 3}, {10, 20, 30}, {2, 2, 2}}},
                  {1, 2, 3},
                  {10, 20, 30},
                  {2, 2, 2}},
        ChainCase{
            "TranslatedParent", {{{10, 0, 0}}, {{1, 0, 0}}}, {11, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        ChainCase{"ParentTurnedAboutY",
                  {{{}, {0, 90, 0}}, {{1, 0, 0}}},
                  {0, 0, -1},
                  {0, 90, 0},
                  {1, 1, 1}},
        ChainCase{"ScaledParentScalesOffsetsAndScale",
                  {{{}, {}, {2, 2, 2}}, {{1, 1, 1}, {}, {3, 1, 0.5f}}},
                  {2, 2, 2},
                  {0, 0, 0},
                  {6, 2, 1}},
        ChainCase{"MovedTurnedAndScaledParent",
                  {{{1, 2, 3}, {0, 0, 90}, {2, 2, 2}}, {{1, 0, 0}, {0, 0, 30}}},
                  {1, 4, 3},
                  {0, 0, 120},
                  {2, 2, 2}},
        ChainCase{"ThreeLinks",
                  {{{}, {0, 90, 0}}, {{0, 0, 5}}, {{0, 1, 0}, {0, 90, 0}, {1, 1, 2}}},
                  {5, 1, 0},
                  {0, 180, 0},
                  {1, 1, 2}},
        ChainCase{"TiltedParent",
                  {{{0, 0, 0}, {90, 0, 0}}, {{0, 1, 0}}},
                  {0, 0, 1},
                  {90, 0, 0},
                  {1, 1, 1}}),
    [](const auto& instance) { return std::string(instance.param.name); });

class SetParentPoseTest : public ::testing::Test {
 protected:
  // Both nodes are still roots here, so the world setters also fix their local poses. The parent
  // is moved, turned and scaled, so a part left out of the conversion would show.
  SetParentPoseTest() {
    parent.SetPosition({5, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    node.SetPosition({1, 2, 3});
    node.SetEulerAngles({10, 20, 30});
    node.SetLocalScale({3, 3, 3});
  }

  World world;
  Node& parent = world.CreateNode("parent");
  Node& node = world.CreateNode("node");
};

TEST_F(SetParentPoseTest, KeepsTheWorldPoseByDefault) {
  const Quat rotation = node.Rotation();
  node.SetParent(&parent);
  ExpectNear(node.Position(), {1, 2, 3});
  ExpectSameRotation(node.Rotation(), rotation);
  ExpectNear(node.LossyScale(), {3, 3, 3});
  // The parent scales by 2, so keeping a world scale of 3 takes a local scale of 1.5.
  ExpectNear(node.LocalScale(), {1.5f, 1.5f, 1.5f});

  // Going back to the roots must restore the first local scale, so the conversion has to work in
  // both directions.
  node.SetParent(nullptr);
  ExpectNear(node.Position(), {1, 2, 3});
  ExpectSameRotation(node.Rotation(), rotation);
  ExpectNear(node.LocalScale(), {3, 3, 3});
}

TEST_F(SetParentPoseTest, CanKeepTheLocalPoseInstead) {
  // With false the local numbers stay and the world pose changes instead: the local scale of 3
  // under a parent scaled by 2 gives 6.
  node.SetParent(&parent, false);
  ExpectNear(node.LocalPosition(), {1, 2, 3});
  ExpectNear(node.LocalScale(), {3, 3, 3});
  ExpectNear(node.Position(), parent.TransformPoint({1, 2, 3}));
  ExpectNear(node.LossyScale(), {6, 6, 6});
}

TEST(TransformTest, DirectionsFollowTheWorldRotation) {
  World world;
  Node& parent = world.CreateNode("parent");
  Node& node = world.CreateNode("node", &parent);
  parent.SetEulerAngles({0, 90, 0});
  // The node has no turn of its own. The parent's 90 degrees about y take +z to +x and +x to -z.
  ExpectNear(node.Forward(), {1, 0, 0});
  ExpectNear(node.Right(), {0, 0, -1});
  ExpectNear(node.Up(), {0, 1, 0});
  node.SetLocalEulerAngles({-90, 0, 0});
  // The node's own turn comes first and takes +y to -z; the parent's turn then takes -z to -x.
  ExpectNear(node.Up(), {-1, 0, 0});
  ExpectNear(node.EulerAngles(), {270, 90, 0});
}

TEST(TransformTest, InverseTransformPointUndoesTransformPoint) {
  World world;
  Node& parent = world.CreateNode("parent");
  Node& node = world.CreateNode("node", &parent);
  parent.SetPosition({3, -1, 2});
  parent.SetEulerAngles({15, 40, 70});
  parent.SetLocalScale({2, 2, 2});
  node.SetLocalPosition({0.5f, 1, -4});
  node.SetLocalEulerAngles({5, 300, 10});
  const Vec3 local(1.5f, -2.0f, 0.25f);
  ExpectNear(node.InverseTransformPoint(node.TransformPoint(local)), local);
  // The step is given along the world axes, not the node's own.
  node.Translate({1, 0, 0});
  // To move 1 in the world under a parent scaled by 2, the local position changes by 0.5, turned
  // back through the parent's rotation.
  ExpectNear(node.LocalPosition(),
             Vec3(0.5f, 1, -4) + glm::inverse(parent.Rotation()) * Vec3(0.5f, 0, 0));
}

// The world matrices are kept between reads: after every kind of change they must be exactly
// what the chain of local matrices gives now, for the moved node and everything below it.
Mat4 ChainMatrix(const Node& node) {
  // Scale is applied first, then rotation, then translation. The tests below compare exactly, so
  // the arithmetic here has to give bit for bit what the node gives, not just a value close to it.
  Mat4 local =
      glm::translate(Mat4(1.0f), node.LocalPosition()) * glm::mat4_cast(node.LocalRotation());
  local = glm::scale(local, node.LocalScale());
  // Recurses up to the root and multiplies parents from the left. Nothing is stored, so the result
  // cannot be out of date.
  return node.Parent() ? ChainMatrix(*node.Parent()) * local : local;
}

struct KeptMatrixCase {
  const char* name;
  // A plain function pointer: the lambdas in the table capture nothing and get the nodes as
  // arguments.
  void (*change)(Node& top, Node& middle, Node& leaf, Node& other);
};

// GoogleTest finds this function by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const KeptMatrixCase& c, std::ostream* os) {
  *os << c.name;
}

class KeptMatrixTest : public ::testing::TestWithParam<KeptMatrixCase> {};

TEST_P(KeptMatrixTest, AChangeUpTheChainIsSeenBelow) {
  World world;
  Node& top = world.CreateNode("top");
  Node& middle = world.CreateNode("middle", &top);
  Node& leaf = world.CreateNode("leaf", &middle);
  Node& other = world.CreateNode("other");
  top.SetPosition({1, 2, 3});
  middle.SetLocalEulerAngles({10, 20, 30});
  leaf.SetLocalPosition({0.5f, -1, 2});
  other.SetLocalPosition({-4, 0, 1});
  other.SetLocalScale({2, 3, 1});
  // Reading both matrices of every node first is what gives the test its point. Without it there
  // would be no earlier result that could wrongly survive the change.
  for (Node* node : {&top, &middle, &leaf, &other}) {
    (void)node->LocalToWorld();  // kept from here on
    (void)node->WorldToLocal();
  }

  GetParam().change(top, middle, leaf, other);

  for (Node* node : {&top, &middle, &leaf, &other}) {
    SCOPED_TRACE(node->Name());
    const Mat4 expected = ChainMatrix(*node);
    // Compared exactly and not within a tolerance, so even a small leftover from the old pose
    // fails.
    EXPECT_EQ(node->LocalToWorld(), expected);
    EXPECT_EQ(node->WorldToLocal(), glm::inverse(expected));
    // Transforming a point must use the new matrix too.
    EXPECT_EQ(node->TransformPoint({1, 1, 1}), Vec3(expected * Vec4(1, 1, 1, 1)));
  }
}

// The cases change a node above, the middle node itself or the parent links. leaf itself is not
// changed in any case, so its matrices must follow from what happens elsewhere. Other nodes are
// checked as well, since a change must not disturb those outside the moved branch.
INSTANTIATE_TEST_SUITE_P(
    Changes, KeptMatrixTest,
    ::testing::Values(
        KeptMatrixCase{"TopMoved",
                       [](Node& top, Node&, Node&, Node&) {
                         top.SetLocalPosition({7, 0, 0});
                       }},
        KeptMatrixCase{"TopTurned",
                       [](Node& top, Node&, Node&, Node&) {
                         top.SetLocalRotation(QuatFromEuler({0, 45, 0}));
                       }},
        KeptMatrixCase{"TopScaled",
                       [](Node& top, Node&, Node&, Node&) {
                         top.SetLocalScale({2, 2, 2});
                       }},
        KeptMatrixCase{"MiddleTurnedByEuler",
                       [](Node&, Node& middle, Node&, Node&) {
                         middle.SetLocalEulerAngles({0, 0, 90});
                       }},
        KeptMatrixCase{"MiddlePlacedInTheWorld",
                       [](Node&, Node& middle, Node&, Node&) {
                         middle.SetPosition({3, 3, 3});
                         middle.SetRotation(QuatFromEuler({5, 6, 7}));
                       }},
        KeptMatrixCase{"MiddleMovedUnderOther",
                       [](Node&, Node& middle, Node&, Node& other) { middle.SetParent(&other); }},
        KeptMatrixCase{
            "MiddleMovedUnderOtherKeepingItsLocalPose",
            [](Node&, Node& middle, Node&, Node& other) { middle.SetParent(&other, false); }},
        KeptMatrixCase{"MiddleLiftedToTheRoots",
                       [](Node&, Node& middle, Node&, Node&) { middle.SetParent(nullptr, false); }},
        KeptMatrixCase{"TopMovedAfterALeafRead",
                       [](Node& top, Node&, Node& leaf, Node&) {
                         top.SetLocalPosition({0, 9, 0});
                         (void)leaf.Position();
                         // The read in between brings leaf up to date again, so this second change
                         // has to mark it as outdated once more. A mark that worked only the first
                         // time would fail here.
                         top.SetLocalScale({1, 2, 1});
                       }},
        KeptMatrixCase{
            "OtherAdoptedUnderLeaf",
            [](Node&, Node&, Node& leaf, Node& other) { other.SetParent(&leaf, false); }}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(KeptMatrixStandAloneTest, ATreeBuiltAndTakenApartReadsItsNewChain) {
  auto root = std::make_unique<Node>("root");
  root->SetLocalPosition({1, 0, 0});
  auto child = std::make_unique<Node>("child");
  child->SetLocalPosition({0, 2, 0});
  EXPECT_EQ(child->Position(), Vec3(0, 2, 0));  // read while it stands alone
  // The child was read while it stood alone, so joining a parent has to discard that result. After
  // the move the local pointer is empty, and added is the way to reach the node.
  Node& added = root->AddChild(std::move(child));
  EXPECT_EQ(added.Position(), Vec3(1, 2, 0));
  std::unique_ptr<Node> taken = root->TakeChild(0);
  // Leaving the parent keeps the local pose, so the world position falls back from {1, 2, 0} to
  // {0, 2, 0}.
  EXPECT_EQ(taken->Position(), Vec3(0, 2, 0));

  World world;
  Node& parent = world.CreateNode("parent");
  parent.SetLocalPosition({0, 0, 5});
  (void)taken->LocalToWorld();
  // A node from outside the world joins through a parent that is already in it. It was read just
  // before, so the old matrix must not survive: {0, 2, 0} under {0, 0, 5} gives {0, 2, 5}.
  Node& adopted = parent.AddChild(std::move(taken));
  EXPECT_EQ(adopted.Position(), Vec3(0, 2, 5));
}

// ---------------------------------------------------------------- component lookup

class Washable {
 public:
  // Washable is not a Component, so a lookup by this type has to go through the components that
  // also derive from it. Its virtual functions make the dynamic_cast in the label helpers
  // possible.
  virtual ~Washable() = default;
  [[nodiscard]] virtual std::string Label() const = 0;
};

class Labelled : public Component {
 public:
  explicit Labelled(std::string name) : label(std::move(name)) {}
  std::string label;
};
class Body : public Labelled {
 public:
  using Labelled::Labelled;
};
class Shirt : public Labelled, public Washable {
 public:
  using Labelled::Labelled;
  [[nodiscard]] std::string Label() const override { return label; }
};
class Sock : public Labelled, public Washable {
 public:
  using Labelled::Labelled;
  [[nodiscard]] std::string Label() const override { return label; }
};

// T may be an interface unrelated to Labelled, so the cast goes across the object at run time; it
// throws if the object is not a Labelled. A null entry would show as "-" and fail the comparison.
template <class T>
std::vector<std::string> Labels(const std::vector<T*>& found) {
  std::vector<std::string> labels;
  for (const T* item : found)
    labels.push_back(item ? dynamic_cast<const Labelled&>(*item).label : "-");
  return labels;
}
template <class T>
std::string Label(const T* found) {
  // Null becomes "none", so a failed lookup can be compared as text like a successful one.
  return found ? dynamic_cast<const Labelled&>(*found).label : "none";
}

// root [Body] -> c1 [Sock] -> g1 [Shirt]; root -> c2 (inactive) [Shirt, Body];
// root -> c3 [Shirt, Shirt]
class LookupTest : public ::testing::Test {
 protected:
  // The order of these calls matters: c3 has two shirts, and the tests expect the one added first
  // to be found first.
  LookupTest() {
    root.AddComponent<Body>("root body");
    c1.AddComponent<Sock>("c1 sock");
    g1.AddComponent<Shirt>("g1 shirt");
    c2.AddComponent<Shirt>("c2 shirt");
    c2.AddComponent<Body>("c2 body");
    c3.AddComponent<Shirt>("c3 shirt");
    c3.AddComponent<Shirt>("c3 second shirt");
    // Only the node is switched off; its two components stay in place and enabled.
    c2.SetActive(false);
  }

  World world;
  Node& root = world.CreateNode("root");
  Node& c1 = world.CreateNode("c1", &root);
  Node& g1 = world.CreateNode("g1", &c1);
  Node& c2 = world.CreateNode("c2", &root);
  Node& c3 = world.CreateNode("c3", &root);
};

TEST_F(LookupTest, GetComponentFindsTheFirstOfATypeOnTheNode) {
  EXPECT_EQ(Label(c3.GetComponent<Shirt>()), "c3 shirt");
  EXPECT_EQ(Labels(c3.GetComponents<Shirt>()), (Lines{"c3 shirt", "c3 second shirt"}));
  EXPECT_EQ(Label(c3.GetComponent<Body>()), "none");
  EXPECT_EQ(Label(c2.GetComponent<Body>()), "c2 body") << "inactive nodes still answer";
  // A base type matches too, so asking for Component gives the first component of whatever type.
  EXPECT_EQ(Label(c1.GetComponent<Component>()), "c1 sock");
  // A lookup started on a component searches the node it sits on.
  EXPECT_EQ(Label(g1.GetComponent<Shirt>()->GetComponent<Labelled>()), "g1 shirt");
}

TEST_F(LookupTest, AnInterfaceIsFoundThroughTheComponentsThatImplementIt) {
  ASSERT_NE(c1.GetComponent<Washable>(), nullptr);
  EXPECT_EQ(c1.GetComponent<Washable>()->Label(), "c1 sock");
  EXPECT_EQ(root.GetComponent<Washable>(), nullptr);
  // The order is depth first, with c1 and its child before c3. The shirt on c2 is left out because
  // that node is inactive.
  EXPECT_EQ(Labels(root.GetComponentsInChildren<Washable>()),
            (Lines{"c1 sock", "g1 shirt", "c3 shirt", "c3 second shirt"}));
  // The search upwards starts on the node itself, so g1's own shirt comes before the sock on its
  // parent.
  EXPECT_EQ(g1.GetComponentInParent<Washable>()->Label(), "g1 shirt");
}

TEST_F(LookupTest, GetComponentInChildrenLooksAtItselfFirstThenDepthFirst) {
  EXPECT_EQ(Label(root.GetComponentInChildren<Body>()), "root body");
  // Depth first: g1 (under the first child) before c3 (the third child).
  EXPECT_EQ(Label(root.GetComponentInChildren<Shirt>()), "g1 shirt");
  EXPECT_EQ(Label(c3.GetComponentInChildren<Shirt>()), "c3 shirt");
  EXPECT_EQ(Label(g1.GetComponentInChildren<Sock>()), "none") << "only downwards";
}

TEST_F(LookupTest, InactiveNodesAreSkippedUnlessAskedFor) {
  EXPECT_EQ(Labels(root.GetComponentsInChildren<Shirt>()),
            (Lines{"g1 shirt", "c3 shirt", "c3 second shirt"}));
  EXPECT_EQ(Labels(root.GetComponentsInChildren<Shirt>(true)),
            (Lines{"g1 shirt", "c2 shirt", "c3 shirt", "c3 second shirt"}));
  EXPECT_EQ(Labels(root.GetComponentsInChildren<Body>()), (Lines{"root body"}));
  // The starting node gets no exception: a downward search from an inactive node finds nothing
  // unless inactive ones are asked for.
  EXPECT_EQ(Label(c2.GetComponentInChildren<Body>()), "none");
  EXPECT_EQ(Label(c2.GetComponentInChildren<Body>(true)), "c2 body");
  // Switching off c1 hides g1 as well, though g1's own flag is still on. The search must go by the
  // state in the hierarchy, and so moves on to c3.
  c1.SetActive(false);
  EXPECT_EQ(Label(root.GetComponentInChildren<Shirt>()), "c3 shirt");
  EXPECT_EQ(Label(root.GetComponentInChildren<Shirt>(true)), "g1 shirt");
}

TEST_F(LookupTest, GetComponentInParentClimbsToTheRoot) {
  EXPECT_EQ(Label(g1.GetComponentInParent<Body>()), "root body");
  EXPECT_EQ(Label(g1.GetComponentInParent<Sock>()), "c1 sock");
  EXPECT_EQ(Label(c3.GetComponentInParent<Sock>()), "none");
  // The upward search behaves differently from the downward one: c2 is inactive, yet its own body
  // is found without asking for inactive nodes.
  EXPECT_EQ(Label(c2.GetComponentInParent<Body>()), "c2 body");
}

TEST_F(LookupTest, AComponentSearchesFromItsNode) {
  const Component& sock = *c1.GetComponent<Sock>();
  EXPECT_EQ(Label(sock.GetComponentInParent<Body>()), "root body");
  EXPECT_EQ(Label(sock.GetComponentInChildren<Shirt>()), "g1 shirt");
  EXPECT_EQ(Label(sock.GetComponentInChildren<Sock>()), "c1 sock");  // its own node first
  const Component& body = *root.GetComponent<Body>();
  // The forms called on a component follow the same rules as those on a node, including the flag
  // that brings in the inactive c2.
  EXPECT_EQ(Labels(body.GetComponentsInChildren<Body>()), (Lines{"root body"}));
  EXPECT_EQ(Labels(body.GetComponentsInChildren<Body>(true)), (Lines{"root body", "c2 body"}));
  EXPECT_EQ(Label(body.GetComponentInChildren<Body>(true)), "root body");
  EXPECT_EQ(Labels(c3.GetComponent<Shirt>()->GetComponents<Shirt>()),
            (Lines{"c3 shirt", "c3 second shirt"}));
}

TEST_F(LookupTest, DestroyedComponentsAreNotFound) {
  // Removal takes effect at once, with no step of the world in between, so the very next lookup
  // must find the second shirt.
  world.DestroyImmediate(*c3.GetComponent<Shirt>());
  EXPECT_EQ(Label(c3.GetComponent<Shirt>()), "c3 second shirt");
  EXPECT_EQ(c3.ComponentCount(), 1u);
  // GetComponent now returns the second shirt, so the same line removes that one and leaves c3
  // without components.
  world.DestroyImmediate(*c3.GetComponent<Shirt>());
  EXPECT_EQ(Label(c3.GetComponentInChildren<Shirt>()), "none");
  EXPECT_TRUE(c3.GetComponents<Shirt>().empty());
}

TEST(LookupStandAloneTest, StandAloneTreesAreSearchedByTheirOwnFlags) {
  Node tree("tree");
  auto child = std::make_unique<Node>("child");
  child->AddComponent<Shirt>("child shirt");
  // Without a world the flag still counts: the child is skipped by default and found when inactive
  // nodes are asked for.
  child->SetActive(false);
  tree.AddChild(std::move(child));
  EXPECT_EQ(Label(tree.GetComponentInChildren<Shirt>()), "none");
  EXPECT_EQ(Label(tree.GetComponentInChildren<Shirt>(true)), "child shirt");
}

}  // namespace
}  // namespace engine
