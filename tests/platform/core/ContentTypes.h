#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"

// Content-facing test types; registered in Templates_test.cpp.
namespace coretest {

enum class Side { None, Left, Right };

struct Range {
    float min = 0;
    float max = 0;
    static const engine::FieldList& SerializedFields();
};

// One field of every kind content can set.
class Probe : public engine::Component {
public:
    bool flag = false;
    int count = 0;
    std::int64_t big = 0;
    float speed = 0;
    double weight = 0;
    std::string title;
    engine::Vector2 v2{0, 0};
    engine::Vector3 v3{0, 0, 0};
    engine::Vector4 v4{0, 0, 0, 0};
    engine::Quaternion turn{1, 0, 0, 0};
    engine::Quaternion raw{1, 0, 0, 0};
    engine::Color tint;
    engine::Color shade;
    Side side = Side::None;
    Side otherSide = Side::None;
    std::vector<int> counts;
    std::vector<std::string> names;
    std::vector<bool> flags;
    Range range;
    std::vector<Range> ranges;
};

// Fields with limits in their table: a length in (0, 100], at most three items, a span within
// [0, 50], and a placed template that is left out when its file is broken.
class Limited : public engine::Component {
public:
    float length = 1;
    std::vector<int> items;
    Range span;
    engine::Ref<engine::GameObject> placed;
};

class Tuning : public engine::Asset {
public:
    float speed = 0;
    std::vector<std::string> names;
    engine::Ref<engine::GameObject> passenger;
    int loadedCalls = 0;

    void OnLoaded() override { ++loadedCalls; }
};

// References of every kind: inside the template, to another template, to an asset.
class Links : public engine::Component {
public:
    engine::Ref<engine::Transform> scaleTrans;
    engine::Ref<engine::GameObject> body;
    engine::Ref<Probe> bodyProbe;
    engine::Ref<engine::GameObject> self;
    std::vector<engine::Ref<engine::GameObject>> seats;
    engine::Ref<engine::GameObject> passenger;
    engine::Ref<Tuning> tuning;
};

}  // namespace coretest
