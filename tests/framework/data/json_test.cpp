// JSON clients and the JSON service.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/data/json_client.h"
#include "framework/data/json_manager.h"
#include "framework_test_support.h"

namespace Plinth {

// A value the engine's reflection knows.
struct Progress {
  int level = 0;
  std::string name;
  std::vector<float> times;
  // Both clients go through this one list of fields, in writing and in reading. A field missing
  // here would be lost in the round trip and fail the comparison with the original.
  void Reflect(engine::Fields& f) {
    f("level", level);
    f("name", name);
    f("times", times);
  }
  // Compares the floats exactly, so test values should be ones that survive the trip through text
  // unchanged, such as 1.5 and 2.0.
  bool operator==(const Progress&) const = default;
};

// A value the JSON library knows through to_json / from_json.
struct Score {
  int points = 0;
  bool operator==(const Score&) const = default;
};
// The library finds this pair by argument-dependent lookup, so both functions must stay in the
// namespace of Score.
void to_json(nlohmann::json& json, const Score& score) {
  json = nlohmann::json{{"points", score.points}};
}
void from_json(const nlohmann::json& json, Score& score) {
  // at() throws when the key is missing, and this is what makes "{}" a failed conversion rather
  // than a Score of 0.
  json.at("points").get_to(score.points);
}

namespace {

TEST(JsonClientTest, TheFullClientWritesCompactLibraryTextAndReadsItBack) {
  FullJsonClient client;
  EXPECT_EQ(client.Serialize(std::vector<int>{1, 2, 3}).value(), "[1,2,3]");
  EXPECT_EQ(client.Serialize(std::map<std::string, int>{{"a", 1}}).value(), R"({"a":1})");
  EXPECT_EQ(client.Serialize(Score{7}).value(), R"({"points":7})");
  EXPECT_EQ(client.Deserialize<Score>(R"({"points":7})").value(), Score{7});
  EXPECT_EQ(client.Deserialize<int>("42").value(), 42);
  EXPECT_EQ(client.Deserialize<std::string>("\"hi\"").value(), "hi");
}

TEST(JsonClientTest, BothClientsConvertReflectedValuesAlike) {
  const Progress progress{3, "wash", {1.5f, 2.0f}};
  FullJsonClient full;
  BuiltInJsonClient builtIn;
  // The casts give both pointers one type, which the braced list needs, and send the calls through
  // the shared interface.
  for (const IJsonConverter* client :
       {static_cast<const IJsonConverter*>(&full), static_cast<const IJsonConverter*>(&builtIn)}) {
    auto text = client->Serialize(progress);
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text.value().find('\n'), std::string::npos);  // compact
    // Reads the client's own text back, so the test fixes no exact spelling for the floats.
    auto back = client->Deserialize<Progress>(text.value());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), progress);
  }
}

TEST(JsonClientTest, ConversionErrorsComeBackAsResults) {
  FullJsonClient full;
  BuiltInJsonClient builtIn;
  EXPECT_FALSE(full.Deserialize<int>("").ok());
  // Well-formed JSON of the wrong type: a string is not turned into a number.
  EXPECT_FALSE(full.Deserialize<int>("\"seven\"").ok());
  EXPECT_FALSE(full.Deserialize<Score>("{}").ok());
  // The failure comes from a field inside the value, as level is an int and the text gives a
  // string.
  EXPECT_FALSE(full.Deserialize<Progress>(R"({"level": "x"})").ok());
  EXPECT_FALSE(full.Serialize(std::string("\xff\xfe")).ok());  // not UTF-8
  EXPECT_FALSE(builtIn.Serialize(5).ok());                     // only values with fields
  EXPECT_FALSE(builtIn.Deserialize<int>("5").ok());
  auto broken = builtIn.Deserialize<Progress>("{not json");
  // Stops here on an unexpected success, because the next line reads the error.
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().find("malformed"), std::string::npos) << broken.error();
}

class JsonManagerTest : public test::FrameworkTest {};

TEST_F(JsonManagerTest, HoldsTheClientTheSettingsName) {
  // The settings must be filled in before the component is added: the client is expected right
  // after AddComponent, with no frame stepped.
  UseSettings().jsonClient =
      test::MakeTemplate("client", R"({"components": [{"type": "FullJsonClient"}]})");
  JsonManager& json = _world->CreateNode("JsonManager").AddComponent<JsonManager>();
  EXPECT_EQ(JsonManager::Instance(), &json);
  // The cast of a null pointer is null too, so this check also covers a client that was never
  // made.
  EXPECT_NE(dynamic_cast<FullJsonClient*>(json.JsonClient().get()), nullptr);
  EXPECT_EQ(json.Serialize(Score{2}).value(), R"({"points":2})");
  EXPECT_EQ(json.Deserialize<Score>(R"({"points":2})").value(), Score{2});
  EXPECT_TRUE(json.GetNode().SurvivesSceneLoad());
}

TEST_F(JsonManagerTest, WithoutAClientTheJsonOperationsReportIt) {
  // Settings are present but their client reference is left empty, so the operations return failed
  // results instead of reaching a client.
  UseSettings();
  JsonManager& json = _world->CreateNode("JsonManager").AddComponent<JsonManager>();
  EXPECT_EQ(json.JsonClient(), nullptr);
  EXPECT_FALSE(json.Serialize(1).ok());
  EXPECT_FALSE(json.Deserialize<int>("1").ok());
}

TEST_F(JsonManagerTest, ATemplateWithoutAClientIsReported) {
  // The template parses and has a name but no components. The error is expected to quote the
  // template's name, so that the faulty setting can be found.
  UseSettings().jsonClient = test::MakeTemplate("nothing", R"({"name": "Nothing"})");
  JsonManager& json = _world->CreateNode("JsonManager").AddComponent<JsonManager>();
  EXPECT_EQ(json.JsonClient(), nullptr);
  EXPECT_TRUE(_log.ContainsSubstring(engine::LogLevel::Error, "\"nothing\""));
}

TEST_F(JsonManagerTest, TheClientOutlivesTheSettingsThatNamedIt) {
  UseSettings().jsonClient =
      test::MakeTemplate("client", R"({"components": [{"type": "FullJsonClient"}]})");
  JsonManager& json = _world->CreateNode("JsonManager").AddComponent<JsonManager>();
  // Dropping the settings and then the template cache leaves the service to keep its client alive
  // by itself; the Serialize call after this would fail if it relied on either.
  PlinthSettings::SetInstance(nullptr);
  engine::Templates::ClearCache();
  EXPECT_EQ(json.Serialize(1).value(), "1");
}

TEST_F(JsonManagerTest, ASecondServiceRemovesItsNode) {
  UseSettings();
  JsonManager& first = _world->CreateNode("JsonManager").AddComponent<JsonManager>();
  engine::Node& second = _world->CreateNode("Second");
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<JsonManager>();
  // The removal is checked after a frame, through a reference that can tell that its node is gone.
  // Using the plain reference to the second node after this would be invalid.
  Step();
  EXPECT_TRUE(secondRef.Expired());
  EXPECT_EQ(JsonManager::Instance(), &first);
}

}  // namespace
}  // namespace Plinth
