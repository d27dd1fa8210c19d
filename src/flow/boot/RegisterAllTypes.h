#pragma once

namespace crowdbus {

// Fills the process-wide registries (content types, panels) from every folder's RegisterTypes, in
// layer order, and marks them filled. The first thing main() does, and the shared test main; a
// second call changes nothing. Adding a type to a folder means one line in its RegisterTypes.
void RegisterAllTypes();

}  // namespace crowdbus
