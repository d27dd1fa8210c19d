#pragma once

#include <any>
#include <utility>

namespace MOLVE::Message {

// One message of the bus: its type and a payload of any kind (possibly empty).
class Msg {
public:
    Msg(int type, std::any data) : Type(type), Data(std::move(data)) {}

    int Type;
    std::any Data;
};

}  // namespace MOLVE::Message
