#pragma once

// A test file's own component, asset, class-table and enum-table types join the registries before
// main, from the file that declares them (the game's own come from crowdbus::RegisterAllTypes(),
// which the shared test main runs):
//
//   CROWDBUS_REGISTER_COMPONENT(coretest::Probe, CROWDBUS_FIELD(coretest::Probe, flag))
//   CROWDBUS_TEST_TYPES(coretest::Probe)
//   CROWDBUS_CLASS_TABLE(config_test::Row) { table.Field("id", &Row::id); }
//   CROWDBUS_TEST_CLASS_TABLES(config_test::Row)

#include "framework/config/ClassTable.h"
#include "framework/config/EnumTable.h"
#include "platform/core/Fields.h"

namespace gametest {

template <typename... T>
bool RegisterTestTypes() {
    (engine::RegisterType<T>(engine::TypeRegistry::Instance()), ...);
    return true;
}

template <typename... C>
bool RegisterTestClassTables() {
    (RegisterClassTable<C>(), ...);
    return true;
}

template <typename... E>
bool RegisterTestEnumTables() {
    (RegisterEnumTable<E>(), ...);
    return true;
}

}  // namespace gametest

// clang-format off
#define CROWDBUS_TEST_TYPES(...) \
    namespace { [[maybe_unused]] const bool CROWDBUS_CONCAT(kTestTypes_, __LINE__) = ::gametest::RegisterTestTypes<__VA_ARGS__>(); }
#define CROWDBUS_TEST_CLASS_TABLES(...) \
    namespace { [[maybe_unused]] const bool CROWDBUS_CONCAT(kTestTables_, __LINE__) = ::gametest::RegisterTestClassTables<__VA_ARGS__>(); }
#define CROWDBUS_TEST_ENUM_TABLES(...) \
    namespace { [[maybe_unused]] const bool CROWDBUS_CONCAT(kTestEnums_, __LINE__) = ::gametest::RegisterTestEnumTables<__VA_ARGS__>(); }
// clang-format on
