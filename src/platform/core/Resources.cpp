/*
 * Turns JSON content files into engine objects (templates, assets and scenes) and makes the copies
 * behind Instantiate. ReadJsonFile and ParseJson yield a document; Builder makes the object tree
 * from it and fills component fields in a second pass. References met on the way call back into
 * Resources, so one load can start others. Templates and assets are remembered per world in Cache,
 * along with paths that failed, while scenes are read anew for each load. Content errors travel as
 * exceptions up to the load functions, which log them and return null or false.
 */
#include "platform/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace engine {
namespace {

// Templates are held by Ref because the template scene owns them and one may be gone when it is
// next asked for; assets are owned by the map itself. A path is cached as a template or as an
// asset, not both, since each loader returns null for what the other has cached. A path in broken
// is also in failed.
struct Cache {
    std::map<std::string, Ref<GameObject>, std::less<>> templates;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets;
    std::set<std::string, std::less<>> failed;   // logged once, then quietly empty
    std::set<std::string, std::less<>> broken;   // of those, the files that exist and hold errors
    std::set<std::string, std::less<>> loading;  // guards against a template that references itself
};

// The world's: its assets and templates are its objects.
Cache& TheCache() {
    // Needs a current world, so functions that may run without one check World::Exists first.
    return World::Get().Service<Cache>();
}

// Builds the document like nlohmann's own parser, but knows at every moment where in it the parser
// is, so a value it cannot hold (1e400) or a syntax error is reported with its JSON pointer.
class PointerTrackingBuilder {
public:
    using json = nlohmann::json;
    // Values go straight into root as they are parsed, so root must outlive the builder and may
    // hold part of a document after a failure.
    explicit PointerTrackingBuilder(json& root) : m_Root(root) {}

