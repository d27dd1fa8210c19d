#pragma once

namespace engine {
class TypeRegistry;
}

namespace crowdbus {

// Fills the process-wide registries (content types, panels) from every folder's RegisterTypes, in
// layer order, and marks them filled. The first thing main() does, and the shared test main; a
// second call changes nothing. Adding a type to a folder means one line in its RegisterTypes.
// `backends` adds the types of the backends the executable links (the GL renderer's), which no
// game folder may name.
void RegisterAllTypes(void (*backends)(engine::TypeRegistry&) = nullptr);

}  // namespace crowdbus
