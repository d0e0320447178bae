// A button's click bound in content to actions of other components: found and
// checked when the template loads, pointing into each copy, run before the
// listeners code adds.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/component_registry.h"
#include "ui_test_support.h"

namespace engine::test {
namespace {

// Stands for the game's hub: two actions a screen's controls reach.
class GameFlow final : public Component {
 public:
  void StartLevel() { calls.push_back("StartLevel"); }
  void Restart() { calls.push_back("Restart"); }
  std::vector<std::string> calls;
};

}  // namespace
}  // namespace engine::test

ENGINE_REGISTER_COMPONENT(engine::test::GameFlow)
ENGINE_REGISTER_ACTION(engine::test::GameFlow, StartLevel)
ENGINE_REGISTER_ACTION(engine::test::GameFlow, Restart)

namespace engine::test {
namespace {

// A start screen: the hub on one node, a button under the canvas whose click
// is bound by the given list.
std::string StartScreen(const std::string& onClick) {
  return R"({"name": "Screen", "children": [
      {"name": "Hub", "components": [{"type": "GameFlow"}]},
      {"name": "Panel", "children": [
        {"name": "Start", "components": [{"type": "Button", "fields": {"onClick": )" +
         onClick + R"(}}]}]}]})";
}

using Json = nlohmann::json;

class ButtonBindingTest : public UiTest {};

TEST_F(ButtonBindingTest, ClickRunsTheBoundActionsOfItsOwnCopyThenCodeListeners) {
  auto parsed = Template::Parse(StartScreen(R"([
      {"target": "Hub", "action": "GameFlow.StartLevel"},
      {"target": "Hub", "action": "GameFlow.Restart"}])"),
                                "start_screen.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  Node& first = Instantiate(world, *parsed.value(), &canvas->GetNode());
  Node& second = Instantiate(world, *parsed.value(), &canvas->GetNode());
  auto* firstHub = first.Find("Hub")->GetComponent<GameFlow>();
  auto* secondHub = second.Find("Hub")->GetComponent<GameFlow>();
  auto* button = second.Find("Panel/Start")->GetComponent<Button>();
  button->onClick.Add([&] { secondHub->calls.push_back("code"); });

  button->Click();
  EXPECT_EQ(secondHub->calls, (std::vector<std::string>{"StartLevel", "Restart", "code"}));
  EXPECT_TRUE(firstHub->calls.empty());  // the copy's binding points into the copy

  // A copy of a live node binds into that copy too, and does not take code listeners along.
  Node* third = Instantiate(second, &canvas->GetNode());
  ASSERT_NE(third, nullptr);
  third->Find("Panel/Start")->GetComponent<Button>()->Click();
  EXPECT_EQ(third->Find("Hub")->GetComponent<GameFlow>()->calls,
            (std::vector<std::string>{"StartLevel", "Restart"}));
  EXPECT_EQ(secondHub->calls.size(), 3u);

  // The bindings are written back as they were read.
  auto written = Json::parse(WriteFieldsToJson(*button));
  EXPECT_EQ(written["onClick"], Json::parse(R"([
      {"target": null, "action": "GameFlow.StartLevel"},
      {"target": null, "action": "GameFlow.Restart"}])"));  // no root given: paths unknown
  auto rooted = Json::parse(WriteFieldsToJson(
      button, [](void* b, Fields& f) { static_cast<Button*>(b)->Reflect(f); }, &second));
  EXPECT_EQ(rooted["onClick"][0]["target"], "Hub");
}

TEST_F(ButtonBindingTest, ATargetThatIsGoneIsSkipped) {
  auto parsed = Template::Parse(StartScreen(R"([{"target": "Hub", "action": "GameFlow.Restart"}])"),
                                "start_screen.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  Node& screen = Instantiate(world, *parsed.value(), &canvas->GetNode());
  auto* button = screen.Find("Panel/Start")->GetComponent<Button>();
  int codeClicks = 0;
  button->onClick.Add([&] { ++codeClicks; });
  world.DestroyImmediate(*screen.Find("Hub"));
  button->Click();
  EXPECT_EQ(codeClicks, 1);
}

struct BindingError {
  const char* name;
  const char* onClick;
  const char*
      expected;  // after "start_screen.json: /children/1/children/0/components/0/fields/onClick"
};

void PrintTo(const BindingError& c, std::ostream* out) {
  *out << c.name;
}

class BindingErrorTest : public UiTest, public ::testing::WithParamInterface<BindingError> {};

TEST_P(BindingErrorTest, IsRefusedAtLoadWithItsPointer) {
  auto parsed = Template::Parse(StartScreen(GetParam().onClick), "start_screen.json");
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(),
            std::string("start_screen.json: /children/1/children/0/components/0/fields/onClick") +
                GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, BindingErrorTest,
    ::testing::Values(
        BindingError{"UnknownAction", R"([{"target": "Hub", "action": "GameFlow.Jump"}])",
                     "/0/action: unknown action \"GameFlow.Jump\""},
        BindingError{"ActionWithoutItsType", R"([{"target": "Hub", "action": "StartLevel"}])",
                     "/0/action: unknown action \"StartLevel\""},
        BindingError{"UnknownTarget",
                     R"([{"target": "Hub", "action": "GameFlow.Restart"},
                         {"target": "Hib", "action": "GameFlow.StartLevel"}])",
                     "/1/target: reference \"Hib\" names no node"},
        BindingError{"TargetWithoutTheActionsType",
                     R"([{"target": "Panel", "action": "GameFlow.StartLevel"}])",
                     "/0/target: node \"Panel\" has no GameFlow for the action "
                     "\"GameFlow.StartLevel\""},
        BindingError{"MissingTarget", R"([{"action": "GameFlow.StartLevel"}])",
                     "/0/target: expected the node path of the action's target"},
        BindingError{"MisspeltKey", R"([{"target": "Hub", "acton": "GameFlow.Restart"}])",
                     "/0/acton: unknown key \"acton\""},
        BindingError{"NotAList", R"("GameFlow.StartLevel")",
                     ": expected an array of {\"target\": node path, \"action\": "
                     "\"Type.Method\"}, got \"GameFlow.StartLevel\""}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace engine::test