    bool null() { return Add(nullptr); }
    bool boolean(bool v) { return Add(v); }
    bool number_integer(json::number_integer_t v) { return Add(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Add(v); }
    bool number_float(json::number_float_t v, const json::string_t& /*text*/) { return Add(v); }
    bool string(json::string_t& v) { return Add(std::move(v)); }
    bool binary(json::binary_t& v) { return Add(json::binary(std::move(v))); }
    bool start_object(std::size_t /*size*/) { return Open(json::object()); }
    bool start_array(std::size_t /*size*/) { return Open(json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(json::string_t& k) {
        // The key stays on its level until the next one arrives: Slot uses it to place the value,
        // Pointer to name that value if it is bad.
        m_Levels.back().key = k;
        return true;
    }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& e) {
        // Returning false makes sax_parse stop and return false itself; the text is kept for
        // ParseJson to word.
        m_Error = e.what();
        return false;
    }

    const std::string& Error() const { return m_Error; }
    // Where the value being read when the parser stopped sits: "/Spawnables/3/Position/0".
    std::string Pointer() const {
        // Adds one step per open container, outermost first. In {"a": [[1], [2, 1e400]]} the outer
        // array already holds 2 elements, so its step is 2 - 1 = 1; the inner one holds 1, so the
        // element being read is number 1. The result is "/a/1/1". With no container open it is
        // empty.
        std::string pointer;
        for (std::size_t i = 0; i < m_Levels.size(); ++i) {
            const Level& level = m_Levels[i];
            pointer += '/';
            if (level.container->is_array()) {
                // An open container above holds the element being read as its last; the innermost
                // one has not got it yet.
                const std::size_t size = level.container->size();
                pointer += std::to_string(i + 1 < m_Levels.size() ? size - 1 : size);
                continue;
            }
            // JSON Pointer escaping, so a slash inside a key is not taken for a new step: the key
            // "a/b~c" becomes "a~1b~0c".
            for (const char c : level.key) {
                if (c == '~') {
                    pointer += "~0";
                } else if (c == '/') {
                    pointer += "~1";
                } else {
                    pointer += c;
                }
            }
        }
        return pointer;
    }

private:
    // The 256th nested container still opens; the 257th is refused.
    static constexpr std::size_t kMaxDepth = 256;

    struct Level {
        json* container;
        std::string key;
    };

    // Where the next value goes; the open containers above it never grow while it is open, so
    // the pointers on the stack stay valid.
    json& Slot() {
        // With nothing open, the value is the document itself. An array gets a null appended for
        // the caller to overwrite. In an object, operator[] makes the member or returns the
        // existing one, so when a key is repeated the last value wins.
        if (m_Levels.empty()) return m_Root;
        Level& top = m_Levels.back();
        if (top.container->is_array()) {
            top.container->push_back(nullptr);
            return top.container->back();
        }
        return (*top.container)[top.key];
    }
    bool Add(json value) {
        Slot() = std::move(value);
        return true;
    }
    bool Open(json container) {
        // The loader walks a document recursively; a file nested thousands deep would overflow the
        // stack. Content is nowhere near this deep.
        if (m_Levels.size() >= kMaxDepth) {
            m_Error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        // Comes after the depth check, so a refused container has not been added to its parent and
        // Pointer still counts it as the element to come.
        json& slot = Slot();
        slot = std::move(container);
        m_Levels.push_back({&slot, {}});
        return true;
    }
    bool Close() {
        m_Levels.pop_back();
        return true;
    }

    json& m_Root;
    std::vector<Level> m_Levels;
    std::string m_Error;
};

// Text to JSON; on failure `error` is one ContentError line naming the file and the JSON pointer.
bool ParseJson(const std::string& file, const std::string& text, nlohmann::json& out, std::string& error) {
    PointerTrackingBuilder builder(out);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& e) {
        error = ContentError(file, builder.Pointer(), std::string("malformed JSON: ") + e.what()).what();
        return false;
    }
    if (ok) return true;
    // A number too large for a double is not a syntax error: say so plainly.
    const std::string& what = builder.Error();
    // Three kinds of text arrive here. "[json.exception.out_of_range.406] number overflow parsing
    // '1e400'" loses everything up to "] "; other parser errors get the "malformed JSON" prefix;
    // the builder's own depth message is used as it is.
    if (what.find(".out_of_range.") != std::string::npos) {
        const std::size_t tag = what.find("] ");
        error = ContentError(file, builder.Pointer(), tag == std::string::npos ? what : what.substr(tag + 2))
                    .what();
    } else if (what.rfind("[json.exception.", 0) == 0) {
        error = ContentError(file, builder.Pointer(), "malformed JSON: " + what).what();
    } else {
        error = ContentError(file, builder.Pointer(), what).what();
    }
    return false;
}

// Missing and Broken are kept apart because the template and asset loaders log and record only a
// broken file as such, which lets whoever refers to it say that the fault lies in that file.
enum class FileRead { Ok, Missing, Broken };

// On failure `error` is the line to log, naming the file.
FileRead ReadJsonFile(const std::string& file, nlohmann::json& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": file not found";
        return FileRead::Missing;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // Drops a UTF-8 byte order mark. The casts matter where char is signed: there the first byte
    // would be negative and never equal 0xEF.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
    return ParseJson(file, text, out, error) ? FileRead::Ok : FileRead::Broken;
}

// A key outside this set fails the whole file, so a misspelt "postion" is reported instead of
// ignored. A new node key has to be added here and to the message in BuildNode.
const std::set<std::string, std::less<>> kNodeKeys = {"name",       "tag",      "layer",    "active",
                                                      "hidden",     "position", "rotation", "scale",
                                                      "components", "children", "template"};

// Builds object trees from content in two passes: every object and component first, then the
// fields, so references to anything in the same tree resolve whatever their order.
class Builder {
public:
    Builder(LoadContext& ctx) : m_Ctx(ctx) {}

    // First pass, recursive over children. It makes the objects and components and sets the node's
    // own properties, but only queues the component fields in m_Pending. The queue points into the
    // JSON document, so the document must stay alive and unchanged until the second pass is over.
    std::unique_ptr<GameObject> BuildNode(const nlohmann::json& node, int sceneHandle) {
        if (!node.is_object()) m_Ctx.Fail("expected an object node");
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (kNodeKeys.count(it.key()) == 0) {
                LoadContext::Scope s(m_Ctx, it.key());
                m_Ctx.Fail("unknown key \"" + it.key() +
                           "\" (a node has: name, tag, layer, active, hidden, position, "
                           "rotation, scale, template, components, children)");
            }
        }
        std::unique_ptr<GameObject> object;
        if (node.contains("template")) {
            LoadContext::Scope s(m_Ctx, "template");
            if (!node["template"].is_string()) m_Ctx.Fail("expected a resource path");
            std::string path = node["template"].get<std::string>();
            // The prefix is optional here: "res:Units/Guard" and "Units/Guard" name the same
            // template.
            if (path.rfind("res:", 0) == 0) path = path.substr(4);
            GameObject* source = Resources::LoadTemplate(path);
            if (source == nullptr)
                m_Ctx.Fail("template \"" + path + "\" could not be loaded" +
                           (Resources::IsBroken(path) ? ": its own file has errors" : ""));
            // LoadTemplate returns a template whose fields are already read, so the clone arrives
            // complete. The node's properties, components and children are then applied on top of
            // it.
            object = CloneDetached(*source);
        } else {
            object = NewObject(node.value("name", std::string("GameObject")));
        }
        // A clone carries the handle of the template scene, so the whole subtree is given the
        // handle of its destination.
        SetSceneHandle(*object, sceneHandle);
        ReadNodeProperties(*object, node);

        if (node.contains("components")) {
            LoadContext::Scope s(m_Ctx, "components");
            const auto& list = node["components"];
            if (!list.is_array()) m_Ctx.Fail("expected an array of components");
            for (std::size_t i = 0; i < list.size(); ++i) {
                LoadContext::Scope si(m_Ctx, std::to_string(i));
                const auto& c = list[i];
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    m_Ctx.Fail("a component needs \"type\", the registered type name");
                const std::string typeName = c["type"].get<std::string>();
                const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
                if (type == nullptr || type->GetKind() != TypeInfo::Kind::Component)
                    m_Ctx.Fail("unknown component type \"" + typeName + "\"");
                Component* component = nullptr;
                // The object already has its Transform, whether new or cloned, so listing one in
                // the content sets the fields of that one instead of adding a second.
                if (typeName == "engine::Transform") {
                    component = &object->transform();
                } else {
                    component = object->AddComponent(*type);
                }
                // The location is saved as text because these scopes have closed by the second
                // pass; ReadComponentFields restores it so that errors still name the right place.
                m_Pending.push_back({component, type, &c, m_Ctx.Where()});
            }
        }
        if (node.contains("children")) {
            LoadContext::Scope s(m_Ctx, "children");
            const auto& list = node["children"];
            if (!list.is_array()) m_Ctx.Fail("expected an array of children");
            for (std::size_t i = 0; i < list.size(); ++i) {
                LoadContext::Scope si(m_Ctx, std::to_string(i));
                std::unique_ptr<GameObject> child = BuildNode(list[i], sceneHandle);
                GameObject* raw = child.get();
                Adopt(*object, std::move(child));
                (void)raw;
            }
        }
        return object;
    }

    // Second pass: the fields of every component made in the first.
    void ReadFields(GameObject* root) {
        // For a template, "@path" references are looked up below this root. Each component gets
        // its own context, so its location starts from the saved one.
        m_Ctx.SetRoot(root);
        for (const Pending& p : m_Pending) {
            LoadContext inner(m_Ctx.File(), root);
            ReadComponentFields(p, inner);
        }
    }

    // For a scene, references may reach across root objects, so the roots must already be in the
    // scene when this runs.
    void ReadFieldsInScene(World::SceneData& scene) {
        for (const Pending& p : m_Pending) {
            LoadContext inner(m_Ctx.File(), nullptr);
            inner.SetSceneRoots(&scene);
            ReadComponentFields(p, inner);
        }
    }

private:
    // One component waiting for its fields. Neither pointer owns anything: the object tree holds
    // the component and the caller's document holds the node.
    struct Pending {
        Component* component;
        const TypeInfo* type;
        const nlohmann::json* node;
        std::string where;
    };

    void ReadComponentFields(const Pending& p, LoadContext& inner) {
        inner.SetPointer(p.where);
        for (auto it = p.node->begin(); it != p.node->end(); ++it) {
            // "type" was used up by the first pass, and "enabled" below is set on the component
            // itself, so neither is looked up among the registered fields. Any other key must
            // match a field.
            if (it.key() == "type") continue;
            LoadContext::Scope s(inner, it.key());
            if (it.key() == "enabled") {
                if (!it.value().is_boolean()) inner.Fail("expected true or false");
                p.component->SetEnabled(it.value().get<bool>());
                continue;
            }
            const FieldBase* field = p.type->FindField(it.key());
            if (field == nullptr)
                inner.Fail("\"" + p.type->Name() + "\" has no serialised field \"" + it.key() + "\"");
            field->Read(p.type->Owner(p.component), it.value(), inner);
        }
    }

    void ReadNodeProperties(GameObject& object, const nlohmann::json& node) {
        // Returns false for an absent key and leaves the object alone, which is how a node built
        // from a template keeps what it does not override: a template on layer 5 stays there
        // unless the node gives "layer". The variable's type selects the FieldTraits reader.
        auto read = [&](const char* key, auto& value) {
            if (!node.contains(key)) return false;
            LoadContext::Scope s(m_Ctx, key);
            FieldTraits<std::decay_t<decltype(value)>>::Read(value, node[key], m_Ctx);
            return true;
        };
        std::string name;
        if (read("name", name)) object.SetName(name);
        std::string tag;
        if (read("tag", tag)) object.SetTag(tag);
        int layer = 0;
        if (read("layer", layer)) {
            if (layer < 0 || layer > 31) {
                // The scope opened inside read has closed, so it is opened again for the error to
                // point at "layer".
                LoadContext::Scope s(m_Ctx, "layer");
                m_Ctx.Fail("a layer is 0 to 31");
            }
            object.SetLayer(layer);
        }
        bool flag = true;
        // Writes the flag directly, since the object is not attached to the world yet; activation
        // is handled once the finished tree is in place.
        if (read("active", flag)) SetActiveSilently(object, flag);
        if (read("hidden", flag)) object.SetHidden(flag);
        Vector3 v{0, 0, 0};
        if (read("position", v)) object.transform().SetLocalPosition(v);
        Quaternion q{1, 0, 0, 0};
        if (read("rotation", q)) object.transform().SetLocalRotation(q);
        if (read("scale", v)) object.transform().SetLocalScale(v);
    }

    LoadContext& m_Ctx;
    std::vector<Pending> m_Pending;

public:
    // Helpers shared with the cloner (they touch the engine's private parts).
    static std::unique_ptr<GameObject> NewObject(std::string name);
    static void SetSceneHandle(GameObject& object, int handle);
    static void SetActiveSilently(GameObject& object, bool active);
    static void Adopt(GameObject& parent, std::unique_ptr<GameObject> child);
    static std::unique_ptr<GameObject> CloneDetached(const GameObject& source);
};

}  // namespace

// ContentLoader is the engine's friend that builds objects outside the lifecycle.
class ContentLoader {
public:
    static std::unique_ptr<GameObject> NewObject(std::string name) {
        return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    }
    static void SetSceneHandle(GameObject& object, int handle) {
        // Walks the whole subtree, so descendants end up with the same handle as the object.
        object.m_SceneHandle = handle;
        for (auto& c : object.m_Children) SetSceneHandle(*c, handle);
    }
    static void SetActiveSilently(GameObject& object, bool active) { object.m_ActiveSelf = active; }
    static void Adopt(GameObject& parent, std::unique_ptr<GameObject> child) {
        // Links both ways: the child learns its parent and takes over its scene handle, then the
        // parent takes ownership. It does not go through the world, so this is for trees still
        // being built.
        child->m_Parent = &parent;
        SetSceneHandle(*child, parent.m_SceneHandle);
        parent.m_Children.push_back(std::move(child));
    }
    // First half of a copy: duplicates the live objects and components, records each original with
    // its copy in ctx, and collects component pairs whose fields are still to be copied. Destroyed
    // children and components are left out.
    static std::unique_ptr<GameObject> Clone(const GameObject& source, CloneContext& ctx,
                                             std::vector<std::pair<const Component*, Component*>>& pairs) {
        auto copy = NewObject(source.Name());
        copy->m_Tag = source.m_Tag;
        copy->m_Layer = source.m_Layer;
        copy->m_ActiveSelf = source.m_ActiveSelf;
        copy->m_Hidden = source.m_Hidden;
        copy->m_SceneHandle = source.m_SceneHandle;
        // The copy has a Transform from the start, so its local values are copied by hand. That is
        // why the loop below skips the original's Transform and no pair is made for it.
        const Transform& st = source.transform();
        Transform& ct = copy->transform();
        ct.m_LocalPosition = st.m_LocalPosition;
        ct.m_LocalRotation = st.m_LocalRotation;
        ct.m_LocalScale = st.m_LocalScale;
        ctx.Map(&source, copy.get());
        ctx.Map(&st, &ct);
        for (const auto& c : source.m_Components) {
            if (c.get() == source.m_Transform || !c->IsAlive()) continue;
            // The type noted on the component comes first, with a registry lookup as the fallback.
            // Without a type there is neither a way to create the copy nor a field list, so the
            // component is logged and left out.
            const TypeInfo* type = c->Type() != nullptr ? c->Type() : TypeRegistry::Instance().TypeOf(*c);
            if (type == nullptr) {
                const Component& unregistered = *c;
                Log::Error(std::string("A component of '") + source.Name() +
                           "' has no registered type and is not copied (" + typeid(unregistered).name() +
                           ")");
                continue;
            }
            std::unique_ptr<Object> made = type->Create();
            auto* component = dynamic_cast<Component*>(made.release());
            // The component is wired up by hand instead of through AddComponent. m_Type must be
            // set here, because CloneWithFields reads the field list from the copy.
            component->m_GameObject = copy.get();
            component->m_Type = type;
            component->m_Enabled = c->m_Enabled;
            copy->m_Components.emplace_back(component);
            ctx.Map(c.get(), component);
            pairs.emplace_back(c.get(), component);
        }
        for (const auto& child : source.m_Children) {
            if (!child->IsAlive()) continue;
            auto childCopy = Clone(*child, ctx, pairs);
            childCopy->m_Parent = copy.get();
            copy->m_Children.push_back(std::move(childCopy));
        }
        return copy;
    }
    // Fields are copied only after the whole tree exists, so ctx knows each copied object and
    // component by then. A reference from the root to its last child can thus be mapped even
    // though that child was cloned later. The result has no parent and belongs to no scene's list
    // of roots.
    static std::unique_ptr<GameObject> CloneWithFields(const GameObject& source) {
        CloneContext ctx;
        std::vector<std::pair<const Component*, Component*>> pairs;
        auto copy = Clone(source, ctx, pairs);
        for (const auto& [from, to] : pairs) {
            const TypeInfo* type = to->m_Type;
            for (const auto& f : type->Fields()) f->Copy(type->Owner(to), type->Owner(from), ctx);
        }
        return copy;
    }
};

// These forwarders are defined below ContentLoader because they need its complete definition.
// Builder calls them since the access to private members belongs to ContentLoader.
std::unique_ptr<GameObject> Builder::NewObject(std::string name) {
    return ContentLoader::NewObject(std::move(name));
}
void Builder::SetSceneHandle(GameObject& object, int handle) {
    ContentLoader::SetSceneHandle(object, handle);
}
void Builder::SetActiveSilently(GameObject& object, bool active) {
    ContentLoader::SetActiveSilently(object, active);
}
void Builder::Adopt(GameObject& parent, std::unique_ptr<GameObject> child) {
    ContentLoader::Adopt(parent, std::move(child));
}
std::unique_ptr<GameObject> Builder::CloneDetached(const GameObject& source) {
    return ContentLoader::CloneWithFields(source);
}

// ---- references ----

Object* PickComponent(GameObject& object, const std::type_info& /*type*/,
                      const std::function<bool(Object*)>& test) {
    // Components are tried in their order on the object, so the earlier of two matching ones is
    // picked.
    for (const auto& c : object.Components())
        if (test(c.get())) return c.get();
    return nullptr;
}

void ReadStruct(void* owner, const FieldList& fields, const nlohmann::json& value, LoadContext& ctx,
                const std::string& /*typeName*/) {
    // Only the keys present are read; a field the content does not mention keeps the value it has.
    // An unknown key is an error.
    if (!value.is_object()) ctx.Fail("expected an object");
    for (auto it = value.begin(); it != value.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        const FieldBase* field = nullptr;
        for (const auto& f : fields)
            if (f->Name() == it.key()) field = f.get();
        if (field == nullptr) ctx.Fail("unknown field \"" + it.key() + "\"");
        field->Read(owner, it.value(), ctx);
    }
}

// Turns reference text into an object. "@path" stays within the file being loaded, "res:" may give
// a template or an asset, and "asset:" an asset only. With wantComponent set, an object that was
// found is passed through pick, and finding no such component on it is an error.
Object* LoadContext::ResolveObject(const std::string& text, bool wantComponent,
                                   const std::function<Object*(GameObject&)>& pick) {
    auto finish = [&](GameObject* object) -> Object* {
        if (object == nullptr) return nullptr;
        if (!wantComponent) return object;
        Object* c = pick(*object);
        if (c == nullptr) Fail("\"" + text + "\" has no component of the wanted type");
        return c;
    };
    if (text.rfind('@', 0) == 0) {
        const std::string path = text.substr(1);
        GameObject* found = nullptr;
        if (m_SceneRoots != nullptr) {
            // In a scene the first part names a root object.
            const std::size_t slash = path.find('/');
            const std::string rootName = path.substr(0, slash);
            // For "@Base/Gate/Lamp" the root must be named "Base" and "Gate/Lamp" is searched
            // below it. If several roots share the name, the search goes on until one of them has
            // the rest of the path.
            for (auto& r : m_SceneRoots->roots) {
                if (r->Name() != rootName) continue;
                if (slash == std::string::npos) {
                    found = r.get();
                } else if (Transform* t = r->transform().Find(path.substr(slash + 1))) {
                    found = &t->gameObject();
                }
                if (found != nullptr) break;
            }
        } else if (m_Root != nullptr) {
            // In a template the path starts below the root and does not name it: "@" alone is the
            // root, "@Gate/Lamp" a descendant.
            if (path.empty()) {
                found = m_Root;
            } else if (Transform* t = m_Root->transform().Find(path)) {
                found = &t->gameObject();
            }
        }
        if (found == nullptr) Fail("no object at \"" + text + "\" in this file");
        return finish(found);
    }
    std::string path = text;
    bool asAsset = false;
    if (path.rfind("res:", 0) == 0) {
        path = path.substr(4);
    } else if (path.rfind("asset:", 0) == 0) {
        path = path.substr(6);
        asAsset = true;
    } else {
        Fail("a reference is \"@path\", \"res:Resource/Path\" or \"asset:Resource/Path\", not \"" + text +
             "\"");
    }
    nlohmann::json probe;
    std::string error;
    // A plain object reference tries a template first. A component reference tries an asset first,
    // then a template whose component is picked. Asking the wrong loader is harmless: it returns
    // null for the other kind of file without marking the path as failed.
    if (!asAsset && !wantComponent) {
        if (GameObject* t = Resources::LoadTemplate(path)) return t;
    }
    if (Asset* a = Resources::LoadAsset(path)) return a;
    if (!asAsset) {
        if (GameObject* t = Resources::LoadTemplate(path)) return finish(t);
    }
    if (Resources::IsBroken(path)) {
        // Its own file has been blamed already; an optional reference just goes without it.
        if (m_BrokenAsNone) return nullptr;
        Fail("\"" + text + "\" could not be loaded: its own file has errors");
    }
    Fail("\"" + text + "\" could not be loaded");
}

// ---- Resources ----

std::string Resources::FileFor(const std::string& path) {
    // "Units/Guard" becomes Resources/Units/Guard.json under the assets directory. Scene paths do
    // not come through here; they start at the assets directory itself.
    return Paths::AssetsDirectory() + "/Resources/" + path + ".json";
}

bool Resources::Exists(const std::string& path) {
    return std::filesystem::exists(FileFor(path));
}

bool Resources::IsBroken(const std::string& path) {
    // Known only after a load has been tried in this world. A missing file does not count as
    // broken.
    return World::Exists() && TheCache().broken.count(path) != 0;
}

void Resources::ClearCache() {
    if (!World::Exists()) return;  // the cache went with its world
    Cache& c = TheCache();
    // Only the references to templates go; the objects stay in the template scene. Assets are
    // owned by the map and destroyed here, so a pointer obtained from LoadAsset must not be used
    // afterwards.
    c.templates.clear();
    c.assets.clear();
    c.failed.clear();
    c.broken.clear();
    c.loading.clear();
}

// Builds a template, reads its fields and only then hands it to the template scene, so a failure
// in either pass discards the whole tree. The returned pointer is not owning.
GameObject* Resources::TemplateFromJson(const nlohmann::json& node, const std::string& file) {
    World& world = World::Get();
    World::SceneData& store = world.TemplateScene();
    try {
        LoadContext ctx(file, nullptr);
        Builder builder(ctx);
        std::unique_ptr<GameObject> root = builder.BuildNode(node, store.handle);
        builder.ReadFields(root.get());
        GameObject* raw = root.get();
        store.roots.push_back(std::move(root));
        return raw;
    } catch (const ContentError& e) {
        // ContentError already names the file; the general handler below has to add it. The
        // specific handler must stay first to be chosen.
        Log::Error(e.what());
    } catch (const std::exception& e) {
        Log::Error(file + ": " + e.what());
    }
    return nullptr;
}

GameObject* Resources::LoadTemplate(const std::string& path) {
    Cache& cache = TheCache();
    // A Ref whose object is gone gives null; the stale entry is dropped and the file is read
    // again.
    if (auto it = cache.templates.find(path); it != cache.templates.end()) {
        if (GameObject* t = it->second.Get()) return t;
        cache.templates.erase(it);
    }
    if (cache.failed.count(path) != 0 || cache.assets.count(path) != 0) return nullptr;
    const std::string file = FileFor(path);
    nlohmann::json json;
    std::string error;
    if (const FileRead read = ReadJsonFile(file, json, error); read != FileRead::Ok) {
        // A missing file is recorded but not logged here, which leaves it to the caller to say
        // what needed it.
        if (read == FileRead::Broken) {
            Log::Error(error);
            cache.broken.insert(path);
        }
        cache.failed.insert(path);
        return nullptr;
    }
    // An "asset" key marks the file as an asset. The path is not marked as failed, so LoadAsset
    // can still take it.
    if (json.is_object() && json.contains("asset")) return nullptr;
    // If A uses B and B uses A, the inner request for A finds it in loading and gets null. That
    // makes B fail, and then A, instead of recursing without end. The path is entered only for the
    // duration of TemplateFromJson.
    if (cache.loading.count(path) != 0) {
        Log::Error(file + ": the template refers to itself");
        return nullptr;
    }
    cache.loading.insert(path);
    GameObject* root = TemplateFromJson(json, file);
    cache.loading.erase(path);
    if (root == nullptr) {
        // Recorded so that later requests return null at once, without reading the file or logging
        // its errors again.
        cache.failed.insert(path);
        cache.broken.insert(path);
        return nullptr;
    }
    cache.templates[path] = root;
    return root;
}

Asset* Resources::LoadAsset(const std::string& path) {
    Cache& cache = TheCache();
    if (auto it = cache.assets.find(path); it != cache.assets.end()) return it->second.get();
    // A path known as bad or cached as a template is answered without touching the file.
    if (cache.failed.count(path) != 0 || cache.templates.count(path) != 0) return nullptr;
    const std::string file = FileFor(path);
    nlohmann::json json;
    std::string error;
    if (const FileRead read = ReadJsonFile(file, json, error); read != FileRead::Ok) {
        if (read == FileRead::Broken) {
            Log::Error(error);
            cache.broken.insert(path);
        }
        cache.failed.insert(path);
        return nullptr;
    }
    // Not an asset, but perhaps a template, so the path is left unmarked for LoadTemplate.
    if (!json.is_object() || !json.contains("asset")) return nullptr;
    try {
        LoadContext ctx(file, nullptr);
        LoadContext::Scope s(ctx, "asset");
        if (!json["asset"].is_string()) ctx.Fail("expected the asset's type name");
        const std::string typeName = json["asset"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
        if (type == nullptr || type->GetKind() != TypeInfo::Kind::Asset)
            ctx.Fail("unknown asset type \"" + typeName + "\"");
        std::unique_ptr<Object> made = type->Create();
        std::unique_ptr<Asset> asset(dynamic_cast<Asset*>(made.release()));
        // The asset is named after the last part of its path: "Units/Guard" gives "Guard", and a
        // path without a slash is used whole.
        asset->SetName(
            path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1));
        asset->m_Path = path;
        // Cached before its fields are read, so assets may refer to each other.
        Asset* raw = asset.get();
        cache.assets[path] = std::move(asset);
        // A fresh context, because ctx is still inside the "asset" scope and would report field
        // errors under that key.
        LoadContext fields(file, nullptr);
        // ReadStruct rejects keys that are not fields, so the type marker has to go first.
        json.erase("asset");
        try {
            ReadStruct(type->Owner(raw), type->Fields(), json, fields, typeName);
        } catch (...) {
            cache.assets.erase(path);
            throw;
        }
        // Runs after all fields are read. Later requests are answered from the cache and do not
        // call it again.
        raw->OnLoaded();
        return raw;
    } catch (const ContentError& e) {
        Log::Error(e.what());
    } catch (const std::exception& e) {
        Log::Error(file + ": " + e.what());
    }
    cache.failed.insert(path);
    cache.broken.insert(path);
    return nullptr;
}

bool Resources::SceneExists(const std::string& path) {
    // An empty path would otherwise ask for a file named ".json"; a directory does not count as a
    // scene.
    return !path.empty() && std::filesystem::is_regular_file(Paths::AssetsDirectory() + "/" + path + ".json");
}

// Fills the scene with the file's root objects and returns whether that worked. Unlike the
// template and asset loaders, it logs a missing file too and remembers nothing, so each call reads
// the file again.
bool Resources::LoadSceneInto(const std::string& path, World::SceneData& scene) {
    const std::string file = Paths::AssetsDirectory() + "/" + path + ".json";
    nlohmann::json json;
    std::string error;
    if (ReadJsonFile(file, json, error) != FileRead::Ok) {
        Log::Error(error);
        return false;
    }
    try {
        LoadContext ctx(file, nullptr);
        if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array())
            ctx.Fail("a scene file is {\"objects\": [nodes...]}");
        Builder builder(ctx);
        LoadContext::Scope s(ctx, "objects");
        std::vector<std::unique_ptr<GameObject>> roots;
        for (std::size_t i = 0; i < json["objects"].size(); ++i) {
            LoadContext::Scope si(ctx, std::to_string(i));
            roots.push_back(builder.BuildNode(json["objects"][i], scene.handle));
        }
        // The roots move into the scene before the second pass, because "@" references are looked
        // up among them there. Until this point a failure leaves the scene untouched.
        for (auto& r : roots) scene.roots.push_back(std::move(r));
        builder.ReadFieldsInScene(scene);
        return true;
    } catch (const ContentError& e) {
        Log::Error(e.what());
    } catch (const std::exception& e) {
        Log::Error(file + ": " + e.what());
    }
    // A failure in the second pass comes after the roots were added, so the scene is emptied
    // rather than left with half-read objects.
    scene.roots.clear();
    return false;
}

