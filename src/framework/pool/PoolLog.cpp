#include "framework/pool/PoolLog.h"

#include <string>

#include "framework/utils/Extend.h"

namespace MOLVE::Manager {

void PoolLog::Red(std::string_view text) {
    Extend::Error(Extend::Colorful(text, engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
}

void PoolLog::Yellow(std::string_view text) {
    Extend::Warn(Extend::Colorful(text, engine::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}));
}

void PoolLog::WrongType(std::string_view key, std::string_view type) {
    Red(std::string(key) + " 池子不是 " + std::string(type) + " 的池子！");
}

}  // namespace MOLVE::Manager
