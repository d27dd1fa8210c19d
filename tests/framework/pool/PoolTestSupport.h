#pragma once

#include <string>
#include <vector>

#include "framework/pool/IPool.h"
#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace pooltest {

// Every handler call of every probe, as "<handler>" in call order.
std::vector<std::string>& Events();

class PooledProbe : public engine::Component, public MOLVE::Manager::IPool {
public:
    void Wake() override { Events().push_back("Wake"); }
    void Recycle() override { Events().push_back("Recycle"); }

protected:
    void Awake() override { Events().push_back("Awake"); }
    void OnEnable() override { Events().push_back("OnEnable"); }
    void OnDisable() override { Events().push_back("OnDisable"); }
};

class OtherProbe : public engine::Component, public MOLVE::Manager::IPool {
public:
    void Wake() override { ++wakes; }
    void Recycle() override { ++recycles; }
    int wakes = 0;
    int recycles = 0;
};

}  // namespace pooltest