// ---- instantiation ----

namespace {
// Gives the copy to the world, under the parent or as a root of the active scene. Ownership moves,
// hence the plain pointer taken beforehand.
GameObject* Place(std::unique_ptr<GameObject> copy, Transform* parent) {
    World& world = World::Get();
    GameObject* raw = copy.get();
    if (parent != nullptr) {
        world.AttachChild(std::move(copy), parent->gameObject());
    } else {
        world.AttachRoot(std::move(copy), world.ActiveScene());
    }
    return raw;
}
}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    // The pose is taken in world space because the clone has only the local values, which were
    // relative to the original's parent.
    const Vector3 worldPos = original.transform().Position();
    const Quaternion worldRot = original.transform().Rotation();
    std::unique_ptr<GameObject> copy = ContentLoader::CloneWithFields(original);
    // The suffix is added once: "Crate" becomes "Crate(Clone)", and a copy of that keeps the name.
    if (copy->Name().find("(Clone)") == std::string::npos) copy->SetName(copy->Name() + "(Clone)");
    GameObject* raw = Place(std::move(copy), parent);
    // Take an unrotated, unscaled original at local (1,0,0) under a parent at (10,0,0). A copy
    // without a parent is put at (11,0,0). Under a new parent with worldPositionStays false it
    // keeps local (1,0,0). The local scale is copied unchanged in both cases.
    if (parent == nullptr || worldPositionStays) raw->transform().SetPositionAndRotation(worldPos, worldRot);
    // Comes last, so whatever activation sets off finds the object attached and in position.
    World::Get().OnHierarchyActivated(*raw);
    return raw;
}

GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    // Here position and rotation are in world space, even under a parent, and replace the
    // original's pose.
    std::unique_ptr<GameObject> copy = ContentLoader::CloneWithFields(original);
    if (copy->Name().find("(Clone)") == std::string::npos) copy->SetName(copy->Name() + "(Clone)");
    GameObject* raw = Place(std::move(copy), parent);
    raw->transform().SetPositionAndRotation(position, rotation);
    World::Get().OnHierarchyActivated(*raw);
    return raw;
}

Component* InstantiateComponent(const Component& original, Transform* parent) {
    // The component's own object (with its children) is copied; the copy's matching component is
    // the one at the same place among the live components.
    // Counted among the components the copy gets: live ones of a registered type.
    const auto copied = [](const Component& c) {
        // Must match what Clone skips, or the index below points at the wrong component. With
        // Transform, a destroyed component, B and then the original, the count is 2; the copy
        // holds Transform, B and the original's counterpart, which is number 2. This relies on
        // Transform coming first in the original's list, as it does in the copy.
        return c.IsAlive() && (c.Type() != nullptr || TypeRegistry::Instance().TypeOf(c) != nullptr);
    };
    const GameObject& object = original.gameObject();
    std::size_t componentIndex = 0;
    for (const auto& c : object.Components()) {
        if (c.get() == &original) break;
        if (copied(*c)) ++componentIndex;
    }
    GameObject* copy = Instantiate(object, parent, false);
    // A destroyed or unregistered original was not copied, so there is no counterpart to return.
    if (!copied(original)) return nullptr;
    return componentIndex < copy->Components().size() ? copy->Components()[componentIndex].get() : nullptr;
}

}  // namespace engine
