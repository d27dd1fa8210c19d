/*
 * Checks how JSON content becomes template trees and assets, how Instantiate copies those trees,
 * and how bad content is refused. The registrations near the top give the test types their names
 * and field tables, which loading, copying and limit checks depend on. The fixture loads one
 * template that refers to another template and to an asset, and ExpectLinksInto then runs the same
 * reference checks on the template and on its copies. The error tests feed inline JSON through
 * Template, or load files under Broken, and compare the captured log lines with tables of expected
 * pointers and messages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ContentTypes.h"
#include "CoreTestSupport.h"
#include "platform/core/Asset.h"
#include "platform/core/Fields.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "support/TestTypes.h"

namespace coretest {

// Gives a plain struct a field table, so that it can be read as a value nested in a component. The
// strings are the keys content uses. The table is a function-local static, built on the first
// call, so it does not depend on the order in which other files initialise their statics.
const engine::FieldList& Range::SerializedFields() {
    static const engine::FieldList fields{engine::MakeField<Range>("min", &Range::min),
                                          engine::MakeField<Range>("max", &Range::max)};
    return fields;
}

}  // namespace coretest

// Content names an enum value by its text, and text outside this list, such as "Middle", is an
// error. Among the registrations that follow, Limited carries the rules the limit tests rely on:
// length above 0 and up to 100, at most 3 items, span within 0 to 50, and placed left null when
// the template it names has a broken file.
CROWDBUS_ENUM(coretest::Side, {"None", coretest::Side::None}, {"Left", coretest::Side::Left},
              {"Right", coretest::Side::Right})

CROWDBUS_REGISTER_COMPONENT(coretest::Probe, CROWDBUS_FIELD(coretest::Probe, flag),
                            CROWDBUS_FIELD(coretest::Probe, count), CROWDBUS_FIELD(coretest::Probe, big),
                            CROWDBUS_FIELD(coretest::Probe, speed), CROWDBUS_FIELD(coretest::Probe, weight),
                            CROWDBUS_FIELD(coretest::Probe, title), CROWDBUS_FIELD(coretest::Probe, v2),
                            CROWDBUS_FIELD(coretest::Probe, v3), CROWDBUS_FIELD(coretest::Probe, v4),
                            CROWDBUS_FIELD(coretest::Probe, turn), CROWDBUS_FIELD(coretest::Probe, raw),
                            CROWDBUS_FIELD(coretest::Probe, tint), CROWDBUS_FIELD(coretest::Probe, shade),
                            CROWDBUS_FIELD(coretest::Probe, side), CROWDBUS_FIELD(coretest::Probe, otherSide),
                            CROWDBUS_FIELD(coretest::Probe, counts), CROWDBUS_FIELD(coretest::Probe, names),
                            CROWDBUS_FIELD(coretest::Probe, flags), CROWDBUS_FIELD(coretest::Probe, range),
                            CROWDBUS_FIELD(coretest::Probe, ranges))
CROWDBUS_REGISTER_COMPONENT(coretest::Links, CROWDBUS_FIELD(coretest::Links, scaleTrans),
                            CROWDBUS_FIELD(coretest::Links, body), CROWDBUS_FIELD(coretest::Links, bodyProbe),
                            CROWDBUS_FIELD(coretest::Links, self), CROWDBUS_FIELD(coretest::Links, seats),
                            CROWDBUS_FIELD(coretest::Links, passenger),
                            CROWDBUS_FIELD(coretest::Links, tuning))
CROWDBUS_REGISTER_COMPONENT(coretest::Limited,
                            engine::InRange(CROWDBUS_FIELD(coretest::Limited, length),
                                            engine::NumberRange::AboveUpTo(0, 100)),
                            engine::AtMost(CROWDBUS_FIELD(coretest::Limited, items), 3),
                            engine::InRange(CROWDBUS_FIELD(coretest::Limited, span),
                                            engine::NumberRange::Closed(0, 50)),
                            engine::SkipBroken(CROWDBUS_FIELD(coretest::Limited, placed)))
CROWDBUS_REGISTER_ASSET(coretest::Tuning, CROWDBUS_FIELD(coretest::Tuning, speed),
                        CROWDBUS_FIELD(coretest::Tuning, names), CROWDBUS_FIELD(coretest::Tuning, passenger))
CROWDBUS_TEST_TYPES(coretest::Probe, coretest::Links, coretest::Limited, coretest::Tuning)

namespace coretest {
namespace {

using engine::GameObject;
using engine::Resources;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Looks a node up by a slash-separated path below root. A missing node throws with its path, which
// the test framework reports as a failure, so callers can use the reference without a null check.
// The object still belongs to root's tree.
GameObject& Child(GameObject& root, const char* path) {
    engine::Transform* t = root.transform().Find(path);
    if (t == nullptr) throw std::runtime_error(std::string("no child ") + path);
    return t->gameObject();
}

// The base class is constructed first, so its world exists when these members load content. The
// loads also come before the body of each test, so a LogCapture made there does not see their log
// lines. A load can give null, and an initialiser cannot assert, so tests that dereference one of
// these pointers check it first.
class Templates : public CoreTest {
protected:
    GameObject* bus = Resources::LoadTemplate("Prefabs/Bus");
    // The bus refers to this template and to the tuning asset. Loading them again by path has to
    // give the very objects the bus points at, which ExpectLinksInto compares by address.
    GameObject* passenger = Resources::LoadTemplate("Prefabs/Passenger");
    Tuning* tuning = Resources::Load<Tuning>("Data/Tuning");
};

// Every reference of `links` points into `root`, or at the shared content it names.
void ExpectLinksInto(const Links& links, GameObject& root, const GameObject* passenger,
                     const Tuning* tuning) {
    GameObject& body = Child(root, "Body");
    EXPECT_EQ(links.scaleTrans.Get(), &Child(root, "Body/Scale").transform());
    EXPECT_EQ(links.body.Get(), &body);
    EXPECT_EQ(links.bodyProbe.Get(), body.GetComponent<Probe>());
    EXPECT_EQ(links.self.Get(), &root);
    // A fatal assertion leaves only this helper, not the calling test. It is fatal because the
    // lines below index the list.
    ASSERT_EQ(links.seats.size(), 3u);
    EXPECT_EQ(links.seats[0].Get(), &body);
    EXPECT_EQ(links.seats[1].Get(), &Child(root, "Body/Scale"));
    // An empty reference keeps its place in the list, so the indices of the other seats do not
    // shift.
    EXPECT_EQ(links.seats[2].Get(), nullptr);
    EXPECT_EQ(links.passenger.Get(), passenger);
    EXPECT_EQ(links.tuning.Get(), tuning);
}

TEST_F(Templates, LoadTemplateReadsNodesComponentsAndReferences) {
    ASSERT_NE(bus, nullptr);
    ASSERT_NE(passenger, nullptr);
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(bus->Name(), "Bus");
    EXPECT_EQ(bus->Tag(), "Player");
    EXPECT_EQ(bus->Layer(), 6);
    EXPECT_FLOAT_EQ(bus->transform().LocalPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(bus->transform().LocalScale().z, 2.0f);
    EXPECT_NEAR(bus->transform().LocalEulerAngles().y, 90.0f, 1e-3f);
    // The lookup by path must find inactive nodes too, or Child would throw here.
    EXPECT_FALSE(Child(*bus, "Lights").ActiveSelf());
    EXPECT_TRUE(Child(*bus, "Lights").Hidden());

    const Links* links = bus->GetComponent<Links>();
    ASSERT_NE(links, nullptr);
    ExpectLinksInto(*links, *bus, passenger, tuning);

    EXPECT_EQ(Resources::LoadTemplate("Prefabs/Bus"), bus) << "loaded once per path";
    // Asking for a component type gives the component on the template itself, not on a copy, hence
    // the comparison by address.
    EXPECT_EQ(Resources::Load<Links>("Prefabs/Bus"), links);
    EXPECT_EQ(Resources::Load<GameObject>("Prefabs/Bus"), bus);
    EXPECT_THAT(Events(), ::testing::IsEmpty()) << "templates never run handlers";
    EXPECT_EQ(engine::FindObjectOfType<Links>(), nullptr) << "templates are not in any scene";
    EXPECT_NE(bus->GetScene(), engine::SceneManager::GetActiveScene());
}

TEST_F(Templates, FieldsOfEveryKindAreRead) {
    ASSERT_NE(bus, nullptr);
    const Probe* p = Child(*bus, "Body").GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    // Half to even turns 2.5 into 2, where rounding halves away from zero would give 3.
    EXPECT_EQ(p->count, 2) << "counts from floats round half to even";
    EXPECT_EQ(p->big, -7);
    EXPECT_FLOAT_EQ(p->speed, 1.25f);
    EXPECT_DOUBLE_EQ(p->weight, 0.5);
    EXPECT_EQ(p->title, "Crowdbus");
    EXPECT_EQ(p->v2, engine::Vector2(1, 2));
    EXPECT_EQ(p->v3, engine::Vector3(1, 2, 3));
    EXPECT_EQ(p->v4, engine::Vector4(1, 2, 3, 4));
    // A quaternion and its negation describe the same rotation, so the sign of the dot product is
    // dropped. A magnitude of 1 means the rotations are equal.
    EXPECT_NEAR(std::abs(glm::dot(p->turn, engine::Quat::Euler(0, 90, 0))), 1.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(p->raw, engine::Quat::Identity())), 1.0f, 1e-6f) << "[x, y, z, w]";
    EXPECT_FLOAT_EQ(p->tint.r, 1.0f);
    EXPECT_FLOAT_EQ(p->tint.g, 0.0f);
    // A colour byte of 128 is divided by 255, which gives about 0.502 and not exactly 0.5.
    EXPECT_NEAR(p->tint.a, 128.0f / 255.0f, 1e-6f);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(p->shade, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(p->side, Side::Left);
    EXPECT_EQ(p->otherSide, Side::Right);
    EXPECT_THAT(p->counts, ElementsAre(3, 1, 2));
    EXPECT_THAT(p->names, ElementsAre("a", "b"));
    EXPECT_THAT(p->flags, ElementsAre(true, false, true));
    EXPECT_FLOAT_EQ(p->range.min, 0.5f);
    EXPECT_FLOAT_EQ(p->range.max, 1.5f);
    ASSERT_EQ(p->ranges.size(), 2u);
    EXPECT_FLOAT_EQ(p->ranges[0].min, 1.0f);
    EXPECT_FLOAT_EQ(p->ranges[1].max, 2.0f);
}

TEST_F(Templates, InstantiateRepointsInternalReferencesAndKeepsExternalOnes) {
    ASSERT_NE(bus, nullptr);
    GameObject* copy = engine::Instantiate(*bus);
    EXPECT_EQ(copy->Name(), "Bus(Clone)");
    EXPECT_EQ(copy->GetScene(), engine::SceneManager::GetActiveScene());
    EXPECT_EQ(copy->Tag(), "Player");
    EXPECT_EQ(copy->Layer(), 6);
    // With no pose and no parent given, the copy stands where the template does, at (1, 2, 3).
    EXPECT_NEAR(glm::distance(copy->transform().Position(), engine::Vector3(1, 2, 3)), 0.0f, 1e-5f);
    EXPECT_FALSE(Child(*copy, "Lights").ActiveSelf());

    const Links* links = copy->GetComponent<Links>();
    ASSERT_NE(links, nullptr);
    // The expected nodes are looked up under the copy. A reference still aimed at the template's
    // own Body would have a different address and fail, while the passenger and tuning pointers
    // must be the same as before.
    ExpectLinksInto(*links, *copy, passenger, tuning);

    const Probe* original = Child(*bus, "Body").GetComponent<Probe>();
    const Probe* copied = Child(*copy, "Body").GetComponent<Probe>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, original);
    EXPECT_EQ(copied->title, original->title);
    EXPECT_EQ(copied->counts, original->counts);
    EXPECT_EQ(copied->flags, original->flags);
    EXPECT_FLOAT_EQ(copied->ranges[1].max, 2.0f);
    EXPECT_EQ(copied->side, Side::Left);

    // The template itself is untouched.
    ExpectLinksInto(*bus->GetComponent<Links>(), *bus, passenger, tuning);
}

TEST_F(Templates, InstantiatingALiveObjectRepointsTheSameWay) {
    ASSERT_NE(bus, nullptr);
    GameObject* first = engine::Instantiate(*bus);
    world.Step();
    // This value exists only on the live object, so finding it in the second copy proves that the
    // live state was copied and not the template's.
    Child(*first, "Body").GetComponent<Probe>()->title = "changed at run time";
    GameObject* second = engine::Instantiate(*first);
    // The suffix is not added a second time when the source is itself a clone.
    EXPECT_EQ(second->Name(), "Bus(Clone)");
    ExpectLinksInto(*second->GetComponent<Links>(), *second, passenger, tuning);
    EXPECT_EQ(Child(*second, "Body").GetComponent<Probe>()->title, "changed at run time");
    // Copying must leave the source's references alone, so the first copy still points into its
    // own tree.
    ExpectLinksInto(*first->GetComponent<Links>(), *first, passenger, tuning);
}

TEST_F(Templates, ARefToAnObjectOutsideTheCopiedTreeIsKept) {
    GameObject* target = GameObject::Create("Outside");
    GameObject* holder = GameObject::Create("Holder");
    Links* links = holder->AddComponent<Links>();
    // One reference leaves the tree being copied and one stays inside it. After the copy, body
    // must still be the outside object, while self must have moved from holder to the copy.
    links->body = target;
    links->self = holder;
    GameObject* copy = engine::Instantiate(*holder);
    EXPECT_EQ(copy->GetComponent<Links>()->body.Get(), target);
    EXPECT_EQ(copy->GetComponent<Links>()->self.Get(), copy);
}

TEST_F(Templates, NestedTemplateNodeCopiesTheOtherTemplateWithOverrides) {
    ASSERT_NE(bus, nullptr);
    // This node is filled from the passenger template first, and then the node's own keys are laid
    // over it. Tag, layer and Recorder come from the template, and the position comes from the
    // node.
    GameObject& driver = Child(*bus, "Driver");
    EXPECT_EQ(driver.Tag(), "Passenger") << "from the nested template";
    EXPECT_EQ(driver.Layer(), 7);
    EXPECT_EQ(driver.transform().LocalPosition(), engine::Vector3(0, 1, 0)) << "overridden by the node";
    ASSERT_NE(driver.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(driver.GetComponent<Recorder>()->label, "Rider");
    EXPECT_NE(&driver, passenger) << "a copy, not the other template itself";

    GameObject* copy = engine::Instantiate(*bus);
    // Awake has run by the time Instantiate returns, with no Step needed, and that includes
    // components that came in through a nested template.
    EXPECT_THAT(Events(), ::testing::Contains("Rider.Awake"));
    EXPECT_EQ(Child(*copy, "Driver").GetComponent<Recorder>()->label, "Rider");
}

TEST_F(Templates, InstantiateWithAPoseOrAParent) {
    ASSERT_NE(bus, nullptr);
    GameObject* holder = GameObject::Create("Holder");
    holder->transform().SetPosition({100, 0, 0});

    // A pose passed in replaces the template's own (1, 2, 3) instead of being added to it.
    GameObject* placed = engine::Instantiate(*bus, engine::Vector3(5, 0, 0), engine::Quat::Identity());
    EXPECT_NEAR(glm::distance(placed->transform().Position(), engine::Vector3(5, 0, 0)), 0.0f, 1e-5f);

    // The holder is moved but neither turned nor scaled, so the world position is a plain sum:
    // (100, 0, 0) + (1, 2, 3) = (101, 2, 3).
    GameObject* local = engine::Instantiate(*bus, &holder->transform());
    EXPECT_EQ(local->transform().Parent(), &holder->transform());
    EXPECT_NEAR(glm::distance(local->transform().Position(), engine::Vector3(101, 2, 3)), 0.0f, 1e-4f)
        << "the template's pose is taken as local";

    // With true, the template's pose is kept as a world pose, so the parent's offset of 100 does
    // not show in the result.
    GameObject* kept = engine::Instantiate(*bus, &holder->transform(), true);
    EXPECT_NEAR(glm::distance(kept->transform().Position(), engine::Vector3(1, 2, 3)), 0.0f, 1e-4f);
}

TEST_F(Templates, InstantiateAComponentReturnsItsCounterpart) {
    ASSERT_NE(bus, nullptr);
    const Probe* original = Child(*bus, "Body").GetComponent<Probe>();
    // Instantiating a component copies the whole object it sits on, children included, and returns
    // the matching component of the copy. The copy starts without a parent, although Body sits
    // below Bus in the template.
    Probe* copy = engine::Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->gameObject().Name(), "Body(Clone)") << "the component's own object is copied";
    EXPECT_EQ(copy->transform().Parent(), nullptr);
    EXPECT_EQ(copy->title, "Crowdbus");
    EXPECT_NE(copy->transform().Find("Scale"), nullptr) << "with its children";
}

TEST_F(Templates, InstantiateAComponentFindsItsCounterpartPastUncopiedComponents) {
    GameObject* object = GameObject::Create("Mixed");
    // The Hook is added first on purpose. The Probe follows it in the source but has nothing
    // copied before it in the copy, so matching by position would pick the Recorder instead.
    Hook* hook = object->AddComponent<Hook>();  // not registered: left out of copies
    Probe* probe = object->AddComponent<Probe>();
    object->AddComponent<Recorder>();
    probe->title = "original";
    engine::LogCapture capture;

    Probe* copy = engine::Instantiate(*probe);
    ASSERT_NE(copy, nullptr);
    const engine::Component* actual = copy->gameObject().GetComponent<Probe>();
    // The addresses are compared before title is read, because a pointer cast from the wrong
    // component could not be read as a Probe.
    ASSERT_EQ(static_cast<engine::Component*>(copy), actual) << "the counterpart is the copied Probe";
    EXPECT_EQ(copy->title, "original");
    EXPECT_EQ(engine::Instantiate(*hook), nullptr) << "a component that is not copied has no counterpart";
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "has no registered type and is not copied"));
}

TEST_F(Templates, AssetsAreLoadedOnceWithTheirFields) {
    ASSERT_NE(tuning, nullptr);
    EXPECT_FLOAT_EQ(tuning->speed, 2.5f);
    EXPECT_THAT(tuning->names, ElementsAre("slow", "fast"));
    EXPECT_EQ(tuning->passenger.Get(), passenger);
    // The name is the last part of the path, while ResourcePath keeps all of it.
    EXPECT_EQ(tuning->Name(), "Tuning");
    EXPECT_EQ(tuning->ResourcePath(), "Data/Tuning");
    EXPECT_EQ(tuning->loadedCalls, 1);
    EXPECT_EQ(Resources::LoadAsset("Data/Tuning"), tuning);
    // The count is still 1 after the second load, so that load returned the finished asset without
    // reading it again.
    EXPECT_EQ(tuning->loadedCalls, 1);
    EXPECT_EQ(Resources::LoadTemplate("Data/Tuning"), nullptr) << "an asset is not a template";
    EXPECT_EQ(Resources::LoadAsset("Prefabs/Bus"), nullptr) << "a template is not an asset";
}

// Asking for a missing path directly is not an error and only gives null. A reference to a missing
// path inside content is different: it is logged and fails the file that holds it, as the error
// table further down shows.
TEST_F(Templates, MissingResourcesGiveNullQuietly) {
    engine::LogCapture capture;
    EXPECT_EQ(Resources::LoadTemplate("Prefabs/Nope"), nullptr);
    EXPECT_EQ(Resources::Load<Links>("Prefabs/Nope"), nullptr);
    EXPECT_EQ(Resources::LoadAsset("Data/Nope"), nullptr);
    EXPECT_FALSE(Resources::Exists("Prefabs/Nope"));
    EXPECT_TRUE(Resources::Exists("Prefabs/Bus"));
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u)
        << "the caller decides how to report a missing resource";
}

// Does not use the fixture, which brings a world of its own. Here the first world has to end, in
// its inner scope, before the second one starts.
TEST(TemplatesAcrossWorlds, ANewWorldReadsContentAfresh) {
    CoreEnvironment environment;
    {
        engine::World first(CoreEnvironment::Config());
        const Tuning* tuning = Resources::Load<Tuning>("Data/Tuning");
        ASSERT_NE(tuning, nullptr);
        ASSERT_NE(tuning->passenger.Get(), nullptr);
    }
    engine::World second(CoreEnvironment::Config());
    const Tuning* tuning = Resources::Load<Tuning>("Data/Tuning");
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(tuning->passenger.Get(), Resources::LoadTemplate("Prefabs/Passenger"))
        << "an asset kept from the last world would point at its freed templates";
}

// The pointer is the JSON path of the offending value within the document, and message is a
// fragment that the log line must contain.
struct ContentErrorCase {
    const char* what;
    const char* json;
    const char* pointer;
    const char* message;
};

TEST_F(Templates, ContentErrorsGiveOneLineWithFileAndPointerAndNoTemplate) {
    // The numeric rows sit just past what a type can hold. 4294967296 is 2 to the power 32 and
    // would wrap to 0 in 32 bits. 1e39 is a valid double but above the largest float, about
    // 3.4e38, and would become infinity. The pointers differ in depth: a vector component past a
    // float is blamed by its index, as in v3/1, but a bad colour or quaternion as a whole.
    const ContentErrorCase cases[] = {
        {"unknown component type", R"({"components": [{"type": "coretest::Nope"}]})", "/components/0",
         "unknown component type \"coretest::Nope\""},
        {"component without type", R"({"components": [{"label": "x"}]})", "/components/0", "\"type\""},
        {"unknown field", R"({"children": [{"components": [{"type": "coretest::Recorder", "lable": "x"}]}]})",
         "/children/0/components/0/lable", "has no serialised field \"lable\""},
        {"unknown node key", R"({"name": "X", "nmae": "Y"})", "/nmae", "unknown key \"nmae\""},
        {"bad internal reference", R"({"components": [{"type": "coretest::Links", "body": "@Missing"}]})",
         "/components/0/body", "no object at \"@Missing\""},
        {"reference without a prefix", R"({"components": [{"type": "coretest::Links", "body": "Body"}]})",
         "/components/0/body", "a reference is"},
        {"reference to a missing template",
         R"({"components": [{"type": "coretest::Links", "passenger": "res:Nope"}]})",
         "/components/0/passenger", "could not be loaded"},
        {"reference to a missing asset",
         R"({"components": [{"type": "coretest::Links", "tuning": "asset:Nope"}]})", "/components/0/tuning",
         "could not be loaded"},
        {"component reference without the component",
         R"({"components": [{"type": "coretest::Links", "bodyProbe": "@"}]})", "/components/0/bodyProbe",
         "no component of the wanted type"},
        {"reference in a list", R"({"components": [{"type": "coretest::Links", "seats": ["@", "@Gone"]}]})",
         "/components/0/seats/1", "no object at"},
        {"missing nested template", R"({"children": [{"template": "Prefabs/Nope"}]})", "/children/0/template",
         "could not be loaded"},
        {"layer out of range", R"({"layer": 40})", "/layer", "0 to 31"},
        {"wrong value type", R"({"components": [{"type": "coretest::Probe", "count": "many"}]})",
         "/components/0/count", "expected a number"},
        {"integer out of range", R"({"components": [{"type": "coretest::Probe", "count": 1e20}]})",
         "/components/0/count", "out of range"},
        {"big integer out of range", R"({"components": [{"type": "coretest::Probe", "count": 4294967296}]})",
         "/components/0/count", "out of range"},
        {"float past what a float holds", R"({"components": [{"type": "coretest::Probe", "speed": 1e39}]})",
         "/components/0/speed", "number 1e+39 out of range"},
        {"vector component past a float",
         R"({"components": [{"type": "coretest::Probe", "v3": [0, -1e39, 0]}]})", "/components/0/v3/1",
         "out of range"},
        {"colour past a float", R"({"components": [{"type": "coretest::Probe", "shade": [0, 0, 1e300]}]})",
         "/components/0/shade", "out of range"},
        {"vector of the wrong size", R"({"components": [{"type": "coretest::Probe", "v3": [1, 2]}]})",
         "/components/0/v3", "array of 3 numbers"},
        {"colour with a non-number", R"({"components": [{"type": "coretest::Probe", "shade": [0, "x", 0]}]})",
         "/components/0/shade", "colour"},
        {"bad hex colour", R"({"components": [{"type": "coretest::Probe", "tint": "#GG0000"}]})",
         "/components/0/tint", "colour"},
        {"quaternion with a non-number",
         R"({"components": [{"type": "coretest::Probe", "raw": [0, 0, "z", 1]}]})", "/components/0/raw",
         "quaternion"},
        {"unknown enum name", R"({"components": [{"type": "coretest::Probe", "side": "Middle"}]})",
         "/components/0/side", "unknown value \"Middle\""},
        {"bad list element", R"({"components": [{"type": "coretest::Probe", "counts": [1, "x"]}]})",
         "/components/0/counts/1", "expected a number"},
        {"unknown struct field",
         R"({"components": [{"type": "coretest::Probe", "range": {"min": 0, "mx": 1}}]})",
         "/components/0/range/mx", "unknown field \"mx\""},
        {"enabled not a bool", R"({"components": [{"type": "coretest::Probe", "enabled": 1}]})",
         "/components/0/enabled", "true or false"},
    };
    for (const ContentErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A file can fail after some of its nodes were made, so the roots are counted before and
        // after to show that the failed tree was removed.
        const std::size_t templatesBefore = world.TemplateScene().roots.size();
        engine::LogCapture capture;
        GameObject* result = nullptr;
        EXPECT_NO_THROW(result = Template(c.json, "errors.json"));
        EXPECT_EQ(result, nullptr);
        // Entries of every level are counted, so one mistake must give exactly one line, with no
        // warnings around it.
        ASSERT_EQ(capture.Entries().size(), 1u);
        const std::string& line = capture.Entries()[0].text;
        EXPECT_EQ(capture.Entries()[0].level, engine::LogLevel::Error);
        // The text around the pointer makes the match exact: "/components/0: " is not found in a
        // line that blames "/components/0/label".
        EXPECT_THAT(line, HasSubstr(std::string("errors.json at ") + c.pointer + ": "));
        EXPECT_THAT(line, HasSubstr(c.message));
        EXPECT_EQ(world.TemplateScene().roots.size(), templatesBefore) << "nothing half-built is kept";
    }
}

// The asset flag picks the loader, LoadAsset or LoadTemplate, since a path of one kind gives null
// from the other.
struct FileErrorCase {
    const char* path;
    bool asset;
    const char* message;
};

TEST_F(Templates, BrokenFilesGiveOneLineNamingTheFileAndNull) {
    // Numbers such as 1e400 exceed even a double, whose limit is about 1.8e308, so parsing itself
    // refuses them, yet the message still has to name the place. The 1e39 of the inline cases does
    // parse and is refused only by its field.
    const FileErrorCase cases[] = {
        {"Broken/Malformed", false, "malformed JSON"},
        {"Broken/UnknownType", false,
         "at /children/0/components/0: unknown component type \"coretest::DoesNotExist\""},
        {"Broken/BadAsset", true, "at /speeed: unknown field \"speeed\""},
        {"Broken/UnknownAsset", true, "at /asset: unknown asset type \"coretest::NoSuchAsset\""},
        {"Broken/Overflow", false, "at /children/0/position/2: number overflow parsing '1e400'"},
        {"Broken/OverflowAsset", true, "at /speed: number overflow parsing '-1e400'"},
        {"Broken/OverflowDeep", false, "at /children/1/children/0/scale/1: number overflow parsing '1e999'"},
        {"Broken/TooDeep", false, "/children/0: nested deeper than 256 levels"},
    };
    for (const FileErrorCase& c : cases) {
        SCOPED_TRACE(c.path);
        engine::LogCapture capture;
        // Both loaders are reduced to the common base pointer, so that the same call can be made
        // twice. The second call must give null again without adding to the error count.
        const auto load = [&]() -> engine::Object* {
            if (c.asset) return Resources::LoadAsset(c.path);
            return Resources::LoadTemplate(c.path);
        };
        EXPECT_EQ(load(), nullptr);
        ASSERT_EQ(capture.Count(engine::LogLevel::Error), 1u);
        const std::string& line = capture.Entries()[0].text;
        EXPECT_THAT(line, HasSubstr(Resources::FileFor(c.path)));
        EXPECT_THAT(line, HasSubstr(c.message));
        EXPECT_EQ(load(), nullptr);
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u) << "a broken file is reported once";
    }
}

TEST_F(Templates, MalformedJsonNamesTheLineAndColumn) {
    engine::LogCapture capture;
    EXPECT_EQ(Resources::LoadTemplate("Broken/Malformed"), nullptr);
    ASSERT_EQ(capture.Entries().size(), 1u);
    // Text that does not parse has no value to point at, so the message gives a place in the text
    // instead of a JSON pointer.
    EXPECT_THAT(capture.Entries()[0].text, HasSubstr("line 5"));
}

TEST_F(Templates, AReferenceToABrokenTemplateFailsTheReferrerToo) {
    engine::LogCapture capture;
    EXPECT_EQ(Resources::LoadTemplate("Broken/UsesBroken"), nullptr);
    // Two files are blamed, each in its own line: the inner one for its real mistake, and the
    // outer one for the reference that could not be met.
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "UnknownType.json at /children/0/components/0"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "UsesBroken.json at /components/0/passenger"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "could not be loaded: its own file has errors"))
        << "the referrer's line points at the file to mend";
}

TEST_F(Templates, APlacedTemplateWhoseFileIsBrokenIsLeftOutAndBlamedOnlyInItsOwnFile) {
    engine::LogCapture capture;
    GameObject* placer = nullptr;
    EXPECT_NO_THROW(placer = Resources::LoadTemplate("Broken/PlacesBroken"));
    ASSERT_NE(placer, nullptr) << "the referrer loads without the broken template";
    ASSERT_NE(placer->GetComponent<Limited>(), nullptr);
    // The placed field is registered with SkipBroken, so a broken target leaves it null and the
    // rest of the component loads. The passenger field of Links has no such mark, and there the
    // same situation fails the whole file.
    EXPECT_EQ(placer->GetComponent<Limited>()->placed.Get(), nullptr);
    ASSERT_EQ(capture.Count(engine::LogLevel::Error), 1u);
    EXPECT_THAT(capture.Entries()[0].text, HasSubstr("Overflow.json at /children/0/position/2"));
    EXPECT_TRUE(Resources::IsBroken("Broken/Overflow"));
    // Being broken is a property of the file with the mistake and does not pass to a file that
    // skipped over it.
    EXPECT_FALSE(Resources::IsBroken("Broken/PlacesBroken"));
}

TEST_F(Templates, APlacedTemplateThatDoesNotExistStillFailsTheReferrer) {
    engine::LogCapture capture;
    // SkipBroken forgives a target that has errors, not one that is absent, so a mistyped path is
    // still reported where it was written.
    EXPECT_EQ(Resources::LoadTemplate("Broken/PlacesMissing"), nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "PlacesMissing.json at /components/0/placed"));
    EXPECT_FALSE(Resources::IsBroken("Prefabs/Nope")) << "a missing file is not a broken one";
}

struct LimitCase {
    const char* fields;
    const char* pointer;  // empty: within the limits
    const char* message;
};

TEST_F(Templates, FieldLimitsFromTheTableRefuseContentPastThemWithFileAndPointer) {
    // A round bracket leaves its end out and a square one takes it in, so for (0, 100] the value
    // 100 passes while 0 and 100.5 fail. A list that is too long is blamed as a whole, not at its
    // fourth entry. For 1e39 the message names the limit, not the general out of range that a
    // field without limits gives.
    const LimitCase cases[] = {
        {R"("length": 100)", "", ""},
        {R"("length": 0.001)", "", ""},
        {R"("length": 0)", "/components/0/length", "0 is outside (0, 100]"},
        {R"("length": -5)", "/components/0/length", "-5 is outside (0, 100]"},
        {R"("length": 100.5)", "/components/0/length", "100.5 is outside (0, 100]"},
        {R"("length": 1e39)", "/components/0/length", "1e+39 is outside (0, 100]"},
        {R"("items": [1, 2, 3])", "", ""},
        {R"("items": [1, 2, 3, 4])", "/components/0/items", "4 entries, more than the 3 allowed"},
        {R"("span": {"min": 0, "max": 50})", "", ""},
        {R"("span": {"min": 0, "max": 1e12})", "/components/0/span/max", "1e+12 is outside [0, 50]"},
        {R"("span": {"min": -1, "max": 5})", "/components/0/span/min", "-1 is outside [0, 50]"},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.fields);
        engine::LogCapture capture;
        // The row's text is spliced in after the type, so the first row becomes {"components":
        // [{"type": "coretest::Limited", "length": 100}]}.
        GameObject* result =
            Template(std::string(R"({"components": [{"type": "coretest::Limited", )") + c.fields + "}]}",
                     "limits.json");
        if (std::string(c.pointer).empty()) {
            EXPECT_NE(result, nullptr);
            EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
            continue;
        }
        EXPECT_EQ(result, nullptr);
        ASSERT_EQ(capture.Entries().size(), 1u);
        // Pointer and message are joined into one string here, so nothing may stand between them
        // in the log line.
        EXPECT_THAT(capture.Entries()[0].text,
                    HasSubstr(std::string("limits.json at ") + c.pointer + ": " + c.message));
    }
}

TEST_F(Templates, LimitProblemsReadTheSameTableForValuesSetInCode) {
    // A plain local object is enough, with no GameObject or world around it, because LimitProblems
    // needs only the field table and the object's address.
    Limited limited;
    const engine::TypeInfo* type = engine::TypeRegistry::Instance().Of<Limited>();
    ASSERT_NE(type, nullptr);
    // The default values must lie within the limits themselves, or the list checked below would
    // hold more than the three problems set here.
    EXPECT_TRUE(engine::LimitProblems(type->Fields(), &limited).empty());
    limited.length = -1;
    limited.items = {1, 2, 3, 4, 5};
    limited.span.max = 60;
    // Each problem is returned, in the order the fields were registered, and not just the first.
    // The names are relative to the object, so the nested value reads span/max without a leading
    // slash or component index.
    EXPECT_THAT(engine::LimitProblems(type->Fields(), &limited),
                ElementsAre("length is -1, outside (0, 100]", "items has 5 entries, more than the 3 allowed",
                            "span/max is 60, outside [0, 50]"));
}

TEST_F(Templates, ATemplateThatContainsItselfIsRefused) {
    engine::LogCapture capture;
    // Building a template inside itself would never come to an end, so the load has to notice the
    // cycle and give null.
    EXPECT_EQ(Resources::LoadTemplate("Broken/Loop"), nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "refers to itself"));
}

TEST_F(Templates, AnUnregisteredComponentIsLeftOutOfACopyWithAnError) {
    GameObject* object = GameObject::Create("Mixed");
    object->AddComponent<Hook>();
    object->AddComponent<Recorder>();
    engine::LogCapture capture;
    // The unregistered Hook costs only itself: the copy is still made, the Recorder is on it, and
    // the loss is reported as an error.
    GameObject* copy = engine::Instantiate(*object);
    EXPECT_EQ(copy->GetComponent<Hook>(), nullptr);
    EXPECT_NE(copy->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "has no registered type and is not copied"));
}

}  // namespace
}  // namespace coretest
