// The main of every test executable: the game's types are registered first, as the game does.
#include <gtest/gtest.h>

#include "flow/boot/RegisterAllTypes.h"

int main(int argc, char** argv) {
    crowdbus::RegisterAllTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
