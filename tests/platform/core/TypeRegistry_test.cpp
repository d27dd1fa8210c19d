#include "platform/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include "ContentTypes.h"
#include "CoreTestSupport.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"

namespace coretest {
namespace {

using engine::TypeInfo;
using engine::TypeRegistry;

// Registered at run time under a name that is already taken.
class Clash : public engine::Component {
public:
    int value = 0;
};

TEST(TypeRegistry, TypesAreFoundByNameAndByClass) {
    const TypeInfo* recorder = TypeRegistry::Instance().Find("coretest::Recorder");
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->GetKind(), TypeInfo::Kind::Component);
    EXPECT_NE(recorder->FindField("label"), nullptr);
    EXPECT_EQ(recorder->FindField("nope"), nullptr);
    EXPECT_EQ(TypeRegistry::Instance().Of<Recorder>(), recorder);
    EXPECT_EQ(TypeRegistry::Instance().Find("coretest::Tuning")->GetKind(), TypeInfo::Kind::Asset);
    EXPECT_NE(TypeRegistry::Instance().Of<engine::Transform>(), nullptr);
    EXPECT_EQ(TypeRegistry::Instance().Find("coretest::Unregistered"), nullptr);
}

TEST(TypeRegistry, ASecondRegistrationOfANameIsRefusedAndLeavesNothingDangling) {
    engine::LogCapture capture;
    engine::RegisterComponentType<Clash>("coretest::Recorder", {CROWDBUS_FIELD(Clash, value)});
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Type 'coretest::Recorder' is registered twice"));
    const TypeInfo* kept = TypeRegistry::Instance().Find("coretest::Recorder");
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept->FindField("label"), nullptr) << "the first registration stays";
    EXPECT_EQ(TypeRegistry::Instance().Of<Recorder>(), kept);
    EXPECT_EQ(TypeRegistry::Instance().Of<Clash>(), nullptr) << "the refused type is not bound to anything";
}

TEST(TypeRegistry, ObjectsKnowTheirRegisteredType) {
    CoreEnvironment environment;
    engine::World world(CoreEnvironment::Config());
    engine::GameObject* object = engine::GameObject::Create("Typed");
    Recorder* recorder = object->AddComponent<Recorder>();
    EXPECT_EQ(recorder->Type(), TypeRegistry::Instance().Of<Recorder>());
    EXPECT_EQ(TypeRegistry::Instance().TypeOf(*recorder), recorder->Type());
    EXPECT_EQ(object->AddComponent<Hook>()->Type(), nullptr) << "Hook is not registered";

    engine::Component* made = object->AddComponent(*TypeRegistry::Instance().Find("coretest::Probe"));
    EXPECT_NE(dynamic_cast<Probe*>(made), nullptr);
    EXPECT_THROW(object->AddComponent(*TypeRegistry::Instance().Find("coretest::Tuning")),
                 engine::ArgumentError);
}

// A registry of its own, as a test that needs an empty or special one builds it.
TEST(TypeRegistry, ARegistryReadBeforeItIsFilledSaysSoOnceAndThenReadsNormally) {
    TypeRegistry own;
    engine::LogCapture capture;
    EXPECT_EQ(own.Find("coretest::Recorder"), nullptr);
    EXPECT_EQ(own.Of<Recorder>(), nullptr);
    EXPECT_TRUE(
        capture.Contains(engine::LogLevel::Error, "Type registry read before the types were registered"));
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u) << "one line, however many early reads";

    capture.Clear();
    engine::RegisterType<Recorder>(own);
    own.MarkFilled();
    const TypeInfo* recorder = own.Find("coretest::Recorder");
    ASSERT_NE(recorder, nullptr);
    EXPECT_NE(recorder, TypeRegistry::Instance().Find("coretest::Recorder"))
        << "its own entry, not the game's";
    EXPECT_EQ(own.Of<Recorder>(), recorder);
    EXPECT_EQ(own.Find("engine::Transform"), nullptr) << "only what was registered into it";
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
}

TEST(TypeRegistry, RegisteringATypeAgainKeepsItsFirstEntryWithoutAnError) {
    const TypeInfo* before = TypeRegistry::Instance().Of<Recorder>();
    ASSERT_NE(before, nullptr);
    const std::size_t count = TypeRegistry::Instance().All().size();
    engine::LogCapture capture;
    engine::RegisterType<Recorder>(TypeRegistry::Instance());
    EXPECT_EQ(TypeRegistry::Instance().Of<Recorder>(), before);
    EXPECT_EQ(TypeRegistry::Instance().Find("coretest::Recorder"), before);
    EXPECT_EQ(TypeRegistry::Instance().All().size(), count);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace coretest
