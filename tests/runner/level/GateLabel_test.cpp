/*
 * Checks what the gates show for a given type and value: the label text, the door material and, on
 * multiplying gates, the sign. Make spawns a prefab, sets its type and value and calls Init, which
 * brings the visuals in line with them; the tests then read those back. The factor a value stands
 * for is checked without a world, through a static function.
 */
#include <gtest/gtest.h>

#include "LevelTestSupport.h"
#include "runner/MulGate.h"

using MOLVE::Game::Gate;
using MOLVE::Game::GateType;
using MOLVE::Game::MulGate;

namespace {

class GateLabelTest : public LevelWorldTest {
protected:
    template <typename T>
    T* Make(const std::string& path, GateType type, int value) {
        engine::GameObject* object = Spawn(path);
        T* gate = object != nullptr ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(gate, nullptr);
        if (gate == nullptr) return nullptr;
        // Type and value have to be set before Init, which builds the label and picks the
        // materials from them.
        gate->type = type;
        gate->value = value;
        gate->Init();
        return gate;
    }
};

}  // namespace

TEST_F(GateLabelTest, AddGateShowsItsCentimetresAndSignColour) {
    // `material` is an index into the gate's own list: 0 for positive values, 1 for the rest. Zero
    // is the edge case, as its label has a plus sign but its door takes material 1.
    const struct {
        GateType type;
        int value;
        const char* text;
        int material;
    } cases[] = {
        {GateType::Length, 3, "Length \n +30cm", 0},
        {GateType::Width, -2, "Width \n -20cm", 1},
        {GateType::Length, 0, "Length \n +0cm", 1},
        {GateType::None, 1, "None \n +10cm", 0},
    };
    for (const auto& c : cases) {
        Gate* gate = Make<Gate>("Prefabs/Gate", c.type, c.value);
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->valueTxt.Get()->text(), c.text);
        // Pointers are compared, so the door must use the listed material itself and not a copy of
        // it.
        EXPECT_EQ(gate->doorColorRenderer.Get()->sharedMaterial(),
                  gate->materials[static_cast<std::size_t>(c.material)].Get())
            << c.text;
    }
}

TEST_F(GateLabelTest, MulGateShowsTheMagnitudeAndTheMultiplyOrDivideSign) {
    // The sign and the door colour change at different points. Only a negative value divides, so 0
    // keeps the multiply sign but already has door material 1. The label drops the minus, since
    // the sign picture shows the direction.
    const struct {
        GateType type;
        int value;
        const char* text;
        bool divides;
        int material;
    } cases[] = {
        {GateType::Length, 3, "Length \n    3", false, 0},
        {GateType::Width, -2, "Width \n    2", true, 1},
        {GateType::Width, 0, "Width \n    0", false, 1},
    };
    for (const auto& c : cases) {
        MulGate* gate = Make<MulGate>("Prefabs/MulGate", c.type, c.value);
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->valueTxt.Get()->text(), c.text);
        EXPECT_EQ(gate->spriteRenderer.Get()->sharedMaterial(),
                  c.divides ? gate->divImg.Get() : gate->mulImg.Get())
            << c.text;
        EXPECT_NE(gate->mulImg.Get(), gate->divImg.Get());
        // The two signs are pictures of their own, not two plain colours.
        EXPECT_FALSE(gate->mulImg.Get()->texture.empty());
        EXPECT_FALSE(gate->divImg.Get()->texture.empty());
        EXPECT_NE(gate->mulImg.Get()->texture, gate->divImg.Get()->texture);
        EXPECT_EQ(gate->doorColorRenderer.Get()->sharedMaterial(),
                  gate->materials[static_cast<std::size_t>(c.material)].Get());
    }
}

TEST(MulGateFactor, NegativeValuesDivide) {
    const struct {
        int value;
        // A negative value gives one over its magnitude, so -4 becomes 1 / 4 = 0.25. Zero and
        // positive values are used as they are, so 0 gives a factor of 0.
        float factor;
    } cases[] = {{-2, 0.5f}, {-4, 0.25f}, {3, 3.0f}, {0, 0.0f}, {1, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(MulGate::FactorOf(c.value), c.factor) << c.value;
}

TEST_F(GateLabelTest, GatesKeepTheirTemplateSizeAndFindTheirVisual) {
    Gate* gate = Make<Gate>("Prefabs/Gate", GateType::Width, 4);
    ASSERT_NE(gate, nullptr);
    // The call must have no effect: the scale is still 1 afterwards, not 3.
    gate->SetScale({3, 3, 3});
    EXPECT_EQ(gate->transform().LocalScale(), engine::Vector3(1, 1, 1));
    ASSERT_NE(gate->Render(), nullptr);
    // The visual is expected to be the first child, so the order of children in the prefab
    // matters.
    EXPECT_EQ(gate->Render(), gate->transform().GetChild(0));
}
