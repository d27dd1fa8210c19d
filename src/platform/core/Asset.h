#pragma once

#include "platform/core/Object.h"

namespace engine {

// A shared data object authored as content (game events, materials, rule tables...). Loaded once
// per resource path and shared by everyone who references it; lives until the world ends.
class Asset : public Object {
public:
    const std::string& ResourcePath() const { return m_Path; }

    // Called once after the fields were read.
    virtual void OnLoaded() {}

private:
    friend class Resources;
    std::string m_Path;
};

}  // namespace engine
