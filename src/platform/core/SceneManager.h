#pragma once

#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace engine {

// Scenes by path ("Scenes/Boot" is assets/Scenes/Boot.json) and by build index (the boot list).
// Loads and unloads are asynchronous: they happen at the end of a later frame, and their
// operation reads done from then on.
class SceneManager {
public:
    static void SetBuildList(std::vector<std::string> scenePaths);
    static const std::vector<std::string>& BuildList();
    static int BuildIndexOf(const std::string& path);

    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static int sceneCount();  // loaded scenes, not counting the surviving-objects scene
    static Scene GetSceneAt(int index);
    static Scene GetSceneByName(const std::string& name);
    static Scene GetSceneByPath(const std::string& path);

    static Scene CreateScene(const std::string& name);
    static AsyncOperation LoadSceneAsync(const std::string& path,
                                         LoadSceneMode mode = LoadSceneMode::Additive);
    static AsyncOperation LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Additive);
    static AsyncOperation UnloadSceneAsync(Scene scene);
    // In place of every other scene (objects marked to survive stay), at the end of this frame.
    static void LoadScene(int buildIndex);
    static void LoadScene(const std::string& path);

    // Holds loads and unloads back by this many extra frames (for tests of slow loading).
    static void SetExtraLatencyFrames(int frames);

private:
    static void Finish(const std::string& path, int buildIndex, LoadSceneMode mode, const AsyncOperation& op);
};

}  // namespace engine
