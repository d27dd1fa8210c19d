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
    engine::World world;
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

}  // namespace
}  // namespace coretest
