// The main of every test executable: the types of what it links are registered first, as the game
// does (CROWDBUS_TEST_REGISTERS: 0 none, 1 the portable engine's, 2 and the framework's, 3 the game's;
// CROWDBUS_TEST_GL adds the GL renderer's).
#include <gtest/gtest.h>

#if CROWDBUS_TEST_GL
#include "platform/render/gl/RegisterTypes.h"
#endif
#if CROWDBUS_TEST_REGISTERS >= 3
#include "flow/boot/RegisterAllTypes.h"
#elif CROWDBUS_TEST_REGISTERS >= 1
#include "platform/core/TypeRegistry.h"
#include "platform/types/RegisterTypes.h"
#if CROWDBUS_TEST_REGISTERS >= 2
#include "framework/update/RegisterTypes.h"
#endif
#endif

int main(int argc, char** argv) {
#if CROWDBUS_TEST_REGISTERS >= 3
#if CROWDBUS_TEST_GL
    crowdbus::RegisterAllTypes(&engine::gl::RegisterTypes);
#else
    crowdbus::RegisterAllTypes();
#endif
#elif CROWDBUS_TEST_REGISTERS >= 1
    engine::TypeRegistry& registry = engine::TypeRegistry::Instance();
    engine::types::RegisterTypes(registry);
#if CROWDBUS_TEST_GL
    engine::gl::RegisterTypes(registry);
#endif
#if CROWDBUS_TEST_REGISTERS >= 2
    crowdbus::framework::RegisterTypes(registry);
#endif
    registry.MarkFilled();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
